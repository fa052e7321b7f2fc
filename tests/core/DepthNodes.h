// The depth node server as the tests drive it: over the camera kit's depth plug-in, with a processor that
// keeps every settings copy, property changes kept by name, a clock the test moves, and the hard limit's
// removal counted instead of posted.
#pragma once

#include "camera-model/frames/RawDepthFrames.h"
#include "core/ColorAudioNodes.h"
#include "core/KitDepthNodeEvent.h"
#include "core/RecordingDataProcessor.h"
#include "core/nodes/DepthNodeServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/Mutex.h"
#include "kit/CameraKit.h"
#include "kit/support/CameraKitTest.h"
#include "kit/support/KitCameras.h"
#include "plugin-framework/configurations/DepthConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {

// The recording processor, also keeping every depth settings copy: full ones (a configuration applied) and
// per-context refreshes apart.
class DepthSettingsProcessor : public RecordingDataProcessor
{
public:
    using RecordingDataProcessor::RecordingDataProcessor;

    void setProcessorData(const DepthProcessorData& data) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_full.push_back(data);
    }
    void updateProcessorData(const DepthProcessorData& data) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_refreshes.push_back(data);
    }
    std::optional<DepthProcessorData> lastFull() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_full.empty() ? std::nullopt : std::optional(m_full.back());
    }
    std::optional<DepthProcessorData> lastRefresh() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_refreshes.empty() ? std::nullopt : std::optional(m_refreshes.back());
    }
    std::size_t fullCount() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_full.size();
    }

private:
    mutable Utils::Threading::Mutex m_lock;
    std::vector<DepthProcessorData> m_full KESTRAVION_GUARDED_BY(m_lock);
    std::vector<DepthProcessorData> m_refreshes KESTRAVION_GUARDED_BY(m_lock);
};

// Every sensor of the kit's depth plug-in reads value, and a node opened afterwards polls sensor 10 (soft
// limit 55, hard 65) only.
inline void scriptTemperatures(float value)
{
    Core::DepthNodeInterface::PeriodicOperationList operations{Utils::SmartPtr<Core::PeriodicOperation>(
            new Core::TemperaturePeriodicOperation(10, 10000, true, true))};
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::ConfigurePeriodicOperations,
                    OperationScript().answers(operations));
    SensorValueArray values;
    for (const std::uint32_t sensor : {10U, 12U})
        values.addSensor(SENSOR_TYPE_DEFAULT, sensor, "sensor", value);
    NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::ReadTemperature, OperationScript().answers(values));
}

class TestDepthNode : public Core::DepthNodeServer
{
public:
    // Bytes per pixel of a depth slot, the sizes sample delivery reserves.
    static constexpr int slotBytesPerPixel = 48;

    explicit TestDepthNode(const KitCamera& camera = mainCamera, Core::DeviceServer* device = nullptr)
        : DepthNodeServer(kitDepthNodeEvent(camera), device)
    {}

    DepthSettingsProcessor& processor() { return *static_cast<DepthSettingsProcessor*>(getDataProcessor()); }

    // The test's clock, in microseconds.
    void setTime(std::int64_t microseconds) { m_time = microseconds; }
    void advance(std::int64_t microseconds) { m_time += microseconds; }
    int removalRequests() const { return m_removals; }

    // Enough of delivery for streaming without real samples: the slot of the configured size and the
    // node's raw buffers.
    int configureDataBuffer(Core::ContextServer*) override
    {
        const DepthProcessorData data = getProcessorData();
        return std::max(1, data.width * data.height * slotBytesPerPixel);
    }
    void allocateSampleBuffers(int outputSize) override
    {
        Core::DataProcessorHold hold(*this);
        if (Calc::DataProcessor* processor = hold.processor()) {
            processor->allocateBuffers(2, outputSize);
            for (int index = 0; index < 2; ++index)
                addSample(processor->allocateRawBuffer(4096), 4096);
        }
    }

    PropertyChanges changes;
    // Whether a removal the hard limit asks for also goes the node's own way (to the device manager).
    std::atomic<bool> postRemovals{false};

protected:
    std::unique_ptr<Calc::DataProcessor> createDataProcessor() override
    {
        return std::make_unique<DepthSettingsProcessor>(*this);
    }
    void raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                              Core::ContextServer* onlyTo) override
    {
        changes.add(sender, *this, type, property);
        DepthNodeServer::raisePropertyChanged(sender, type, property, onlyTo);
    }
    std::int64_t now() const override { return m_time; }
    void requestDeviceRemoval() override
    {
        ++m_removals;
        if (postRemovals)
            DepthNodeServer::requestDeviceRemoval();
    }

