// Tests of the reference counting, weak references, the counted pointer and the counted handle members.
#include "foundation/counting/Refcounted.h"
#include "foundation/counting/CountedHandle.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/SmartPtr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Kestravion::Utils::CountedHandle;
using Kestravion::Utils::makeCounted;
using Kestravion::Utils::Refcounted;
using Kestravion::Utils::SmartPtr;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Log = std::vector<std::string>;

// A counted object that writes its destruction into a log.
class Tracked : public Refcounted
{
public:
    // Takes no reference itself: a new object is owned by the single reference it is created with.
    Tracked(Log& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    {}
    // The log must outlive the object, since the entry is written during destruction. Copies keep
    // the same log and name, so a copy of "a" also writes "~a".
    ~Tracked() override { m_log.push_back("~" + m_name); }

private:
    Log& m_log;
    std::string m_name;
};

// Inherits the constructors and the logging destructor, so it differs from its base only in type,
// which is what the pointer conversions need.
class Derived : public Tracked
{
public:
    using Tracked::Tracked;
};

// A plug-in library record stand-in: logs every change of its count.
class FakeOwner : public Refcounted
{
public:
    explicit FakeOwner(Log& log)
        : m_log(log)
    {}
    void incref() override
    {
        // The base constructor's initial reference leaves no entry, so "owner+" stands only for
        // references taken later.
        m_log.push_back("owner+");
        Refcounted::incref();
    }
    void decref() override
    {
        // Logged before the base call, because that call may delete this object and m_log with it.
        m_log.push_back("owner-");
        Refcounted::decref();
    }

private:
    Log& m_log;
};

// Drops one reference n times and reports whether the object is still alive before the last one.
bool survives(Refcounted* object, int decrefs, const Log& log)
{
    // Any entry added during the drops counts as a death, so nothing else may write to this log
    // meanwhile. The caller must hold more than the given number of references.
    const std::size_t before = log.size();
    for (int i = 0; i < decrefs; ++i)
        object->decref();
    return log.size() == before;
}

TEST(RefcountedTest, OneDecrefDeletesANewObject)
{
    Log log;
    auto* object = new Tracked(log, "a");
    object->decref();
    EXPECT_THAT(log, ElementsAre("~a"));
}

TEST(RefcountedTest, ObjectLivesUntilTheLastReferenceIsDropped)
{
    Log log;
    auto* object = new Tracked(log, "a");
    object->incref();
    object->incref();
    // The count is 3 here, one from creation and two taken above. Two drops leave 1, and the
    // decref below ends it.
    EXPECT_TRUE(survives(object, 2, log));
    object->decref();
    EXPECT_THAT(log, ElementsAre("~a"));
}

TEST(RefcountedTest, TryIncrefTakesAReferenceOnALiveObject)
{
    Log log;
    auto* object = new Tracked(log, "a");
    object->incref();
    object->incref();
    EXPECT_TRUE(object->tryIncref());
    EXPECT_TRUE(survives(object, 3, log)); // count 4: three drops leave it alive
    object->decref();
    EXPECT_THAT(log, ElementsAre("~a"));
}

// An observer holding a plain pointer tries to take a reference while the object is being destroyed.
class TryIncrefOnDestruction : public Refcounted
{
public:
    explicit TryIncrefOnDestruction(bool& result)
        : m_result(result)
    {}
    // Runs once decref has brought the count to zero, so a reference granted here would be to an
    // object already being destroyed.
    ~TryIncrefOnDestruction() override { m_result = tryIncref(); }

private:
    bool& m_result;
};

TEST(RefcountedTest, TryIncrefRefusesAnObjectWhoseCountReachedZero)
{
    // Starts as true so that only a refused attempt in the destructor can turn it false; a
    // destructor that never ran would fail the test too.
    bool result = true;
    (new TryIncrefOnDestruction(result))->decref();
    EXPECT_FALSE(result);
}

TEST(RefcountedTest, DecrefIfLastRefDeletesOnlyTheLastReference)
{
    Log log;
    auto* object = new Tracked(log, "a");
    object->incref();
    // With a count of 2 the call must refuse and also leave the count alone. The plain decref
    // below then makes it 1, and the second attempt deletes the object.
    EXPECT_FALSE(object->decrefIfLastRef());
    EXPECT_THAT(log, IsEmpty());
    object->decref();
    EXPECT_TRUE(object->decrefIfLastRef());
    EXPECT_THAT(log, ElementsAre("~a"));
}

TEST(RefcountedTest, CopyIsANewObjectWithItsOwnCountAndNoObservers)
{
    struct Observer
    {
        int notified = 0;
        void died(Refcounted*, int) { ++notified; }
    } observer;
    Log log;
    auto* original = new Tracked(log, "a");
    original->incref();
    // Registered on the original only, so a notification when the copy dies would show that the
    // copy had taken over the observer list.
    original->addWeakReference(&observer, &Observer::died, 0);
    auto* copy = new Tracked(*original);
    copy->decref(); // one reference only, whatever the original's count
    EXPECT_THAT(log, ElementsAre("~a"));
    // The single "~a" so far came from the copy, while the original still holds its two
    // references.
    EXPECT_EQ(observer.notified, 0);
    original->decref();
    original->decref();
    EXPECT_EQ(observer.notified, 1);
}

TEST(RefcountedTest, ConcurrentReferencesDeleteTheObjectExactlyOnce)
{
    struct Counted : Refcounted
    {
        explicit Counted(std::atomic<int>& deletions)
            : m_deletions(deletions)
        {}
        // May run on any of the threads, whichever drops the last reference, hence the atomic
        // counter.
        ~Counted() override { ++m_deletions; }
        std::atomic<int>& m_deletions;
    };
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    for (int repeat = 0; repeat < 20; ++repeat) {
        std::atomic<int> deletions = 0;
        auto* object = new Counted(deletions);
        // Each worker's reference is taken before any thread starts, making the count 5. The
        // object therefore stays alive for a worker that starts late, even if all the others have
        // already dropped theirs.
        for (int i = 0; i < threads; ++i)
            object->incref();
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([object] {
                for (int round = 0; round < rounds; ++round) {
                    // Alternates the two ways of taking a reference. The worker still holds its
                    // own reference, so the count cannot be zero and tryIncref must succeed in
                    // every even round.
                    if (round % 2)
                        object->incref();
                    else
                        EXPECT_TRUE(object->tryIncref());
                    object->decref();
                }
                // Gives up the reference taken for this worker before the start; the pairs in the
                // loop leave the count unchanged.
                object->decref();
            });
        }
        // Dropped while the workers may still be running, so the final decrement can fall to this
        // thread or to any of them.
        object->decref();
        for (auto& worker : workers)
            worker.join();
        // Read only after all joins, when every reference is gone: 0 would mean a leaked object, 2
        // or more a repeated deletion.
        EXPECT_EQ(deletions, 1);
    }
}

