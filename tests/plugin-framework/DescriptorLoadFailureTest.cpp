// Tests of a descriptor-store plug-in that throws while the tables load: the exception reaches the caller,
// no instance is counted and no table is left behind, and the next instance loads everything.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/plugins/TestDescriptors.h"
#include "plugin-framework/support/LifecycleRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Kestravion::Core {
namespace {

using namespace Kestravion::Test::Descriptors;
using Kestravion::Test::LifecycleRecord;
using testing::Contains;

// The parameter names the list the throwing plug-in fails in; the variable is unset again at the end.
class DescriptorLoadFailure : public testing::TestWithParam<std::string>
{
protected:
    DescriptorLoadFailure() { setenv(throwVariable, GetParam().c_str(), 1); }
    ~DescriptorLoadFailure() override { unsetenv(throwVariable); }
};

TEST_P(DescriptorLoadFailure, LeavesNoTablesAndNoCountBehind)
{
    try {
        const DescriptorStore store;
        FAIL() << "the plug-in's exception did not leave the constructor";
    } catch (const Kestravion::Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), GetParam() + " table unreadable");
    }
    EXPECT_FALSE(DescriptorStore::contains(throwingStoreKey));
    EXPECT_FALSE(DescriptorStore::contains(fullDepth));
    EXPECT_FALSE(DescriptorStore::contains(DeviceHardwareIDs{vendor, revisionSeriesProduct, 2100}));
    // Every plug-in object made for the failed load is gone, and its library closed.
    EXPECT_THAT(LifecycleRecord::events(), Contains("destroy ThrowingDescriptorStore"));
    EXPECT_EQ(LifecycleRecord::events().back().rfind("unload ", 0), 0U);

    unsetenv(throwVariable);
    {
        DescriptorStore store;
        EXPECT_TRUE(DescriptorStore::contains(throwingStoreKey));
        EXPECT_TRUE(DescriptorStore::contains(DeviceHardwareIDs{
                throwingStoreKey.vendorId, throwingStoreKey.productId, throwingStoreKey.revision}));
        EXPECT_TRUE(store.selectNodeDescriptor(fullDepth, PROFILE_STREAMING));
    }
    // Had the failed constructor counted itself, the tables would outlive the last instance.
    EXPECT_FALSE(DescriptorStore::contains(throwingStoreKey));
    EXPECT_FALSE(DescriptorStore::contains(fullDepth));
}

INSTANTIATE_TEST_SUITE_P(Lists, DescriptorLoadFailure, testing::Values("node", "device"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace Kestravion::Core
