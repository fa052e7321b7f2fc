// The colour node server: plug-in binding, configurations, camera controls, per-context outputs and delivery.
#include "core/nodes/ColorNodeServer.h"

#include <Kestravion/ColorNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Enumerations.h>

#include "core/RecordConversions.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/ColorSampleDataServer.h"
#include "core/nodes/NodePluginSteps.h"
#include "core/nodes/NodeServerLocks.h"
#include "device-io/VideoDeviceProxy.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "processing/ProcessorMakers.h"
#include "remote/ExceptionFactoryPrivate.h"

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

namespace {

std::string colorConfigurationText(const ColorNodeValues::Configuration& configuration)
{
    return Utils::Format("[%, % fps, %, %]") % FrameFormat_toString(configuration.frameFormat) %
           configuration.framerate % CompressionType_toString(configuration.compression) %
           PowerLineFrequency_toString(configuration.powerLineFrequency);
}

// The width and height of a frame format; ArgumentException for "frameFormat" when it has none.
std::pair<int, int> resolutionOf(FrameFormat format)
{
    // Width and height start at 0, but an unusable format leaves through the catch, so no caller
    // goes on with a 0 x 0 size from here.
    int width = 0;
    int height = 0;
    try {
        Kestravion::Plugin::FrameFormat_toResolution(format, &width, &height);
    } catch (const Kestravion::Plugin::PluginException& failure) {
        throw PArgumentException::create("frameFormat", failure.message());
    }
    return {width, height};
}

// Frames arrive every 1,000,000 / rate µs; a rate of 0 or below gives no period rather than a division.
std::int64_t framePeriodOf(int framerate)
{
    // Integer division drops the fraction: 30 fps gives 33333 µs and 60 fps gives 16666 µs.
    return framerate > 0 ? 1000000 / framerate : 0;
}

} // namespace

// The values set here stand only until open replaces the whole of m_controls with the plug-in's
// defaults.
ColorNodeServer::ColorNodeServer(const NodeEvent& event, DeviceServer* device)
    : NodeServer(event, device)
    , m_pluginEvent(event)
{
    AutoLock lock(m_controlLock);
    m_controls.exposureAuto = EXPOSURE_AUTO_AUTO;
    m_controls.whiteBalanceAuto = true;
    m_controls.exposureAutoPriority = true;
}

// The removal has to run in this body. Once this destructor has finished, virtual calls from the
// base no longer reach the hooks of this class, and the plug-in, locks and settings they use are
// gone.
ColorNodeServer::~ColorNodeServer()
{
    close();
}

std::int32_t ColorNodeServer::typeID() const
{
    return ColorNodeImpl::typeID();
}

Type ColorNodeServer::getType() const
{
    return ColorNodeImpl::getType();
}

std::unique_ptr<Calc::DataProcessor> ColorNodeServer::createDataProcessor()
{
    return Calc::ProcessorMakers::make(Calc::ProcessorMakers::colorKind, *this, getDescriptorStore());
}

void ColorNodeServer::raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                                           ContextServer* onlyTo)
{
    raiseNodePropertyChanged(sender, type, property, onlyTo, "ColorNodeServer");
}

