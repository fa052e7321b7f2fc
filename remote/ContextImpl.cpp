// The implementation of a context: the object registry of its client, the standalone context and the
// process-wide list of live contexts.
#include "remote/ContextImpl.h"

#include <Kestravion/Context.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/counting/Immortal.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/Signal.h"
#include "remote/ClassTable.h"
#include "remote/ContextReleaser.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

namespace Kestravion {

namespace {

// Room for the objects one connection typically meets before a table grows.
constexpr std::size_t objectTableBuckets = 10;

constexpr std::int32_t objectRemovedNotification = -1;

// The released signal wakes one waiter per release; the others take their next turn after this long.
constexpr unsigned long releasedRetryMs = 100;

// A live context with its counted base, found once when it is listed: a context may be in its destructor
// while another thread walks the list, and reaching a virtual base would read the object's vtable pointer,
// which the destructor is rewriting.
struct ListedContext
{
    ContextImpl* context;
    Utils::Refcounted* counted;
};

struct ContextList
{
    std::vector<ListedContext> contexts KESTRAVION_GUARDED_BY(lock);
    Utils::Threading::RecursiveMutex lock;
    // Set after every decref() of a context.
    Utils::Threading::Signal released;
};

ContextList& contextList()
{
    // Never destroyed: contexts may be released by other threads while the process exits.
    static Utils::Immortal<ContextList> list;
    return list;
}

std::atomic<ContextImpl*> standaloneContext{nullptr};

// The changes of the standalone context, and the wait of a new one for the end of the last: the pointer is
// set and cleared under the lock (its readers take none), and its destruction clears it under the lock, so
// a thread that finds it set under the lock may read the context's own fields, however far its destruction
// has come.
struct StandaloneChange
{
    Utils::Threading::Mutex lock;
    Utils::Threading::Condition ended{&lock};
};

StandaloneChange& standaloneChange()
{
    // Never destroyed: contexts may be released by other threads while the process exits.
    static Utils::Immortal<StandaloneChange> change;
    return change;
}

// How many EndsElsewhere marks the calling thread carries.
thread_local int endsElsewhereMarks = 0;

} // namespace

ContextImpl::EndsElsewhere::EndsElsewhere()
{
    ++endsElsewhereMarks;
}

ContextImpl::EndsElsewhere::~EndsElsewhere()
{
    --endsElsewhereMarks;
}

bool ContextImpl::EndsElsewhere::onThisThread()
{
    return endsElsewhereMarks > 0;
}

ContextImpl::ContextImpl()
    : m_objects(objectTableBuckets)
    , m_ids(objectTableBuckets)
{}

void ContextImpl::publish()
{
    ContextList& list = contextList();
    Utils::Threading::RecursiveAutoLock lock(list.lock);
    if (std::none_of(list.contexts.begin(), list.contexts.end(),
                     [this](const ListedContext& listed) { return listed.context == this; }))
        list.contexts.push_back({this, static_cast<Utils::Refcounted*>(this)});
}

ContextImpl::~ContextImpl()
{
    m_valid = false;
    for (;;) {
        const InterfaceImpl* object;
        {
            Utils::Threading::AutoLock lock(m_objectsLock);
            if (m_objects.empty())
                break;
            object = m_objects.begin()->first;
        }
        removeObject(object);
    }
    {
        ContextList& list = contextList();
        Utils::Threading::RecursiveAutoLock lock(list.lock);
        std::erase_if(list.contexts, [this](const ListedContext& listed) { return listed.context == this; });
    }
    StandaloneChange& change = standaloneChange();
    {
        Utils::Threading::ConditionAutoLock lock(change.ended);
        change.lock.assertHeld();
        ContextImpl* self = this;
        if (!standaloneContext.compare_exchange_strong(self, nullptr))
            return;
    }
    change.ended.notifyAll();
}

std::int32_t ContextImpl::typeID() const
{
    return typeIDOf<Context>;
}

Type ContextImpl::getType() const
{
    return Context::type();
}

void ContextImpl::decref()
{
    // No lock is held here: a context's destruction waits for other threads, which may be walking the
    // context list. A context found there while it is destroyed has no count left and is passed over, and
    // its memory stays until its destructor has taken it off the list.
    ContextList& list = contextList();
    if (!EndsElsewhere::onThisThread()) {
        Utils::Refcounted::decref();
    } else if (!decrefUnlessLast()) {
        KVR::ContextReleaser::releaseLater(this);
        return;
    }
    list.released.set();
}

bool ContextImpl::isStandalone() const
{
    return false;
}

bool ContextImpl::isRunning() const
{
    return m_running;
}

void ContextImpl::setRunning(bool running)
{
    m_running = running;
}

void ContextImpl::waitAcknowledgement()
{}

ContextImpl::ClientInfo ContextImpl::getClientInfo() const
{
    Utils::Threading::AutoLock lock(m_clientInfoLock);
    return m_clientInfo;
}

void ContextImpl::setClientInfo(const ClientInfo& info)
{
    Utils::Threading::AutoLock lock(m_clientInfoLock);
    m_clientInfo = info;
}

std::int32_t ContextImpl::getObjectID(InterfaceImpl* object)
{
    if (!object)
        return -1;
    Utils::Threading::AutoLock lock(m_objectsLock);
    ObjectEntry* registered;
    const auto found = m_objects.find(object);
    if (found != m_objects.end()) {
        registered = found->second;
    } else {
        // Ids run up from 0 and wrap after the largest one, skipping those still in use.
        std::int32_t id = m_lastID;
        do {
            id = id == std::numeric_limits<std::int32_t>::max() ? 0 : id + 1;
        } while (m_ids.contains(id));
        auto made = std::make_unique<ObjectEntry>(ObjectEntry{object, id, 0, false});
        registered = made.get();
        m_ids.emplace(id, std::move(made));
        try {
            m_objects.emplace(object, registered);
        } catch (...) {
            m_ids.erase(id);
            throw;
        }
        m_lastID = id;
    }
    ++registered->count;
    if (!registered->holdsReference && registered->object) {
        registered->object->incref();
        registered->holdsReference = true;
    }
    return registered->id;
}

InterfaceImpl* ContextImpl::getObject(const char* parameterName, std::int32_t id)
{
    if (id == -1)
        return nullptr;
    Utils::Threading::AutoLock lock(m_objectsLock);
    const ObjectEntry& registered = entry(parameterName, id);
    // Without a client reference nothing keeps the object alive once the lock is released.
    if (registered.count == 0)
        throw PArgumentException::create(parameterName, "invalid object ID");
    return registered.object;
}

void ContextImpl::acquireObject(std::int32_t id)
{
    if (id == -1)
        return;
    Utils::Threading::AutoLock lock(m_objectsLock);
    ObjectEntry& registered = entry("this", id);
    if (!registered.holdsReference && registered.object) {
        // An object on its way out (its count reached 0) must not be revived; its entry is about to go.
        if (!registered.object->tryIncref())
            throw PArgumentException::create("this", "invalid object ID");
        registered.holdsReference = true;
    }
    ++registered.count;
}

void ContextImpl::releaseObject(std::int32_t id)
{
    if (id == -1)
        return;
    InterfaceImpl* released = nullptr;
    {
        Utils::Threading::AutoLock lock(m_objectsLock);
        ObjectEntry& registered = entry("this", id);
        if (registered.count == 0)
            throw PArgumentException::create("this", "invalid object ID");
        // A context's own entry keeps its reference: it passes to the caller of detachSelf().
        if (--registered.count == 0 && registered.holdsReference &&
            !dynamic_cast<ContextImpl*>(registered.object)) {
            registered.holdsReference = false;
            released = registered.object;
        }
    }
    // Outside the lock: the object may die here and leave this registry.
    if (released)
        released->decref();
}

void ContextImpl::detachSelf()
{
    Utils::Threading::AutoLock lock(m_objectsLock);
    ObjectEntry& self = entry("this", 0);
    self.object = nullptr;
    self.count = 0;
    self.holdsReference = false;
}

void ContextImpl::removeObject(const InterfaceImpl* object)
{
    std::unique_ptr<ObjectEntry> removed;
    {
        Utils::Threading::AutoLock lock(m_objectsLock);
        const auto found = m_objects.find(object);
        if (found == m_objects.end())
            return;
        const auto owner = m_ids.find(found->second->id);
        removed = std::move(owner->second);
        m_ids.erase(owner);
        m_objects.erase(found);
    }
    if (m_valid) {
        // Reached from destructors: a client that cannot be told is logged, not raised.
        try {
            notifyObjectRemoved(removed->id);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "cannot tell the client that object % is gone: %",
                            removed->id, failure.what());
        }
    }
    if (removed->holdsReference && removed->object)
        removed->object->decref();
}

