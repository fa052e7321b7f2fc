// The kit's fake depth node plug-in: every operation follows its node script, and answers by default as a
// simple camera would, from its descriptor and through its video device proxy.
#include "camera-model/frames/RawDepthFrames.h"
#include "device-io/VideoDeviceProxy.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/messages/Format.h"
#include "foundation/threads/Mutex.h"
#include "kit/CameraKit.h"
#include "kit/plugins/KitNode.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;

// Every sensor of the descriptor reads this, in degrees Celsius.
constexpr float kitTemperature = 40.0F;
// Periodic operations come due this often, in microseconds.
constexpr long long kitPeriodUs = 10000;

// Takes the process's frame script away when the plug-in is unloaded or the process ends.
struct ScriptOfThisPlugin
{
    ~ScriptOfThisPlugin() { ScriptedFrameSource::clear(); }
};

// In a process that no test steers (the server program the library starts), the environment asks for the
// frames (CameraKit.h, streamFramesPerSecondVariable); the first start sets the source once for the process.
void streamAsTheEnvironmentAsks(const Core::DepthNodeInterface::ConfigurationPtr& configuration)
{
    // The flag is spent even when the lambda returns early. If the first start finds no usable
    // rate or gets a null configuration, later starts in this process do not look at the
    // environment again.
    static std::once_flag once;
    std::call_once(once, [&] {
        const char* rate = std::getenv(streamFramesPerSecondVariable);
        // atof gives 0.0 for text that is not a number, so an unset variable, "abc" and "-5" all
        // take the early return below, while "30" gives 30 frames per second.
        const double framesPerSecond = rate ? std::atof(rate) : 0.0;
        if (framesPerSecond <= 0.0 || !configuration)
            return;
        int width = 0;
        int height = 0;
        // The frame size follows from the configuration's format; QVGA, for example, is 320 by
        // 240.
        Plugin::FrameFormat_toResolution(configuration->getFrameFormat(), &width, &height);
        FrameSourceScript source;
        source.framesPerSecond = framesPerSecond;
        source.firstTimestamp = streamFirstTimestampUs;
        // Pixel format, size and scene come from the configuration of the first start. A later
        // start with another configuration does not remake them, because this block has already
        // run.
        source.content = rawDepthStream(static_cast<Core::FourCCs>(configuration->getFourCC().code), width,
                                        height, kitDepthScene(configuration->getFrameFormat()));
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, source);
        // The script's frame maker is code of this plug-in, and the source outlives the plug-in's unloading:
        // the script goes with the plug-in. Made after the source's own state, so it ends before it.
        static const ScriptOfThisPlugin owner;
    });
}

// Default answers come from the descriptor store, from the base class, from constants, or from the
// two values kept under m_lock: the last configuration and the video sync flag. A setter whose
// lambda is empty changes no state, so its getter keeps its default: after
// setRawPayloadSizePerFrame(100), getRawPayloadSizePerFrame still answers 0 unless scripted.
class KitDepthNode : public KitNode<Core::DepthNodeInterface, DepthProcessorData>
{
public:
    // Every field of the node's record, read in every call: a record the core writes outside the calls
    // shows up as a race under the thread sanitizer.
    KitDepthNode()
        : KitNode(kitDepthNodeGUID, [this] {
            // A node without a record yet is skipped, and m_lastRecord keeps what it held.
            if (const DepthProcessorData* data = getDepthProcessorData())
                m_lastRecord = *data;
        })
    {}

    void getVersions(int& controllerVersion, int& backendVersion) override
    {
        // The answer is one pair, unpacked into the two output references once it is complete. By
        // default the controller version is 0x1A and the backend version 0x2B.
        std::tie(controllerVersion, backendVersion) =
                m_ops.answer<std::pair<int, int>>(Op::GetVersions, "", [] { return std::pair(0x1A, 0x2B); });
    }

    void configurePeriodicOperations(PeriodicOperationList& operations) override
    {
        // The answer is a list of its own, spliced onto the end of the caller's. Operations
        // already in the caller's list stay in front, and the new ones are moved, not copied.
        PeriodicOperationList added =
                m_ops.answer<PeriodicOperationList>(Op::ConfigurePeriodicOperations, "", [this] {
                    // With kitPeriodUs at 10000 microseconds, both operations come due every 10
                    // ms, or 100 times a second.
                    return PeriodicOperationList{
                            makeCounted<Core::AccelerometerPeriodicOperation>(0x10, kitPeriodUs, true),
                            makeCounted<Core::TemperaturePeriodicOperation>(0x20, kitPeriodUs, true, true)};
                });
        operations.splice(operations.end(), added);
    }

