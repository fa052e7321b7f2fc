// The depth node's configurations and settings record: the default at open, switches by values or name
// (fast or with a restart, rolled back on failure), configurations the frames report, the output-map union
// and the announcements of a change.
#include "core/nodes/DepthNodeServer.h"

#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Enumerations.h>

#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

namespace {

// Frames arrive every 1,000,000 / rate µs; a rate of 0 or below gives no period rather than a division.
std::int64_t framePeriodOf(const DepthNodeServer::ConfigurationPtr& configuration)
{
    const int rate = configuration ? configuration->getFramerate() : 0;
    return rate > 0 ? 1000000 / rate : 0;
}

std::optional<DepthNodeValues::Configuration>
publicFormOf(const DepthNodeServer::ConfigurationPtr& configuration)
{
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
    if (!depth)
        return std::nullopt;
    return toDepthConfiguration(*depth);
}

// The parameters of the first system-state request of a configuration's commands; none without one.
const IO::SystemStateMap* systemStateOf(const DepthBaseConfiguration& configuration)
{
    for (const auto& command : configuration.getCommands()) {
        if (const auto* request = dynamic_cast<const IO::setSystemStateRequest*>(command.get()))
            return &request->parameters;
    }
    return nullptr;
}

// A parameter's value as a number; none when the map lacks it or it carries no single value.
std::optional<double> parameterValue(const IO::SystemStateMap& map, ParameterType parameter)
{
    const auto found = map.find(parameter);
    if (found == map.end() || !found->second)
        return std::nullopt;
    const IO::xuRequest* request = found->second.get();
    if (const auto* value = dynamic_cast<const IO::setIntParameterRequest*>(request))
        return value->value;
    if (const auto* value = dynamic_cast<const IO::setFloatParameterRequest*>(request))
        return value->value;
    if (const auto* value = dynamic_cast<const IO::setBoolParameterRequest*>(request))
        return value->value ? 1.0 : 0.0;
    return std::nullopt;
}

// Whether going from current to next changes the range: the modulation frequency, dealiasing, or (with
// dealiasing on in both) the dealiasing frequency. A parameter next does not carry changes nothing.
bool systemStateChangesRange(const IO::SystemStateMap& current, const IO::SystemStateMap& next)
{
    const auto differs = [&](ParameterType parameter) {
        const std::optional<double> after = parameterValue(next, parameter);
        return next.count(parameter) != 0 && after != parameterValue(current, parameter);
    };
    if (differs(PARAMETER_TYPE_MODULATION_FREQUENCY) || differs(PARAMETER_TYPE_DEALIASING_ON))
        return true;
    const std::optional<double> dealiasing = parameterValue(next, PARAMETER_TYPE_DEALIASING_ON);
    return dealiasing && *dealiasing != 0.0 && differs(PARAMETER_TYPE_DEALIASING_FREQUENCY);
}

std::string configurationText(const DepthNodeValues::Configuration& configuration)
{
    return Utils::Format("[%, % fps, %, saturation %]") % FrameFormat_toString(configuration.frameFormat) %
           configuration.framerate %
           Depth::CameraMode_toString(static_cast<Depth::CameraMode>(configuration.mode)) %
           (configuration.saturation ? "enabled" : "disabled");
}

} // namespace

std::pair<int, int> DepthNodeServer::frameSizeOf(const ConfigurationPtr& configuration)
{
    int width = 0;
    int height = 0;
    if (!configuration)
        return {0, 0};
    try {
        Kestravion::Plugin::FrameFormat_toResolution(configuration->getFrameFormat(), &width, &height);
    } catch (const Kestravion::Plugin::PluginException&) {
        return {0, 0};
    }
    return {width, height};
}

DepthNodeServer::ConfigurationPtr DepthNodeServer::activeConfiguration() const
{
    AutoLock lock(m_activeLock);
    return m_active;
}

std::vector<DepthNodeServer::ConfigurationPtr> DepthNodeServer::knownConfigurations() const
{
    AutoLock lock(m_activeLock);
    return m_configurations;
}

