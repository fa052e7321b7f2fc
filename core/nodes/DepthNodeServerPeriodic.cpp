// The depth node's side of its periodic polls (the accelerometer and temperature reads a turn runs on the
// streamer thread), and the temperature watch's consequences: the device's overheating state, its
// diagnostic counts and, at the hard limit, the removal of the camera.
#include "core/nodes/DepthNodeServer.h"

#include <Kestravion/Device.h>

#include "core/devices/DeviceManager.h"
#include "core/devices/DeviceServer.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

void DepthNodeServer::suspendPeriodicOperations()
{
    m_polls.suspend();
}

void DepthNodeServer::resumePeriodicOperations()
{
    m_polls.resume();
}

std::int64_t DepthNodeServer::now() const
{
    return Utils::Clock::nowUs();
}

bool DepthNodeServer::accelerometerWanted()
{
    std::vector<ContextServer*> registered;
    {
        ContextListsHold lists(*this);
        registered.assign(lists.contexts().begin(), lists.contexts().end());
    }
    AutoLock lock(m_settingsLock);
    for (ContextServer* context : registered) {
        const auto found = m_settings.find(context);
        if (found != m_settings.end() && found->second->enableAccelerometer)
            return true;
    }
    return false;
}

void DepthNodeServer::runPeriodicOperations()
{
    m_polls.runTurn();
}

void DepthNodeServer::runOperation(PeriodicOperation& operation)
{
    switch (operation.getType()) {
    case PERIODIC_OPERATION_ACCELEROMETER: {
        auto& accelerometer = static_cast<AccelerometerPeriodicOperation&>(operation);
        ROM::AccelerometerData reading{0.0F, 0.0F, 0.0F};
        {
            AutoLock lock(m_recordLock);
            if (!m_plugin)
                return;
            try {
                m_processorData.accelerometerCalibration = m_plugin->getAccelerometerCalibration();
                reading = m_plugin->readAccelerometer(&accelerometer);
            } catch (const Kestravion::Plugin::PluginException& failure) {
                rethrowPluginException(failure);
            }
            if (m_processorData.coordinateSystemType == COORDINATE_SYSTEM_TYPE_LEFT_HANDED)
                reading = ROM::AccelerometerData(reading.getX(), -reading.getY(), reading.getZ());
        }
        m_acceleration = reading;
        break;
    }
    case PERIODIC_OPERATION_TEMPERATURE: {
        auto& temperature = static_cast<TemperaturePeriodicOperation&>(operation);
        if (temperature.getSensorReadNeeded()) {
            const SensorValueArray values = withPlugin(
                    [&](DepthNodeInterface& plugin) { return plugin.readTemperature(&temperature); });
            AutoLock lock(m_sensorLock);
            m_sensorValues = values;
        }
        watchTemperature(temperature.getRegAddress());
        break;
    }
    default:
        break;
    }
}

void DepthNodeServer::watchTemperature(std::uint32_t sensor)
{
    DepthTemperatureWatch::Verdict verdict;
    {
        AutoLock lock(m_sensorLock);
        const float value = m_sensorValues.get(sensor).value;
        verdict = m_temperatureWatch.addReading(static_cast<std::int32_t>(sensor), value);
    }
    for (const auto& crossing : verdict.cooledDown)
        Utils::writeLog(Utils::ZQ_LOG_INFO, "sensor 0x% has cooled down under the % degrees threshold.",
                        std::string(Utils::Format("%{:x}") % crossing.sensor), crossing.limit);
    for (const auto& [crossing, hardLimit] : verdict.heatedUp) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "sensor 0x% has heated up over the % degrees threshold.",
                        std::string(Utils::Format("%{:x}") % crossing.sensor), crossing.limit);
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "Camera will be unplugged / shut down if it reaches % degrees.", hardLimit);
    }
    for (const auto& crossing : verdict.hardLimit)
        reachHardLimit(static_cast<std::uint32_t>(crossing.sensor), crossing.limit);
    if (!verdict.overheatingChanged())
        return;
    if (verdict.overheating) {
        try {
            withPlugin([](DepthNodeInterface& plugin) {
                DiagnosticData data = plugin.getDiagnosticData();
                data.incSoftOverheatingCount();
                plugin.setDiagnosticData(data);
            });
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "DepthNodeServer: soft overheating count: %",
                            failure.what());
        }
    }
    if (DeviceServer* device = getDeviceServer()) {
        device->setOverheating(verdict.overheating);
        raisePropertyChanged(*device, Device::type(), "overheating", nullptr);
    }
}

void DepthNodeServer::reachHardLimit(std::uint32_t sensor, float limit)
{
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "sensor 0x% has heated up over the % degrees threshold.",
                    std::string(Utils::Format("%{:x}") % sensor), limit);
    // Once per node: later readings above the limit, until the removal lands, change nothing more.
    if (m_hardLimitReached.exchange(true))
        return;
    try {
        withPlugin([](DepthNodeInterface& plugin) {
            DiagnosticData data = plugin.getDiagnosticData();
            data.incHardOverheatingCount();
            plugin.setDiagnosticData(data);
        });
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "DepthNodeServer: hard overheating count: %", failure.what());
    }
    if (DeviceServer* device = getDeviceServer()) {
        device->setOverheated(true);
        raisePropertyChanged(*device, Device::type(), "overheated", nullptr);
    }
    Utils::writeLog(Utils::ZQ_LOG_CRITICAL, "Camera will be unplugged / shutdown immediately.");
    requestDeviceRemoval();
}

void DepthNodeServer::requestDeviceRemoval()
{
    DeviceServer* device = getDeviceServer();
    if (!device)
        return;
    // Never brings a manager back, nor waits for one being made: its destruction joins this streamer.
    DeviceManager* manager = DeviceManager::existingInstance();
    if (!manager) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "DepthNodeServer: no device manager to remove the camera");
        return;
    }
    manager->refreshDeviceNodes(device);
    DeviceManager::release();
}

} // namespace Kestravion::Core