    void startStreaming(ConfigurationPtr configuration) override
    {
        m_ops.act(Op::StartStreaming, "configuration " + nameOf(configuration), [&] {
            // The order matters. The configuration is remembered first, so that the default
            // answers describe it even if opening the device fails, and the environment's frame
            // source is set before the proxy opens the device that reads from it.
            remember(configuration);
            streamAsTheEnvironmentAsks(configuration);
            proxy().open();
            proxy().enableStreaming(configuration);
        });
    }

    bool tryFastConfigurationSwitch(ConfigurationPtr current, ConfigurationPtr next) override
    {
        // The default refuses the fast switch and does not remember the next configuration; that
        // is left to startStreaming, setConfiguration or writeConfiguration.
        return m_ops.answer<bool>(Op::TryFastConfigurationSwitch,
                                  "current " + nameOf(current) + " next " + nameOf(next),
                                  [] { return false; });
    }

    void stopStreaming(uint32_t flags) override
    {
        // Bit 1 of the flags alone decides the argument: flags 0 and 1 give false, 2 and 3 give
        // true. The remembered configuration is not cleared, so getDVPFrameMode still answers from
        // it after a stop.
        m_ops.act(Op::StopStreaming, Utils::Format("flags %") % flags,
                  [&] { proxy().disableStreaming((flags & 2U) != 0); });
    }

    void resetDevice() override
    {
        m_ops.act(Op::ResetDevice, "", [] {});
    }

    void setIlluminationLevel(CameraMode mode, int32_t level) override
    {
        m_ops.act(Op::SetIlluminationLevel, Utils::Format("mode % level %") % static_cast<int>(mode) % level,
                  [] {});
    }

    void setConfiguration(ConfigurationPtr configuration) override
    {
        // Remembering is the whole default: the proxy is not touched, so a running stream is not
        // reconfigured from here.
        m_ops.act(Op::SetConfiguration, "configuration " + nameOf(configuration),
                  [&] { remember(configuration); });
    }

    void writeConfiguration(ConfigurationPtr configuration) override
    {
        // Same effect as setConfiguration, under an operation of its own, so that a script can
        // tell the two apart.
        m_ops.act(Op::WriteConfiguration, "configuration " + nameOf(configuration),
                  [&] { remember(configuration); });
    }

    void setCalibration(ROM::Configuration) override
    {
        m_ops.act(Op::SetCalibration, "", [] {});
    }

    int32_t getMaximumRawBytesPerPixel() override
    {
        // Before a configuration is remembered the answer is 8, the largest raw pixel size, so
        // that a buffer sized from it is large enough for any format. Afterwards it is the size
        // for the remembered FourCC.
        return m_ops.answer<int32_t>(Op::GetMaximumRawBytesPerPixel, "", [this] {
            const ConfigurationPtr last = lastConfiguration();
            return last ? last->getFourCC().bytesPerPixel : 8;
        });
    }

    ConfigurationPtr getOnTheFlyConfiguration(uint8_t index, ConfigurationPtr active) override
    {
        // The index appears in the text but does not affect the default, which hands back the
        // active configuration, null included. The cast makes the index a number in the text and
        // not a character.
        return m_ops.answer<ConfigurationPtr>(Op::GetOnTheFlyConfiguration,
                                              Utils::Format("index % active %") % static_cast<int>(index) %
                                                      nameOf(active),
                                              [&] { return active; });
    }

    float getPhaseScaling() override
    {
        return m_ops.answer<float>(Op::GetPhaseScaling, "", [] { return 1.0F; });
    }

    int32_t getModeFrameCount(ConfigurationPtr configuration) override
    {
        return m_ops.answer<int32_t>(Op::GetModeFrameCount, "configuration " + nameOf(configuration),
                                     [] { return 1; });
    }

    void setEnableLowLatency(bool enable) override
    {
        m_ops.act(Op::SetEnableLowLatency, Utils::Format("enable %") % enable, [] {});
    }

    void setEnableAutoExposure(bool enable) override
    {
        m_ops.act(Op::SetEnableAutoExposure, Utils::Format("enable %") % enable, [] {});
    }

    void process(Utils::SmartPtr<IO::xuRequest> command) override
    {
        // A null command is written as type -1, so it can be passed without being dereferenced.
        m_ops.act(Op::Process, Utils::Format("type %") % (command ? static_cast<int>(command->type) : -1),
                  [] {});
    }

    void setDiagnosticData(DiagnosticData data) override
    {
        // The lambda moves from the by-value parameter, so it may run once at most per call.
        // getDiagnosticData answers from the same base class.
        m_ops.act(Op::SetDiagnosticData, "", [&] { DepthNodeInterface::setDiagnosticData(std::move(data)); });
    }

