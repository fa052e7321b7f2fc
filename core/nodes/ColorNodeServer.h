// Kestravion::Core::ColorNodeServer, the in-process object behind a colour camera function: its plug-in,
// configurations, camera controls, per-context outputs and sample delivery.
#pragma once

#include <Kestravion/Type.h>
#include <Kestravion/Values.h>

#include "core/devices/NodesOfDevice.h"
#include "core/nodes/ColorCameraControls.h"
#include "core/nodes/NodeServer.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/ColorProcessorData.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Kestravion::Core {

// The colour node's output record of a context (the seam's colour record).
using ColorDataBuffer = Calc::ColorDataBuffer;

// Made by the device server for a node of type 2 (or directly, without device server, by tests) and opened
// through the base. The configuration the node reports is always the one the camera runs: a change that
// fails on the camera is undone before its exception leaves.
//
// Threads: the public operations on the callers' threads (application or connection threads, several
// contexts at once); the hooks on the base's task threads, the contexts' generator threads (deliver) and the
// device manager's thread (open, close). Locks, in order: the base's device and node locks, its
// context-lists, data-buffer and context-settings locks (one at a time), then m_controlLock, then
// m_configurationLock, which is always taken last and never held across a call out.
class ColorNodeServer : public virtual ColorNodeImpl, public virtual NodeServer, public ColorNodeOfDevice
{
public:
    // One context's output choices; the generator thread reads them while the context's thread sets them.
    struct ContextSettings
    {
        std::atomic<bool> enableColorMap{false};
        std::atomic<bool> enableCompressedData{false};
    };

    // A raw frame: 1280 x 720 at 2 bytes a pixel, the largest of the frame format table.
    static constexpr int rawFrameCapacity = 1843200;
    // One output slot: that picture decoded at 3 bytes a pixel, then a compressed copy of the raw frame.
    static constexpr int outputSlotSize = 4608000;
    static constexpr int outputSlotCount = 16;
    static constexpr int rawSampleCount = 4;
    static constexpr int yuy2BytesPerPixel = 2;
    static constexpr int mjpegBytesPerPixel = 3;

    ColorNodeServer(const NodeEvent& event, DeviceServer* device);
    // Runs the removal sequence when it has not run.
    ~ColorNodeServer() override;

    std::int32_t typeID() const override;
    Type getType() const override;

    // The operations (caller: converted with ContextServer::fromCaller, so a caller of another kind is
    // refused also where the operation does not use it). The property forms come from the lists of
    // ColorNodeImpl, each a call of the generic operation of its kind.
    //
    // Per-context outputs: no control needed; a change raises "enableColorMap" (or "enableCompressedData")
    // to the calling context only. Read-only only once the node is removed.
#define KESTRAVION_COLOR_OUTPUT_FORMS(Name, name, Type)                                                      \
    Type get##Name(ContextImpl* caller) override                                                             \
    {                                                                                                        \
        return getOutput(caller, &ContextSettings::name);                                                    \
    }                                                                                                        \
    void set##Name(ContextImpl* caller, Type value) override                                                 \
    {                                                                                                        \
        setOutput(caller, &ContextSettings::name, value, #name);                                             \
    }                                                                                                        \
    bool name##IsReadOnly(ContextImpl* caller) override                                                      \
    {                                                                                                        \
        return outputIsReadOnly(caller);                                                                     \
    }
    KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_COLOR_OUTPUT_FORMS)
#undef KESTRAVION_COLOR_OUTPUT_FORMS

    // InvalidOperationException "No configuration has been selected" when the plug-in named no default.
    ColorNodeValues::Configuration getConfiguration(ContextImpl* caller) override;
    // Listed configurations only; the current one again does nothing. Streaming, a change of the
    // power-line frequency alone goes to the camera as control 11, any other change restarts every
    // streaming context. On a failure the previous configuration is back in place (and streaming with it)
    // before the exception leaves, and nothing is raised.
    void setConfiguration(ContextImpl* caller, const ColorNodeValues::Configuration& requested) override;
    bool configurationIsReadOnly(ContextImpl* caller) override;
    std::vector<ColorNodeValues::Configuration> _p_getConfigurations(ContextImpl* caller) override;

