// Tests of plug-in objects, library records and the plug-in manager over their lifetimes, run in the
// sandbox with the test plug-ins they create: when libraries are opened and closed, what failures return,
// and that references taken on many threads at once keep the counts consistent.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/SharedLibrary.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugin-framework/plugins/TestPluginGUIDs.h"
#include "plugin-framework/support/GUIDPrinting.h"
#include "plugin-framework/support/LifecycleRecord.h"
#include "plugin-framework/support/TestPluginObject.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// An interface that no test plug-in implements.
class OtherInterface : public Plugin
{
public:
    static ImplType getImplType() { return IMPL_TYPE_DEPTH_NODE; }
    ~OtherInterface() override;
    virtual void unused() = 0;
};

OtherInterface::~OtherInterface() = default;

// An object of the depth test plug-in's interface and GUID made here, by makeCounted, as the node suites make
// the nodes whose code they link: no factory counts a use of the library for its creation reference.
class DirectObject : public TestPluginObject
{
public:
    // refuse: the constructor fails once the plug-in object's part is built.
    explicit DirectObject(bool refuse = false)
        : TestPluginObject(IMPL_TYPE_DEPTH_NODE, mockDepthGUID)
    {
        if (refuse)
            throw std::runtime_error("refused");
    }

    std::string libraryName() const override { return "the test program"; }

    Utils::SmartPtr<Utils::Refcounted> makeData() const override
    {
        return makeSmartPtr<Utils::Refcounted>(new Utils::Refcounted());
    }
};

// Each test starts with the plug-in manager built (its scan recorded) and the process logger writing to a
// scratch file; events() gives what happened after that.
class PluginLifetime : public testing::Test
{
protected:
    PluginLifetime()
        : m_manager(PluginManager::instance())
        , m_mark(LifecycleRecord::events().size())
    {}
    ~PluginLifetime() override { PluginManager::release(); }

    PluginManager* manager() const { return m_manager; }

    std::vector<std::string> events() const
    {
        const std::vector<std::string> all = LifecycleRecord::events();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_mark), all.end()};
    }

    // A new object of the depth test plug-in, with its one reference.
    static TestPluginObject* createDepthObject(PluginManager* manager)
    {
        void* created = manager->createInstance(mockDepthGUID, IMPL_TYPE_DEPTH_NODE);
        return created ? dynamic_cast<TestPluginObject*>(static_cast<Plugin*>(created)) : nullptr;
    }

    const WarningLog log;

private:
    PluginManager* m_manager;
    std::size_t m_mark;
};

TEST_F(PluginLifetime, ObjectIsDestroyedBeforeItsLibraryIsClosed)
{
    {
        const PluginImplPtr<TestPluginObject> object(mockDepthGUID);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->libraryName(), "TestDepthNode");
        EXPECT_EQ(object->getGUID(), mockDepthGUID);
        EXPECT_EQ(object->getSharedLibrary(), manager()->getSharedLibrary(mockDepthGUID));
        EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode"));
    }
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
    EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(PluginLifetime, LibraryStaysLoadedWhileAnyObjectOrReferenceRemains)
{
    TestPluginObject* first = createDepthObject(manager());
    TestPluginObject* second = createDepthObject(manager());
    ASSERT_TRUE(first && second);
    first->incref();
    first->decref();
    first->decref();
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "construct TestDepthNode", "destroy TestDepthNode"));
    second->incref();
    second->decref();
    second->decref();
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "construct TestDepthNode",
                            "destroy TestDepthNode", "destroy TestDepthNode", "unload TestDepthNode"));
}

TEST_F(PluginLifetime, NextObjectOpensTheLibraryAgain)
{
    createDepthObject(manager())->decref();
    createDepthObject(manager())->decref();
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode",
                            "unload TestDepthNode", "load TestDepthNode", "construct TestDepthNode",
                            "destroy TestDepthNode", "unload TestDepthNode"));
}

TEST_F(PluginLifetime, DataFromMakeSmartPtrKeepsTheLibraryPastItsObjectAndTheManager)
{
    Utils::SmartPtr<Utils::Refcounted> data;
    {
        const PluginImplPtr<TestPluginObject> object(mockDepthGUID);
        ASSERT_TRUE(object);
        data = object->makeData();
        Utils::SmartPtr<Utils::Refcounted> copy = data;
    }
    // Only the data holds the library now; the manager may go too.
    PluginManager::release();
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode"));
    data = {};
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode",
                            "destroy data TestDepthNode", "unload TestDepthNode"));
    // Again the reference the fixture releases.
    PluginManager::instance();
}

