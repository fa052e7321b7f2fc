// Core::DepthNodeServer, the in-process object behind a depth camera function: its plug-in and data
// processor, the settings record both read, configurations, per-context outputs, the frame callbacks of the
// processor, and the periodic polls with the temperature watch.
#pragma once

#include "core/RecordConversions.h"
#include "core/devices/NodesOfDevice.h"
#include "core/nodes/DepthImuState.h"
#include "core/nodes/DepthNodeProperties.h"
#include "core/nodes/DepthPeriodicPolls.h"
#include "core/nodes/DepthTemperatureWatch.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "processing/DataProcessor.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/metadata/Metadata.h"
#include "rom/sensors/SensorValueArray.h"

#include <Kestravion/Type.h>
#include <Kestravion/Values.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Kestravion::Core {

// Made by the device server for every descriptor type without a node server of its own (or directly by
// tests) and opened through the base. The configuration the node reports is always the one the camera runs:
// a change that fails is undone before its exception leaves, and nothing is announced.
//
// Threads: the public operations on the callers' threads; the base's hooks on its task threads, the
// "DeviceManager" thread (open, close) and the contexts' dispatch threads (deliver); the frame callbacks on
// the converting thread with the data-buffer lock held; runPeriodicOperations on the node's streamer thread.
//
// Locks, in order: m_depthNodeLock (public operations; configuration switches hold it throughout), the
// base's device and node locks, its context-lists and data-buffer locks (one at a time), then
// m_recordLock. m_recordLock serialises every plug-in call with every write of the record and every copy
// handed to the processor: the plug-in reads the record inside those calls, so it never sees one torn.
// m_activeLock, m_settingsLock, m_sensorLock and the IMU state's lock (DepthImuState) are leaves, never held
// across a call out. The periodic polls' lock (DepthPeriodicPolls) is held through a poll on the streamer
// thread, before the context-lists lock, m_recordLock and the leaves. The frame callbacks and the streamer
// thread never take m_depthNodeLock nor the base's device and node locks.
class DepthNodeServer : public virtual DepthNodeImpl,
                        public NodeServer,
                        public DepthNodeOfDevice,
                        public DepthNodePropertyForms<DepthNodeServer>
{
public:
    using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

    // A context's output record and its maps, in record order (the seam's depth record).
    using DataBuffer = Calc::DepthDataBuffer;
    using MapRecord = Calc::DepthDataBuffer::MapRecord;
    using Map = Calc::DepthDataBuffer::Map;
    using enum Calc::DepthDataBuffer::Map;

    // One context's output choices: the context's thread writes them, the dispatch and the output-map
    // union read them, so each is an atomic.
    struct ContextSettings
    {
        std::atomic<bool> enableConfidenceMap{false};
        std::atomic<bool> enablePhaseMap{false};
        std::atomic<bool> enableDepthMap{false};
        std::atomic<bool> enableDepthMapFloatingPoint{false};
        std::atomic<bool> enableVertices{false};
        std::atomic<bool> enableVerticesFloatingPoint{false};
        std::atomic<bool> depthMap3Planes{false};
        std::atomic<bool> depthMapFloatingPoint3Planes{false};
        std::atomic<bool> enableUvMap{false};
        std::atomic<bool> enableAccelerometer{false};
    };

    // What a configuration change touched: each names a property to announce.
    struct ConfigurationChangeReport
    {
        bool configurationChanged = false;
        bool configurationNameChanged = false;
        bool rangeChanged = false;
        bool frameFormatChanged = false;
    };

    // Video sync is tried this many times before its failure leaves.
    static constexpr int videoSyncAttempts = 3;
    // Descriptor depth flags read here.
    static constexpr std::uint64_t gradientCorrectionFlag = 0x80;
    static constexpr std::uint64_t fixedFrameModeFlag = 0x800;
    static constexpr std::uint64_t sectionUIDConfigurationFlag = 0x1000;
    static constexpr std::uint64_t laserGeometryFlag = 0x8000;
    // The largest IMU LED colour.
    static constexpr std::uint32_t maxImuLedColor = 0xFFFFFF;

    // The third argument is kept for the device server's maker and has no use here.
    DepthNodeServer(const NodeEvent& event, DeviceServer* device, int flags = 0);
    // Runs the removal sequence when it has not run.
    ~DepthNodeServer() override;

    std::int32_t typeID() const override;
    Type getType() const override;

    // The operations (caller: converted with ContextServer::fromCaller, so a caller of another kind is
    // refused also where the operation does not use it). Each checks that the node still exists ("The node
    // no longer exists"); setters also that the caller controls the node.
    std::string _p_getSerialNumber() override;
    // The node-level form stays visible beside the one above.
    using NodeImpl::_p_getSerialNumber;
    std::uint32_t getPrvNumber(ContextImpl* caller) override;
    float getRange(ContextImpl* caller) override;
    std::uint32_t getImuFwVersion(ContextImpl* caller) override;
    std::vector<std::uint32_t> _p_getImuLedsColor(ContextImpl* caller) override;
    // ArgumentException for "imuLedsColor" above 0xFFFFFF; the stored colours follow the camera's report.
    void _p_setImuLedsColor(ContextImpl* caller, const std::vector<std::uint32_t>& colors) override;
    bool imuLedsColorIsReadOnly(ContextImpl* caller) override;

    // Configurations (DepthNodeServerConfigurations.cpp). InvalidOperationException "the active configuration
    // is not set" without one, "the active configuration cannot be converted" for a non-depth one.
    DepthNodeValues::Configuration getConfiguration(ContextImpl* caller) override;
    // The first listed configuration of those values, else ArgumentException for "Configuration".
    void setConfiguration(ContextImpl* caller, const DepthNodeValues::Configuration& requested) override;
    // The first listed configuration of that name, else ArgumentException for "name".
    void setConfigurationByName(ContextImpl* caller, const std::string& name) override;
    bool configurationIsReadOnly(ContextImpl* caller) override;
    std::vector<DepthNodeValues::Configuration> _p_getConfigurations(ContextImpl* caller) override;
    std::vector<std::string> _p_getConfigurationList(ContextImpl* caller) override;
    std::string _p_getConfigurationName(ContextImpl* caller) override;

    // For the properties and delivery built on this class, and for tests.
    // The active configuration, a counted copy taken under its own lock (none until a default applied).
    ConfigurationPtr activeConfiguration() const;
    std::vector<ConfigurationPtr> knownConfigurations() const;
    // A copy of the record, taken under the record lock.
    DepthProcessorData getProcessorData() const;
    // Compares and stores in one hold of the record lock: change returns whether it changed the record.
    // When it did, and the node has a processor, the processor's setProcessorData copies the record inside
    // the same hold (the data-buffer lock taken before the record lock). Returns what change returned.
    template <typename Change>
    bool changeProcessorData(Change&& change);
    // Runs call with the plug-in under the record lock; plug-in failures leave as public exceptions.
    // InvalidOperationException "The node no longer exists" without a plug-in.
    template <typename Call>
    auto withPlugin(Call&& call) -> decltype(call(std::declval<DepthNodeInterface&>()));
    // The context's settings, made on first use; valid until removeContextSettings forgets the context.
    ContextSettings& getContextSettings(ContextServer* context);
    // The public checks of every operation: the depth node lock for the caller's scope, then existence and,
    // with control, the caller's control of the node.
    class KESTRAVION_SCOPED_CAPABILITY Checked
    {
    public:
        Checked(DepthNodeServer& node, ContextServer* context, bool needsControl)
                KESTRAVION_ACQUIRE(node.m_depthNodeLock);
        ~Checked() KESTRAVION_RELEASE();
        Checked(const Checked&) = delete;
        Checked& operator=(const Checked&) = delete;

    private:
        DepthNodeServer& m_node;
    };
    // PropertyChanged of property on sender (of class type), to one context or, without one, to every
    // context that enabled it. Never throws.
    virtual void raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                                      ContextServer* onlyTo);
    // The announcements of a report, in order: range, configuration, configurationName, then the device's
    // stereoCameraParameters.
    void announce(const ConfigurationChangeReport& report);
    // The illumination write-through: the plug-in's setIlluminationLevel, then the active configuration
    // applied to the record and announced.
    void applyIlluminationLevel(std::int32_t level);

    // The properties by table row (DepthNodeProperties.cpp); DepthNodePropertyForms names each one, passing
    // the operation's caller. Node-wide values travel as double, exact for every bool, int32 and float of
    // the table. Checks in this order: existence, control, support, range; an equal value then does
    // nothing.
    double getSetting(ContextImpl* caller, DepthSetting setting);
    void setSetting(ContextImpl* caller, DepthSetting setting, double value);
    bool settingIsReadOnly(ContextImpl* caller, DepthSetting setting);
    // The calling context's own switches: no control needed, a change raised to that context only.
    bool getOutput(ContextImpl* caller, DepthOutput output);
    void setOutput(ContextImpl* caller, DepthOutput output, bool value);
    bool outputIsReadOnly(ContextImpl* caller, DepthOutput output);

    // Base and device-server hooks.
    void open() override;
    // The removal sequence: leaves every context, stops, closes the base; a second call returns.
    void close() override;
    void releasePlugin() override;
    void startPluginStreaming() override;
    void stopPluginStreaming(int flags) override;
    void resetDevice() override;
    IO::AVDeviceProxy* getAVDeviceProxy() override;
    ROM::AccelerometerData getAccelerometerData() override;
    SensorValueArray getSensorValues() override;
    void pushProcessorData(ContextServer* context) override;
    void updateOutputMaps() override;
    void removeContextSettings(ContextServer* context) override;
    void suspendPeriodicOperations() override;
    void resumePeriodicOperations() override;
    void runPeriodicOperations() override;
    // Sample delivery and the output record (DepthNodeServerDelivery.cpp).
    void deliver(ContextServer* context) override;
    int configureDataBuffer(ContextServer* context) override;
    void allocateSampleBuffers(int outputSize) override;
    std::unique_ptr<NodeServer::DataBuffer> createDataBuffer(ContextServer* context) override;

    // DepthNodeOfDevice.
    std::int32_t getConfiguredFrameRate() override;
    void setEnableVideoSync(bool enable) override;
    bool getEnableVideoSync();
    void pushStereoCameraParameters(FrameFormat frameFormat, std::int32_t framerate,
                                    PowerLineFrequency powerLineFrequency,
                                    CompressionType compression) override;
    StereoCameraParameters getStereoCameraParameters(FrameFormat frameFormat, std::int32_t framerate,
                                                     PowerLineFrequency powerLineFrequency,
                                                     CompressionType compression) override;

    std::string getSerialNumberText();
    bool isOverheating() const;

    // ProcessorHost: what a depth frame reports, on the thread converting it with the data-buffer lock held
    // (the first two may hand the processor new settings on that same thread).
    void applyOnTheFlyConfiguration(std::uint8_t id) override;
    void selectConfigurationBySectionUID(std::uint16_t uid) override;
    void updateSensorValues(const SensorValueArray& values) override;
    void setImuFwVersion(std::uint8_t version) override;
    void setImuLedsColor(std::vector<std::uint32_t> colors) override;
    void updateButtons(std::vector<Meta::ButtonData> buttons, std::int64_t timeOfArrival) override;

