// A KV17Xv3 camera behind its OV0570 bridge: temperatures, the illumination driver port and the tagged ROM.
#include "camera-model/KV17Xv3CameraModel.h"

#include "camera-model/CameraLog.h"
#include "camera-model/KV1xxCameraModel.h"
#include "camera-model/KV1xxEEPROMImage.h"
#include "camera-model/KV1xxMeasurement.h"
#include "camera-model/frames/FrameMetadata.h"
#include "emulation/TaggedRomImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Kestravion::CameraModel {
namespace {

using Emulation::TaggedRomPayload;

constexpr uint32_t gpioStatusRegister = 0x182845;
constexpr uint32_t firmwareVersionRegister = 0;
// Two sensors share a register, the lower-numbered one in the low byte: 10 and 11 in register 4,
// 12 and 13 in register 5.
constexpr uint32_t temperatureRegisters[2] = {4, 5};
constexpr uint32_t sectionRegister = 40;
constexpr uint32_t modulationRegister = 74;
constexpr uint32_t driverSelectRegister = 204;
constexpr uint32_t driverCommandRegister = 205;
constexpr uint32_t driverDataRegister = 206;
constexpr uint32_t selectDriver0 = 0x0004;
constexpr uint32_t selectDriver1 = 0x0008;

// The depth camera's intrinsics: QVGA, no distortion.
constexpr float depthFocalLength = 224.0F;
// The ROM's intrinsics and measureScene both use these values, so the lens the node reads is the
// lens the scene is measured through. Twice the centre must stay the 320 x 240 that the ROM
// states.
constexpr float depthCentre[2] = {160.0F, 120.0F};

// What the camera was calibrated with in the settings of one section UID: its phase offset, the temperatures
// of the sensors its compensation algorithm names, and the algorithm's coefficients.
struct CalibratedSection
{
    uint16_t uid;
    int16_t phaseOffset;
    // The order depends on the algorithm, and drift picks entries by position: for algorithm 2 the
    // laser's temperature comes first although its coefficient comes second.
    std::vector<float> temperatures;
    uint8_t algorithm;
    std::vector<float> coefficients;
};

// Algorithm 2: two sensors, the laser's (12) and the main one (11), their coefficients the main one's first.
// Algorithm 4: six sensors (10 to 13, the 112's and the IMU's), its third coefficient the laser's (12).
constexpr uint8_t twoFactors = 2;
constexpr uint8_t smoothingFactors = 4;

// Each section's calibration temperatures and coefficients follow its algorithm.
std::vector<CalibratedSection> calibratedSections(const KV17Xv3CameraDescription& description)
{
    // Both the ROM and the simulated drift are built from this list, so the node's compensation
    // cancels what measureScene adds. A change made for one of them alone would leave a depth
    // error.
    std::vector<CalibratedSection> sections;
    for (const KV17Xv3Section& section : description.sections) {
        // Any algorithm other than 2 is stored as algorithm 4, whatever number the description
        // gives.
        if (section.algorithm == twoFactors)
            sections.push_back({section.uid, section.phaseOffset, {30, 31}, twoFactors, {0.5F, 0.25F}});
        else
            sections.push_back({section.uid,
                                section.phaseOffset,
                                {30, 31, 32, 33, 34, 35},
                                smoothingFactors,
                                {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F}});
    }
    return sections;
}

std::vector<Emulation::TaggedRomSection> romSections(const KV17Xv3CameraDescription& description)
{
    const std::vector<uint8_t> guid{0x7e, 0x57, 0xd5, 0x17, 0, 3, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0x17, 0xa3};
    const std::vector<float> noDistortion{0, 0, 0, 0, 0};
    const auto intrinsics = [&](float f, float cx, float cy) {
        std::vector<float> values{f, f, cx, cy};
        values.insert(values.end(), noDistortion.begin(), noDistortion.end());
        return values;
    };
    // UIDs 1 to 4 are taken by these fixed sections, so the description's calibrated sections need
    // UIDs of their own. Sections 3 and 4 carry the same overheating payload, as two copies.
    std::vector<Emulation::TaggedRomSection> sections{
            {1, 1, 1,
             TaggedRomPayload()
                     .systemInfoData(guid, description.prvNumber, std::string(description.productionId))
                     .typeNumber(0x04, 1)
                     .typeNumber(0x05, 1)
                     .typeNumber(0x06, 2)
                     .timestamp(1700000000)
                     .bytes()},
            {2, 2, 1,
             TaggedRomPayload()
                     .intrinsics(false, 320, 240,
                                 intrinsics(depthFocalLength, depthCentre[0], depthCentre[1]))
                     .intrinsics(true, 640, 480, intrinsics(590.0F, 320.0F, 240.0F))
                     .extrinsics({1, 0, 0, 0, 1, 0, 0, 0, 1, 25.0F, 0, 0})
                     .accelerometer(0.01F, -0.02F, 0.03F)
                     .bytes()},
            {3, 4, 1, TaggedRomPayload().overheating(3, 4).bytes()},
            {4, 4, 1, TaggedRomPayload().overheating(3, 4).bytes()},
    };
    for (const CalibratedSection& section : calibratedSections(description))
        sections.push_back({section.uid, 3, 1,
                            TaggedRomPayload()
                                    .temperatureCalibration(section.temperatures)
                                    .phaseOffset(1, section.phaseOffset)
                                    .temperatureCompensation(section.algorithm, section.coefficients)
                                    .bytes()});
    return sections;
}

// Radians the camera's phase lies below its calibration's (above, when negative) at these temperatures of its
// sensors 10 to 13: the coefficient's radians for every degree a sensor the algorithm names stands below its
// calibration temperature. The node's compensation of that section adds them back.
double drift(const CalibratedSection& section, const std::array<int, 4>& sensors)
{
    // Sensor ids start at 10, so id 12 reads entry 2; ids outside 10 to 13 have no entry.
    const auto sensor = [&](int id) {
        return static_cast<double>(sensors[static_cast<std::size_t>(id - 10)]);
    };
    // The size checks come before the indexing. With sensor 11 at 31 and sensor 12 at 32, section
    // 11 gives (31 - 31) * 0.5 + (30 - 32) * 0.25 = -0.5 radians.
    if (section.algorithm == twoFactors && section.temperatures.size() == 2 &&
        section.coefficients.size() >= 2)
        return (section.temperatures[1] - sensor(11)) * section.coefficients[0] +
               (section.temperatures[0] - sensor(12)) * section.coefficients[1];
    // Just the laser's sensor counts here, although six are calibrated: at 30 degrees it gives (32
    // - 30) * 0.3 = 0.6 radians, and at the default 32 degrees no drift.
    if (section.algorithm == smoothingFactors && section.temperatures.size() == 6 &&
        section.coefficients.size() >= 3)
        return (section.temperatures[2] - sensor(12)) * section.coefficients[2];
    return 0.0;
}

} // namespace