private:
    std::atomic<std::int64_t> m_time{1000000};
    std::atomic<int> m_removals{0};
};

// A depth node of a kit camera, and two contexts: the controlling one and another.
class DepthNodeTest : public CameraKitTest
{
protected:
    ~DepthNodeTest() override
    {
        for (NotedContext* context : {&controller, &other})
            context->dispose();
        if (node)
            node->close();
    }

    void open(const KitCamera& camera = mainCamera, Core::DeviceServer* device = nullptr)
    {
        node = Utils::makeCounted<TestDepthNode>(camera, device);
        node->open();
        controller.registerNode(node.get());
        controller.requestControl(node.get(), 0);
        node->changes.take();
    }

    void stream(NotedContext& context)
    {
        if (&context != &controller)
            context.registerNode(node.get());
        node->startStreaming(&context);
    }

    static int callCount(NodeOperation operation)
    {
        return static_cast<int>(NodeScript::calls(IMPL_TYPE_DEPTH_NODE, operation).size());
    }

    // The public form of the kit's configuration at index.
    static DepthNodeValues::Configuration kitValues(std::size_t index)
    {
        const KitDepthConfiguration& kit = kitDepthConfigurations.at(index);
        return {kit.frameFormat, kit.framerate, kit.cameraMode, false};
    }

    Utils::SmartPtr<TestDepthNode> node;
    NotedContext controller;
    NotedContext other;
};

// A plane the kit camera streams at QVGA in its configuration 1 (M8IQ, one frequency of 100 MHz), seen
// through a pinhole camera without distortion; the camera reports that camera and the scene's range.
struct KitPlane
{
    static constexpr int width = 320;
    static constexpr int height = 240;
    static constexpr int pixels = width * height;
    static constexpr std::size_t configuration = 1;

    DepthScene scene;

    KitPlane()
    {
        // The corners' rays reach 1.34 m, within the 1.5 m that one turn of phase covers at 100 MHz.
        scene.distance = 1.0;
        scene.focalLengthX = scene.focalLengthY = 0.7 * width;
        scene.principalPointX = 0.5 * (width - 1);
        scene.principalPointY = 0.5 * (height - 1);
        scene.frequency1 = kitDepthConfigurations[configuration].modulationFrequency;
    }

    DepthNodeValues::Configuration values() const
    {
        const KitDepthConfiguration& kit = kitDepthConfigurations[configuration];
        return {kit.frameFormat, kit.framerate, kit.cameraMode, false};
    }

    // Scripts the camera's range and intrinsics, and its frames at the rate given.
    void script(double framesPerSecond) const
    {
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::GetRange,
                        OperationScript().answers(DepthScene::unambiguousRange(scene.frequency1)));
        ImageRegistrationCalibration calibration;
        IntrinsicParametersInternal intrinsics;
        intrinsics.width = width;
        intrinsics.height = height;
        intrinsics.fx = intrinsics.fy = static_cast<float>(scene.focalLengthX);
        intrinsics.cx = static_cast<float>(scene.principalPointX);
        intrinsics.cy = static_cast<float>(scene.principalPointY);
        calibration.depthIntrinsics = {CameraIntrinsics{FRAME_FORMAT_QVGA, intrinsics}};
        NodeScript::set(IMPL_TYPE_DEPTH_NODE, NodeOperation::GetImageRegistrationCalibration,
                        OperationScript().answers(calibration));
        FrameSourceScript frames;
        frames.framesPerSecond = framesPerSecond;
        frames.content = rawDepthStream(kitDepthConfigurations[configuration].fourCC, width, height, scene);
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    }

    // Float Z within 2 mm of the plane on at least 95 % of the pixels, as the processor's own plane test
    // asks.
    void expectSeenIn(const std::vector<float>& depth) const
    {
        ASSERT_EQ(depth.size(), static_cast<std::size_t>(pixels));
        int valid = 0;
        double worst = 0.0;
        for (const float z : depth) {
            if (!(z > 0.0F))
                continue;
            ++valid;
            worst = std::max(worst, std::fabs(z - scene.distance));
        }
        EXPECT_GE(valid, pixels * 95 / 100);
        EXPECT_LE(worst, 0.002);
    }
};

} // namespace Kestravion::Test
