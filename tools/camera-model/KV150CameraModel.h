// The KV150 camera behind its VC0345 bridge: the FPGA's reset line and ready handshake on top of the bridge.
#pragma once

#include "camera-model/VC0345BridgeModel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace Kestravion::CameraModel {

// Besides VC0345BridgeModel's controls, the camera's FPGA:
//   CS_RSTB, bit 0 of bridge register 0xB064, active low: reads back as written; 0 holds the FPGA in reset,
//     a change to 1 releases it;
//   FPGA_RDY, controller register 55: 0 while the FPGA is held or booting, 0xAAAA once readyDelay has
//     passed since the release, and what the host wrote (0x5555 as its answer) from its first write after
//     the release on.
// The camera starts with the FPGA released and ready. Times come from the monotonic clock, or from the
// time source a test steps by hand.
//
// Threads: as BridgeModel; the time source is called under the model's mutex.
class KV150CameraModel : public VC0345BridgeModel
{
public:
    using Clock = std::chrono::steady_clock;
    using TimeSource = std::function<Clock::time_point()>;

    static constexpr uint16_t resetRegister = 0xB064;
    static constexpr uint8_t readyRegister = 55;
    static constexpr uint8_t controllerFirmwareVersionRegister = 51;
    static constexpr uint16_t readyValue = 0xAAAA;

    explicit KV150CameraModel(std::chrono::milliseconds readyDelay = std::chrono::milliseconds(150),
                              TimeSource now = Clock::now);
    ~KV150CameraModel() override;

    // Whether the FPGA is held in reset.
    bool heldInReset() const;

private:
    void resetLineWritten(uint32_t value);
    uint32_t readyRead(uint32_t stored) const;

    const std::chrono::milliseconds m_readyDelay;
    const TimeSource m_now;
    // Guarded by the model's mutex: when the FPGA was last released (none while held), and whether the host
    // has written FPGA_RDY since.
    std::optional<Clock::time_point> m_released;
    bool m_answered = false;
};

} // namespace Kestravion::CameraModel
