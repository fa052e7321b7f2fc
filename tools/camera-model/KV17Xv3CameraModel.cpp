// A KV17Xv3 camera behind its OV0570 bridge: temperatures, the illumination driver port and the tagged ROM.
#include "camera-model/KV17Xv3CameraModel.h"

#include "camera-model/CameraLog.h"
#include "camera-model/KV1xxCameraModel.h"
#include "camera-model/KV1xxEEPROMImage.h"
#include "emulation/TaggedRomImage.h"

#include <algorithm>
#include <string>

namespace Kestravion::CameraModel {
namespace {

using Emulation::TaggedRomPayload;

constexpr uint32_t gpioStatusRegister = 0x182845;
constexpr uint32_t firmwareVersionRegister = 0;
constexpr uint32_t temperatureRegisters[2] = {4, 5};
constexpr uint32_t driverSelectRegister = 204;
constexpr uint32_t driverCommandRegister = 205;
constexpr uint32_t driverDataRegister = 206;
constexpr uint32_t selectDriver0 = 0x0004;
constexpr uint32_t selectDriver1 = 0x0008;

// The depth camera's intrinsics: QVGA, no distortion.
constexpr float depthFocalLength = 224.0F;
constexpr float depthCentre[2] = {160.0F, 120.0F};

std::vector<Emulation::TaggedRomSection> romSections(const KV17Xv3CameraDescription& description)
{
    const std::vector<uint8_t> guid{0x7e, 0x57, 0xd5, 0x17, 0, 3, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0x17, 0xa3};
    const std::vector<float> noDistortion{0, 0, 0, 0, 0};
    const auto intrinsics = [&](float f, float cx, float cy) {
        std::vector<float> values{f, f, cx, cy};
        values.insert(values.end(), noDistortion.begin(), noDistortion.end());
        return values;
    };
    return {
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
            {10, 3, 1,
             TaggedRomPayload()
                     .temperatureCalibration({30, 31, 32, 33, 34, 35})
                     .phaseOffset(1, description.sectionPhaseOffsets[0])
                     .temperatureCompensation(4, {0.1F, 0.2F, 0.3F, 0.4F, 0.5F, 0.6F})
                     .bytes()},
            {11, 3, 1,
             TaggedRomPayload()
                     .temperatureCalibration({30, 31})
                     .phaseOffset(1, description.sectionPhaseOffsets[1])
                     .temperatureCompensation(2, {0.5F, 0.25F})
                     .bytes()},
    };
}

} // namespace

KV17Xv3CameraModel::KV17Xv3CameraModel(const KV17Xv3CameraDescription& description)
    : OV0570BridgeModel(Header{}, KV1xxCameraModel::deviceTable())
    , m_description(description)
{
    setRegister(ctrlIndex, 0, 2);
    setRegister(usbIndex, gpioStatusRegister, 0x08);
    setRegister(tofIndex, firmwareVersionRegister, description.controllerFirmwareVersion);
    for (std::size_t i = 0; i < 2; ++i)
        setRegister(tofIndex, temperatureRegisters[i], description.temperatures[i]);
    loadEEPROM(0, eepromImage(description));
}

KV17Xv3CameraModel::~KV17Xv3CameraModel() = default;

std::vector<uint8_t> KV17Xv3CameraModel::eepromImage(const KV17Xv3CameraDescription& description)
{
    KV1xxEEPROMImage image;
    image.putWordReversedStringDescriptor(serialAddress, std::string(description.serial));
    std::vector<uint8_t> bytes = image.bytes();
    const std::vector<uint8_t> rom =
            Emulation::TaggedRomImage::write({romStart, romSize, romChunk, false}, romSections(description));
    std::copy(rom.begin(), rom.end(), bytes.begin() + romStart);
    return bytes;
}

uint32_t KV17Xv3CameraModel::measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const
{
    scene.frequency1 = m_description.modulationMHz;
    scene.phaseOffset1 = m_description.sectionPhaseOffsets[0];
    scene.focalLengthX = depthFocalLength;
    scene.focalLengthY = depthFocalLength;
    scene.principalPointX = depthCentre[0];
    scene.principalPointY = depthCentre[1];
    return rawFourCC;
}

std::vector<RegisterFile::Write> KV17Xv3CameraModel::driverWrites(std::size_t driver) const
{
    const auto lock = guard();
    return m_drivers.at(driver).writes();
}

void KV17Xv3CameraModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    OV0570BridgeModel::receive(unit, selector, bytes);
    const bool registerWrite =
            selector == registerSelector && bytes.size() == registerFrameSize && (bytes[0] & 0x80) == 0;
    if (!registerWrite || (bytes[0] & 0x0F) != tofIndex)
        return;
    const uint32_t written = bytes[1] | bytes[2] << 8;
    const auto lock = guard();
    appendCameraLog("write " + std::to_string(written) + " " +
                    std::to_string(registerValue(tofIndex, written)));
    if (written != driverCommandRegister)
        return;
    const uint32_t command = registerValue(tofIndex, driverCommandRegister);
    if ((command & 1) == 0)
        return;
    const uint32_t address = (command >> 2) & 0x7F;
    const uint32_t value = registerValue(tofIndex, driverDataRegister) & 0xFF;
    const uint32_t select = registerValue(tofIndex, driverSelectRegister) & (selectDriver0 | selectDriver1);
    if (select == 0 || (select & selectDriver0) != 0)
        m_drivers[0].write(address, value);
    if (select == 0 || (select & selectDriver1) != 0)
        m_drivers[1].write(address, value);
}

} // namespace Kestravion::CameraModel