DepthProcessorData DepthNodeServer::getProcessorData() const
{
    AutoLock lock(m_recordLock);
    return m_processorData;
}

DepthNodeServer::ContextSettings& DepthNodeServer::getContextSettings(ContextServer* context)
{
    AutoLock lock(m_settingsLock);
    std::unique_ptr<ContextSettings>& settings = m_settings[context];
    if (!settings)
        settings = std::make_unique<ContextSettings>();
    return *settings;
}

void DepthNodeServer::removeContextSettings(ContextServer* context)
{
    AutoLock lock(m_settingsLock);
    if (context)
        m_settings.erase(context);
    else
        m_settings.clear();
}

DepthNodeValues::Configuration DepthNodeServer::getConfiguration(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    const ConfigurationPtr active = activeConfiguration();
    if (!active)
        throw PInvalidOperationException::create("the active configuration is not set");
    const auto converted = publicFormOf(active);
    if (!converted)
        throw PInvalidOperationException::create("the active configuration cannot be converted");
    return *converted;
}

bool DepthNodeServer::configurationIsReadOnly(ContextImpl* caller)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    return isRemovalStarted() || !isControlledBy(context);
}

std::vector<DepthNodeValues::Configuration> DepthNodeServer::_p_getConfigurations(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    std::vector<DepthNodeValues::Configuration> values;
    for (const ConfigurationPtr& configuration : knownConfigurations()) {
        const auto converted = publicFormOf(configuration);
        if (converted && std::find(values.begin(), values.end(), *converted) == values.end())
            values.push_back(*converted);
    }
    return values;
}

std::vector<std::string> DepthNodeServer::_p_getConfigurationList(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    std::vector<std::string> names;
    for (const ConfigurationPtr& configuration : knownConfigurations())
        names.push_back(configuration->getName());
    return names;
}

std::string DepthNodeServer::_p_getConfigurationName(ContextImpl* caller)
{
    Checked checked(*this, ContextServer::fromCaller(caller), false);
    const ConfigurationPtr active = activeConfiguration();
    return active ? active->getName() : std::string();
}

void DepthNodeServer::setConfiguration(ContextImpl* caller, const DepthNodeValues::Configuration& requested)
{
    Checked checked(*this, ContextServer::fromCaller(caller), true);
    for (const ConfigurationPtr& configuration : knownConfigurations()) {
        const auto converted = publicFormOf(configuration);
        if (converted && *converted == requested) {
            switchTo(configuration);
            return;
        }
    }
    throw PArgumentException::create("Configuration", "% is not a valid configuration",
                                     configurationText(requested));
}

void DepthNodeServer::setConfigurationByName(ContextImpl* caller, const std::string& name)
{
    Checked checked(*this, ContextServer::fromCaller(caller), true);
    for (const ConfigurationPtr& configuration : knownConfigurations()) {
        if (configuration->getName() == name) {
            switchTo(configuration);
            return;
        }
    }
    throw PArgumentException::create("name", "\"%\" doesn't match any known configuration", name);
}

void DepthNodeServer::makeActive(const ConfigurationPtr& configuration)
{
    {
        AutoLock lock(m_activeLock);
        m_active = configuration;
    }
    if (DescriptorStore* store = getDescriptorStore(); store && configuration)
        store->selectNodeSpecificSettings(configuration);
    setFramePeriod(framePeriodOf(configuration));
}

void DepthNodeServer::applyDefaultConfiguration(ConfigurationChangeReport& report)
{
    const ConfigurationPtr fallback =
            withPlugin([](DepthNodeInterface& plugin) { return plugin.getDefaultConfiguration(); });
    if (!fallback)
        return;
    const ConfigurationPtr previous = activeConfiguration();
    const std::string nameBefore = previous ? previous->getName() : std::string();
    // A copy of the node's own: the plug-in may change or drop the object it handed out.
    const ConfigurationPtr active(fallback->clone(), fallback.owner());
    makeActive(active);
    try {
        withPlugin([&](DepthNodeInterface& plugin) { plugin.setConfiguration(active); });
    } catch (...) {
        makeActive(previous);
        throw;
    }
    applyToProcessorData(active, report, true);
    report.configurationChanged = true;
    report.configurationNameChanged = active->getName() != nameBefore;
}