protected:
    // The node's data processor, made by open: the depth row of the processor makers unless a test puts
    // another.
    virtual std::unique_ptr<Calc::DataProcessor> createDataProcessor();
    // Microseconds of the monotonic clock; the periodic polls read it here so tests can drive it.
    virtual std::int64_t now() const;
    // The removal the hard temperature limit asks for: posted to the device manager's thread, never run
    // here. Tests see it through this hook.
    virtual void requestDeviceRemoval();

private:
    // Makes configuration active (none allowed), with the node-specific settings and the frame period.
    void makeActive(const ConfigurationPtr& configuration);
    // Writes configuration into the record (the plug-in asked under the record lock) and hands the
    // processor a copy. fromCaller: on a caller's thread, so the output maps are recomputed and the stereo
    // parameters of the device's colour configuration go along; a frame callback does neither, as it holds
    // the data-buffer lock and may take no lock before it. Without toProcessor the record alone changes: the
    // processor gets it when the stream starts again, so no frame of the stream still running is converted
    // under it.
    void applyToProcessorData(const ConfigurationPtr& configuration, ConfigurationChangeReport& report,
                              bool fromCaller, bool toProcessor = true);
    void applyDefaultConfiguration(ConfigurationChangeReport& report);
    // Switches to a known configuration; the caller holds m_depthNodeLock.
    void switchTo(const ConfigurationPtr& target);
    // Puts back the previous configuration after a failed switch (and writes it to a streaming camera).
    void restorePrevious(const ConfigurationPtr& previous, std::int64_t framePeriod);
    void pushRecordToProcessor(bool withStereo);
    // A configuration's frame size; 0 x 0 for none, or a frame format without a size.
    static std::pair<int, int> frameSizeOf(const ConfigurationPtr& configuration);
    StereoCameraParameters buildStereoCameraParameters(FrameFormat colorFormat);
    void runOperation(PeriodicOperation& operation);
    void watchTemperature(std::uint32_t sensor);
    void reachHardLimit(std::uint32_t sensor, float limit);
    bool accelerometerWanted();
    std::int32_t imuLedCount();
    // Property steps (DepthNodeProperties.cpp): the descriptor's answer to a support test, the test's
    // exception, and the stores that bypass the processor (false when the value was already stored).
    bool supports(const DepthSupportTest& test);
    void checkSupport(const DepthSupportTest& test);
    bool writeRecordOnly(const DepthSettingRow& row, double value);
    bool writeIlluminationLevel(double value);
    // The plug-in's DVP frame size; StreamingException for a format without one.
    std::pair<int, int> dvpFrameSize();

    // Taken by every public operation; configuration switches hold it throughout.
    mutable Utils::Threading::Mutex m_depthNodeLock;

    mutable Utils::Threading::Mutex m_activeLock;
    ConfigurationPtr m_active KESTRAVION_GUARDED_BY(m_activeLock);
    std::vector<ConfigurationPtr> m_configurations KESTRAVION_GUARDED_BY(m_activeLock);

    // The plug-in keeps a pointer to m_processorData and reads it inside its calls.
    mutable Utils::Threading::Mutex m_recordLock;
    DepthProcessorData m_processorData KESTRAVION_GUARDED_BY(m_recordLock);
    // Written by open and releasePlugin on the device manager's thread only, while no context streams.
    PluginImplPtr<DepthNodeInterface> m_plugin;
    NodeEvent m_pluginEvent; // the copy the plug-in keeps a pointer to

    // Written and read on the streamer thread only (a sample takes it there).
    ROM::AccelerometerData m_acceleration{0.0F, 0.0F, 0.0F};

    DepthPeriodicPolls m_polls;

    mutable Utils::Threading::Mutex m_sensorLock;
    SensorValueArray m_sensorValues KESTRAVION_GUARDED_BY(m_sensorLock);
    DepthTemperatureWatch m_temperatureWatch KESTRAVION_GUARDED_BY(m_sensorLock);
    // Once per node: the removal is asked for at most once.
    std::atomic<bool> m_hardLimitReached{false};

    DepthImuState m_imu;

    Utils::Threading::Mutex m_settingsLock;
    std::unordered_map<ContextServer*, std::unique_ptr<ContextSettings>>
            m_settings KESTRAVION_GUARDED_BY(m_settingsLock);

    // On-the-fly ids whose lookup failed, each logged once.
    Utils::Threading::Mutex m_onTheFlyLock;
    std::vector<std::uint8_t> m_failedOnTheFlyIds KESTRAVION_GUARDED_BY(m_onTheFlyLock);
};

template <typename Change>
bool DepthNodeServer::changeProcessorData(Change&& change)
{
    DataProcessorHold hold(*this);
    Utils::Threading::AutoLock lock(m_recordLock);
    if (!change(m_processorData))
        return false;
    // The processor copies the record straight from here: one copy per change, and none torn.
    if (Calc::DataProcessor* processor = hold.processor())
        processor->setProcessorData(m_processorData);
    return true;
}

template <typename Call>
auto DepthNodeServer::withPlugin(Call&& call) -> decltype(call(std::declval<DepthNodeInterface&>()))
{
    Utils::Threading::AutoLock lock(m_recordLock);
    if (!m_plugin)
        throw PInvalidOperationException::create("The node no longer exists");
    try {
        return call(*m_plugin);
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
}

} // namespace Kestravion::Core
