// The depth node of the KV150 camera (revisions 708 and 709) behind a VC0345 bridge: its ROM layout, the
// FPGA's reset and ready handshake at every start, a stop that holds the FPGA in reset, the illumination
// level over two controller registers and the range of controller register 2.
#pragma once

#include "plugins/common/kv1xx/VCBridgeDepthNode.h"

#include <cstdint>

namespace Kestravion::Plugin {

inline constexpr GUID kv150DepthGUID = parseGUID("939c42f3-a9df-45b4-97d4-c7a145cb0194");

// The core's depth node server drives it through Core::DepthNodeInterface, one operation at a time. The
// node holds no lock of its own and no sensor state: the camera has no sensor the node reads. A start blocks
// the calling thread for up to about 15.7 s (the reset line's 10 s and 5 s, 150 ms, the ready wait's 0.5 s),
// a full stop for up to about 10.1 s; each wait ends at its deadline, also when the camera is unplugged.
class KV150DepthImpl : public VCBridgeDepthNode
{
public:
    // CS_RSTB is bit 0 of this bridge register, active low.
    static constexpr uint16_t s_resetRegister = 0xB064;
    // FPGA_RDY, the ready handshake's controller register.
    static constexpr uint32_t s_readyRegister = 55;
    static constexpr uint16_t s_readyValue = 0xAAAA;
    static constexpr uint16_t s_readyAnswer = 0x5555;
    static constexpr uint32_t s_quickStop = 0x2;

    KV150DepthImpl();
    ~KV150DepthImpl() override;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    // Adds nothing.
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    // Open, boot the FPGA with the stream enabled while it is held in reset, the command lists and the
    // illumination, the versions once. Every failure disables the stream (closing the device) and is thrown
    // as StreamingPluginException with its message; one of the configuration steps runs the full stop first.
    void startStreaming(ConfigurationPtr configuration) override;
    // Flag 0x2, a quick stop: the stream disabled and the device closed, nothing else. Otherwise the
    // stop-common list, the stream disabled, 100 ms, CS_RSTB pulled low (for 10 s at most) and the device
    // closed. Never throws for command, chip or device failures.
    void stopStreaming(uint32_t flags) override;
    // Writes the level's share of the illumination value of the lists (meta 1005, or registers 26 and 25) to
    // registers 26 (high half) and 25 (low half); a result below zero writes 0 and 1. Chip failures pass to
    // the caller.
    void setIlluminationLevel(CameraMode mode, int32_t level) override;
    // 9.993082 m when the lists write register 2 non-zero (15 MHz), else 4.996541 m (30 MHz).
    float getRange() override;
    int32_t getDVPFrameMode() override;
    // The layout's compensation switched to the configuration's camera mode; a configuration that is not a
    // DepthConfiguration is ArgumentPluginException.
    TemperatureCompensation getTemperatureCompensation(ConfigurationPtr configuration) override;
    // Fixed answers: the camera's sensors are not read.
    SensorValueArray readTemperature(Core::TemperaturePeriodicOperation* operation) override;
    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation* operation) override;
    ROM::AccelerometerData getAccelerometerCalibration() const override;

    // The reset and ready handshake; with enableStreaming the stream is enabled between holding the FPGA in
    // reset and releasing it. Each time-out closes the device and throws StreamingPluginException ("Timeout
    // while waiting CS_RSTB to get low", "... to get high", "Timeout while waiting FPGA to be ready"), and so
    // does a wrong read-back of the answer ("Wrong value from FPGA_RDY"); failures of the reset line's
    // accesses and of the answer pass on without closing.
    void bootFPGA(bool enableStreaming, ConfigurationPtr configuration);

private:
    // Drives CS_RSTB to the level, reading it back, every 10 ms until it holds or limitUs have passed;
    // false at the deadline.
    bool driveResetLine(bool high, long long limitUs);
    // Polls FPGA_RDY without pause (a throwing read counts as the previous value) and answers it; see
    // bootFPGA.
    void awaitFPGAReady();
    // Closes the device, logging a failure: the failure that made the node close it is the one to report.
    void closeDevice();
    // The command lists, the illumination and the versions; a failure runs the full stop and passes on.
    void applyConfiguration(ConfigurationPtr configuration);
};

} // namespace Kestravion::Plugin
