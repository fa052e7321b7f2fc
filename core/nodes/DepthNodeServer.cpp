// The depth node server: plug-in and processor binding, the public node operations, streaming start and
// stop, stereo parameters, video sync and the frame callbacks of the processor.
#include "core/nodes/DepthNodeServer.h"

#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/DepthSampleLayout.h"
#include "core/nodes/NodePluginSteps.h"
#include "device-io/VideoDeviceProxy.h"
#include "events/EventRaise.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "processing/ProcessorMakers.h"

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

namespace {

// The intrinsics listed for format: the last matching entry, zeros without one.
IntrinsicParameters intrinsicsFor(const std::vector<CameraIntrinsics>& list, FrameFormat format)
{
    const CameraIntrinsics* found = nullptr;
    for (const CameraIntrinsics& entry : list) {
        if (entry.frameFormat == format)
            found = &entry;
    }
    return found ? toIntrinsicParameters(found->parameters) : IntrinsicParameters();
}

} // namespace

DepthNodeServer::DepthNodeServer(const NodeEvent& event, DeviceServer* device, int)
    : NodeServer(event, device)
    , m_pluginEvent(event)
    , m_polls({.interrupted = [this] { return isStreamInterrupted(); },
               .accelerometerWanted = [this] { return accelerometerWanted(); },
               .now = [this] { return now(); },
               .run = [this](PeriodicOperation& operation) { runOperation(operation); }})
{}

DepthNodeServer::~DepthNodeServer()
{
    close();
}

std::int32_t DepthNodeServer::typeID() const
{
    return DepthNodeImpl::typeID();
}

Type DepthNodeServer::getType() const
{
    return DepthNodeImpl::getType();
}

DepthNodeServer::Checked::Checked(DepthNodeServer& node, ContextServer* context, bool needsControl)
    : m_node(node)
{
    m_node.m_depthNodeLock.acquire();
    try {
        m_node.checkExists();
        if (needsControl)
            m_node.checkControl(context);
    } catch (...) {
        m_node.m_depthNodeLock.release();
        throw;
    }
}

DepthNodeServer::Checked::~Checked()
{
    m_node.m_depthNodeLock.release();
}

std::unique_ptr<Calc::DataProcessor> DepthNodeServer::createDataProcessor()
{
    return Calc::ProcessorMakers::make(Calc::ProcessorMakers::depthKind, *this, getDescriptorStore());
}

void DepthNodeServer::raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                                           ContextServer* onlyTo)
{
    raiseNodePropertyChanged(sender, type, property, onlyTo, "DepthNodeServer");
}

void DepthNodeServer::open()
{
    m_polls.clear();
    NodeServer::open();
    DescriptorStore* store = getDescriptorStore();
    {
        AutoLock lock(m_sensorLock);
        m_sensorValues = store->getSensorValueArray();
        m_temperatureWatch.setThresholds(store->getOverheatingThresholds());
    }
    setDataProcessor(createDataProcessor());
    m_plugin = createNodePlugin<DepthNodeInterface>(*store);
    std::vector<ConfigurationPtr> offered;
    {
        AutoLock lock(m_recordLock);
        // A failure to initialise is of the plug-in's kind (a configuration failure is not tried again);
        // one to list the configurations is an initialisation failure.
        try {
            m_plugin->initialize(&m_pluginEvent, store, &m_processorData);
        } catch (const Kestravion::Plugin::PluginException& failure) {
            rethrowPluginException(failure);
        }
        try {
            offered = m_plugin->getConfigurations();
        } catch (const Kestravion::Plugin::PluginException& failure) {
            throw PInitializationException::create(failure.message());
        }
    }
    {
        // A configuration repeating an earlier one is skipped; the rest of the list is kept.
        AutoLock lock(m_activeLock);
        m_configurations.clear();
        for (const ConfigurationPtr& configuration : offered) {
            bool repeated = !configuration;
            for (const ConfigurationPtr& kept : m_configurations)
                repeated = repeated || kept->isEqual(configuration.get());
            if (!repeated)
                m_configurations.push_back(configuration);
        }
    }
    ConfigurationChangeReport report;
    applyDefaultConfiguration(report);
    {
        DepthNodeInterface::PeriodicOperationList operations;
        withPlugin([&](DepthNodeInterface& plugin) { plugin.configurePeriodicOperations(operations); });
        m_polls.setOperations(std::move(operations));
    }
    m_imu.setLedCount(static_cast<std::size_t>(imuLedCount()));
    std::int32_t prv = 0;
    try {
        prv = withPlugin([](DepthNodeInterface& plugin) { return plugin.getPrvNumber(); });
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "DepthNodeServer: PRV number: %", failure.what());
    }
    Utils::writeLog(Utils::ZQ_LOG_INFO,
                    "Camera revision details: serial id = \"%\", firmware revisions (dec) = \"%\" (USB), PRV "
                    "number (bcd) = \"%\"",
                    getSerialNumberText(), getRevision(), std::string(Utils::Format("%{:x}") % prv));
}

