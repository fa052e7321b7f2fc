// Tests of the descriptor store with no descriptor-store plug-in installed.
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Kestravion::Core {
namespace {

TEST(DescriptorStoreWithoutPlugins, BuildsQuietlyAndSelectsNothing)
{
    // Must be created before the store, so that warnings logged during the store's construction
    // are captured too.
    const Kestravion::Test::WarningLog log;
    DescriptorStore store;
    // A failed selection is reported by the return value, and both descriptor getters then give
    // null.
    EXPECT_FALSE(store.selectNodeDescriptor({0x6D1A, 0x0A25, 2101, 0}, PROFILE_STREAMING));
    EXPECT_FALSE(store.selectDeviceDescriptor({0x6D1A, 0x0A25, 2101}));
    EXPECT_EQ(store.getNodeDescriptor(), nullptr);
    EXPECT_EQ(store.getDeviceDescriptor(), nullptr);
    // This static query reads the shared tables, not this store's selection.
    EXPECT_FALSE(DescriptorStore::contains(HardwareIDs{0x6D1A, 0x0A25, 2101, 0}));
    EXPECT_THAT(log.warnings(), testing::IsEmpty());
}

} // namespace
} // namespace Kestravion::Core
