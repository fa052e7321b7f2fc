// Kestravion::Core::AudioNodeServer, the in-process object behind an audio camera function: its plug-in,
// configuration, input mixer level and mute, and sample delivery.
#pragma once

#include <Kestravion/Values.h>

#include "core/nodes/NodeServer.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/AudioProcessorData.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Core {

// The audio node's output record of a context (the seam's audio record).
using AudioDataBuffer = Calc::AudioDataBuffer;

// Made by the device server for a node of type 3 (or directly, without device server, by tests) and opened
// through the base. The configuration the node reports is always the one the device runs: a restart that
// fails with a new configuration puts the previous one back before its exception leaves.
//
// Some camera models start their microphones only while their video streams pause: on those the start is
// tried three times, the camera's nodes reset between attempts, with the video nodes paused around it.
//
// Threads: the public operations on the callers' threads; the hooks on the base's task threads, the
// contexts' generator threads (deliver) and the device manager's thread (open, close). m_stateLock guards
// the configuration and the settings record and is taken last, never across a call out.
class AudioNodeServer : public virtual AudioNodeImpl, public virtual NodeServer
{
public:
    // The output slot and each raw buffer: 50 ms of 16-bit stereo at 96 kHz.
    static constexpr int audioDataCapacity = 19200;
    static constexpr int outputSlotCount = 16;
    static constexpr int rawSampleCount = 4;
    // The attempts of the paused start.
    static constexpr int pausedStartAttempts = 3;

    AudioNodeServer(const NodeEvent& event, DeviceServer* device);
    // Runs the removal sequence when it has not run.
    ~AudioNodeServer() override;

    std::int32_t typeID() const override;
    Type getType() const override;

    // The operations (caller: converted with ContextServer::fromCaller, so a caller of another kind is
    // refused also where the operation does not use it).
    // InvalidOperationException "No configuration has been selected" when the store named no default.
    AudioNodeValues::Configuration getConfiguration(ContextImpl* caller) override;
    // Listed configurations only; the current one again does nothing; another one restarts every streaming
    // context. A failed restart puts the previous configuration back (and streams with it) before its
    // StreamingException leaves.
    void setConfiguration(ContextImpl* caller, const AudioNodeValues::Configuration& configuration) override;
    bool configurationIsReadOnly(ContextImpl* caller) override;
    std::vector<AudioNodeValues::Configuration> _p_getConfigurations(ContextImpl* caller) override;
    float getInputMixerLevel(ContextImpl* caller) override;
    // 0.0 to 1.0; NaN is refused as out of range.
    void setInputMixerLevel(ContextImpl* caller, float level) override;
    bool inputMixerLevelIsReadOnly(ContextImpl* caller) override;
    bool getMute(ContextImpl* caller) override;
    void setMute(ContextImpl* caller, bool mute) override;
    bool muteIsReadOnly(ContextImpl* caller) override;

    // Whether the node's descriptor store lists the configuration.
    virtual bool isValidConfiguration(const Utils::SmartPtr<AudioConfiguration>& configuration);
    virtual bool isValidConfiguration(const AudioNodeValues::Configuration& configuration);
    AudioProcessorData getProcessorData();

    // Hooks of the base.
    void open() override;
    void close() override;
    void deliver(ContextServer* context) override;
    // StreamingException without a configuration, or when 50 ms of it would not fit a slot.
    int configureDataBuffer(ContextServer* context) override;
    void allocateSampleBuffers(int outputSize) override;
    std::unique_ptr<DataBuffer> createDataBuffer(ContextServer* context) override;
    IO::AVDeviceProxy* getAVDeviceProxy() override;
    void releasePlugin() override;
    void startPluginStreaming() override;
    void stopPluginStreaming(int flags) override;
    void pushProcessorData(ContextServer* context) override;
    void updateOutputMaps() override;
    void removeContextSettings(ContextServer* context) override;
    // The plug-in's device reset (the device server's restartNodes between paused start attempts).
    void resetDevice() override;

    // The bytes of 50 ms of a configuration; -1 when it is not positive or would not fit a slot.
    static int audioDataSizeOf(const AudioConfiguration& configuration);

protected:
    // The node's data processor, made by open: the gain and mix-down processor unless a test puts another.
    virtual std::unique_ptr<Calc::DataProcessor> createDataProcessor();
    // PropertyChanged of one of the node's properties to every context that enabled it. Never throws.
    virtual void raisePropertyChanged(const char* property);

private:
    using ConfigurationPtr = Utils::SmartPtr<AudioConfiguration>;

    ConfigurationPtr copyCurrentConfiguration();
    void makeCurrent(const ConfigurationPtr& configuration);
    void applyProcessorData();
    // A mixer setting changed: to the device while a context streams (a plug-in failure leaves as its
    // public exception, nothing changed), then into the settings record and the processor, then raised.
    void changeMixer(const char* property, const std::function<void(AudioNodeInterface&)>& toDevice,
                     const std::function<void(AudioProcessorData&)>& store);
    // One plug-in start with the stored configuration, level and mute; a plug-in failure passes on as it is.
    void startPluginOnce();
    // Starts the plug-in the way the camera model needs; the failure's kind and message when it fails.
    struct StartFailure
    {
        bool configuration = false;
        std::string message;
    };
    std::optional<StartFailure> startWithPausedVideo(DeviceServer& device);
    std::optional<StartFailure> startPlain();

    Utils::Threading::Mutex m_stateLock;
    ConfigurationPtr m_current KESTRAVION_GUARDED_BY(m_stateLock);
    AudioProcessorData m_processorData KESTRAVION_GUARDED_BY(m_stateLock);

    // Written by open and releasePlugin on the device manager's thread only, while no context streams.
    PluginImplPtr<AudioNodeInterface> m_plugin;
    NodeEvent m_pluginEvent; // the copy the plug-in keeps a pointer to
    // Serialises the plug-in's start and stop with the mixer setters.
    Utils::Threading::Mutex m_pluginLock;
};

} // namespace Kestravion::Core
