// Tests of depth configurations built by a plug-in: a clone's commands are clones made by the plug-in's
// code and keep its library loaded after the plug-in object, the original and the plug-in manager are gone.
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/plugins/ConfigTestPlugins.h"
#include "plugin-framework/support/CommandSource.h"
#include "plugin-framework/support/LifecycleRecord.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion {
namespace {

using Kestravion::Test::CommandSource;
using Kestravion::Test::LifecycleRecord;
using testing::ElementsAre;

// What was recorded since mark.
std::vector<std::string> eventsSince(std::size_t mark)
{
    const std::vector<std::string> all = LifecycleRecord::events();
    return {all.begin() + static_cast<std::ptrdiff_t>(mark), all.end()};
}

TEST(ConfigurationFromAPlugin, CloneKeepsEachCommandsLibraryAliveUntilTheCloneGoes)
{
    // The manager's scan opens and closes every library once before anything of the test happens.
    Core::PluginManager::instance();
    const std::size_t mark = LifecycleRecord::events().size();
    Utils::SmartPtr<DepthBaseConfiguration> copy;
    {
        const Core::PluginImplPtr<CommandSource> source(Kestravion::Test::testCommandSourceGUID);
        ASSERT_TRUE(source);
        Utils::SmartPtr<DepthConfiguration> original = source->makeConfiguration(3);
        copy = Utils::SmartPtr<DepthBaseConfiguration>(original->clone());
        ASSERT_EQ(copy->getCommands().size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NE(copy->getCommands()[i].get(), original->getCommands()[i].get());
            EXPECT_EQ(copy->getCommands()[i].owner(), original->getCommands()[i].owner());
            EXPECT_EQ(copy->getCommands()[i].owner(), source->getSharedLibrary());
        }
    }
    Core::PluginManager::release();
    EXPECT_THAT(eventsSince(mark),
                ElementsAre("load TestCommandSource", "clone command 1", "clone command 2", "clone command 3",
                            "destroy command 1", "destroy command 2", "destroy command 3"));

    // Only the clone's commands hold the library now; the plug-in's code must still run their destructors.
    copy = {};
    EXPECT_THAT(eventsSince(mark), ElementsAre("load TestCommandSource", "clone command 1", "clone command 2",
                                               "clone command 3", "destroy command 1", "destroy command 2",
                                               "destroy command 3", "destroy command 1", "destroy command 2",
                                               "destroy command 3", "unload TestCommandSource"));
}

} // namespace
} // namespace Kestravion