// Order matters: the base opens first, then the processor and plug-in are made, then the plug-in
// is initialised before it is asked for controls and configurations. The default configuration
// becomes current last, when the list and controls are in place.
void ColorNodeServer::open()
{
    NodeServer::open();
    // createDataProcessor is virtual, so it is called here and not in the constructor, where an
    // override in a derived class would not be reached.
    setDataProcessor(createDataProcessor());
    m_plugin = createNodePlugin<ColorNodeInterface>(*getDescriptorStore());
    // Only the address of the node's own record is taken under the lock. The plug-in is called
    // after the release, since m_configurationLock is never held across a call out.
    ColorProcessorData* data = nullptr;
    {
        AutoLock lock(m_configurationLock);
        data = &m_processorData;
    }
    CameraControls defaults;
    CameraControlRanges ranges;
    std::vector<ConfigurationPtr> offered;
    ConfigurationPtr initial;
    // The answers go into locals first. If one of these calls throws, the stored controls, ranges
    // and configurations are still as they were.
    try {
        m_plugin->initialize(&m_pluginEvent, getDescriptorStore(), data);
        defaults = m_plugin->getDefaultCameraControls();
        ranges = m_plugin->getCameraControlRanges();
        offered = m_plugin->getConfigurations();
        initial = m_plugin->getDefaultConfiguration();
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
    {
        AutoLock lock(m_controlLock);
        m_controls = defaults;
        m_ranges = ranges;
    }
    {
        AutoLock lock(m_configurationLock);
        m_configurations.clear();
        for (const ConfigurationPtr& configuration : offered) {
            // A null entry counts as repeated, which also keeps the loop below from calling
            // isEqual with it. An offer of A, null, A, B is stored as A, B, in the plug-in's
            // order.
            bool repeated = !configuration;
            for (const ConfigurationPtr& kept : m_configurations)
                repeated = repeated || kept->isEqual(configuration.get());
            if (!repeated)
                m_configurations.push_back(configuration);
        }
    }
    applyDefaultControlValues();
    // A copy of the node's own: the plug-in may change or drop the object it handed out.
    makeCurrent(initial ? Utils::makeCounted<ColorConfiguration>(initial.get()) : ConfigurationPtr());
}

// Reads m_controls and m_ranges and writes the adjusted controls back, so open has to store both
// before calling it.
void ColorNodeServer::applyDefaultControlValues()
{
    AutoLock lock(m_controlLock);
    m_controls = defaultControlValues(m_controls, m_ranges);
}

// The one place that changes the current configuration, so the processor data and the frame period
// follow it. With null, the size, compression type and period all become 0.
void ColorNodeServer::makeCurrent(const ConfigurationPtr& configuration)
{
    std::pair<int, int> size{0, 0};
    // The size is worked out before anything is written. A format without a resolution therefore
    // throws while the previous configuration, period and processor data are still untouched.
    if (configuration)
        size = resolutionOf(configuration->getFrameFormat());
    setFramePeriod(configuration ? framePeriodOf(configuration->getFramerate()) : 0);
    AutoLock lock(m_configurationLock);
    m_current = configuration;
    m_processorData.compressionType = configuration ? configuration->getCompressionType() : 0;
    m_processorData.width = size.first;
    m_processorData.height = size.second;
}

// The counted pointer keeps the configuration alive for the caller even if another thread makes a
// different one current right after the lock is released.
ColorNodeServer::ConfigurationPtr ColorNodeServer::copyCurrentConfiguration()
{
    AutoLock lock(m_configurationLock);
    return m_current;
}

// Without a configuration this returns an empty value, where getConfiguration throws. deliver and
// getColorConfiguration rely on that.
ColorNodeValues::Configuration ColorNodeServer::currentConfiguration()
{
    const ConfigurationPtr current = copyCurrentConfiguration();
    return current ? toColorConfiguration(current) : ColorNodeValues::Configuration();
}

Color::Configuration ColorNodeServer::getColorConfiguration()
{
    const ColorNodeValues::Configuration current = currentConfiguration();
    return {current.frameFormat, current.framerate, current.powerLineFrequency, current.compression};
}

ColorProcessorData ColorNodeServer::getProcessorData()
{
    AutoLock lock(m_configurationLock);
    return m_processorData;
}

CameraControls ColorNodeServer::getCameraControls()
{
    AutoLock lock(m_controlLock);
    return m_controls;
}

CameraControlRanges ColorNodeServer::getCameraControlRanges()
{
    AutoLock lock(m_controlLock);
    return m_ranges;
}

ColorNodeValues::Configuration ColorNodeServer::getConfiguration(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    const ConfigurationPtr current = copyCurrentConfiguration();
    if (!current)
        throw PInvalidOperationException::create("No configuration has been selected");
    return toColorConfiguration(current);
}

bool ColorNodeServer::configurationIsReadOnly(ContextImpl* caller)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    return isRemovalStarted() || !isControlledBy(context);
}

