// The depth node of the KV160 camera (revisions 2000 and 2006) behind an OV0570 bridge: its ROM layout, a
// plain start with a power-up wait, stop, video sync and its accelerometers.
#pragma once

#include "plugins/common/kv1xx/KV1xxDepthNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion::Plugin {

inline constexpr GUID kv160DepthGUID = parseGUID("32cb39bf-af4c-48e2-8835-45ef83cc70a1");

// The core's depth node server drives it through Core::DepthNodeInterface, one operation at a time, from its
// own threads; readTemperature and readAccelerometer run on the node's "Streamer" thread meanwhile. Chip
// access is serialised by the chip's mutex; the sensor readings keep their own lock. The node keeps no power
// or stream state: every start runs the whole sequence.
class KV160DepthImpl : public KV1xxDepthNode
{
public:
    KV160DepthImpl();
    ~KV160DepthImpl() override;

    void initialize(Core::NodeEvent* event, Core::DescriptorStore* store, DepthProcessorData* data) override;
    void configurePeriodicOperations(PeriodicOperationList& operations) override;
    // Enable, power-up wait (depth flag 0x8), the command lists and strobes, the versions once; a failure
    // stops the stream and is thrown as StreamingPluginException with its message.
    void startStreaming(ConfigurationPtr configuration) override;
    // The flags are not used; never throws for command or chip failures.
    void stopStreaming(uint32_t flags) override;
    void setIlluminationLevel(CameraMode mode, int32_t level) override;
    int32_t getModeFrameCount(ConfigurationPtr configuration) override;
    ROM::AccelerometerData readAccelerometer(Core::AccelerometerPeriodicOperation* operation) override;
    void reloadROMLayout(bool closeAfter) override;
    // Every call writes strobes 23 and 2 and logs.
    void setEnableVideoSync(ConfigurationPtr configuration, bool enable) override;
    bool getEnableVideoSync() const override;

    // Waits about one second at most for CTRL to report the camera powered up; StreamingPluginException
    // otherwise. The node never commands the power-up.
    void powerUpCamera();

private:
    bool m_videoSyncEnabled = false;
};

} // namespace Kestravion::Plugin
