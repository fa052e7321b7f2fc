// The CDK node's starts and stops: a freshly reset controller runs the configuration's command list, the
// calibration goes to the interpreter, then the sensor and the video stream are enabled.
#include "plugins/cdk/node/TICDKNodeImpl.h"

#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"

namespace Kestravion::Plugin {

void TICDKNodeImpl::setStreamEnable(bool enable)
{
    if (!m_interpreter)
        return;
    const int mode = m_interpreter->getAccessMode(PARAMETER_TYPE_STREAM_ENABLE);
    if (mode == ACCESS_MODE_READ_WRITE || mode == ACCESS_MODE_WRITE_ONLY)
        m_interpreter->write(PARAMETER_TYPE_STREAM_ENABLE, enable);
}

void TICDKNodeImpl::startStreaming(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    if (!m_hardwareVersion.tofFirmwareLoaded)
        throw StreamingPluginException("No FW loaded in the TOF Controller");
    try {
        resetController();
        waitForControllerReady();
        applyConfigurationCommands(configuration);
        writeCalibration(configuration ? configuration->getCalibration() : ROM::Configuration{});
        checkPllLocks();
        setStreamEnable(true);
        proxy().enableStreaming(configuration);
    } catch (const PluginException& failure) {
        proxy().disableStreaming(false);
        haltController();
        throw StreamingPluginException(failure.message());
    }
    m_started = true;
}

void TICDKNodeImpl::stopStreaming(uint32_t)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    proxy().disableStreaming(false);
    haltController();
    m_started = false;
}

void TICDKNodeImpl::haltController()
{
    if (m_hardwareVersion.tofFirmwareLoaded)
        stopController();
}

void TICDKNodeImpl::stopController()
{
    try {
        setStreamEnable(false);
        resetController();
        waitForControllerReady();
    } catch (const IOPluginException& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Failed to stop device: %", failure.message());
    }
}

void TICDKNodeImpl::startDevice(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    try {
        resetController();
        waitForControllerReady();
        applyConfigurationCommands(configuration);
        setStreamEnable(true);
        m_started = true;
    } catch (const PluginException& failure) {
        haltController();
        throw StreamingPluginException(failure.message());
    }
}

void TICDKNodeImpl::stopDevice()
{
    const Utils::Threading::AutoLock lock(m_mutex);
    // Unlike haltController, whether or not the TFC runs firmware.
    stopController();
    m_started = false;
}

void TICDKNodeImpl::writeConfiguration(ConfigurationPtr configuration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    applyConfigurationCommands(configuration);
}

void TICDKNodeImpl::setCalibration(ROM::Configuration calibration)
{
    const Utils::Threading::AutoLock lock(m_mutex);
    writeCalibration(std::move(calibration));
}

void TICDKNodeImpl::applyConfigurationCommands(ConfigurationPtr configuration)
{
    if (m_started)
        return;
    if (!m_hardwareVersion.tofFirmwareLoaded)
        throw ConfigurationPluginException("No FW loaded in the TOF Controller");
    if (!configuration)
        return;
    for (const Utils::SmartPtr<IO::xuRequest>& request : configuration->getCommands())
        executeRequest(request);
    m_configurationWritten = true;
}

void TICDKNodeImpl::writeCalibration(ROM::Configuration calibration)
{
    if (!m_interpreter)
        throw NotSupportedPluginException("No parameter interpreter is loaded");
    m_interpreter->writeCalibration(calibration);
}

void TICDKNodeImpl::updateConfigurationFromState(ConfigurationPtr configuration)
{
    if (configuration)
        updateFromState(*configuration);
}

void TICDKNodeImpl::updateFromState(DepthBaseConfiguration& configuration)
{
    const IO::setSystemStateRequest* state = nullptr;
    for (const Utils::SmartPtr<IO::xuRequest>& request : configuration.getCommands()) {
        if (request && request->type == IO::XU_REQUEST_SET_SYSTEM_STATE) {
            state = static_cast<const IO::setSystemStateRequest*>(request.get());
            break;
        }
    }
    if (!state)
        throw InvalidOperationPluginException("Failed to update configuration");
    float framerate = 0.0F;
    int frameFormat = 0;
    try {
        framerate = getStateFloat(state->parameters, PARAMETER_TYPE_FRAME_RATE);
        frameFormat = getStateInt(state->parameters, PARAMETER_TYPE_NATIVE_FRAME_FORMAT);
    } catch (const PluginException&) {
        throw InvalidOperationPluginException("Failed to update configuration");
    }
    configuration.setFramerate(static_cast<int>(framerate));
    configuration.setFrameFormat(static_cast<FrameFormat>(frameFormat));
    if (configuration.getType() == CONFIGURATION_TYPE_DEPTH) {
        auto& depth = static_cast<DepthConfiguration&>(configuration);
        depth.setCameraMode(static_cast<DepthConfiguration::CameraMode>(-1));
        depth.setSaturation(false);
    }
}

} // namespace Kestravion::Plugin