    // The camera controls by table row (ColorCameraControls.h).
    int getControl(ContextImpl* caller, ColorControl control);
    void setControl(ContextImpl* caller, ColorControl control, int value);
    bool controlIsReadOnly(ContextImpl* caller, ColorControl control);

#define KESTRAVION_COLOR_CONTROL_FORMS(Name, name, Type)                                                     \
    Type get##Name(ContextImpl* caller) override                                                             \
    {                                                                                                        \
        return static_cast<Type>(getControl(caller, ColorControl::Name));                                    \
    }                                                                                                        \
    void set##Name(ContextImpl* caller, Type value) override                                                 \
    {                                                                                                        \
        setControl(caller, ColorControl::Name, static_cast<int>(value));                                     \
    }                                                                                                        \
    bool name##IsReadOnly(ContextImpl* caller) override                                                      \
    {                                                                                                        \
        return controlIsReadOnly(caller, ColorControl::Name);                                                \
    }
    KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_COLOR_CONTROL_FORMS)
#undef KESTRAVION_COLOR_CONTROL_FORMS

    // The current configuration in public form, zeros without one.
    virtual ColorNodeValues::Configuration currentConfiguration();
    // The same for the device server (video sync, the device's colour configuration); never throws.
    Color::Configuration getColorConfiguration() override;
    virtual void applyDefaultControlValues();
    // Copies, for the device server and tests.
    ColorProcessorData getProcessorData();
    CameraControls getCameraControls();
    CameraControlRanges getCameraControlRanges();

    // Hooks of the base.
    void open() override;
    // The removal sequence: leaves every context, stops, closes the base; a second call returns.
    void close() override;
    void deliver(ContextServer* context) override;
    // StreamingException without a configuration, or when the configuration's output would not fit a slot.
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

protected:
    // The node's data processor, made by open: the MJPEG and YUY2 processor unless a test puts another.
    virtual std::unique_ptr<Calc::DataProcessor> createDataProcessor();
    // PropertyChanged of property on sender (of class type), to one context or, without one, to every
    // context that enabled it. Never throws.
    virtual void raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                                      ContextServer* onlyTo);

private:
    using ConfigurationPtr = Utils::SmartPtr<ColorConfiguration>;

    // The context's settings, made on first use; valid until the context's settings are removed.
    ContextSettings& getContextSettings(ContextServer* context);
    bool getOutput(ContextImpl* caller, std::atomic<bool> ContextSettings::*field);
    void setOutput(ContextImpl* caller, std::atomic<bool> ContextSettings::*field, bool enable,
                   const char* property);
    bool outputIsReadOnly(ContextImpl* caller);
    ConfigurationPtr copyCurrentConfiguration();
    // Makes configuration current (none allowed) with its processor data and frame period.
    void makeCurrent(const ConfigurationPtr& configuration);
    // Hands a copy of the processor data to the data processor, under the data-buffer lock.
    void applyProcessorData();
    // The caller holds m_controlLock; a plug-in failure leaves as its public exception.
    void callPlugin(IO::CameraControlsEnum id, IO::CameraControlValue value)
            KESTRAVION_REQUIRES(m_controlLock);
    // The checks after control, the plug-in call and the store of one valued control or auto mode; false
    // when the value was already stored.
    bool writeControlValue(const ColorControlRow& row, int value);
    // After a failed change: the previous configuration and processor data back, and the contexts a
    // restart stopped started again with them.
    void restorePrevious(const ConfigurationPtr& previous, const std::vector<ContextServer*>& restarted);

    Utils::Threading::Mutex m_configurationLock;
    ConfigurationPtr m_current KESTRAVION_GUARDED_BY(m_configurationLock);
    std::vector<ConfigurationPtr> m_configurations KESTRAVION_GUARDED_BY(m_configurationLock);
    ColorProcessorData m_processorData KESTRAVION_GUARDED_BY(m_configurationLock);

    // Serialises the control writes with each other and with the plug-in's start and stop.
    Utils::Threading::Mutex m_controlLock;
    CameraControls m_controls KESTRAVION_GUARDED_BY(m_controlLock);
    CameraControlRanges m_ranges KESTRAVION_GUARDED_BY(m_controlLock);

    // Written by open and releasePlugin on the device manager's thread only, while no context streams.
    PluginImplPtr<ColorNodeInterface> m_plugin;
    NodeEvent m_pluginEvent; // the copy the plug-in keeps a pointer to

    Utils::Threading::Mutex m_settingsLock;
    std::unordered_map<ContextServer*, std::unique_ptr<ContextSettings>>
            m_settings KESTRAVION_GUARDED_BY(m_settingsLock);
};

} // namespace Kestravion::Core
