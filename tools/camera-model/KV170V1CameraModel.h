// The first-generation KV170 camera (the KV170V1) behind its VC0258 bridge: its controller, temperature
// sensors and accelerometer on the bridge's I2C bus, and its calibration in the bridge's memories.
#pragma once

#include "camera-model/KV1xxMeasurement.h"
#include "camera-model/MeasuringCamera.h"
#include "camera-model/VC0258BridgeModel.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Kestravion::CameraModel {

// What an emulated KV170V1 holds: plain constant data, so camera descriptions can keep it.
struct KV170V1CameraDescription
{
    std::string_view serial{};
    std::string_view productionId{};
    // One delay for each mode, whatever the rate: the camera streams its DVP frames at 60 a second in every
    // configuration, whose rates (25 and 30) its node reads the table at.
    PhaseDelayTable phaseDelays{100, 100, 100, 100, 200, 200, 200, 200};
    // Controller register 33; a controller that does not answer refuses every read of it.
    uint16_t controllerFirmwareVersion = 0x0131;
    bool controllerAnswers = true;
    // Counts of 0.125 °C of the sensors at 0x48, 0x49, 0x4B and 0x4F.
    std::array<uint16_t, 4> temperatureCounts{240, 248, 256, 264};
    // Registers 0 to 5 of the accelerometer at 0x18: 1 g on z.
    std::array<uint8_t, 6> acceleration{0x80, 0x00, 0x80, 0x00, 0xB3, 0x30};
};

// On top of VC0258BridgeModel: the temperature sensors answer register 0 with their count shifted left by 5,
// the accelerometer its six bytes; the firmware memory holds the serial number at 0x3FC1 and the production
// id's text at 0x1000, the configuration memory the phase table at 0, the production id's header at 0x1000
// and a calibrated image-registration record (VGA colour, QVGA depth, a 25 mm baseline) at 0x2000, where the
// KV170V1's descriptor puts them. The controller modulates at the clock its register 0 sets (the counts of
// the 1.2 GHz clock in its low and high byte), 60 MHz (0x0A0A) from power-on.
//
// Threads: as BridgeModel.
class KV170V1CameraModel : public VC0258BridgeModel, public MeasuringCamera
{
public:
    static constexpr std::array<uint8_t, 4> temperatureSensors{0x48, 0x49, 0x4B, 0x4F};
    static constexpr uint8_t accelerometerAddress = 0x18;
    static constexpr uint8_t controllerFirmwareVersionRegister = 33;
    static constexpr uint8_t modulationRegister = 0;

    explicit KV170V1CameraModel(const KV170V1CameraDescription& description);
    ~KV170V1CameraModel() override;

    // The close mode's modulation in MHz (0x0A0A: the 1.2 GHz clock divided by 20); its long range runs at
    // a slower one, 20 MHz (0x1E1E), which its configurations program through meta address 1004.
    static constexpr float closeModeModulationMHz = 60.0F;

    // The 160-byte image-registration record the camera holds.
    static std::vector<uint8_t> registrationRecord();

    // The scene as the camera measures it now: at the modulation its controller's register 0 sets; every
    // phase plus its phase table's delay for that mode (long range below the close mode's 60 MHz) at the
    // rate it streams at, which the node takes away again; through the lens of the depth camera block of its
    // image registration. The sensor's image is the one that lens centres (2 cx x 2 cy: QVGA); the DVP frame
    // of "PIQ\0" words carries that image's I plane and then its Q plane, and the scene's width and height
    // become the image's.
    uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const override;
    void setFrameInterval(uint32_t numerator, uint32_t denominator) override;

private:
    const KV170V1CameraDescription m_description;
    // Guarded by the model's mutex: the frame interval the host asked for.
    StreamInterval m_interval{1, 60};
};

} // namespace Kestravion::CameraModel
