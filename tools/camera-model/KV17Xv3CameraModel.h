// A KV17Xv3 camera behind its OV0570 bridge: temperatures in TOF controller registers 4 and 5, two
// illumination drivers behind the indirect register port (205, 206), and the tagged ROM region at the top of
// the EEPROM beside the word-reversed serial number.
#pragma once

#include "camera-model/MeasuringCamera.h"
#include "camera-model/OV0570BridgeModel.h"
#include "camera-model/RegisterFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Kestravion::CameraModel {

// The calibration a KV17Xv3's ROM holds for the settings of one section UID: its phase offset, in units of
// 1/32768 of a turn, and its temperature compensation algorithm, 4 (over six sensors) or 2 (over two).
struct KV17Xv3Section
{
    uint16_t uid = 0;
    int16_t phaseOffset = 0;
    uint8_t algorithm = 4;
};

// The sections of the test rows' camera: 10 and 11, not 12 and 13.
inline constexpr KV17Xv3Section testRowSections[] = {{10, 120, 4}, {11, 140, 2}};

// What an emulated KV17Xv3 camera holds: plain constant data, so camera descriptions can keep it. The tagged
// ROM carries the identity, the image registration (QVGA depth, VGA colour, a 25 mm baseline), both
// overheating copies, and the calibrations of its sections; any other section uid has none.
struct KV17Xv3CameraDescription
{
    std::string_view serial{};
    std::string_view productionId{};
    uint16_t prvNumber = 3000;
    // TOF controller register 0, which the FPGA sync polls.
    uint16_t controllerFirmwareVersion = 0x0300;
    // Registers 4 (sensors 10 and 11) and 5 (12 and 13): one signed byte each.
    uint16_t temperatures[2] = {0x1F1E, 0x2120};
    std::span<const KV17Xv3Section> sections = testRowSections;
    // The bridge's memory that holds the word-reversed serial number (the descriptor's ROM element 4).
    uint32_t serialAddress = 0x0300;
    // The laser that lights the scene, in metres from the sensor (x to the right of the image, z towards the
    // scene), and the sensor's pixel pitch, which puts the optical centre the focal length in front of it;
    // all 0: the light leaves from the optical centre, as the test rows' processing assumes.
    float laser[3] = {0.0F, 0.0F, 0.0F};
    float pixelPitch = 0.0F;
};

// Device table: the USB back end (index 0), CTRL at address 0x0001 (index 1), the TOF controller at 0x21
// (index 2) and the RGB sensor (index 3). USB back-end register 0x182845 reads with GPIO3 set.
//
// The driver port: a write of a × 4 + 1 to register 205 stores register 206's value as register a of the
// drivers that register 204 selects (0x0004 driver 0, 0x0008 driver 1; with neither bit, both, as the
// configuration lists address them).
//
// The TOF controller modulates at the clock its register 74 sets (camera-model/KV1xxMeasurement.h; 0x0A0A,
// 60 MHz, from power-on, as the test rows program it) in the settings of the section UID its register 40
// names, which its M8IQ frames' metadata reports with its four temperatures.
//
// Every TOF controller register write goes to the camera's log as "write <register> <value>"
// (camera-model/CameraLog.h), and every change of the section UID its frames' metadata reports as
// "frames section <uid>".
//
// Threads: as BridgeModel; the driver files are guarded by the model's mutex.
class KV17Xv3CameraModel : public OV0570BridgeModel, public MeasuringCamera
{
public:
    static constexpr std::size_t usbIndex = 0;
    static constexpr std::size_t ctrlIndex = 1;
    static constexpr std::size_t tofIndex = 2;
    static constexpr uint32_t romStart = 0xF000;
    static constexpr uint32_t romSize = 0x0FFF;
    static constexpr uint32_t romChunk = 100;

    explicit KV17Xv3CameraModel(const KV17Xv3CameraDescription& description);
    ~KV17Xv3CameraModel() override;

    // The EEPROM image the description gives (64 KiB).
    static std::vector<uint8_t> eepromImage(const KV17Xv3CameraDescription& description);

    // The scene as the camera measures it now: at the modulation register 74 sets, through the lens of its
    // image registration (the plane perpendicular to the optical axis), lit by its laser, every phase plus
    // the phase offset of the ROM section register 40 names and the drift that section's temperature
    // compensation describes at the camera's temperatures, both of which its node takes away again; in
    // settings the ROM has no section for, no offset and no drift. The QVGA image fills the start of a larger
    // DVP frame.
    uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const override;
    // The section UID the last measurement was made in (register 40 then) and sensors 10 to 13 (registers 4
    // and 5).
    void reportMetadata(Test::FrameMetadata& metadata) const override;

    // The host's writes to illumination driver 0 or 1, oldest first.
    std::vector<RegisterFile::Write> driverWrites(std::size_t driver) const;

protected:
    void receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes) override;

private:
    // Degrees of sensors 10 to 13.
    std::array<int, 4> temperatures() const;

    const KV17Xv3CameraDescription m_description;
    std::array<RegisterFile, 2> m_drivers;
    // Guarded by the model's mutex: the section UID of the last measurement, which that frame's metadata
    // names even when the host writes register 40 in between.
    mutable uint16_t m_measuredSection = 0;
    // Guarded by the model's mutex: the section UID the log last named for the frames, -1 before the first.
    mutable int m_loggedSection = -1;
};

} // namespace Kestravion::CameraModel