std::vector<ColorNodeValues::Configuration> ColorNodeServer::_p_getConfigurations(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    AutoLock lock(m_configurationLock);
    std::vector<ColorNodeValues::Configuration> configurations;
    configurations.reserve(m_configurations.size());
    for (const ConfigurationPtr& configuration : m_configurations)
        configurations.push_back(toColorConfiguration(configuration));
    return configurations;
}

// Checks run from caller to value: the node exists, the context has control, the configuration is
// listed. Only then is a request for the current one dropped, so a context without control gets an
// exception even for a request that would change nothing.
void ColorNodeServer::setConfiguration(ContextImpl* caller, const ColorNodeValues::Configuration& requested)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    checkExists();
    checkControl(context);
    const ConfigurationPtr wanted = fromColorConfiguration(requested);
    ConfigurationPtr previous;
    bool listed = false;
    {
        AutoLock lock(m_configurationLock);
        for (const ConfigurationPtr& configuration : m_configurations)
            listed = listed || configuration->isEqual(wanted.get());
        previous = m_current;
    }
    if (!listed)
        throw PArgumentException::create("Configuration", "% is not a valid configuration",
                                         colorConfigurationText(requested));
    if (previous && toColorConfiguration(previous) == requested)
        return;
    const bool streaming = getStreamingContextCount() > 0;
    // The request already differs from the current configuration, so when format, rate and
    // compression match, the power-line frequency is what changed. Going from 50 to 60 Hz is sent
    // to the running camera, while going from 30 to 15 fps needs a restart. With no context
    // streaming both flags stay false and the next start picks up the new configuration.
    const bool sameStream = previous && previous->getCompressionType() == wanted->getCompressionType() &&
                            previous->getFrameFormat() == wanted->getFrameFormat() &&
                            previous->getFramerate() == wanted->getFramerate();
    const bool onTheFly = streaming && sameStream;
    const bool restart = streaming && !sameStream;
    // The contexts to start again with the previous configuration should the restart fail.
    const std::vector<ContextServer*> restarted =
            restart ? streamingContextsOf(*this) : std::vector<ContextServer*>();
    // Made current before the restart because configureDataBuffer and startPluginStreaming read
    // the current configuration. Done later, the contexts would start again with the old one.
    makeCurrent(wanted);
    try {
        if (restart) {
            restartStreaming();
        } else if (onTheFly) {
            AutoLock lock(m_controlLock);
            callPlugin(IO::CAMERA_CONTROL_POWER_LINE_FREQUENCY, {wanted->getPowerLineFrequency(), 0});
        }
    } catch (const IOException& failure) {
        // restorePrevious handles its own streaming failures, so the bare throw below still
        // rethrows the failure caught here. A failed restart leaves as a StreamingException with
        // the same message, a failed control write as it came.
        restorePrevious(previous, restarted);
        if (!restart)
            throw;
        throw PStreamingException::create(failure.getMessage());
    } catch (...) {
        restorePrevious(previous, restarted);
        throw;
    }
    raisePropertyChanged(*this, ColorNode::type(), "configuration", nullptr);
    // With no previous configuration the format counts as 0, so a first configuration with any
    // other format also raises the device's event.
    const FrameFormat formatBefore = previous ? previous->getFrameFormat() : FrameFormat(0);
    if (formatBefore != wanted->getFrameFormat()) {
        if (DeviceServer* device = getDeviceServer())
            raisePropertyChanged(*device, Device::type(), "stereoCameraParameters", nullptr);
    }
}

