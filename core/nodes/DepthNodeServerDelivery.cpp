// The depth node's sample delivery: each context's output record and its layout, the pool buffers, the
// references and data objects a context receives with a sample, and the button events of a frame.
#include <Kestravion/DepthNode.h>

#include "core/RecordConversions.h"
#include "core/context/ContextServer.h"
#include "core/nodes/DepthNodeServer.h"
#include "core/nodes/DepthSampleDataServer.h"
#include "core/nodes/DepthSampleLayout.h"
#include "core/nodes/NodePluginSteps.h"
#include "core/nodes/NodeServerLocks.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FrameFormats.h"

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

namespace {

constexpr int outputSlotCount = 16;
constexpr int rawSampleCount = 4;

// The capture configuration of a sample: a depth configuration as it is, any other by its frame format and
// rate, none as camera mode -1.
DepthNodeValues::Configuration captureConfigurationOf(const DepthNodeServer::ConfigurationPtr& active)
{
    if (!active)
        return {FrameFormat(0), 0, DepthNodeValues::CameraMode(-1), false};
    if (const auto* depth = dynamic_cast<const DepthConfiguration*>(active.get()))
        return toDepthConfiguration(*depth);
    return {active->getFrameFormat(), active->getFramerate(), DepthNodeValues::CameraMode(0), false};
}

WantedDepthMaps wantedBy(const DepthNodeServer::ContextSettings& settings)
{
    return {settings.enableConfidenceMap, settings.enablePhaseMap,
            settings.enableDepthMap,      settings.enableDepthMapFloatingPoint,
            settings.enableVertices,      settings.enableVerticesFloatingPoint,
            settings.depthMap3Planes,     settings.depthMapFloatingPoint3Planes,
            settings.enableUvMap};
}

} // namespace

std::pair<int, int> DepthNodeServer::dvpFrameSize()
{
    const auto format = static_cast<FrameFormat>(
            withPlugin([](DepthNodeInterface& plugin) { return plugin.getDVPFrameMode(); }));
    int width = 0;
    int height = 0;
    try {
        Kestravion::Plugin::FrameFormat_toResolution(format, &width, &height);
    } catch (const Kestravion::Plugin::PluginException& failure) {
        throw PStreamingException::create(failure.message());
    }
    return {width, height};
}

std::unique_ptr<NodeServer::DataBuffer> DepthNodeServer::createDataBuffer(ContextServer*)
{
    return std::make_unique<DataBuffer>();
}

int DepthNodeServer::configureDataBuffer(ContextServer* context)
{
    const auto [width, height] = dvpFrameSize();
    DataBufferHold<DataBuffer> hold(*this, context);
    DataBuffer scratch;
    // Without its record the base refuses the start before this; the length is still the layout's.
    return DepthSampleLayout::configure(hold.buffer() ? *hold.buffer() : scratch, width, height);
}

void DepthNodeServer::allocateSampleBuffers(int length)
{
    const auto [width, height] = dvpFrameSize();
    const std::int32_t bytesPerPixel =
            withPlugin([](DepthNodeInterface& plugin) { return plugin.getMaximumRawBytesPerPixel(); });
    const std::int64_t rawSize = std::int64_t{width} * height * bytesPerPixel;
    if (bytesPerPixel <= 0 || rawSize > std::numeric_limits<int>::max())
        throw PStreamingException::create(
                Utils::Format("a raw depth frame of %x% pixels at % bytes a pixel cannot be held") % width %
                height % bytesPerPixel);
    bool failed = false;
    {
        DataProcessorHold hold(*this);
        Calc::DataProcessor* processor = hold.processor();
        if (!processor)
            return;
        failed = processor->allocateBuffers(outputSlotCount, length) != 0;
        for (int index = 0; index < rawSampleCount && !failed; ++index) {
            void* raw = processor->allocateRawBuffer(static_cast<int>(rawSize));
            if (raw)
                addSample(raw, static_cast<int>(rawSize));
            else
                failed = true;
        }
    }
    if (failed)
        throw PStreamingException::create("DepthNodeServer: the sample buffers cannot be allocated");
}

void DepthNodeServer::deliver(ContextServer* context)
{
    const ContextSettings& settings = getContextSettings(context);
    const WantedDepthMaps wanted = wantedBy(settings);
    const bool accelerometer = settings.enableAccelerometer;
    const std::int32_t coordinateSystem = [this] {
        AutoLock lock(m_recordLock);
        return m_processorData.coordinateSystemType;
    }();
    DepthNodeEvents::NewSampleReceivedData data;
    // What only the sample object carries, made only when the object is.
    const bool sampleObject = raiseReaches<DepthNodeEvents::NewSampleReceived2Event>(*this, context);
    DepthSampleExtras extras;
    const ConfigurationPtr active = activeConfiguration();
    const auto [width, height] = frameSizeOf(active);
    {
        DataBufferHold<DataBuffer> hold(*this, context);
        const DataBuffer* buffer = hold.buffer();
        if (!buffer || buffer->bufferSize == 0 || buffer->notReady)
            return;
        // A frame of the stream before a switch, made under the earlier configuration's size, is not a
        // sample of the configuration now active.
        if (width > 0 && (buffer->width != width || buffer->height != height))
            return;
        DepthSampleLayout::pointMaps(*buffer, wanted, data);
        data.stereoCameraParameters =
                DepthSampleLayout::forCoordinateSystem(buffer->stereoCameraParameters, coordinateSystem);
        if (accelerometer)
            data.acceleration = toAcceleration(buffer->acceleration);
        data.timeOfCapture = static_cast<std::uint64_t>(buffer->timeOfCapture);
        data.timeOfArrival = static_cast<std::uint64_t>(buffer->timeOfArrival);
        if (sampleObject) {
            extras.imuData = IMUDataServer::fromMetadata(buffer->metadata);
            extras.exposureHistogram = buffer->metadata.autoExposure.exposureHistogram;
            extras.coordinateSystemType = buffer->coordinateSystemType;
            extras.activeLasers = static_cast<std::uint32_t>(buffer->activeLasers);
        }
    }
    data.captureConfiguration = captureConfigurationOf(active);
    if (sampleObject && active)
        extras.captureConfigurationName = active->getName();
    raiseSampleEvents<DepthNodeEvents, DepthSampleDataServer>(*this, context, data, std::move(extras));
}

void DepthNodeServer::updateButtons(std::vector<Meta::ButtonData> buttons, std::int64_t timeOfArrival)
{
    const std::vector<ButtonEventDataServer::Change> changes = m_imu.updateButtons(std::move(buttons));
    Utils::SmartPtr<ButtonEventDataServer> button;
    for (const ButtonEventDataServer::Change& change : changes) {
        if (!button || button->getButtonID(nullptr) != change.buttonID)
            button = Utils::makeCounted<ButtonEventDataServer>(change.buttonID,
                                                               static_cast<std::uint64_t>(timeOfArrival));
        if (change.edge == ButtonEventDataServer::Pressed)
            KVR::raiseEvent<DepthNode::ButtonPressedEvent>(
                    *this, KVR::recordOf<DepthNode::ButtonPressedEvent>(button.get()), false);
        else
            KVR::raiseEvent<DepthNode::ButtonReleasedEvent>(
                    *this, KVR::recordOf<DepthNode::ButtonReleasedEvent>(button.get()), false);
    }
}

} // namespace Kestravion::Core