void DepthNodeServer::switchTo(const ConfigurationPtr& target)
{
    ConfigurationChangeReport report;
    const ConfigurationPtr previous = activeConfiguration();
    const std::string nameBefore = previous ? previous->getName() : std::string();
    FrameFormat formatBefore = FrameFormat(0);
    if (previous) {
        if (const IO::SystemStateMap* current = systemStateOf(*previous)) {
            const IO::SystemStateMap* next = systemStateOf(*target);
            if (!next)
                throw PArgumentException::create(
                        "SystemStateValue",
                        "Couldn't find SystemStateValue parameter in the current active configuration");
            report.rangeChanged = systemStateChangesRange(*current, *next);
        } else {
            const auto before = publicFormOf(previous);
            if (before && before == publicFormOf(target))
                return;
        }
        formatBefore = previous->getFrameFormat();
    }
    const std::int64_t periodBefore = getFramePeriod();
    const ConfigurationPtr active(target->clone(), target.owner());
    makeActive(active);
    try {
        withPlugin([&](DepthNodeInterface& plugin) {
            try {
                plugin.writeConfiguration(active);
                plugin.setConfiguration(active);
                plugin.setCalibration(active->getCalibration());
            } catch (const Kestravion::Plugin::PluginException& failure) {
                if (failure.type() == Kestravion::Plugin::PLUGIN_EXCEPTION_IO)
                    throw PConfigurationException::create(failure.message());
                throw;
            }
        });
    } catch (...) {
        restorePrevious(previous, periodBefore);
        throw;
    }
    report.configurationChanged = true;
    report.frameFormatChanged = active->getFrameFormat() != formatBefore;
    if (getStreamingContextCount() > 0) {
        bool fast = false;
        if (previous) {
            try {
                fast = withPlugin([&](DepthNodeInterface& plugin) {
                    return plugin.tryFastConfigurationSwitch(previous, active);
                });
            } catch (const std::exception& failure) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "DepthNodeServer: fast configuration switch: %",
                                failure.what());
            }
        }
        if (!fast) {
            try {
                // The restarted stream's start hands the processor the new record: until the stream stops,
                // its frames are the previous configuration's.
                applyToProcessorData(active, report, true, false);
                restartStreaming();
            } catch (const IOException& failure) {
                restorePrevious(previous, periodBefore);
                throw PStreamingException::create(failure.getMessage());
            } catch (...) {
                restorePrevious(previous, periodBefore);
                throw;
            }
        }
    }
    report.configurationNameChanged = active->getName() != nameBefore;
    announce(report);
}

void DepthNodeServer::restorePrevious(const ConfigurationPtr& previous, std::int64_t framePeriod)
{
    makeActive(previous);
    setFramePeriod(framePeriod);
    if (!previous)
        return;
    try {
        withPlugin([&](DepthNodeInterface& plugin) {
            plugin.setConfiguration(previous);
            plugin.setCalibration(previous->getCalibration());
        });
        if (getStreamingContextCount() > 0) {
            withPlugin([&](DepthNodeInterface& plugin) { plugin.writeConfiguration(previous); });
            ConfigurationChangeReport ignored;
            applyToProcessorData(previous, ignored, true);
            if (getStreamingContextCount() > 0)
                restartStreaming();
        }
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR,
                        "DepthNodeServer: writing the previous configuration back failed: %", failure.what());
    }
}