// A plug-in object's constructor runs inside the factory's call, under the library lock: the uses of the data
// it makes and drops there count without waiting for that lock, and the one dropped at once, the last use
// so far, leaves the library loaded for the factory.
TEST_F(PluginLifetime, DataMadeInsideTheFactorysCallKeepsTheLibraryAsAnyOther)
{
    Utils::SmartPtr<Utils::Refcounted> data;
    {
        const PluginImplPtr<TestPluginObject> object(testDataAtConstructionGUID);
        ASSERT_TRUE(object);
        EXPECT_THAT(events(),
                    ElementsAre("load TestDataAtConstruction", "destroy data TestDataAtConstruction",
                                "construct TestDataAtConstruction"));
        data = object->makeData();
    }
    EXPECT_THAT(events(), ElementsAre("load TestDataAtConstruction", "destroy data TestDataAtConstruction",
                                      "construct TestDataAtConstruction", "destroy TestDataAtConstruction",
                                      "destroy data TestDataAtConstruction"));
    data = {};
    EXPECT_THAT(events(),
                ElementsAre("load TestDataAtConstruction", "destroy data TestDataAtConstruction",
                            "construct TestDataAtConstruction", "destroy TestDataAtConstruction",
                            "destroy data TestDataAtConstruction", "destroy data TestDataAtConstruction",
                            "unload TestDataAtConstruction"));
    EXPECT_THAT(log.warnings(), IsEmpty());
}

// The holding pattern of a node's configuration list: data of an object made without the factory, kept past
// the object and the manager. Every use of the library must stay counted until the last of it goes.
TEST_F(PluginLifetime, DataOfAnObjectMadeWithoutTheFactoryKeepsTheLibraryPastItsObjectAndTheManager)
{
    std::vector<Utils::SmartPtr<Utils::Refcounted>> list;
    {
        const auto object = Utils::makeCounted<DirectObject>();
        list = {object->makeData(), object->makeData()};
    }
    list.pop_back();
    // One datum holds the library: an object made and dropped through the factory leaves it loaded.
    createDepthObject(manager())->decref();
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode"));
    PluginManager::release();
    list.clear();
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
    EXPECT_THAT(log.warnings(), IsEmpty());
    // Again the reference the fixture releases.
    PluginManager::instance();
}

// However an object made without the factory ends, it leaves no use behind and takes none from others: the
// next object through the factory opens and closes the library with its own.
TEST_F(PluginLifetime, AnObjectMadeWithoutTheFactoryBalancesItsUseHoweverItEnds)
{
    const std::pair<std::string, std::function<void()>> cases[] = {
            {"released by its last reference",
             [] {
                 auto object = Utils::makeCounted<DirectObject>();
                 object->incref();
                 object->decref();
             }},
            {"on the stack", [] { const DirectObject object; }},
            {"failed constructor", [] { EXPECT_THROW(DirectObject(true), std::runtime_error); }},
    };
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        const std::size_t mark = events().size();
        end();
        createDepthObject(manager())->decref();
        const std::vector<std::string> all = events();
        EXPECT_THAT(std::vector(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()),
                    ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode",
                                "unload TestDepthNode"));
    }
    EXPECT_THAT(log.warnings(), IsEmpty());
}

// A use dropped that nobody took would close the library under the next holder: it is refused and logged.
TEST_F(PluginLifetime, AUseDroppedWithoutOneCountedIsRefused)
{
    manager()->decref(mockDepthGUID);
    EXPECT_TRUE(log.contains("ERROR:", "plug-in library MOCKDEPTH_IMPL released without a use counted"));
    TestPluginObject* object = createDepthObject(manager());
    ASSERT_NE(object, nullptr);
    manager()->incref(mockDepthGUID);
    object->decref();
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode"))
            << "the use taken by GUID still holds the library";
    manager()->decref(mockDepthGUID);
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
}

