// The first-generation KV170 camera (the KV170V1) behind its VC0258 bridge: its controller, temperature
// sensors and accelerometer on the bridge's I2C bus, and its calibration in the bridge's memories.
#include "camera-model/KV170V1CameraModel.h"

#include "camera-model/RegistrationLens.h"

#include <bit>
#include <cerrno>
#include <string>

namespace Kestravion::CameraModel {
namespace {

// The constructor spreads these over two memories: the serial number goes into the firmware
// memory, the phase table and the registration record into the configuration memory, and the
// production id into both at the same address.
constexpr uint16_t serialAddress = 0x3FC1;
constexpr uint16_t productionIdAddress = 0x1000;
constexpr uint16_t phaseAddress = 0x0000;
constexpr uint16_t registrationAddress = 0x2000;

// A USB string descriptor: length, type 3, the characters in 16 bits each.
std::vector<uint8_t> stringDescriptor(std::string_view text)
{
    // The length counts its own two header bytes, so "AB" gives 6, 3, 'A', 0, 'B', 0. It has to
    // fit one byte, so the text must stay within 126 characters (2 + 2 * 126 = 254).
    std::vector<uint8_t> bytes{static_cast<uint8_t>(2 + 2 * text.size()), 3};
    for (const char character : text) {
        bytes.push_back(static_cast<uint8_t>(character));
        bytes.push_back(0);
    }
    return bytes;
}

// Lowest byte first: 0x0A0B with a count of 2 appends 0x0B, then 0x0A. The count must not exceed
// 4, or the shift would reach the width of the word.
void appendLittleEndian(std::vector<uint8_t>& bytes, uint32_t word, std::size_t count)
{
    for (std::size_t b = 0; b < count; ++b)
        bytes.push_back(static_cast<uint8_t>(word >> (8 * b)));
}

} // namespace

KV170V1CameraModel::KV170V1CameraModel(const KV170V1CameraDescription& description)
    : m_description(description)
{
    fillMemory(Memory::Firmware, serialAddress, stringDescriptor(description.serial));
    const std::vector<uint8_t> productionId = stringDescriptor(description.productionId);
    fillMemory(Memory::Firmware, productionIdAddress, productionId);
    fillMemory(Memory::Configuration, productionIdAddress, productionId);
    std::vector<uint8_t> phases;
    for (const int16_t delay : description.phaseDelays)
        appendLittleEndian(phases, static_cast<uint16_t>(delay), 2);
    fillMemory(Memory::Configuration, phaseAddress, phases);
    fillMemory(Memory::Configuration, registrationAddress, registrationRecord());

    // 240 counts of 0.125 °C are 30 °C, and 240 << 5 is 0x1E00, whose high byte holds the whole
    // degrees (0x1E = 30).
    for (std::size_t i = 0; i < temperatureSensors.size(); ++i)
        setDeviceRegister(temperatureSensors[i], 0,
                          static_cast<uint16_t>(description.temperatureCounts[i] << 5));
    for (uint8_t reg = 0; reg < description.acceleration.size(); ++reg)
        setDeviceRegister(accelerometerAddress, reg, description.acceleration[reg]);
    setDeviceRegister(controllerWriteAddress, controllerFirmwareVersionRegister,
                      description.controllerFirmwareVersion);
    for (const uint8_t reg : {modulationRegister, uint8_t{modulationRegister + 1}})
        setDeviceRegister(controllerWriteAddress, reg, powerOnModulationClock);
    // The read hook takes precedence over the version stored above and fails reads of that
    // register with EIO. It is installed on the register file directly, hence the lock.
    if (!description.controllerAnswers) {
        const auto lock = guard();
        deviceRegisterFile(controllerWriteAddress)
                .onRead(controllerFirmwareVersionRegister, [](uint32_t) -> uint32_t {
                    throw BridgeModelError(EIO, "the controller does not answer");
                });
    }
}

KV170V1CameraModel::~KV170V1CameraModel() = default;

std::vector<uint8_t> KV170V1CameraModel::registrationRecord()
{
    // Colour camera block, depth camera block (each a 3 x 3 matrix and k1, k2, p1, p2, k3), rotation and the
    // translation in millimetres.
    constexpr float record[40] = {
            473.6F, 0.0F, 320.0F, 0.0F, 483.0F, 240.0F, 0.0F, 0.0F, 1.0F, -0.41F, 0.28F, 0.0F, 0.0F, -0.13F,
            232.6F, 0.0F, 160.0F, 0.0F, 238.4F, 120.0F, 0.0F, 0.0F, 1.0F, -0.18F, 0.17F, 0.0F, 0.0F, -0.03F,
            1.0F,   0.0F, 0.0F,   0.0F, 1.0F,   0.0F,   0.0F, 0.0F, 1.0F, 25.0F,  0.0F,  0.0F};
    std::vector<uint8_t> bytes;
    // The float's bit pattern is kept: 1.0F is 0x3F800000 and goes out as 00 00 80 3F. Forty
    // floats of four bytes make the 160-byte record.
    for (const float value : record)
        appendLittleEndian(bytes, std::bit_cast<uint32_t>(value), 4);
    return bytes;
}

uint32_t KV170V1CameraModel::measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const
{
    const auto lock = guard();
    scene.frequency1 = modulationMHz(deviceRegister(controllerWriteAddress, modulationRegister));
    // Exactly 60 MHz counts as close mode: 0x0A0A gives 60 and takes the close delays, 0x1E1E
    // gives 20 and takes the long-range ones.
    const bool longRange = scene.frequency1 < closeModeModulationMHz;
    scene.phaseOffset1 = phaseDelayAt(m_description.phaseDelays, longRange, m_interval);
    // The lens comes from the constant record, as the delays come from the description, so a later
    // change to the bridge's memories does not alter the measurement.
    useRegistrationLens(registrationRecord(), true, scene);
    return rawFourCC;
}

void KV170V1CameraModel::setFrameInterval(uint32_t numerator, uint32_t denominator)
{
    // Takes effect at the next measureScene, which looks up the phase delay with it.
    const auto lock = guard();
    m_interval = {numerator, denominator};
}

} // namespace Kestravion::CameraModel