// After a failed on-the-fly change the list is empty, and only the stored state and the processor
// are set back.
void ColorNodeServer::restorePrevious(const ConfigurationPtr& previous,
                                      const std::vector<ContextServer*>& restarted)
{
    makeCurrent(previous);
    applyProcessorData();
    for (ContextServer* context : restarted) {
        // Each start has its own try: one context that cannot start is logged and the others still
        // get their turn. It also keeps the first failure as the one the caller of
        // setConfiguration sees.
        try {
            startStreaming(context);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR,
                            "ColorNodeServer: streaming again with the previous configuration failed: %",
                            failure.what());
        }
    }
}

// A new entry has both outputs off. The reference is used after the lock is released, which works
// because the settings sit in their own allocation and their fields are atomic, but it dangles
// once removeContextSettings erases the entry.
ColorNodeServer::ContextSettings& ColorNodeServer::getContextSettings(ContextServer* context)
{
    AutoLock lock(m_settingsLock);
    std::unique_ptr<ContextSettings>& settings = m_settings[context];
    if (!settings)
        settings = std::make_unique<ContextSettings>();
    return *settings;
}

bool ColorNodeServer::getOutput(ContextImpl* caller, std::atomic<bool> ContextSettings::*field)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    checkExists();
    return getContextSettings(context).*field;
}

bool ColorNodeServer::outputIsReadOnly(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    return isRemovalStarted();
}

void ColorNodeServer::setOutput(ContextImpl* caller, std::atomic<bool> ContextSettings::*field, bool enable,
                                const char* property)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    checkExists();
    ContextSettings& settings = getContextSettings(context);
    if (settings.*field == enable)
        return;
    // Stored before the push, because updateOutputMaps reads this field to work out what the
    // processor must produce.
    settings.*field = enable;
    {
        // Serialised with the starts and stops, which push the same data.
        DeviceAndNodeHold hold(*this);
        pushProcessorData(context);
    }
    raisePropertyChanged(*this, ColorNode::type(), property, context);
}

// One processor serves every context, so it must produce whatever at least one streaming context
// wants. If A wants the image and B the compressed frame, both flags are set; once B stops
// streaming, its wish no longer counts. The settings lock is released in each round and before
// m_configurationLock is taken.
void ColorNodeServer::updateOutputMaps()
{
    bool colorMap = false;
    bool compressedData = false;
    for (ContextServer* context : streamingContextsOf(*this)) {
        // Looked up, not made: the context may have gone since the list was read.
        AutoLock lock(m_settingsLock);
        const auto settings = m_settings.find(context);
        if (settings == m_settings.end())
            continue;
        colorMap = colorMap || settings->second->enableColorMap;
        compressedData = compressedData || settings->second->enableCompressedData;
    }
    AutoLock lock(m_configurationLock);
    m_processorData.colorMapRequested = colorMap;
    m_processorData.compressedDataRequested = compressedData;
}

// The context is not used, since the flags combine the wishes of all streaming contexts. The flags
// must be updated first, or the processor would get the old ones.
void ColorNodeServer::pushProcessorData(ContextServer*)
{
    updateOutputMaps();
    applyProcessorData();
}

void ColorNodeServer::applyProcessorData()
{
    DataProcessorHold hold(*this);
    if (Calc::DataProcessor* processor = hold.processor()) {
        // Copied while the processor is held. With a copy taken earlier, a slower thread could
        // overwrite newer settings with older ones.
        const ColorProcessorData data = getProcessorData();
        processor->setColorSettings(data.compressionType, data.width, data.height, data.settingsFlags());
    }
}

// A null context removes the settings of all contexts. References from getContextSettings to
// removed entries are invalid afterwards.
void ColorNodeServer::removeContextSettings(ContextServer* context)
{
    AutoLock lock(m_settingsLock);
    if (context)
        m_settings.erase(context);
    else
        m_settings.clear();
}