// Weak references.

struct Notification
{
    std::string observer;
    // Only compared with a known address, never dereferenced, since the object is gone by the time
    // a test looks at it.
    Refcounted* dying;
    int info;
};

class Observer
{
public:
    Observer(std::string name, std::vector<Notification>& notifications)
        : m_name(std::move(name))
        , m_notifications(notifications)
    {}
    void died(Refcounted* dying, int info) { m_notifications.push_back({m_name, dying, info}); }
    // Has the same signature as died, so two registrations can differ in nothing but the method;
    // the suffix shows which one was called.
    void alsoDied(Refcounted* dying, int info) { m_notifications.push_back({m_name + " also", dying, info}); }

private:
    std::string m_name;
    std::vector<Notification>& m_notifications;
};

class WeakReferenceTest : public testing::Test
{
protected:
    // Renders each notification as "observer:info", for example "second:2", so that one matcher
    // checks observer, info and order together.
    std::vector<std::string> notified() const
    {
        std::vector<std::string> names;
        for (const auto& notification : notifications)
            names.push_back(notification.observer + ":" + std::to_string(notification.info));
        return names;
    }

    // Declared before the observers, which keep a reference to it, and so destroyed after them.
    std::vector<Notification> notifications;
    Observer first{"first", notifications};
    Observer second{"second", notifications};
    Log log;
    // The fixture never drops this creation reference, so each test must do so itself.
    Tracked* object = new Tracked(log, "object");
};

