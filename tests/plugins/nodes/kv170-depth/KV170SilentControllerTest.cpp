// The KV170 depth node on the emulated "kv170v1-controller-silent" camera, whose controller never answers a
// read of register 33: the start waits its five tries, configures the camera, and fails at the version read
// with the chip's failure, after the stop.
#include "plugin-framework/PluginException.h"
#include "plugins/nodes/kv170-depth/KV170DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/EmulatedKV1xxStream.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Kestravion::Test {
namespace {

using KV170SilentController = EmulatedKV1xxStream<Plugin::KV170DepthImpl>;

TEST_F(KV170SilentController, StartWaitsFiveTriesThenFailsAtTheVersions)
{
    start({0x6D1A, 0x0A25, 131, 0});
    const Core::DepthNodeInterface::ConfigurationPtr configuration = node->getDefaultConfiguration();
    store.selectNodeSpecificSettings(configuration);
    Core::DepthNodeInterface::ConfigurationPtr clone(configuration->clone(), configuration.owner());
    clone->setFrameFormat(static_cast<FrameFormat>(node->getDVPFrameMode()));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_THROW(node->startStreaming(clone), Plugin::StreamingPluginException);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));
    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0);
    // The stop closed the device: a later start opens it again and fails the same way.
    EXPECT_THROW(node->startStreaming(clone), Plugin::StreamingPluginException);
}

} // namespace
} // namespace Kestravion::Test