TEST_F(PluginLifetime, ObjectKeepsTheManagerItWasMadeBy)
{
    TestPluginObject* object = createDepthObject(manager());
    ASSERT_NE(object, nullptr);
    // The fixture's reference goes; the object's own keeps the manager, so no new scan happens.
    PluginManager::release();
    PluginManager* again = PluginManager::instance();
    EXPECT_EQ(again, manager());
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode"));
    EXPECT_EQ(object->libraryName(), "TestDepthNode");
    object->decref();
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
}

TEST_F(PluginLifetime, UseTakenByGUIDKeepsTheLibraryUntilDropped)
{
    TestPluginObject* object = createDepthObject(manager());
    ASSERT_NE(object, nullptr);
    manager()->incref(mockDepthGUID);
    object->decref();
    EXPECT_THAT(events(),
                ElementsAre("load TestDepthNode", "construct TestDepthNode", "destroy TestDepthNode"));
    manager()->decref(mockDepthGUID);
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
}

TEST_F(PluginLifetime, HolderCopiesShareTheObject)
{
    PluginImplPtr<TestPluginObject> kept;
    {
        const PluginImplPtr<TestPluginObject> made(mockDepthGUID);
        PluginImplPtr<TestPluginObject> copy(made);
        kept = copy;
        // Through an alias: clang refuses a plain self-assignment.
        const PluginImplPtr<TestPluginObject>& itself = kept;
        kept = itself;
        EXPECT_EQ(kept.get(), made.get());
    }
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode"));
    kept = PluginImplPtr<TestPluginObject>();
    EXPECT_FALSE(kept);
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
}

struct FailureCase
{
    std::string name;
    GUID guid;
    ImplType kind;
    std::string warning; // the start of the one WARNING line
    std::vector<std::string> events;
};

TEST_F(PluginLifetime, FailedCreationReturnsNullAfterOneWarningAndLeavesNothingOpen)
{
    const FailureCase cases[] = {
            {"unknown GUID",
             testColorNodeGUID,
             IMPL_TYPE_COLOR_NODE,
             "Initialization Exception: couldn't find GUID {7e570001,0,4000,{80,0,0,0,0,0,0,2}}",
             {}},
            {"wrong kind",
             mockDepthGUID,
             IMPL_TYPE_VIDEO_DEVICE,
             "Initialization Exception: ImplType mismatch",
             {}},
            {"no createInstance export",
             mockCdkGUID,
             IMPL_TYPE_DEPTH_NODE,
             "Initialization Exception: "
             "/opt/quillomatic/KestravionSDK/bin/Plugins/libTestWithoutCreateInstance.so",
             {"load TestWithoutCreateInstance", "unload TestWithoutCreateInstance"}},
            {"constructor throws",
             testThrowingGUID,
             IMPL_TYPE_DEPTH_NODE,
             "Initialization Exception: test plug-in refuses to be built",
             {"load TestThrowingConstructor", "unload TestThrowingConstructor"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t eventMark = events().size();
        const std::size_t warningMark = log.warnings().size();
        EXPECT_EQ(manager()->createInstance(c.guid, c.kind), nullptr);
        const std::vector<std::string> newEvents = events();
        EXPECT_THAT(std::vector(newEvents.begin() + static_cast<std::ptrdiff_t>(eventMark), newEvents.end()),
                    ElementsAreArray(c.events));
        const std::vector<std::string> warnings = log.warnings();
        ASSERT_EQ(warnings.size(), warningMark + 1);
        EXPECT_THAT(warnings.back(), StartsWith(c.warning));
    }
}

TEST_F(PluginLifetime, MissingFactoryIsReportedWithTheLoaderTextAndTriedAgain)
{
    EXPECT_EQ(manager()->createInstance(mockCdkGUID, IMPL_TYPE_DEPTH_NODE), nullptr);
    EXPECT_EQ(manager()->createInstance(mockCdkGUID, IMPL_TYPE_DEPTH_NODE), nullptr);
    EXPECT_THAT(log.warnings(), ElementsAre(HasSubstr("undefined symbol: createInstance"),
                                            HasSubstr("undefined symbol: createInstance")));
    EXPECT_THAT(events(), ElementsAre("load TestWithoutCreateInstance", "unload TestWithoutCreateInstance",
                                      "load TestWithoutCreateInstance", "unload TestWithoutCreateInstance"));
}

TEST_F(PluginLifetime, ParameterInterpreterKindGivesTheHostWrapperWithoutCallingTheLibrarysFactory)
{
    void* created = manager()->createInstance(testParameterInterpreterGUID, IMPL_TYPE_PARAMETER_INTERPRETER);
    ASSERT_NE(created, nullptr);
    auto* object = static_cast<Plugin*>(created);
    EXPECT_NE(dynamic_cast<IO::ParameterInterpreter*>(object), nullptr);
    EXPECT_EQ(object->getGUID(), testParameterInterpreterGUID);
    EXPECT_THAT(events(), ElementsAre("load TestParameterInterpreter"));
    object->decref();
    EXPECT_THAT(events(), ElementsAre("load TestParameterInterpreter", "unload TestParameterInterpreter"));
    EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST_F(PluginLifetime, HolderOfAnotherInterfaceReleasesTheObject)
{
    const PluginImplPtr<OtherInterface> other(mockDepthGUID);
    EXPECT_FALSE(other);
    EXPECT_EQ(other.manager(), manager());
    EXPECT_THAT(events(), ElementsAre("load TestDepthNode", "construct TestDepthNode",
                                      "destroy TestDepthNode", "unload TestDepthNode"));
    EXPECT_THAT(log.warnings(), ElementsAre("plug-in MOCKDEPTH_IMPL made an object that is not of its kind's "
                                            "interface"));
}

// Objects made and dropped on several threads while others take and drop manager references: every
// library opened is closed again and every object destroyed, whatever the interleaving.
TEST_F(PluginLifetime, ConcurrentObjectsAndReferencesStayBalanced)
{
    constexpr int iterations = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < iterations; ++i) {
                const PluginImplPtr<TestPluginObject> object(mockDepthGUID);
                ASSERT_TRUE(object);
                const PluginImplPtr<TestPluginObject> copy = object;
                const Utils::SmartPtr<Utils::Refcounted> data = copy->makeData();
            }
        });
    }
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < iterations; ++i) {
                PluginManager::instance();
                PluginManager::incref();
                PluginManager::release();
                PluginManager::release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::map<std::string, int> counts;
    for (const std::string& event : events())
        ++counts[event];
    EXPECT_EQ(counts["construct TestDepthNode"], 4 * iterations);
    EXPECT_EQ(counts["destroy TestDepthNode"], 4 * iterations);
    EXPECT_EQ(counts["destroy data TestDepthNode"], 4 * iterations);
    EXPECT_GE(counts["load TestDepthNode"], 1);
    EXPECT_EQ(counts["load TestDepthNode"], counts["unload TestDepthNode"]);
}

