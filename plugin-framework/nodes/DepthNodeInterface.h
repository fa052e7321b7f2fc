// The base class of depth node plug-ins: the camera-specific half of a depth node, which the core drives.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/requests/xuRequest.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/calibration/Configuration.h"
#include "rom/calibration/ImageRegistrationCalibration.h"
#include "rom/records/DiagnosticData.h"
#include "rom/records/SystemInfo.h"
#include "rom/sensors/PeriodicOperation.h"
#include "rom/sensors/SensorValueArray.h"
#include "rom/sensors/TemperatureCalibration.h"
#include "rom/sensors/TemperatureCompensation.h"

#include "include/Kestravion/EnumerationValues.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion {
struct DepthProcessorData;
} // namespace Kestravion

namespace Kestravion::IO {
class VideoDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Core {

class DescriptorStore;
class NodeEvent;

// Kind 1. The order of the virtual operations is fixed: the core calls them by slot. A plug-in implements
// the pure ones and overrides what its camera supports; every other one has a neutral default or throws
// Plugin::NotSupportedPluginException with a fixed text (logging its WARNING line).
//
// Lifecycle: initialize (the default creates the node's video device proxy, proxified, for the back end the
// descriptor store names), the streaming and camera operations, dispose (deletes the proxy), the last
// decref. The core disposes before the last decref; a proxy still there then is deleted by the destructor.
// A plug-in that overrides initialize or dispose calls this class's version from its own.
//
// Threads: the core calls the operations from its node server's threads, one operation at a time; the proxy
// pointer is written only by initialize and dispose.
class DepthNodeInterface : public Plugin
{
public:
    using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;
    using PeriodicOperationList = std::list<Utils::SmartPtr<PeriodicOperation>>;
    using CameraMode = DepthNodeEnumerationValues::CameraMode;

    static ImplType getImplType() { return IMPL_TYPE_DEPTH_NODE; }

    ~DepthNodeInterface() override;

    // Records store and data (neither owned), then creates the proxy for store->getAVDeviceImplGUID() and
    // passes it event and store. When the proxy cannot be created its exception passes on and no proxy is
    // kept.
    virtual void initialize(NodeEvent* event, DescriptorStore* store, DepthProcessorData* data);
    // Deletes the proxy, when there is one, and forgets the three pointers.
    virtual void dispose();

    // The ToF controller and USB back-end versions; 0 and 0.
    virtual void getVersions(int& controllerVersion, int& backendVersion);
    // Appends the periodic operations the node wants run to the core's list; adds none.
    virtual void configurePeriodicOperations(PeriodicOperationList& operations);
    virtual void startStreaming(ConfigurationPtr configuration) = 0;
    // True when the camera switched without a stream restart; false.
    virtual bool tryFastConfigurationSwitch(ConfigurationPtr current, ConfigurationPtr next);
    // With the flag value 2 set, only disables streaming on the device and skips the stop command list.
    virtual void stopStreaming(uint32_t flags) = 0;
    virtual void resetDevice();
    virtual void setIlluminationLevel(CameraMode mode, int32_t level);
    virtual void setConfiguration(ConfigurationPtr configuration);
    virtual void writeConfiguration(ConfigurationPtr configuration);
    virtual void setCalibration(ROM::Configuration calibration);
    virtual int32_t getMaximumRawBytesPerPixel();
    virtual ConfigurationPtr getOnTheFlyConfiguration(uint8_t index, ConfigurationPtr active);
    virtual float getPhaseScaling();
    virtual int32_t getModeFrameCount(ConfigurationPtr configuration) = 0;
    virtual void setEnableLowLatency(bool enable);
    virtual void setEnableAutoExposure(bool enable);
    virtual void process(Utils::SmartPtr<IO::xuRequest> command);
    virtual void setDiagnosticData(DiagnosticData data);
    virtual int32_t getPrvNumber() const;
    virtual void readROM(uint32_t address, uint8_t* buffer, uint32_t length);
    virtual void writeROM(uint32_t address, const uint8_t* data, uint32_t length);
    virtual SensorValueArray readTemperatures();
    virtual ROM::AccelerometerData readAccelerometer(AccelerometerPeriodicOperation* operation);
    virtual SensorValueArray readTemperature(TemperaturePeriodicOperation* operation);
    virtual float getRange();
    virtual int32_t getDVPFrameMode();
    virtual ImageRegistrationCalibration getImageRegistrationCalibration();
    virtual TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const;
    virtual TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) = 0;
    virtual DiagnosticData getDiagnosticData() const;
    virtual std::string getSerialNumber() const;
    virtual ROM::AccelerometerData getAccelerometerCalibration() const;
    virtual void reloadROMLayout(bool force);
    virtual void setEnableVideoSync(ConfigurationPtr configuration, bool enable);
    virtual bool getEnableVideoSync() const;
    virtual ConfigurationPtr getDefaultConfiguration() = 0;
    virtual std::vector<ConfigurationPtr> getConfigurations() = 0;
    virtual void setImuLedsColor(const std::vector<uint32_t>& colors);
    virtual void setEnableFastConfigurationSwitchSupport(bool enable);
    virtual ROM::SystemInfo getSystemInfo() const;
    virtual void setSystemInfo(const ROM::SystemInfo& info);
    virtual void setRawPayloadSizePerFrame(int32_t size);
    virtual int32_t getRawPayloadSizePerFrame() const;
    virtual bool supportsRawPayloadSizePerFrame() const;

    // Null before initialize and after dispose.
    IO::VideoDeviceProxy* getAVDeviceProxy() const;
    DescriptorStore* getDescriptorStore() const;
    DepthProcessorData* getDepthProcessorData() const;

protected:
    explicit DepthNodeInterface(GUID guid);

private:
    struct DepthNodeInterfacePrivate;
    std::unique_ptr<DepthNodeInterfacePrivate> d;
};

} // namespace Kestravion::Core
