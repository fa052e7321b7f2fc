// Tests of the kit as a whole, in a sandbox holding only the kit's plug-ins: the plug-in manager finds every
// kind, the descriptor store serves every function the enumerator reports, and a depth node made by GUID
// streams paced M8IQ frames through its real video device proxy.
#include "camera-model/frames/RawDepthFrames.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "kit/support/CameraKitTest.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

namespace Kestravion::Test {
namespace {

// The fake enumerator finding every function of every kit camera, with the events of its enumeration;
// they are released and deleted at the end.
class KitStream : public FakeEnumeratorTest
{
protected:
    ~KitStream() override
    {
        for (Core::NodeEvent* event : m_events) {
            enumerator().releaseNodeEvent(event);
            delete event;
        }
    }

    void SetUp() override
    {
        std::vector<CameraFunction> present;
        for (const KitCamera& camera : kitCameras) {
            const std::vector<CameraFunction> functions = cameraFunctions(camera);
            present.insert(present.end(), functions.begin(), functions.end());
        }
        FakeEnumerator::setPresent(present);
        FakeEnumeratorTest::SetUp();
        enumerator().enumerateDevices(m_events);
    }

    const std::list<Core::NodeEvent*>& events() const { return m_events; }

private:
    std::list<Core::NodeEvent*> m_events;
};

TEST_F(KitStream, ThePlugInManagerListsTheKitsPlugInOfEveryKind)
{
    const Core::PluginManager::Reference manager;
    const std::pair<ImplType, GUID> expected[] = {
            {IMPL_TYPE_DEPTH_NODE, kitDepthNodeGUID},
            {IMPL_TYPE_COLOR_NODE, kitColorNodeGUID},
            {IMPL_TYPE_AUDIO_NODE, kitAudioNodeGUID},
            {IMPL_TYPE_ENUMERATOR, kitEnumeratorGUID},
            {IMPL_TYPE_DESCRIPTOR_STORE, kitDescriptorStoreGUID},
    };
    for (const auto& [kind, guid] : expected) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(manager->getGUIDs(kind), std::vector<GUID>{guid});
    }
}

TEST_F(KitStream, TheDescriptorStoreSelectsAKitDescriptorForEveryFunctionTheEnumeratorReports)
{
    ASSERT_EQ(events().size(), 3 * kitCameras.size());
    for (const Core::NodeEvent* event : events()) {
        SCOPED_TRACE(event->devicePath);
        Core::DescriptorStore store;
        ASSERT_TRUE(store.selectNodeDescriptor(event->hardwareIds, Core::PROFILE_STREAMING));
        const GUID node = store.getNodeImplGUID();
        EXPECT_TRUE(node == kitDepthNodeGUID || node == kitColorNodeGUID || node == kitAudioNodeGUID);
        EXPECT_EQ(store.getType(), event->nodeType);
    }
}

TEST_F(KitStream, ADepthNodeMadeByGUIDReadsPacedM8IQFramesThroughItsProxy)
{
    constexpr int frames = 12;
    constexpr uint32_t firstStamp = 500;
    const Core::NodeEvent& event =
            **std::find_if(events().begin(), events().end(), [](const Core::NodeEvent* e) {
                return e->hardwareIds == kitFunction(mainCamera, kitDepthInterface);
            });
    Core::DescriptorStore store;
    ASSERT_TRUE(store.selectNodeDescriptor(event.hardwareIds, Core::PROFILE_STREAMING));
    Core::PluginImplPtr<Core::DepthNodeInterface> node(store.getNodeImplGUID());
    ASSERT_TRUE(node);
    DepthProcessorData data;
    Core::NodeEvent nodeEvent(event);
    node->initialize(&nodeEvent, &store, &data);

    const Core::DepthNodeInterface::ConfigurationPtr configuration = node->getDefaultConfiguration();
    ASSERT_TRUE(configuration);
    ASSERT_EQ(configuration->getFourCC(), Core::createFourCC(Core::FOURCC_M8IQ));
    ASSERT_EQ(configuration->getFrameFormat(), FRAME_FORMAT_QVGA);
    ASSERT_EQ(configuration->getFramerate(), 30);
    const DepthScene scene{.distance = 1.5};
    FrameMetadata metadata;
    metadata.frameStamp = firstStamp;
    FrameSourceScript source;
    source.firstTimestamp = 1'000'000;
    source.content = rawDepthStream(Core::FOURCC_M8IQ, 320, 240, scene, metadata);
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, source);
    node->startStreaming(configuration);

    // Room for the largest raw pixel, so that the byte count shows the frame's own size.
    std::vector<uint8_t> buffer(320 * 240 * 8);
    long long previous = 0;
    for (int index = 0; index < frames; ++index) {
        SCOPED_TRACE(index);
        long long timestamp = 0;
        int bytes = 0;
        ASSERT_EQ(node->getAVDeviceProxy()->readBuffer(buffer.data(), static_cast<int>(buffer.size()),
                                                       &timestamp, &bytes),
                  1);
        ASSERT_EQ(bytes, 307200);
        if (index > 0) {
            EXPECT_LE(std::llabs(timestamp - previous - 33333), 1);
        }
        previous = timestamp;
        // The frame is the scene with the metadata block of the next frame stamp (and the low bits of its
        // time stamp) in its sign bits; the generator's own tests read such blocks back.
        metadata.frameStamp = firstStamp + static_cast<uint32_t>(index);
        metadata.timeStamp = static_cast<uint32_t>(timestamp);
        const std::vector<uint8_t> expected = rawDepthFrame(Core::FOURCC_M8IQ, 320, 240, scene, metadata);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    }
    node->stopStreaming(0);
    node->dispose();
}

} // namespace
} // namespace Kestravion::Test
