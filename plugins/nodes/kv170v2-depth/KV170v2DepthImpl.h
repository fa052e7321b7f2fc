// The depth node of the second-generation KV170 cameras behind an OV0570 bridge: ROM calibration,
// configurations, the power handshake, start and stop, temperatures and accelerometer.
#pragma once

#include "plugins/common/kv1xx/KV1xxDepthNode.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Kestravion::Plugin {

inline constexpr GUID kv170v2DepthGUID = parseGUID("ed25e8ce-9c17-4353-9d7f-5f175ee9bf42");

// The core's depth node server drives it through Core::DepthNodeInterface, one operation at a time, from its
// own threads; readTemperature and readAccelerometer run on the node's "Streamer" thread meanwhile. Chip
// access is serialised by the chip's mutex (its ...Locked operations). The sensor readings written on the
// "Streamer" thread and read by other callers keep their own lock; the state flags are atomics.
//
// Failures of the camera are plug-in exceptions of their kind, thrown again with kv_throw after the
// operation's clean-up (closing the device, the stop sequence); stopStreaming never throws for them.
class KV170v2DepthImpl : public KV1xxDepthNode
{
public:
    KV170v2DepthImpl();
    // For subclasses that are other plug-ins.
    explicit KV170v2DepthImpl(GUID guid);
    ~KV170v2DepthImpl() override;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    void startStreaming(ConfigurationPtr configuration) override;
    void stopStreaming(uint32_t flags) override;
    void resetDevice() override;
    void setIlluminationLevel(CameraMode mode, int32_t level) override;
    int32_t getModeFrameCount(ConfigurationPtr configuration) override;
    void setDiagnosticData(DiagnosticData data) override;
    int32_t getPrvNumber() const override;
    SensorValueArray readTemperatures() override;
    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation* operation) override;
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;
    DiagnosticData getDiagnosticData() const override;
    void reloadROMLayout(bool closeAfter) override;
    void setEnableVideoSync(ConfigurationPtr configuration, bool enable) override;
    bool getEnableVideoSync() const override;

    virtual void updateTemperatureSensor(uint32_t sensorId);
    // Replays the command lists and the node's strobes, up to ten attempts; the tenth failure runs the stop
    // sequence and is thrown.
    virtual void configureFPGA(ConfigurationPtr configuration);
    virtual void readFirmwareVersions();

    // The CTRL handshake (depth flag 0x8); StreamingPluginException on failure. waitOnly: only wait for a
    // power-up in progress, never command one.
    void powerUpCamera(bool waitOnly);
    bool checkCameraPowerUp(bool waitOnly);
    void powerDownCamera();

    bool isFpgaPowered() const { return m_fpgaPowered; }
    bool isStreamingStarted() const { return m_streamingStarted; }

protected:
    // Runs body up to ten times, unless the depth processor data switch auto-configuration off; the tenth
    // failure runs the stop sequence and is thrown.
    void configureWithRetries(const std::function<void()>& body);
    // The video-sync decision: when enable or the fast-rate state (50 or 60 fps) changes, a 50 ms pause,
    // write with the wanted fast-rate state, then the new state kept; otherwise only the frame rate kept.
    void changeVideoSync(ConfigurationPtr configuration, bool enable,
                         const std::function<void(bool fastRate)>& write);

    // Node state the KV17Xv3 node's own illumination and auto-exposure steps read and write.
    std::atomic<bool> m_streamingStarted{false};
    std::atomic<bool> m_highIllumination{true};

private:
    bool hasPowerControl() const;
    uint8_t readCtrl();
    // Reads CTRL until it shows something other than a change in progress (50 ms apart); none when the
    // change still runs after about one second.
    std::optional<uint8_t> waitWhileChanging();
    void writeCtrl(uint8_t value);
    // Waits while a change is in progress, answers true when powered up, writes the power-up command when
    // powered down; a time-out fails with the text timeout.
    bool commandPowerUp(const char* timeout);
    void applyIlluminationStrobes(CameraMode mode);
    void setStrobe(int strobe, bool on);
    // Reads frames until the first one that is not all zeros (at most 10 reads).
    void checkFirstFrame(std::vector<uint8_t>& buffer);
    void runStopCommands();

    bool m_videoSyncEnabled = false;
    int32_t m_videoSyncFrameRate = 0;
    std::atomic<bool> m_fpgaPowered{false};
};

} // namespace Kestravion::Plugin