void DepthNodeServer::applyToProcessorData(const ConfigurationPtr& configuration,
                                           ConfigurationChangeReport& report, bool fromCaller,
                                           bool toProcessor)
{
    if (configuration) {
        if (fromCaller)
            updateOutputMaps();
        // A node that was never opened has no descriptor: its values stay zero.
        const DescriptorStore* store = getDescriptorStore();
        const std::uint64_t flags = store ? store->getDepthFlags() : 0;
        const auto* descriptor =
                store ? dynamic_cast<const DepthNodeDescriptor*>(store->getNodeDescriptor()) : nullptr;
        const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration.get());
        const auto [width, height] = frameSizeOf(configuration);
        const std::string serial = getSerialNumberText();
        // From the event itself: getRevision takes the node lock, which a frame callback must not.
        const auto revision = static_cast<std::int32_t>(m_pluginEvent.hardwareIds.revision);
        const int model = store ? store->getModel() : 0;
        AutoLock lock(m_recordLock);
        if (!m_plugin)
            return;
        float scale = 1.0F;
        std::int32_t lasers = 0;
        try {
            scale = m_plugin->getPhaseScaling();
            lasers = m_plugin->getModeFrameCount(configuration);
        } catch (const Kestravion::Plugin::PluginException&) {
            scale = 1.0F;
            lasers = 0;
        }
        DepthProcessorData& data = m_processorData;
        data.outputScale = scale;
        data.width = width;
        data.height = height;
        data.fourCC = configuration->getFourCC();
        data.sectionUID = configuration->getSectionUID();
        data._noFan = false;
        try {
            const float range = m_plugin->getRange();
            if (range != data.range || std::isnan(range) || std::isnan(data.range)) {
                data.range = range;
                report.rangeChanged = true;
            }
            const ROM::Configuration calibration = configuration->getCalibration();
            if (!(calibration == data.calibration))
                data.calibration = calibration;
            data.temperatureCompensation = m_plugin->getTemperatureCompensation(configuration);
            data.temperatureCompensation.setTemperatureCalibration(
                    m_plugin->getTemperatureCalibration(configuration));
        } catch (const Kestravion::Plugin::PluginException& failure) {
            rethrowPluginException(failure);
        }
        if (depth) {
            data.dealiasingMode = depth->getDealiasing() ? 1 : 0;
            data.frameAccumulationCount = depth->getFrameAccumulationCount();
            data.mf1_mhz = depth->getModulationFrequency1();
            data.mf2_mhz = depth->getModulationFrequency2();
        }
        data.deviceSerialId = serial;
        data.deviceRevision = revision;
        data.deviceModel = model;
        data.enableGradientCorrection = (flags & gradientCorrectionFlag) != 0;
        data.laserGeometryEnabled = (flags & laserGeometryFlag) != 0;
        data.pixelSize = descriptor ? descriptor->processingFactor : 0.0F;
        data.laserPositions.clear();
        if (descriptor) {
            for (const auto& point : descriptor->processingPoints)
                data.laserPositions.push_back({point[0], point[1], point[2]});
        }
        data.activeLaser = lasers;
    }
    if (toProcessor)
        pushRecordToProcessor(fromCaller && static_cast<bool>(configuration));
}

void DepthNodeServer::pushRecordToProcessor(bool withStereo)
{
    std::optional<StereoCameraParameters> stereo;
    if (withStereo) {
        FrameFormat colorFormat = FRAME_FORMAT_UNKNOWN;
        if (DeviceServer* device = getDeviceServer())
            colorFormat = device->getColorConfiguration().frameFormat;
        try {
            stereo = buildStereoCameraParameters(colorFormat);
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "DepthNodeServer: stereo camera parameters: %",
                            failure.what());
        }
    }
    DataProcessorHold hold(*this);
    Calc::DataProcessor* processor = hold.processor();
    if (!processor)
        return;
    {
        AutoLock lock(m_recordLock);
        processor->setProcessorData(m_processorData);
    }
    if (stereo)
        processor->setCameraParameters(*stereo);
}

void DepthNodeServer::announce(const ConfigurationChangeReport& report)
{
    if (report.rangeChanged)
        raisePropertyChanged(*this, DepthNode::type(), "range", nullptr);
    if (report.configurationChanged)
        raisePropertyChanged(*this, DepthNode::type(), "configuration", nullptr);
    if (report.configurationNameChanged)
        raisePropertyChanged(*this, DepthNode::type(), "configurationName", nullptr);
    if (report.frameFormatChanged) {
        if (DeviceServer* device = getDeviceServer())
            raisePropertyChanged(*device, Device::type(), "stereoCameraParameters", nullptr);
    }
}