std::int32_t DepthNodeServer::imuLedCount()
{
    const DescriptorStore* store = getDescriptorStore();
    const auto* descriptor =
            store ? dynamic_cast<const DepthNodeDescriptor*>(store->getNodeDescriptor()) : nullptr;
    return descriptor ? static_cast<std::int32_t>(descriptor->imuLedCount) : 0;
}

void DepthNodeServer::close()
{
    closeForRemoval();
}

void DepthNodeServer::releasePlugin()
{
    m_polls.clear();
    AutoLock lock(m_recordLock);
    releaseNodePlugin(m_plugin);
}

std::string DepthNodeServer::getSerialNumberText()
{
    const std::string fromEvent = m_pluginEvent.serialNumber;
    if (!fromEvent.empty())
        return fromEvent;
    if (!m_plugin)
        return {};
    return withPlugin([](DepthNodeInterface& plugin) { return plugin.getSerialNumber(); });
}

std::string DepthNodeServer::_p_getSerialNumber()
{
    Checked checked(*this, nullptr, false);
    return getSerialNumberText();
}

std::uint32_t DepthNodeServer::getPrvNumber(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    // The plug-in keeps the number as it read it from the camera; it travels unsigned.
    return withPlugin(
            [](DepthNodeInterface& plugin) { return static_cast<std::uint32_t>(plugin.getPrvNumber()); });
}

float DepthNodeServer::getRange(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    return withPlugin([](DepthNodeInterface& plugin) { return plugin.getRange(); });
}

std::uint32_t DepthNodeServer::getImuFwVersion(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    return m_imu.firmwareVersion();
}

std::vector<std::uint32_t> DepthNodeServer::_p_getImuLedsColor(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    if (imuLedCount() == 0)
        return {};
    return m_imu.ledsColor();
}

void DepthNodeServer::_p_setImuLedsColor(ContextImpl* caller, const std::vector<std::uint32_t>& colors)
{
    Checked checked(*this, ContextServer::fromCaller(caller), true);
    for (const std::uint32_t color : colors) {
        if (color > maxImuLedColor)
            throw PArgumentException::create(
                    "imuLedsColor", "out of range (min: 0, max: %, step: 1): asked %", maxImuLedColor, color);
    }
    withPlugin([&](DepthNodeInterface& plugin) { plugin.setImuLedsColor(colors); });
}

bool DepthNodeServer::imuLedsColorIsReadOnly(ContextImpl* caller)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    return isRemovalStarted() || imuLedCount() == 0 || !isControlledBy(context);
}

void DepthNodeServer::startPluginStreaming()
{
    const ConfigurationPtr active = activeConfiguration();
    if (!active)
        throw PStreamingException::create("the active configuration is not set");
    if (!m_plugin)
        throw PStreamingException::create("cannot start streaming: the node is not open");
    const DescriptorStore* store = getDescriptorStore();
    const bool fixedFrameMode = store && (store->getDepthFlags() & fixedFrameModeFlag) != 0;
    int controllerVersion = 0;
    int backendVersion = 0;
    {
        AutoLock lock(m_recordLock);
        try {
            const ConfigurationPtr clone(active->clone(), active.owner());
            if (!fixedFrameMode)
                clone->setFrameFormat(static_cast<FrameFormat>(m_plugin->getDVPFrameMode()));
            m_plugin->startStreaming(clone);
            m_plugin->getVersions(controllerVersion, backendVersion);
        } catch (const Kestravion::Plugin::PluginException& failure) {
            if (failure.type() == Kestravion::Plugin::PLUGIN_EXCEPTION_STREAMING ||
                failure.type() == Kestravion::Plugin::PLUGIN_EXCEPTION_CONFIGURATION)
                rethrowPluginException(failure);
            throw PStreamingException::create(failure.message());
        }
        const auto* depth = dynamic_cast<const DepthConfiguration*>(active.get());
        m_processorData.autoModeSwitchEnabled = depth && depth->getAutoswitch();
    }
    setDeviceVersionInfo(controllerVersion, backendVersion);
    ConfigurationChangeReport report;
    applyToProcessorData(active, report, true);
    announce(report);
    Utils::writeLog(Utils::ZQ_LOG_INFO, "Camera FPGA firmware revision = 0x%",
                    std::string(Utils::Format("%{:x}") % controllerVersion));
}