// Managers built and destroyed on two threads at once: a last release racing a first instance() must
// neither hand out a manager being destroyed nor lose one.
TEST(PluginManagerLifetime, FirstInstanceAndLastReleaseRaceSafely)
{
    constexpr int iterations = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < iterations; ++i) {
                PluginManager* manager = PluginManager::instance();
                EXPECT_THAT(manager->getGUIDs(IMPL_TYPE_DEPTH_NODE),
                            testing::UnorderedElementsAre(mockDepthGUID, mockCdkGUID, testThrowingGUID,
                                                          testDataAtConstructionGUID));
                PluginManager::release();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::map<std::string, int> counts;
    for (const std::string& event : LifecycleRecord::events())
        ++counts[event];
    for (const auto& [event, count] : counts) {
        if (event.starts_with("load ")) {
            EXPECT_EQ(count, counts["unload " + event.substr(5)]) << event;
        }
    }
}

// A record of an implementation built into the process keeps its factory across its last use.
TEST(BuiltInLibrary, KeepsItsFactoryAfterTheLastUse)
{
    struct Made : Utils::Refcounted
    {};
    static int made = 0;
    const SharedLibrary::Factory factory = []() -> void* {
        ++made;
        return static_cast<Utils::Refcounted*>(Utils::makeCounted<Made>().detach());
    };
    auto* library =
            Utils::makeCounted<SharedLibrary>(factory, IMPL_TYPE_ENUMERATOR, mockEnumeratorGUID).detach();
    for (int round = 1; round <= 2; ++round) {
        auto* object = static_cast<Utils::Refcounted*>(library->createInstance());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(made, round);
        object->decref();
        library->decref();
    }
    library->release();
}

} // namespace
} // namespace Kestravion::Core
