// The KV1xx depth nodes through the real V4L2 back end on an emulated OV0570 camera, with the family's test
// rows: a node made over the camera's video node, started, streamed and stopped, reading real frames.
#pragma once

#include "device-io/VideoDeviceProxy.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {

// The node with its proxy in reach, so a test reads the frames the back end hands over.
template <typename Node>
class ReadableNode : public Node
{
public:
    using Node::proxy;
};

template <typename Node>
class EmulatedKV1xxStream : public testing::Test
{
protected:
    void start(const HardwareIDs& ids)
    {
        ASSERT_TRUE(store.selectNodeDescriptor(ids, Core::PROFILE_STREAMING));
        event.devicePath = "/dev/video0";
        event.hardwareIds = ids;
        node = Utils::makeCounted<ReadableNode<Node>>();
        node->initialize(&event, &store, &data);
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
    }

    // The default configuration as the core starts it: with its specific settings selected, at the node's DVP
    // frame format, which the back end asks the camera for.
    Core::DepthNodeInterface::ConfigurationPtr startConfiguration()
    {
        const Core::DepthNodeInterface::ConfigurationPtr configuration = node->getDefaultConfiguration();
        store.selectNodeSpecificSettings(configuration);
        Core::DepthNodeInterface::ConfigurationPtr clone(configuration->clone(), configuration.owner());
        clone->setFrameFormat(static_cast<FrameFormat>(node->getDVPFrameMode()));
        return clone;
    }

    // The message of the plug-in failure a start with the default configuration ends in; "no failure" when it
    // streams.
    std::string startFailure()
    {
        try {
            node->startStreaming(startConfiguration());
        } catch (const Plugin::PluginException& error) {
            return error.message();
        }
        return "no failure";
    }

    // One frame as the back end hands it over: a raw frame of the DVP size (QVGA unless given), 4 bytes a
    // pixel, that is not all zeros.
    void expectFrame(std::size_t width = 320, std::size_t height = 240)
    {
        std::vector<uint8_t> frame(width * height * 4);
        long long timestamp = 0;
        int bytes = 0;
        ASSERT_EQ(node->proxy().readBuffer(frame.data(), static_cast<int>(frame.size()), &timestamp, &bytes),
                  1);
        EXPECT_EQ(bytes, static_cast<int>(frame.size()));
        EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [](uint8_t byte) { return byte != 0; }));
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<ReadableNode<Node>> node;
};

} // namespace Kestravion::Test