    int32_t getPrvNumber() const override
    {
        return m_ops.answer<int32_t>(Op::GetPrvNumber, "", [] { return 0x2101; });
    }

    void readROM(uint32_t address, uint8_t* buffer, uint32_t length) override
    {
        // The default is an empty vector, which the lines below turn into a block of zeros.
        const auto bytes = m_ops.answer<std::vector<uint8_t>>(
                Op::ReadROM, Utils::Format("address % length %") % address % length,
                [] { return std::vector<uint8_t>(); });
        // Zeros go in first, so the whole buffer is defined whatever the length of the answer. An
        // answer of 3 bytes for a length of 8 leaves 5 zeros at the end, and one of 20 bytes for a
        // length of 16 is cut to 16.
        std::fill_n(buffer, length, 0);
        std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), length), buffer);
    }

    void writeROM(uint32_t address, const uint8_t* data, uint32_t length) override
    {
        // The data is turned into text before act is called, so it must hold length readable bytes
        // even when a script replaces the default. Nothing is stored, and readROM does not give
        // the bytes back by default.
        m_ops.act(Op::WriteROM,
                  Utils::Format("address % length % data %") % address % length % hexBytes(data, length),
                  [] {});
    }

    SensorValueArray readTemperatures() override
    {
        return m_ops.answer<SensorValueArray>(Op::ReadTemperatures, "", [this] { return sensorReadings(); });
    }

    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation*) override
    {
        return m_ops.answer<ROM::AccelerometerData>(Op::ReadAccelerometer, "",
                                                    [] { return ROM::AccelerometerData(0, 0, 1000); });
    }

    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation*) override
    {
        // The operation passed in is ignored: by default the answer is the full set of sensors,
        // the same as from readTemperatures.
        return m_ops.answer<SensorValueArray>(Op::ReadTemperature, "", [this] { return sensorReadings(); });
    }

    float getRange() override
    {
        return m_ops.answer<float>(Op::GetRange, "", [] { return kitRange; });
    }

    int32_t getDVPFrameMode() override
    {
        // QVGA stands in until a configuration has been remembered.
        return m_ops.answer<int32_t>(Op::GetDVPFrameMode, "", [this] {
            const ConfigurationPtr last = lastConfiguration();
            return static_cast<int32_t>(last ? last->getFrameFormat() : FRAME_FORMAT_QVGA);
        });
    }

    ImageRegistrationCalibration getImageRegistrationCalibration() override
    {
        // Without a descriptor store the calibration is returned as default-constructed.
        return m_ops.answer<ImageRegistrationCalibration>(Op::GetImageRegistrationCalibration, "", [this] {
            ImageRegistrationCalibration calibration;
            if (const Core::DescriptorStore* store = getDescriptorStore()) {
                calibration.depthIntrinsics = store->getDefaultDepthIntrinsicsArray();
                calibration.colorIntrinsics = store->getDefaultColorIntrinsicsArray();
                calibration.extrinsics = store->getDefaultExtrinsics();
            }
            return calibration;
        });
    }

    TemperatureCalibration getTemperatureCalibration(ConfigurationPtr configuration) const override
    {
        // The base class is named explicitly so that the call is not virtual; a plain
        // getTemperatureCalibration here would come back to this override and recurse without end.
        // getDiagnosticData and getSystemInfo do the same.
        return m_ops.answer<TemperatureCalibration>(
                Op::GetTemperatureCalibration, "configuration " + nameOf(configuration),
                [&] { return DepthNodeInterface::getTemperatureCalibration(configuration); });
    }

    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override
    {
        return m_ops.answer<TemperatureCompensation>(
                Op::GetTemperatureCompensation, "configuration " + nameOf(configuration), [this] {
                    const Core::DescriptorStore* store = getDescriptorStore();
                    const DriftCompensation drift =
                            store ? store->getDriftCompensation() : DriftCompensation();
                    // A negative sensor id means there is no drift to compensate, and an empty
                    // compensation is returned; from 0 up, the coefficient and the sensor id are
                    // passed on. The configuration has no influence on the default.
                    return drift.sensor < 0 ? TemperatureCompensation()
                                            : TemperatureCompensation(drift.coefficient, drift.sensor);
                });
    }

    DiagnosticData getDiagnosticData() const override
    {
        return m_ops.answer<DiagnosticData>(Op::GetDiagnosticData, "",
                                            [this] { return DepthNodeInterface::getDiagnosticData(); });
    }

    std::string getSerialNumber() const override
    {
        return m_ops.answer<std::string>(Op::GetSerialNumber, "", [] { return std::string("KITSERIAL"); });
    }

    ROM::AccelerometerData getAccelerometerCalibration() const override
    {
        // Same default triple as readAccelerometer.
        return m_ops.answer<ROM::AccelerometerData>(Op::GetAccelerometerCalibration, "",
                                                    [] { return ROM::AccelerometerData(0, 0, 1000); });
    }

    void reloadROMLayout(bool force) override
    {
        m_ops.act(Op::ReloadROMLayout, Utils::Format("force %") % force, [] {});
    }

    void setEnableVideoSync(ConfigurationPtr configuration, bool enable) override
    {
        // There is one flag for the node, not one per configuration; the configuration is named in
        // the text only.
        m_ops.act(Op::SetEnableVideoSync,
                  Utils::Format("configuration % enable %") % nameOf(configuration) % enable, [&] {
                      Utils::Threading::AutoLock lock(m_lock);
                      m_videoSync = enable;
                  });
    }

    bool getEnableVideoSync() const override
    {
        // A scripted answer leaves m_videoSync alone, so the default answer afterwards is still
        // the last value set.
        return m_ops.answer<bool>(Op::GetEnableVideoSync, "", [this] {
            Utils::Threading::AutoLock lock(m_lock);
            return m_videoSync;
        });
    }

    std::vector<ConfigurationPtr> getConfigurations() override { return listedConfigurations(); }

    void setImuLedsColor(const std::vector<uint32_t>& colors) override
    {
        // The colors follow in the order given; an empty list leaves just the word "colors".
        std::string text = "colors";
        for (const uint32_t color : colors)
            text += Utils::Format(" %{:x6}") % color;
        m_ops.act(Op::SetImuLedsColor, text, [] {});
    }

    void setEnableFastConfigurationSwitchSupport(bool enable) override
    {
        m_ops.act(Op::SetEnableFastConfigurationSwitchSupport, Utils::Format("enable %") % enable, [] {});
    }

    ROM::SystemInfo getSystemInfo() const override
    {
        return m_ops.answer<ROM::SystemInfo>(Op::GetSystemInfo, "",
                                             [this] { return DepthNodeInterface::getSystemInfo(); });
    }

    void setSystemInfo(const ROM::SystemInfo&) override
    {
        // The argument is dropped and not handed to the base class, which is where getSystemInfo
        // gets its default.
        m_ops.act(Op::SetSystemInfo, "", [] {});
    }

    void setRawPayloadSizePerFrame(int32_t size) override
    {
        m_ops.act(Op::SetRawPayloadSizePerFrame, Utils::Format("size %") % size, [] {});
    }

    int32_t getRawPayloadSizePerFrame() const override
    {
        return m_ops.answer<int32_t>(Op::GetRawPayloadSizePerFrame, "", [] { return 0; });
    }

    bool supportsRawPayloadSizePerFrame() const override
    {
        return m_ops.answer<bool>(Op::SupportsRawPayloadSizePerFrame, "", [] { return false; });
    }