int ColorNodeServer::getControl(ContextImpl* caller, ColorControl control)
{
    ContextServer::fromCaller(caller);
    checkExists();
    AutoLock lock(m_controlLock);
    return readControl(m_controls, control);
}

bool ColorNodeServer::controlIsReadOnly(ContextImpl* caller, ColorControl control)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    if (isRemovalStarted() || !isControlledBy(context))
        return true;
    const ColorControlRow& row = colorControlRow(control);
    AutoLock lock(m_controlLock);
    const CameraControlRange& range = m_ranges.ranges[row.range];
    switch (row.kind) {
    case ColorControlKind::Plain:
        return !range.available;
    // Exposure is the only manual control that its auto mode locks here. The others stay writable
    // whatever their auto mode says.
    case ColorControlKind::Manual:
        return !range.available ||
               (control == ColorControl::Exposure && m_controls.exposureAuto == EXPOSURE_AUTO_AUTO);
    case ColorControlKind::AutoMode:
        return !range.autoAvailable;
    case ColorControlKind::Fixed:
        break;
    }
    return true;
}

void ColorNodeServer::setControl(ContextImpl* caller, ColorControl control, int value)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    const ColorControlRow& row = colorControlRow(control);
    checkExists();
    checkControl(context);
    // A Fixed control refuses every write, even of its present value. Availability only decides
    // which message the caller gets.
    if (row.kind == ColorControlKind::Fixed) {
        AutoLock lock(m_controlLock);
        if (m_ranges.ranges[row.range].available)
            throw PInvalidOperationException::create("ExposureAutoPriority is read-only on this device");
        throw PInvalidOperationException::create("ExposureAutoPriority is not supported by this device");
    }
    // The control lock is already released when the event is raised, and a write that changed
    // nothing raises none.
    if (!writeControlValue(row, value))
        return;
    raisePropertyChanged(*this, ColorNode::type(), row.property, nullptr);
}

bool ColorNodeServer::writeControlValue(const ColorControlRow& row, int value)
{
    AutoLock lock(m_controlLock);
    const CameraControlRange range = m_ranges.ranges[row.range];
    const bool autoMode = row.kind == ColorControlKind::AutoMode;
    // An auto mode has its own availability: a camera may offer the manual value without the
    // automatic one.
    if (!(autoMode ? range.autoAvailable : range.available))
        throw PInvalidOperationException::create("% is not supported by this device", row.supportName);
    // A flag compares as 0 or 1.
    const int stored = row.flag ? (value != 0 ? 1 : 0) : value;
    const bool unchanged = readControl(m_controls, row.control) == stored;
    // Plain controls test the range first, so a value off the grid fails even when it is the stored one.
    if (row.kind == ColorControlKind::Plain && !isInControlRange(range, value))
        throw PArgumentException::create(row.parameter, controlRangeMessage(range, value));
    if (unchanged)
        return false;
    // Tested only after the unchanged check, so setting a manual control to its stored value again
    // succeeds quietly even if that value is outside the range.
    if (row.kind == ColorControlKind::Manual && !isInControlRange(range, value))
        throw PArgumentException::create(row.parameter, controlRangeMessage(range, value));
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and fails like
    // a value that is too large.
    if (row.control == ColorControl::ExposureAuto &&
        static_cast<std::uint32_t>(value) > EXPOSURE_AUTO_SHUTTER_PRIORITY)
        throw PArgumentException::create(row.parameter, "invalid auto exposure value");
    // The manual value travels with its auto mode, and the auto mode with its manual value.
    IO::CameraControlValue sent{stored, 0};
    // With auto mode 1 stored, a new manual value of 200 goes out as {200, 1}. Setting the auto
    // mode to 0 afterwards sends {200, 0}.
    if (row.kind == ColorControlKind::Manual)
        sent.mode = readControl(m_controls, row.partner);
    else if (autoMode)
        sent = {readControl(m_controls, row.partner), stored};
    // The camera comes first: if the plug-in refuses, the exception leaves before the store and
    // m_controls still matches what the camera accepted.
    callPlugin(row.id, sent);
    writeControl(m_controls, row.control, stored);
    return true;
}