void ContextImpl::notifyObjectRemoved(std::int32_t id)
{
    Utils::BinaryWriter writer;
    writer.write(objectRemovedNotification);
    writer.write(id);
    sendNotification(writer.toByteArray());
}

void ContextImpl::invalidate()
{
    m_valid = false;
}

bool ContextImpl::isValid() const
{
    return m_valid;
}

ContextImpl* ContextImpl::getStandalone()
{
    return standaloneContext.load();
}

ContextImpl* ContextImpl::holdStandalone()
{
    // The destructor takes the context off the list before it clears the standalone pointer, so a context
    // found on the list under its lock is still there to be asked.
    ContextList& list = contextList();
    Utils::Threading::RecursiveAutoLock lock(list.lock);
    const ContextImpl* standalone = standaloneContext.load();
    for (const ListedContext& listed : list.contexts) {
        if (listed.context == standalone)
            return listed.counted->tryIncref() ? listed.context : nullptr;
    }
    return nullptr;
}

void ContextImpl::setStandalone(ContextImpl* context)
{
    StandaloneChange& change = standaloneChange();
    {
        Utils::Threading::ConditionAutoLock lock(change.ended);
        change.lock.assertHeld();
        standaloneContext.store(context);
    }
    change.ended.notifyAll();
}

bool ContextImpl::awaitStandaloneEnd(std::chrono::milliseconds bound, const std::function<void()>& waiting)
{
    StandaloneChange& change = standaloneChange();
    // Called under the lock: true with no standalone context, false while a handle holds it, none while it
    // is on its way out.
    const auto settled = []() -> std::optional<bool> {
        const ContextImpl* standalone = standaloneContext.load();
        if (!standalone)
            return true;
        if (standalone->m_handleReferences.load() > 0)
            return false;
        return std::nullopt;
    };
    {
        Utils::Threading::ConditionAutoLock lock(change.ended);
        change.lock.assertHeld();
        if (const std::optional<bool> now = settled())
            return *now;
    }
    if (waiting)
        waiting();
    const auto deadline = std::chrono::steady_clock::now() + bound;
    Utils::Threading::ConditionAutoLock lock(change.ended);
    change.lock.assertHeld();
    for (;;) {
        if (const std::optional<bool> now = settled())
            return *now;
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        change.ended.timedWait(static_cast<unsigned long>(left.count()));
    }
}

void ContextImpl::handleReferencesChanged(int change)
{
    m_handleReferences.fetch_add(change);
}

std::vector<ContextImpl*> ContextImpl::getContexts()
{
    ContextList& list = contextList();
    Utils::Threading::RecursiveAutoLock lock(list.lock);
    std::vector<ContextImpl*> live;
    live.reserve(list.contexts.size());
    for (const ListedContext& listed : list.contexts) {
        if (listed.counted->tryIncref())
            live.push_back(listed.context);
    }
    return live;
}

void ContextImpl::waitGlobalSignal()
{
    contextList().released.timedWait(releasedRetryMs);
}

ContextImpl::ObjectEntry& ContextImpl::entry(const char* parameterName, std::int32_t id)
{
    const auto found = m_ids.find(id);
    if (found == m_ids.end())
        throw PArgumentException::create(parameterName, "invalid object ID");
    return *found->second;
}

} // namespace Kestravion