TEST_F(WeakReferenceTest, ObserversAreNotifiedInRegistrationOrderWithTheDyingObject)
{
    // The second observer is registered first, so the expected order can come only from
    // registration and not from the infos or the order of declaration.
    object->addWeakReference(&second, &Observer::died, 2);
    object->addWeakReference(&first, &Observer::died, 1);
    // Converted to the base pointer while the object lives; after the decref only the address is
    // compared.
    Refcounted* const expected = object;
    object->decref();
    EXPECT_THAT(notified(), ElementsAre("second:2", "first:1"));
    for (const auto& notification : notifications)
        EXPECT_EQ(notification.dying, expected);
}

TEST_F(WeakReferenceTest, ObjectWithoutObserversDiesQuietly)
{
    object->decref();
    EXPECT_THAT(log, ElementsAre("~object"));
    EXPECT_THAT(notifications, IsEmpty());
}

TEST_F(WeakReferenceTest, RemovingATripleThatWasNeverAddedChangesNothing)
{
    object->addWeakReference(&first, &Observer::died, 1);
    // Each of the three removals differs from the registered triple in exactly one part: first the
    // info, then the method, then the target.
    object->removeWeakReference(&first, &Observer::died, 2);
    object->removeWeakReference(&first, &Observer::alsoDied, 1);
    object->removeWeakReference(&second, &Observer::died, 1);
    object->decref();
    EXPECT_THAT(notified(), ElementsAre("first:1"));
}

TEST_F(WeakReferenceTest, EachRegistrationIsRemovedOnce)
{
    object->addWeakReference(&first, &Observer::died, 1);
    object->addWeakReference(&second, &Observer::died, 2);
    object->addWeakReference(&first, &Observer::died, 1);
    // Of the two equal registrations the earlier one goes, leaving second:2, first:1. Removing the
    // later one would give first:1, second:2, and removing both would leave only second:2.
    object->removeWeakReference(&first, &Observer::died, 1);
    object->decref();
    EXPECT_THAT(notified(), ElementsAre("second:2", "first:1"));
}

TEST(MethodWeakReferenceTest, EqualityNeedsTheSameTargetMethodInfoAndType)
{
    std::vector<Notification> notifications;
    Observer first("first", notifications);
    Observer second("second", notifications);
    using Reference = Refcounted::MethodWeakReference<Observer, int>;
    const Reference reference(&first, &Observer::died, 1);
    struct Case
    {
        const char* name;
        // Refers to the base class, so that references of different template types fit into one
        // table. The objects are locals that outlive it.
        const Refcounted::WeakReference& other;
        bool equal;
    };
    const Reference same(&first, &Observer::died, 1);
    const Reference otherTarget(&second, &Observer::died, 1);
    const Reference otherMethod(&first, &Observer::alsoDied, 1);
    const Reference otherInfo(&first, &Observer::died, 2);
    struct LongObserver
    {
        void died(Refcounted*, long) {}
    };
    // The info is 1 as in the reference above, but the observer and info types differ, so the
    // comparison has to cope with another concrete type.
    const Refcounted::MethodWeakReference<LongObserver, long> otherType(nullptr, &LongObserver::died, 1);
    const Case cases[] = {
            {"same triple", same, true},          {"other target", otherTarget, false},
            {"other method", otherMethod, false}, {"other info", otherInfo, false},
            {"other type", otherType, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reference == c.other, c.equal) << c.name;
        // Checked separately from ==, so the two operators cannot disagree unnoticed.
        EXPECT_EQ(reference != c.other, !c.equal) << c.name;
    }
    EXPECT_FALSE(reference.equals(nullptr));
}

// An observer that, on being told of the death, drops its registration on the dying object, as a device
// releasing control of a dying context does.
class SelfRemovingObserver
{
public:
    void died(Refcounted* dying, int info)
    {
        ++notified;
        // Called from inside the notification, so the registration being served is removed while
        // the dying object is still working through its observers.
        dying->removeWeakReference(this, &SelfRemovingObserver::died, info);
        // With info 1 this names the registration still waiting with info 2, which must be
        // notified all the same. With info 2 it names 3, which was never added.
        dying->removeWeakReference(this, &SelfRemovingObserver::died, info + 1);
    }
    int notified = 0;
};

