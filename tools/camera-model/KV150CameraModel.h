// The KV150 camera behind its VC0345 bridge: the FPGA's reset line and ready handshake on top of the bridge.
#pragma once

#include "camera-model/MeasuringCamera.h"
#include "camera-model/VC0345BridgeModel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace Kestravion::CameraModel {

// How FPGA_RDY answers after a release of the FPGA's reset.
enum class KV150ReadyBehaviour
{
    // 0xAAAA once the ready delay has passed, then what the host wrote.
    Ready,
    // 0 for ever: the FPGA never boots.
    Never,
    // 0xAAAA as Ready, but the host's answer reads back with bit 0 flipped (0x5555 as 0x5554).
    WrongEcho,
};

// The 160-byte image-registration record a KV150's ROM holds.
enum class KV150Registration
{
    // A calibration: a VGA colour camera (fx 781.5), a QQVGA depth camera (fx 166), a 17.5 mm baseline.
    Valid,
    // The same with float 8, the colour matrix's corner, 0.999: no calibration.
    Invalid,
    // 0xFF bytes, as a camera never calibrated.
    Erased,
};

// Besides VC0345BridgeModel's controls, the camera's FPGA:
//   CS_RSTB, bit 0 of bridge register 0xB064, active low: 0 holds the FPGA in reset, a change to 1 releases
//     it; a read gives the line's level, which follows a change of level after the read-back delay (at once
//     by default; never, for a line that is stuck);
//   FPGA_RDY, controller register 55: 0 while the FPGA is held or booting, 0xAAAA once the ready delay has
//     passed since the release, and what the host wrote (0x5555 as its answer) from its first write after
//     the release on; values queued by queueReadyReads answer the next reads first.
//   the range, controller register 2: 0 (at power-on) measures at 30 MHz in close mode, any other value at
//     15 MHz in long range, each with its mode's phase delay from the phase word of the ROM.
// The camera starts with the FPGA released and ready. Times come from the monotonic clock, or from the
// time source a test steps by hand. A read that fails as a driver's would is BridgeModel::failNext of the
// controller's selector (16).
//
// Threads: as BridgeModel; the time source is called under the model's mutex.
class KV150CameraModel : public VC0345BridgeModel, public MeasuringCamera
{
public:
    using Clock = std::chrono::steady_clock;
    using TimeSource = std::function<Clock::time_point()>;

    static constexpr uint16_t resetRegister = 0xB064;
    static constexpr uint8_t readyRegister = 55;
    static constexpr uint8_t controllerFirmwareVersionRegister = 51;
    static constexpr uint8_t rangeRegister = 2;
    static constexpr float closeModeMHz = 30.0F;
    static constexpr float longRangeMHz = 15.0F;
    static constexpr uint16_t readyValue = 0xAAAA;
    static constexpr unsigned int controllerSelector = 16;
    // Where the KV150's depth descriptor maps its ROM elements: the serial number and the production id (USB
    // string descriptors), the image registration and the phase word. The emulated camera's memories stand
    // at these; a test of the emulation reads each element of the product's rows there.
    static constexpr uint16_t serialNumberAddress = 0x0210;
    static constexpr uint16_t productionIdAddress = 0x0D70;
    static constexpr uint16_t registrationAddress = 0x0F00;
    static constexpr uint16_t phaseWordAddress = 0x0FFE;

    explicit KV150CameraModel(std::chrono::milliseconds readyDelay = std::chrono::milliseconds(150),
                              TimeSource now = Clock::now);
    ~KV150CameraModel() override;

    // Whether the FPGA is held in reset.
    bool heldInReset();

    void setReadyBehaviour(KV150ReadyBehaviour behaviour);
    // How long CS_RSTB takes to follow a write; none: it never does, and keeps its level.
    void setResetReadBackDelay(std::optional<std::chrono::milliseconds> delay);
    // The next reads of FPGA_RDY give these values, then it answers as its behaviour says.
    void queueReadyReads(std::vector<uint16_t> values);
    // The values the host wrote to FPGA_RDY, oldest first.
    std::vector<uint16_t> readyWrites() const;

    // Writes the calibration where the KV150's depth descriptor maps it: the serial number and the production
    // id as USB string descriptors, the phase word and the image registration.
    void fillCalibration(std::string_view serial, std::string_view productionId, uint16_t phaseWord,
                         KV150Registration registration);
    static std::vector<uint8_t> registrationRecord(KV150Registration registration);

    // The scene as the camera measures it now in frames of rawFourCC: at the modulation of the range that
    // controller register 2 holds; every phase plus that mode's delay from the phase word of the ROM, which
    // the node takes away again; through the lens of the depth camera block of a calibrated image
    // registration in the ROM (the plane perpendicular to the optical axis). The sensor's image is the one
    // that lens centres (2 cx x 2 cy: QQVGA); a DVP frame of "PIQ\0" words, two bytes a DVP pixel, carries
    // that image's I plane and then its Q plane, and the scene's width and height become the image's.
    // Frames of another layout keep their size.
    uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const override;

private:
    // A written level takes effect once the read-back delay has passed since its write: brings the line
    // and the FPGA up to now.
    void settleLine();
    void resetLineWritten(uint32_t value);
    uint32_t resetLineRead(uint32_t stored);
    uint32_t readyRead(uint32_t stored);

    const std::chrono::milliseconds m_readyDelay;
    const TimeSource m_now;
    // Guarded by the model's mutex: when the FPGA was last released (none while held), whether the host has
    // written FPGA_RDY since, how FPGA_RDY answers, and the reset line as it follows the host's writes.
    std::optional<Clock::time_point> m_released;
    bool m_answered = false;
    KV150ReadyBehaviour m_readyBehaviour = KV150ReadyBehaviour::Ready;
    std::optional<std::chrono::milliseconds> m_readBackDelay = std::chrono::milliseconds(0);
    uint32_t m_lineLevel = 0x01;
    std::optional<uint32_t> m_pendingLevel;
    Clock::time_point m_lineWritten;
};

} // namespace Kestravion::CameraModel
