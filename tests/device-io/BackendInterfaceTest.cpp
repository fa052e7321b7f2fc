// Tests of the back-end base classes: the defaults of the optional video slots, and the node event and
// descriptor store a back end is given.
#include "device-io/AudioDeviceInterface.h"
#include "device-io/VideoDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Kestravion::Test {
namespace {

using IO::VideoDeviceInterface;

class BackendInterfaceTest : public testing::Test
{
protected:
    ~BackendInterfaceTest() override { BackendScript::clear(); }

    Core::PluginImplPtr<VideoDeviceInterface> video{scriptedVideoBackendGUID};
};

// The scripted back end runs the base class's default for every slot from 23 on that has no script.
TEST_F(BackendInterfaceTest, OptionalVideoSlotsKeepTheirDefaults)
{
    struct Case
    {
        const char* slot;
        std::function<void(VideoDeviceInterface&)> call;
        // Null when the default succeeds.
        const char* notSupported;
    };
    const Case cases[] = {
            {"read",
             [](VideoDeviceInterface& device) {
                 device.read(Utils::makeCounted<IO::readControlTransferRequest>(&device, 1, 2, 3, 4).get());
             },
             "not supported"},
            {"write control",
             [](VideoDeviceInterface& device) {
                 const uint8_t data[2] = {1, 2};
                 device.write(Utils::makeCounted<IO::writeControlTransferRequest>(&device, 1, 2, 3, data, 2)
                                      .get());
             },
             "not supported"},
            {"write bulk",
             [](VideoDeviceInterface& device) {
                 const uint8_t data[2] = {1, 2};
                 device.write(Utils::makeCounted<IO::writeBulkTransferRequest>(&device, 0x02, data, 2).get());
             },
             "not supported"},
            {"pauseStreaming",
             [](VideoDeviceInterface& device) {
                 device.pauseStreaming(Utils::makeCounted<IO::pauseStreamingRequest>(&device).get());
             },
             nullptr},
            {"resumeStreaming",
             [](VideoDeviceInterface& device) {
                 device.resumeStreaming(Utils::makeCounted<IO::resumeStreamingRequest>(&device).get());
             },
             nullptr},
            {"setRegionOfInterest",
             [](VideoDeviceInterface& device) {
                 device.setRegionOfInterest(Utils::makeCounted<IO::setDeviceRegionOfInterestRequest>(
                                                    &device, RegionOfInterestInternal{0, 0, 10, 10})
                                                    .get());
             },
             "setting region of interest is not supported"},
            {"setOutputFormat",
             [](VideoDeviceInterface& device) {
                 device.setOutputFormat(Utils::makeCounted<IO::setOutputFormatRequest>(
                                                &device, IO::setOutputFormatRequest::OutputFormat{})
                                                .get());
             },
             "setting output format is not supported"},
            {"setRawPayloadSizePerFrame",
             [](VideoDeviceInterface& device) { device.setRawPayloadSizePerFrame(64); },
             "setting payload size is not supported by this device"},
            {"getRawPayloadSizePerFrame",
             [](VideoDeviceInterface& device) { static_cast<void>(device.getRawPayloadSizePerFrame()); },
             "getting payload size is not supported by this device"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.slot);
        if (!testCase.notSupported) {
            EXPECT_NO_THROW(testCase.call(*video));
            continue;
        }
        try {
            testCase.call(*video);
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::NotSupportedPluginException& failure) {
            EXPECT_EQ(failure.message(), testCase.notSupported);
        }
    }
    EXPECT_FALSE(video->supportsRawPayloadSizePerFrame());
}

TEST_F(BackendInterfaceTest, InitializeCopiesTheNodeEventAndKeepsTheStore)
{
    EXPECT_EQ(video->getPath(), "");
    EXPECT_EQ(video->getDescriptorStore(), nullptr);

    Core::DescriptorStore store;
    Utils::Threading::Mutex mutex;
    Utils::Threading::Condition completion(&mutex);
    auto event = std::make_unique<Core::NodeEvent>(nullptr);
    event->setCode(Core::CORE_EVENT_NODE_REMOVED);
    event->nodeType = 1;
    event->maxParentLevel = 0;
    event->devicePath = "/dev/video3";
    event->parentPath = "/dev/bus/usb/001/004";
    event->serialNumber = "KV-0042";
    event->hardwareIds = {0x6D1A, 0x0A20, 2107, 0};
    event->model = 170;
    event->implementationId = {scriptedVideoBackendGUID, "KV170"};
    event->busNumber = 1;
    event->deviceNumber = 4;
    event->completion = &completion;
    video->initialize(event.get(), &store);
    event.reset();

    const Core::NodeEvent* copy = video->getNodeEvent();
    EXPECT_EQ(video->getPath(), "/dev/video3");
    EXPECT_EQ(copy->nodeType, 1);
    EXPECT_EQ(copy->maxParentLevel, 0);
    EXPECT_EQ(copy->parentPath, "/dev/bus/usb/001/004");
    EXPECT_EQ(copy->serialNumber, "KV-0042");
    EXPECT_EQ(copy->hardwareIds, (HardwareIDs{0x6D1A, 0x0A20, 2107, 0}));
    EXPECT_EQ(copy->model, 170);
    EXPECT_EQ(copy->implementationId.productGUID, scriptedVideoBackendGUID);
    EXPECT_EQ(copy->implementationId.implType, "KV170");
    EXPECT_EQ(copy->busNumber, 1);
    EXPECT_EQ(copy->deviceNumber, 4);
    EXPECT_EQ(copy->completion, &completion);
    // The event's own identity is not the node's: it stays that of a fresh event.
    EXPECT_EQ(copy->getCode(), Core::CORE_EVENT_NODE_ADDED);
    EXPECT_EQ(copy->getSource(), nullptr);
    EXPECT_EQ(copy->enumerator, nullptr);
    EXPECT_EQ(video->getDescriptorStore(), &store);

    video->dispose();
    EXPECT_EQ(video->getDescriptorStore(), nullptr);
    EXPECT_EQ(video->getNodeEvent(), copy);
    EXPECT_EQ(video->getPath(), "/dev/video3");
}

} // namespace
} // namespace Kestravion::Test
