// A KV1xx camera behind its OV0570 bridge: the CTRL power handshake, the TOF controller's status and sensor
// registers, and an EEPROM written from the camera's description.
#pragma once

#include "camera-model/KV1xxEEPROMImage.h"
#include "camera-model/KV1xxMeasurement.h"
#include "camera-model/MeasuringCamera.h"
#include "camera-model/OV0570BridgeModel.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace Kestravion::CameraModel {

// How the CTRL device (index 1, register 0) answers the host's power handshake.
enum class KV1xxCtrlBehaviour
{
    // 2 at first; 0 once the host writes 0; after a write of 1, 1 for the change time, then 2.
    PowersUp,
    // 1 whatever the host writes.
    StuckChanging,
    // 0 whatever the host writes.
    PoweredDown,
    // 3, the critical state.
    Critical,
    // 7, a value the handshake never uses.
    Invalid,
};

// Where a camera keeps the items of its EEPROM that its descriptor's ROM elements point at (the image
// registration has fixed addresses); by default the family's test rows' addresses.
struct KV1xxRomMap
{
    uint32_t phaseDelays = 0x0100;
    uint32_t productionId = 0x0200;
    uint32_t serial = 0x0300;
    uint32_t temperatureCompensation = 0x0600;
    uint32_t diagnostics[2] = {0x0700, 0x0800};
    uint32_t prvNumber = 0x0900;
};

// The addresses of the product's descriptors (the KV160's, the KV170's).
inline constexpr KV1xxRomMap productRomMap{.phaseDelays = 0xF000,
                                           .productionId = 0xF600,
                                           .serial = 0xEF4C,
                                           .temperatureCompensation = 0xF900,
                                           .diagnostics = {0xFA00, 0xFA10},
                                           .prvNumber = 0xF800};

// What an emulated camera holds: plain constant data, so camera descriptions can keep it.
struct KV1xxCameraDescription
{
    KV1xxCtrlBehaviour ctrl = KV1xxCtrlBehaviour::PowersUp;
    uint32_t changeTimeMs = 100;
    // TOF controller register 33, which the FPGA sync polls: a synchronised FPGA reads 0x2 in its top four
    // bits (the test rows' cameras, whose lists never synchronise, read 0).
    uint16_t controllerFirmwareVersion = 0x0110;
    // The EEPROM's items, at the addresses of rom.
    KV1xxRomMap rom{};
    std::string_view serial{};
    std::string_view productionId{};
    // A delay for each mode and rate, 100 units apart, so that a node that reads the table at another
    // mode or rate than the camera streams in sees the difference.
    PhaseDelayTable phaseDelays{0, 100, 200, 300, 500, 400, 300, 200};
    // The PRV number kept as four BCD digits.
    uint16_t prvNumber = 2100;
    // The image-registration record of the image's size (frame format 4, QVGA, by default), which the DVP
    // frame holds at its start; the colour record is VGA's and the extrinsics a 25 mm baseline.
    KV1xxIntrinsicsRecord depthIntrinsics{
            .frameFormat = 4, .fx = 224.0F, .cx = 160.0F, .fy = 224.0F, .cy = 120.0F};
    // Temperature registers 53 and 54 and accelerometer registers 56-58 at the start; the temperatures
    // move by one step a second and the accelerometer by one count, so readers see them update.
    uint16_t temperatureA = 0x1E00;
    uint16_t temperatureB = 0x1E00;
    uint16_t acceleration[3] = {1229, 2867, 2867};
    // The layouts of its frames in close mode and in long range: the KV170v2's test rows decode the close
    // mode's frames as I8IQ and the long range's as M8IQ, the KV160's both as I8IQ.
    uint32_t closeModeFourCC = i8iqFourCC;
    uint32_t longRangeFourCC = m8iqFourCC;
    // How the camera knows its mode: 0, by bit 0x0020 of TOF controller register 9 (which the test rows
    // write); otherwise it runs long range while its modulation is below this many MHz (the product's lists
    // write register 9 only through the modulation sequence, and program each mode's own frequency).
    float closeModeModulationMHz = 0.0F;
};

// Device table: the USB back end (index 0), CTRL at address 0x0001 (index 1), the TOF controller at 0x21
// with 16-bit data (index 2) and the RGB sensor (index 3). USB back-end register 0x182845 reads with bit 3
// (GPIO3, the FPGA configured) set. The TOF controller modulates at the clock its register 0 sets (the counts
// of the 1.2 GHz clock in its low and high byte; 0x0A0A, 60 MHz, from power-on, as the family's test rows
// program it through meta address 1005), and runs long range while its register 9 has bit 0x0020 (the test
// rows write 0x0020 there for long range, 0x0010 for close mode), close mode otherwise; or, for a camera
// whose description names a close mode's modulation, while it modulates below that.
//
// Threads: as BridgeModel; the time source is called under the model's mutex.
class KV1xxCameraModel : public OV0570BridgeModel, public MeasuringCamera
{
public:
    using Clock = std::chrono::steady_clock;
    using TimeSource = std::function<Clock::time_point()>;

    static constexpr std::size_t usbIndex = 0;
    static constexpr std::size_t ctrlIndex = 1;
    static constexpr std::size_t tofIndex = 2;
    static constexpr uint32_t gpioStatusRegister = 0x182845;
    static constexpr uint32_t firmwareVersionRegister = 33;
    static constexpr uint32_t temperatureRegisters[2] = {53, 54};
    static constexpr uint32_t accelerometerRegisters[3] = {56, 57, 58};
    static constexpr uint32_t modulationRegister = 0;
    static constexpr uint32_t modeRegister = 9;
    static constexpr uint32_t longRangeMode = 0x0020;
    // Names a file to which each read of a temperature register appends "<register> <value>": the readings
    // that reach a node, for tests that see the node only through the public API, in whichever process.
    static constexpr const char* sensorLogVariable = "KESTRAVION_EMULATION_SENSOR_LOG";

    explicit KV1xxCameraModel(const KV1xxCameraDescription& description, TimeSource now = Clock::now);
    ~KV1xxCameraModel() override;

    // The EEPROM image the description gives.
    static std::vector<uint8_t> eepromImage(const KV1xxCameraDescription& description);
    // The OV0570 cameras' devices: USB back end, CTRL at 0x0001, TOF controller 0x21, RGB sensor 0x9711.
    static std::vector<OV0570BridgeModel::Device> deviceTable();
    // The scene as the camera measures it now: at the modulation register 0 sets, through the lens of its
    // image registration (the plane perpendicular to the optical axis), every phase plus the EEPROM's delay
    // of the mode register 9 selects at the rate it streams at, which its node takes away again; the image
    // the size the lens is centred in, in the layout of that mode.
    uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const override;
    void setFrameInterval(uint32_t numerator, uint32_t denominator) override;

protected:
    void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) override;

private:
    // Brings CTRL and the sensor registers up to the time of a read the host asked for.
    void prepareRead(std::size_t device, uint32_t address);
    void ctrlWritten(uint32_t value);
    void logSensorRead(uint32_t address);

    const KV1xxCameraDescription m_description;
    const TimeSource m_now;
    const Clock::time_point m_created;
    // Guarded by the model's mutex: when the host last asked for power (none while it has not), and the
    // frame interval it asked for.
    std::optional<Clock::time_point> m_powerRequested;
    StreamInterval m_interval;
};

} // namespace Kestravion::CameraModel