KV17Xv3CameraModel::KV17Xv3CameraModel(const KV17Xv3CameraDescription& description)
    : OV0570BridgeModel(Header{}, KV1xxCameraModel::deviceTable())
    , m_description(description)
{
    setRegister(ctrlIndex, 0, 2);
    // 0x08 is bit 3, the level of GPIO3.
    setRegister(usbIndex, gpioStatusRegister, 0x08);
    setRegister(tofIndex, firmwareVersionRegister, description.controllerFirmwareVersion);
    setRegister(tofIndex, modulationRegister, powerOnModulationClock);
    for (std::size_t i = 0; i < 2; ++i)
        setRegister(tofIndex, temperatureRegisters[i], description.temperatures[i]);
    loadEEPROM(0, eepromImage(description));
}

KV17Xv3CameraModel::~KV17Xv3CameraModel() = default;

std::vector<uint8_t> KV17Xv3CameraModel::eepromImage(const KV17Xv3CameraDescription& description)
{
    KV1xxEEPROMImage image;
    image.putWordReversedStringDescriptor(description.serialAddress, std::string(description.serial));
    std::vector<uint8_t> bytes = image.bytes();
    const std::vector<uint8_t> rom =
            Emulation::TaggedRomImage::write({romStart, romSize, romChunk, false}, romSections(description));
    // The ROM region is copied last and overwrites whatever the image holds there, so the serial
    // number's address must lie below romStart. The region's 0x0FFF bytes run from 0xF000 to
    // 0xFFFE.
    std::copy(rom.begin(), rom.end(), bytes.begin() + romStart);
    return bytes;
}

std::array<int, 4> KV17Xv3CameraModel::temperatures() const
{
    // measureScene and reportMetadata call this while they already hold the lock, so guard() has
    // to let the same thread take it again.
    const auto lock = guard();
    std::array<int, 4> sensors{};
    for (std::size_t i = 0; i < sensors.size(); ++i) {
        const uint32_t bytes = registerValue(tofIndex, temperatureRegisters[i / 2]);
        // The byte is narrowed before it is read as signed, so 0xFF becomes -1 and not 255. The
        // default 0x1F1E gives 30 for sensor 10 and 31 for sensor 11.
        sensors[i] = static_cast<int8_t>(static_cast<uint8_t>(bytes >> (8 * (i % 2))));
    }
    return sensors;
}