TEST_F(WeakReferenceTest, ObserverMayRemoveRegistrationsOfTheDyingObjectWhileNotified)
{
    SelfRemovingObserver observer;
    object->addWeakReference(&observer, &SelfRemovingObserver::died, 1);
    object->addWeakReference(&observer, &SelfRemovingObserver::died, 2);
    object->decref();
    // Every registration is notified once and freed once (AddressSanitizer checks the freeing).
    EXPECT_EQ(observer.notified, 2);
    EXPECT_THAT(log, ElementsAre("~object"));
}

// Counted pointer.

class SmartPtrTest : public testing::Test
{
protected:
    SmartPtrTest() { log.reserve(64); }
    // Drops the fixture's own reference to the owner. The resulting "owner-" can still be written,
    // because members are destroyed only after this body.
    ~SmartPtrTest() override { owner->decref(); }

    Log log;
    FakeOwner* owner = new FakeOwner(log);
};

TEST_F(SmartPtrTest, AdoptsTheCreationReferenceAndReleasesTheObjectBeforeTheOwner)
{
    {
        SmartPtr<Tracked> pointer(new Tracked(log, "a"), owner);
        // One entry for the owner, whose count the pointer raises; the object's creation reference
        // is adopted, not added to.
        EXPECT_THAT(log, ElementsAre("owner+"));
        EXPECT_TRUE(pointer);
    }
    // The object must go while its owner is still referenced, hence "~a" before "owner-".
    EXPECT_THAT(log, ElementsAre("owner+", "~a", "owner-"));
}

TEST_F(SmartPtrTest, WithoutOwnerOnlyTheObjectIsCounted)
{
    {
        SmartPtr<Tracked> pointer(new Tracked(log, "a"));
        EXPECT_EQ(pointer.owner(), nullptr);
        SmartPtr<Tracked> copy(pointer);
    }
    EXPECT_THAT(log, ElementsAre("~a"));
}

TEST_F(SmartPtrTest, CopiesShareTheObjectAndCountTheOwner)
{
    auto* object = new Tracked(log, "a");
    {
        SmartPtr<Tracked> pointer(object, owner);
        {
            SmartPtr<Tracked> copy(pointer);
            EXPECT_EQ(copy.get(), object);
            EXPECT_EQ(copy.owner(), owner);
            EXPECT_EQ(&*copy, object);
        }
        // The copy's end gives back one owner reference but writes no "~a", since the first
        // pointer still holds the object.
        EXPECT_THAT(log, ElementsAre("owner+", "owner+", "owner-"));
    }
    EXPECT_THAT(log, ElementsAre("owner+", "owner+", "owner-", "~a", "owner-"));
}

TEST_F(SmartPtrTest, AssignmentReleasesTheOldObjectBeforeTheOldOwner)
{
    // A log for each object and owner pair keeps the releases of the old pair apart from the
    // counts of the new one.
    Log otherLog;
    auto* otherOwner = new FakeOwner(otherLog);
    SmartPtr<Tracked> target(new Tracked(log, "old"), owner);
    {
        SmartPtr<Tracked> source(new Tracked(otherLog, "new"), otherOwner);
        target = source;
        EXPECT_EQ(target.get(), source.get());
    }
    EXPECT_THAT(log, ElementsAre("owner+", "~old", "owner-"));
    // One "owner+" from creating source, one from the assignment, and an "owner-" when source
    // leaves its scope; target now holds the new pair alone.
    EXPECT_THAT(otherLog, ElementsAre("owner+", "owner+", "owner-"));
    // Assigning an empty pointer releases the held pair in the same order, object first.
    target = SmartPtr<Tracked>();
    EXPECT_THAT(otherLog, ElementsAre("owner+", "owner+", "owner-", "~new", "owner-"));
    otherOwner->decref();
}

TEST_F(SmartPtrTest, SelfAssignmentKeepsTheObject)
{
    SmartPtr<Tracked> pointer(new Tracked(log, "a"), owner);
    SmartPtr<Tracked>& alias = pointer;
    // Assigns the pointer to itself through a second name; releasing the old object first would
    // delete the one about to be kept.
    pointer = alias;
    SmartPtr<Tracked> same(pointer);
    // Here the two pointers are distinct but name the same object and owner.
    pointer = same;
    EXPECT_TRUE(pointer);
    // Only the object's survival is required; the number of owner entries is left open.
    EXPECT_THAT(log, testing::Not(testing::Contains("~a")));
}