void ColorNodeServer::callPlugin(IO::CameraControlsEnum id, IO::CameraControlValue value)
{
    if (!m_plugin)
        throw PInvalidOperationException::create("The node no longer exists");
    try {
        m_plugin->setCameraControl(id, value);
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
}

// Checks that the output fits before touching the context's record, then returns the bytes used in
// a slot.
int ColorNodeServer::configureDataBuffer(ContextServer* context)
{
    const ConfigurationPtr current = copyCurrentConfiguration();
    if (!current)
        throw PStreamingException::create("No configuration has been selected");
    const auto [width, height] = resolutionOf(current->getFrameFormat());
    const int bytesPerPixel =
            current->getCompressionType() == COMPRESSION_TYPE_MJPEG ? mjpegBytesPerPixel : yuy2BytesPerPixel;
    // The first factor is widened to 64 bits, so the product is not computed in int and cannot
    // overflow before the check.
    const std::int64_t colorMapSize = std::int64_t{width} * height * bytesPerPixel;
    // 1280 x 720 MJPEG takes 2764800 bytes for the image and 1843200 for the raw frame, together
    // 4608000, exactly one slot. 640 x 480 YUY2 takes 614400 + 1843200 = 2457600.
    const std::int64_t slot =
            ColorDataBuffer::alignedSize(rawFrameCapacity) + ColorDataBuffer::alignedSize(colorMapSize);
    // No reference may reach past its slot.
    if (colorMapSize <= 0 || slot > outputSlotSize)
        throw PStreamingException::create(Utils::Format("a %x% image takes % bytes, more than a slot of %") %
                                          width % height % slot % outputSlotSize);
    DataBufferHold<ColorDataBuffer> hold(*this, context);
    if (ColorDataBuffer* buffer = hold.buffer()) {
        buffer->timeOfArrival = 0;
        buffer->timeOfCapture = 0;
        buffer->colorMapSize = static_cast<std::int32_t>(colorMapSize);
        buffer->colorMapCapacity = static_cast<std::int32_t>(colorMapSize);
        buffer->compressedDataSize = rawFrameCapacity;
        buffer->compressedDataCapacity = rawFrameCapacity;
    }
    return static_cast<int>(slot);
}

// The size passed in is not used: slots and raw buffers have fixed sizes that hold the largest
// picture. That is 16 slots of 4608000 bytes and 4 raw buffers of 1843200.
void ColorNodeServer::allocateSampleBuffers(int)
{
    int failed = 0;
    {
        DataProcessorHold hold(*this);
        Calc::DataProcessor* processor = hold.processor();
        if (!processor)
            return;
        if (processor->allocateBuffers(outputSlotCount, outputSlotSize) != 0)
            ++failed;
        // Stops at the first failure. The exception is thrown below, after the processor has been
        // released; without a processor the method returns with no error.
        for (int index = 0; index < rawSampleCount && failed == 0; ++index) {
            void* raw = processor->allocateRawBuffer(rawFrameCapacity);
            if (raw)
                addSample(raw, rawFrameCapacity);
            else
                ++failed;
        }
    }
    if (failed)
        throw PStreamingException::create("ColorNodeServer: the sample buffers cannot be allocated");
}

std::unique_ptr<NodeServer::DataBuffer> ColorNodeServer::createDataBuffer(ContextServer*)
{
    return std::make_unique<ColorDataBuffer>();
}

IO::AVDeviceProxy* ColorNodeServer::getAVDeviceProxy()
{
    return m_plugin ? m_plugin->getAVDeviceProxy() : nullptr;
}

void ColorNodeServer::releasePlugin()
{
    releaseNodePlugin(m_plugin);
}

void ColorNodeServer::startPluginStreaming()
{
    const ConfigurationPtr current = copyCurrentConfiguration();
    if (!current)
        throw PStreamingException::create("No configuration has been selected");
    if (!m_plugin)
        throw PStreamingException::create("cannot start streaming: the node is not open");
    {
        // Held through the start, so no control write can slip in between the controls handed over
        // here and the running stream.
        AutoLock lock(m_controlLock);
        try {
            m_plugin->startStreaming(current, m_controls);
        } catch (const Kestravion::Plugin::PluginException& failure) {
            // A failed start may have got part of the way, so the plug-in is stopped again. A
            // failure of that stop is only logged, so the caller learns why the start failed.
            try {
                m_plugin->stopStreaming();
            } catch (const Kestravion::Plugin::PluginException& stopFailure) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "ColorNodeServer: stop after a failed start: %",
                                stopFailure.message());
            }
            // Streaming and configuration failures keep their own kind; any other kind leaves as a
            // StreamingException.
            if (failure.type() == Kestravion::Plugin::PLUGIN_EXCEPTION_STREAMING ||
                failure.type() == Kestravion::Plugin::PLUGIN_EXCEPTION_CONFIGURATION)
                rethrowPluginException(failure);
            throw PStreamingException::create(failure.message());
        }
    }
    // Must come after m_controlLock is released: the push takes the context-settings and
    // data-buffer locks, which come before it in the lock order.
    pushProcessorData(nullptr);
    if (DeviceServer* device = getDeviceServer()) {
        const ColorNodeValues::Configuration pushed = toColorConfiguration(current);
        device->pushColorConfiguration(pushed.frameFormat, pushed.framerate, pushed.powerLineFrequency,
                                       pushed.compression);
    }
}