void DepthNodeServer::stopPluginStreaming(int flags)
{
    if (!m_plugin)
        return;
    withPlugin([&](DepthNodeInterface& plugin) { plugin.stopStreaming(static_cast<std::uint32_t>(flags)); });
}

void DepthNodeServer::resetDevice()
{
    withPlugin([](DepthNodeInterface& plugin) { plugin.resetDevice(); });
}

IO::AVDeviceProxy* DepthNodeServer::getAVDeviceProxy()
{
    return m_plugin ? m_plugin->getAVDeviceProxy() : nullptr;
}

ROM::AccelerometerData DepthNodeServer::getAccelerometerData()
{
    return m_acceleration;
}

SensorValueArray DepthNodeServer::getSensorValues()
{
    AutoLock lock(m_sensorLock);
    return m_sensorValues;
}

std::int32_t DepthNodeServer::getConfiguredFrameRate()
{
    const ConfigurationPtr active = activeConfiguration();
    return active ? active->getFramerate() : 0;
}

void DepthNodeServer::setEnableVideoSync(bool enable)
{
    const ConfigurationPtr active = activeConfiguration();
    for (int attempt = 1;; ++attempt) {
        try {
            AutoLock lock(m_recordLock);
            if (!m_plugin)
                return;
            m_plugin->setEnableVideoSync(active, enable);
            return;
        } catch (const Kestravion::Plugin::PluginException& failure) {
            if (attempt < videoSyncAttempts) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "(dis)enabling video sync failed: % - retrying...",
                                failure.message());
                continue;
            }
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "(dis)enabling video sync failed: %", failure.message());
            rethrowPluginException(failure);
        }
    }
}

bool DepthNodeServer::getEnableVideoSync()
{
    return withPlugin([](DepthNodeInterface& plugin) { return plugin.getEnableVideoSync(); });
}

StereoCameraParameters DepthNodeServer::buildStereoCameraParameters(FrameFormat colorFormat)
{
    const ConfigurationPtr active = activeConfiguration();
    const ImageRegistrationCalibration calibration =
            withPlugin([](DepthNodeInterface& plugin) { return plugin.getImageRegistrationCalibration(); });
    const FrameFormat depthFormat = active ? active->getFrameFormat() : FRAME_FORMAT_UNKNOWN;
    return StereoCameraParameters(intrinsicsFor(calibration.depthIntrinsics, depthFormat),
                                  intrinsicsFor(calibration.colorIntrinsics, colorFormat),
                                  toExtrinsicParameters(calibration.extrinsics));
}

StereoCameraParameters DepthNodeServer::getStereoCameraParameters(FrameFormat frameFormat, std::int32_t,
                                                                  PowerLineFrequency, CompressionType)
{
    StereoCameraParameters parameters;
    {
        AutoLock lock(m_depthNodeLock);
        parameters = buildStereoCameraParameters(frameFormat);
    }
    return DepthSampleLayout::forCoordinateSystem(parameters, getProcessorData().coordinateSystemType);
}

void DepthNodeServer::pushStereoCameraParameters(FrameFormat frameFormat, std::int32_t, PowerLineFrequency,
                                                 CompressionType)
{
    if (getStreamingContextCount() <= 0)
        return;
    const StereoCameraParameters parameters = buildStereoCameraParameters(frameFormat);
    DataProcessorHold hold(*this);
    if (Calc::DataProcessor* processor = hold.processor())
        processor->setCameraParameters(parameters);
}

void DepthNodeServer::updateSensorValues(const SensorValueArray& values)
{
    AutoLock lock(m_sensorLock);
    for (const auto& [sensor, entry] : values) {
        if (m_sensorValues.contains(sensor))
            m_sensorValues.set(sensor, entry.value);
    }
}

void DepthNodeServer::setImuFwVersion(std::uint8_t version)
{
    if (!m_imu.setFirmwareVersion(version))
        return;
    raisePropertyChanged(*this, DepthNode::type(), "imuFwVersion", nullptr);
}

void DepthNodeServer::setImuLedsColor(std::vector<std::uint32_t> colors)
{
    if (!m_imu.setLedsColor(colors))
        return;
    raisePropertyChanged(*this, DepthNode::type(), "imuLedsColor", nullptr);
}

bool DepthNodeServer::isOverheating() const
{
    AutoLock lock(m_sensorLock);
    return m_temperatureWatch.overheating();
}

} // namespace Kestravion::Core