private:
    // Written in the calls, which the core makes one at a time.
    DepthProcessorData m_lastRecord;
    // Shared by startStreaming, setConfiguration and writeConfiguration. A null configuration is
    // accepted and takes the readers back to their fallbacks, 8 bytes per pixel and QVGA.
    void remember(ConfigurationPtr configuration)
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_last = std::move(configuration);
    }

    // Returns the counted pointer by value, so the caller can go on using the configuration after
    // the lock is released, even if another thread replaces m_last meanwhile.
    ConfigurationPtr lastConfiguration() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_last;
    }

    SensorValueArray sensorReadings() const
    {
        // The store decides which sensors exist, and the ids set in the loop are taken from that
        // array. Without a store the array is the default-constructed one.
        const Core::DescriptorStore* store = getDescriptorStore();
        SensorValueArray sensors = store ? store->getSensorValueArray() : SensorValueArray();
        for (const SensorValueInternal& sensor : sensors.getInternal())
            sensors.set(sensor.id, kitTemperature);
        return sensors;
    }

    // Mutable because const operations such as getEnableVideoSync take it. It is held just for the
    // copy or assignment of a member, not across proxy calls.
    mutable Utils::Threading::Mutex m_lock;
    ConfigurationPtr m_last KESTRAVION_GUARDED_BY(m_lock);
    bool m_videoSync KESTRAVION_GUARDED_BY(m_lock) = false;
};

} // namespace
} // namespace Kestravion::Test

// Must name the same GUID as the constructor; depth descriptors carry it as nodeImplGUID, and a
// node is made from that value.
KESTRAVION_PLUGIN(Kestravion::Test::KitDepthNode, Kestravion::Test::kitDepthNodeGUID, 1)