TEST_F(SmartPtrTest, NullPointersCountNothing)
{
    SmartPtr<Tracked> empty;
    SmartPtr<Tracked> copy(empty);
    SmartPtr<Tracked> assigned;
    assigned = copy;
    EXPECT_FALSE(empty);
    EXPECT_EQ(assigned.get(), nullptr);
    EXPECT_EQ(assigned.owner(), nullptr);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(SmartPtrTest, DerivedConvertsToBaseKeepingTheCounts)
{
    {
        SmartPtr<Derived> derived(new Derived(log, "d"), owner);
        SmartPtr<Tracked> base(derived);
        SmartPtr<Refcounted> root;
        // Assigns from a pointer of another type, where the line before the last converts by
        // construction.
        root = base;
        EXPECT_EQ(base.get(), derived.get());
        EXPECT_EQ(root.owner(), owner);
        EXPECT_THAT(log, ElementsAre("owner+", "owner+", "owner+"));
    }
    // The pointers end in reverse order of declaration: root and base give back only owner
    // references, then derived drops the last object reference.
    EXPECT_THAT(log, ElementsAre("owner+", "owner+", "owner+", "owner-", "owner-", "~d", "owner-"));
}

TEST_F(SmartPtrTest, MovingHandsTheReferencesOver)
{
    {
        SmartPtr<Derived> source(new Derived(log, "d"), owner);
        SmartPtr<Tracked> moved(std::move(source));
        EXPECT_EQ(source.get(), nullptr);
        EXPECT_EQ(source.owner(), nullptr);
        SmartPtr<Tracked> assigned;
        assigned = std::move(moved);
        EXPECT_EQ(moved.get(), nullptr);
        EXPECT_TRUE(assigned);
        // Neither the move construction nor the move assignment touches a count, so the only entry
        // is from creating source.
        EXPECT_THAT(log, ElementsAre("owner+"));
    }
    EXPECT_THAT(log, ElementsAre("owner+", "~d", "owner-"));
}

TEST_F(SmartPtrTest, MakeCountedHoldsTheOnlyReference)
{
    {
        const auto made = makeCounted<Tracked>(log, "m");
        EXPECT_EQ(made.owner(), nullptr);
        EXPECT_THAT(log, IsEmpty());
    }
    // An extra reference taken on the way would keep the object alive here.
    EXPECT_THAT(log, ElementsAre("~m"));
}

TEST_F(SmartPtrTest, DetachHandsTheObjectReferenceOverAndDropsTheOwner)
{
    SmartPtr<Tracked> pointer(new Tracked(log, "a"), owner);
    // The caller now owns the object's reference and must drop it, while the owner's reference is
    // given back at once.
    Tracked* detached = pointer.detach();
    EXPECT_EQ(pointer.get(), nullptr);
    EXPECT_EQ(pointer.owner(), nullptr);
    EXPECT_THAT(log, ElementsAre("owner+", "owner-"));
    detached->decref();
    EXPECT_THAT(log, ElementsAre("owner+", "owner-", "~a"));
}

// A handle field holding the only reference: copying, assigning and dropping must never free an object that
// a handle still names.
TEST(CountedHandleTest, AssignmentTakesTheNewReferenceBeforeDroppingTheOld)
{
    Log log;
    Tracked* only = new Tracked(log, "only");
    Tracked* field = only;
    // The count is 1, so dropping the old reference before taking the new one would free the
    // object while the field still names it.
    field = CountedHandle::replace(field, field);
    EXPECT_THAT(log, IsEmpty()) << "assigning a handle to itself freed its object";

    // Raises the count to 2, so clearing the field below leaves the object to the copy.
    Tracked* copy = CountedHandle::share(field);
    field = CountedHandle::replace(field, static_cast<Tracked*>(nullptr));
    EXPECT_THAT(log, IsEmpty()) << "the copy still holds a reference";
    EXPECT_EQ(field, nullptr);
    // The field is null by now, and dropping a null handle has no effect; the object dies only
    // with the copy's drop.
    CountedHandle::drop(field);
    CountedHandle::drop(copy);
    EXPECT_THAT(log, ElementsAre("~only"));
}

} // namespace