void DepthNodeServer::applyIlluminationLevel(std::int32_t level)
{
    const ConfigurationPtr active = activeConfiguration();
    const auto* depth = dynamic_cast<const DepthConfiguration*>(active.get());
    const auto mode = depth ? depth->getCameraMode() : DepthNodeInterface::CameraMode(0);
    withPlugin([&](DepthNodeInterface& plugin) { plugin.setIlluminationLevel(mode, level); });
    ConfigurationChangeReport report;
    applyToProcessorData(active, report, true);
    announce(report);
}

void DepthNodeServer::applyOnTheFlyConfiguration(std::uint8_t id)
{
    // On the converting thread, inside a dispatch: nothing may escape, and a lookup that keeps failing is
    // logged once per id rather than once per frame.
    try {
        if (getStreamingContextCount() <= 0)
            return;
        const ConfigurationPtr active = activeConfiguration();
        const ConfigurationPtr reported = withPlugin(
                [&](DepthNodeInterface& plugin) { return plugin.getOnTheFlyConfiguration(id, active); });
        if (!reported)
            return;
        ConfigurationChangeReport report;
        // The output maps follow the contexts, not the frame: they are left as the last start set them.
        applyToProcessorData(reported, report, false);
        announce(report);
    } catch (const std::exception& failure) {
        AutoLock lock(m_onTheFlyLock);
        if (std::find(m_failedOnTheFlyIds.begin(), m_failedOnTheFlyIds.end(), id) !=
            m_failedOnTheFlyIds.end())
            return;
        m_failedOnTheFlyIds.push_back(id);
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DepthNodeServer: on-the-fly configuration %: %", int{id},
                        failure.what());
    }
}

void DepthNodeServer::selectConfigurationBySectionUID(std::uint16_t uid)
{
    try {
        const DescriptorStore* store = getDescriptorStore();
        if (!store || (store->getDepthFlags() & sectionUIDConfigurationFlag) == 0)
            return;
        if (getProcessorData().disableAutoConfiguration)
            return;
        for (const ConfigurationPtr& configuration : knownConfigurations()) {
            if (configuration->getSectionUID() != uid)
                continue;
            ConfigurationChangeReport report;
            applyToProcessorData(configuration, report, false);
            announce(report);
        }
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DepthNodeServer: configuration of section 0x%: %",
                        std::string(Utils::Format("%{:x}") % uid), failure.what());
    }
}

void DepthNodeServer::updateOutputMaps()
{
    EnabledOutputMaps maps;
    for (ContextServer* context : streamingContextsOf(*this)) {
        // Looked up, not made: the context may have gone since the list was read.
        AutoLock lock(m_settingsLock);
        const auto found = m_settings.find(context);
        if (found == m_settings.end())
            continue;
        const ContextSettings& settings = *found->second;
        maps.doPhasemap = maps.doPhasemap || settings.enablePhaseMap;
        maps.doConfidence = maps.doConfidence || settings.enableConfidenceMap;
        maps.doVertices = maps.doVertices || settings.enableVertices;
        maps.doVerticesFP = maps.doVerticesFP || settings.enableVerticesFloatingPoint;
        maps.doUVMap = maps.doUVMap || settings.enableUvMap;
        if (settings.enableDepthMap) {
            (settings.depthMap3Planes ? maps.doVerticesPlanar : maps.doDepthmap) = true;
        }
        if (settings.enableDepthMapFloatingPoint) {
            (settings.depthMapFloatingPoint3Planes ? maps.doVerticesPlanarFP : maps.doDepthmapFP) = true;
        }
    }
    AutoLock lock(m_recordLock);
    m_processorData.enabledOutputMaps = maps;
}

void DepthNodeServer::pushProcessorData(ContextServer*)
{
    updateOutputMaps();
    DataProcessorHold hold(*this);
    if (Calc::DataProcessor* processor = hold.processor()) {
        AutoLock lock(m_recordLock);
        processor->updateProcessorData(m_processorData);
    }
}

} // namespace Kestravion::Core