void ColorNodeServer::stopPluginStreaming(int)
{
    if (!m_plugin)
        return;
    AutoLock lock(m_controlLock);
    try {
        m_plugin->stopStreaming();
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
}

// Builds the event from the context's record while holding it. The references carry a buffer
// index, offset and size, not the pixels. With both outputs off the event still goes out, with the
// two times and the configuration.
void ColorNodeServer::deliver(ContextServer* context)
{
    const ColorNodeValues::Configuration capture = currentConfiguration();
    ColorNodeEvents::NewSampleReceivedData data;
    {
        DataBufferHold<ColorDataBuffer> hold(*this, context);
        const ColorDataBuffer* buffer = hold.buffer();
        // Nothing is raised until the record has a buffer and the processor has written a sample
        // into it.
        if (!buffer || buffer->bufferSize == 0 || buffer->notReady)
            return;
        const ContextSettings& settings = getContextSettings(context);
        if (settings.enableColorMap)
            data.colorMap = Pointer<unsigned char>(buffer->sharedMemoryId, buffer->bufferIndex, 0,
                                                   buffer->colorMapSize, buffer->bufferSize);
        // The processor writes the frame as received only for MJPEG: a YUY2 region would hold old bytes.
        if (settings.enableCompressedData && capture.compression == COMPRESSION_TYPE_MJPEG)
            data.compressedData = Pointer<unsigned char>(
                    buffer->sharedMemoryId, buffer->bufferIndex,
                    static_cast<int>(ColorDataBuffer::alignedSize(buffer->colorMapCapacity)),
                    buffer->compressedDataSize, buffer->bufferSize);
        data.timeOfCapture = static_cast<std::uint64_t>(buffer->timeOfCapture);
        data.timeOfArrival = static_cast<std::uint64_t>(buffer->timeOfArrival);
    }
    data.captureConfiguration = capture;
    // Raised after the record is released, so the data-buffer lock is not held while the event
    // goes out.
    raiseSampleEvents<ColorNodeEvents, ColorSampleDataServer>(*this, context, data);
}

void ColorNodeServer::close()
{
    closeForRemoval();
}

} // namespace Kestravion::Core