uint32_t KV17Xv3CameraModel::measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const
{
    const auto lock = guard();
    scene.frequency1 = modulationMHz(registerValue(tofIndex, modulationRegister));
    const auto uid = static_cast<uint16_t>(registerValue(tofIndex, sectionRegister));
    const std::vector<CalibratedSection> sections = calibratedSections(m_description);
    const auto section =
            std::find_if(sections.begin(), sections.end(),
                         [uid](const CalibratedSection& calibrated) { return calibrated.uid == uid; });
    // Recorded even when the ROM has no such section, so that the frame's metadata still names the
    // setting the host chose.
    m_measuredSection = uid;
    scene.phaseOffset1 = 0;
    if (section != sections.end()) {
        // A positive drift means the phase lies below its calibration, hence the minus sign. A
        // drift of -0.5 radians is 0.0796 of a turn, or 2608 units of 1/32768; with section 11's
        // offset of 140 the scene gets 2748.
        const double turns = -drift(*section, temperatures()) / (2.0 * std::numbers::pi);
        scene.phaseOffset1 = section->phaseOffset + static_cast<int>(std::lround(turns * 32768.0));
    }
    scene.focalLengthX = depthFocalLength;
    scene.focalLengthY = depthFocalLength;
    scene.principalPointX = depthCentre[0];
    scene.principalPointY = depthCentre[1];
    scene.width = static_cast<int>(2.0F * depthCentre[0]);
    scene.height = static_cast<int>(2.0F * depthCentre[1]);
    const float* laser = m_description.laser;
    // With all three at 0 the scene's light position is left as the caller set it; a single
    // non-zero coordinate is enough to place the laser.
    if (laser[0] != 0.0F || laser[1] != 0.0F || laser[2] != 0.0F) {
        scene.lightX = laser[0];
        scene.lightY = laser[1];
        // The laser is given from the sensor but the scene counts from the optical centre, so the
        // focal length in metres (pixels times pitch) comes off z. At a pitch of 0.00001 m that is
        // 0.00224 m.
        scene.lightZ = laser[2] - depthFocalLength * m_description.pixelPitch;
    }
    return rawFourCC;
}

void KV17Xv3CameraModel::reportMetadata(Test::FrameMetadata& metadata) const
{
    const auto lock = guard();
    metadata.sectionUID = m_measuredSection;
    // The logged value is an int that starts at -1, which no 16-bit UID can equal, so the first
    // frame is logged even for section 0. Later frames add a line when the section changes.
    if (m_loggedSection != metadata.sectionUID) {
        m_loggedSection = metadata.sectionUID;
        appendCameraLog("frames section " + std::to_string(metadata.sectionUID));
    }
    // The temperatures are read now, while the section is the one saved by the last measureScene.
    const std::array<int, 4> sensors = temperatures();
    metadata.sensor103A = static_cast<int8_t>(sensors[0]);
    metadata.sensor103B = static_cast<int8_t>(sensors[1]);
    metadata.sensor103C = static_cast<int8_t>(sensors[2]);
    metadata.sensor103D = static_cast<int8_t>(sensors[3]);
}

std::vector<RegisterFile::Write> KV17Xv3CameraModel::driverWrites(std::size_t driver) const
{
    // The result is a separate vector, so the caller can use it after the lock is released. A
    // driver index above 1 throws std::out_of_range.
    const auto lock = guard();
    return m_drivers.at(driver).writes();
}

void KV17Xv3CameraModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    // The base class has to handle the transfer first: the code below reads the registers back and
    // relies on them holding the new value.
    OV0570BridgeModel::receive(unit, selector, bytes);
    // The size is tested before the first byte is looked at, so an empty transfer is safe to
    // index. In that byte a set bit 7 rules out a write, and the low four bits name the device.
    const bool registerWrite =
            selector == registerSelector && bytes.size() == registerFrameSize && (bytes[0] & 0x80) == 0;
    if (!registerWrite || (bytes[0] & 0x0F) != tofIndex)
        return;
    // The register number is sent low byte first: 205 arrives as 0xCD, 0x00.
    const uint32_t written = bytes[1] | bytes[2] << 8;
    const auto lock = guard();
    appendCameraLog("write " + std::to_string(written) + " " +
                    std::to_string(registerValue(tofIndex, written)));
    if (written != driverCommandRegister)
        return;
    // The command register triggers the transfer, so the host must have set the driver selection
    // (204) and the data (206) beforehand. A command of 21 has bit 0 set and addresses register 5
    // (21 >> 2); an even command stores nothing.
    const uint32_t command = registerValue(tofIndex, driverCommandRegister);
    if ((command & 1) == 0)
        return;
    const uint32_t address = (command >> 2) & 0x7F;
    const uint32_t value = registerValue(tofIndex, driverDataRegister) & 0xFF;
    const uint32_t select = registerValue(tofIndex, driverSelectRegister) & (selectDriver0 | selectDriver1);
    // Selecting neither driver reaches both, as does 0x000C with both bits set; 0x0004 alone skips
    // driver 1.
    if (select == 0 || (select & selectDriver0) != 0)
        m_drivers[0].write(address, value);
    if (select == 0 || (select & selectDriver1) != 0)
        m_drivers[1].write(address, value);
}

} // namespace Kestravion::CameraModel
