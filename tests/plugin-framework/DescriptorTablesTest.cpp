// Tests of the shared descriptor tables over their lifetime: loaded once for all instances through the
// plug-in manager, freed with the last instance and loaded again by the next, also when instances come and go
// on several threads; and the descriptor-store plug-in interface itself.
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugin-framework/plugins/TestDescriptors.h"
#include "plugin-framework/support/GUIDPrinting.h"
#include "plugin-framework/support/LifecycleRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test::Descriptors;
using Kestravion::Test::LifecycleRecord;
using testing::ElementsAre;

// Holds the plug-in manager, so that its scan (which opens every library once) lies before the mark, and
// gives what the test plug-in noted after the mark.
class DescriptorTables : public testing::Test
{
protected:
    // The fixture is built before the test body runs, so the stores a test creates come after the
    // mark.
    DescriptorTables()
        : m_manager(PluginManager::instance())
        , m_mark(LifecycleRecord::events().size())
    {}
    // Stores local to a test body are destroyed before this runs, so the tables are freed while
    // the manager is still held.
    ~DescriptorTables() override { PluginManager::release(); }

    PluginManager* manager() const { return m_manager; }

    std::vector<std::string> events() const
    {
        // The record is expected only to grow after the mark; if it were cleared in between, the
        // range below would start past its end.
        const std::vector<std::string> all = LifecycleRecord::events();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_mark), all.end()};
    }

private:
    // Must stay declared before m_mark. Members are initialised in declaration order, and the mark
    // has to be taken after instance() has done its scan.
    PluginManager* m_manager;
    std::size_t m_mark;
};

// Compared as whole vectors, so order and number count: node descriptors are fetched before device
// descriptors, and a second load would add four more entries.
const std::vector<std::string> loading = {"load LookupDescriptorStore", "construct LookupDescriptorStore",
                                          "getNodeDescriptors LookupDescriptorStore",
                                          "getDeviceDescriptors LookupDescriptorStore"};
const std::vector<std::string> freeing = {"destroy LookupDescriptorStore", "unload LookupDescriptorStore"};

TEST_F(DescriptorTables, AreLoadedOnceWhileAnyInstanceLives)
{
    auto first = std::make_unique<DescriptorStore>();
    EXPECT_EQ(events(), loading);
    EXPECT_TRUE(DescriptorStore::contains(fullDepth));
    EXPECT_TRUE(DescriptorStore::contains(DeviceHardwareIDs{vendor, revisionSeriesProduct, 2100}));

    auto second = std::make_unique<DescriptorStore>();
    first.reset();
    // The instance that caused the load is gone, yet nothing was freed: the tables belong to
    // whichever instances live, not to the first one.
    EXPECT_EQ(events(), loading);
    EXPECT_TRUE(second->selectNodeDescriptor(fullDepth, PROFILE_STREAMING));

    second.reset();
    std::vector<std::string> loadedAndFreed = loading;
    loadedAndFreed.insert(loadedAndFreed.end(), freeing.begin(), freeing.end());
    EXPECT_EQ(events(), loadedAndFreed);
    // With no instance left the static query answers false; it does not load the tables again.
    EXPECT_FALSE(DescriptorStore::contains(fullDepth));
    EXPECT_FALSE(DescriptorStore::contains(DeviceHardwareIDs{vendor, revisionSeriesProduct, 2100}));
}

TEST_F(DescriptorTables, NextInstanceLoadsThemAgain)
{
    // Creates and destroys an instance at once, which runs one full load and free before the next
    // store.
    std::make_unique<DescriptorStore>().reset();
    const DescriptorStore store;
    std::vector<std::string> expected = loading;
    expected.insert(expected.end(), freeing.begin(), freeing.end());
    expected.insert(expected.end(), loading.begin(), loading.end());
    // Ten entries: four for loading, two for freeing, four for loading again. The last load has no
    // matching free because the store is still alive.
    EXPECT_EQ(events(), expected);
    EXPECT_TRUE(DescriptorStore::contains(fullDepth));
}

TEST_F(DescriptorTables, CopiesOfTheSelectionOutliveOtherInstances)
{
    auto other = std::make_unique<DescriptorStore>();
    DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor(fullDepth, PROFILE_STREAMING));
    // Destroys the instance that loaded the tables; the selection made through the other store
    // must still be readable.
    other.reset();
    EXPECT_EQ(store.getPreCommonSettings()->size(), 4U);
}

TEST_F(DescriptorTables, InstancesOnSeveralThreadsShareConsistentTables)
{
    constexpr int threadCount = 4;
    constexpr int rounds = 50;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Four threads make 50 short-lived stores each, 200 in all. Their lifetimes may or may not
        // overlap, so loads and frees can happen at any point between the threads.
        threads.emplace_back([&failures] {
            for (int round = 0; round < rounds; ++round) {
                DescriptorStore store;
                // Revision 2107 is requested and the descriptor of 2101 is expected, so an exact
                // look-up alone would not pass. The revision is read only if the selection
                // succeeded.
                if (!store.selectNodeDescriptor({vendor, revisionSeriesProduct, 2107, 0},
                                                PROFILE_DISCOVERY) ||
                    store.getNodeHardwareIDs().revision != 2101)
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // After the joins no store is left, so the tables must be gone whatever order the threads ran
    // in.
    EXPECT_FALSE(DescriptorStore::contains(fullDepth));
}

TEST_F(DescriptorTables, PluginIsADescriptorStoreWhoseBaseOperationsDoNothing)
{
    {
        // The inner block ends this plug-in's use before the manager is queried below.
        PluginImplPtr<DescriptorStoreInterface> plugin(storeGUID);
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->getGUID(), storeGUID);
        EXPECT_EQ(DescriptorStoreInterface::getImplType(), IMPL_TYPE_DESCRIPTOR_STORE);
        plugin->initialize();
        // The seven device descriptors are fetched after dispose, which shows that it does not
        // take them away.
        plugin->dispose();
        std::vector<Utils::SmartPtr<DeviceDescriptor>> devices;
        plugin->getDeviceDescriptors(devices);
        EXPECT_EQ(devices.size(), 7U);
    }
    EXPECT_THAT(manager()->getGUIDs(IMPL_TYPE_DESCRIPTOR_STORE), ElementsAre(storeGUID));
    // The GUID is known but the requested type is a different one; the manager answers null
    // instead of handing out an object of the wrong kind.
    EXPECT_EQ(manager()->createInstance(storeGUID, IMPL_TYPE_DEPTH_NODE), nullptr);
}

} // namespace
} // namespace Kestravion::Core
