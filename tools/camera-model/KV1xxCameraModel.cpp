// A KV1xx camera behind its OV0570 bridge: CTRL handshake, TOF status and sensor registers, EEPROM.
#include "camera-model/KV1xxCameraModel.h"

#include "camera-model/KV1xxEEPROMImage.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace Kestravion::CameraModel {
namespace {

constexpr uint32_t ctrlPoweredDown = 0;
constexpr uint32_t ctrlChanging = 1;
constexpr uint32_t ctrlPoweredUp = 2;
constexpr uint32_t ctrlCritical = 3;
constexpr uint32_t ctrlInvalid = 7;

// Temperatures rise by this many counts a second, over a cycle of four seconds, so readers see them move
// without ever leaving the description's neighbourhood.
constexpr uint32_t temperatureStep = 0x10;
constexpr int cycleSeconds = 4;

// A temperature compensation of two modes, algorithm 1 each: two parameters for close mode and three for
// long range, as floats after the head of algorithms and counts.
std::vector<uint8_t> temperatureCompensation()
{
    const float parameters[] = {0.5F, -0.01F, 0.4F, -0.02F, 0.0001F};
    std::vector<uint8_t> data{1, 1, 2, 3};
    const std::size_t head = data.size();
    data.resize(head + sizeof(parameters));
    std::memcpy(data.data() + head, parameters, sizeof(parameters));
    return data;
}

} // namespace

std::vector<OV0570BridgeModel::Device> KV1xxCameraModel::deviceTable()
{
    return {{1, 1, false, 0x0000, 0},
            {0, 0, false, 0x0001, 0},
            {1, 1, false, 0x0021, 0},
            {0, 0, false, 0x9711, 0}};
}

KV1xxCameraModel::KV1xxCameraModel(const KV1xxCameraDescription& description, TimeSource now)
    : OV0570BridgeModel(Header{}, deviceTable())
    , m_description(description)
    , m_now(std::move(now))
    , m_created(m_now())
{
    setRegister(ctrlIndex, 0, ctrlPoweredUp);
    setRegister(usbIndex, gpioStatusRegister, 0x08);
    setRegister(tofIndex, firmwareVersionRegister, description.controllerFirmwareVersion);
    setRegister(tofIndex, modulationRegister, powerOnModulationClock);
    setRegister(tofIndex, modulationRegister + 1, powerOnModulationClock);
    loadEEPROM(0, eepromImage(description));
    prepareRead(ctrlIndex, 0);
    prepareRead(tofIndex, temperatureRegisters[0]);
}

KV1xxCameraModel::~KV1xxCameraModel() = default;

std::vector<uint8_t> KV1xxCameraModel::eepromImage(const KV1xxCameraDescription& description)
{
    const KV1xxRomMap& rom = description.rom;
    KV1xxEEPROMImage image;
    image.putShorts(rom.phaseDelays, {description.phaseDelays.begin(), description.phaseDelays.end()});
    image.putStringDescriptor(rom.productionId, std::string(description.productionId));
    image.putWordReversedStringDescriptor(rom.serial, std::string(description.serial));
    image.putBcd(rom.prvNumber, description.prvNumber);
    image.putTaggedElement(rom.temperatureCompensation, temperatureCompensation());
    image.putImageRegistration({description.depthIntrinsics},
                               {{.frameFormat = 7, .fx = 590.0F, .cx = 320.0F, .fy = 590.0F, .cy = 240.0F}},
                               {1, 0, 0, 0, 1, 0, 0, 0, 1, 25.0F, 0, 0});
    // The overheating counts of a camera in use, three soft and four hard, in both copies.
    for (const uint32_t address : rom.diagnostics)
        image.putTaggedElement(address, {3, 4, 0, 0});
    return image.bytes();
}

uint32_t KV1xxCameraModel::measureScene(uint32_t, Test::DepthScene& scene) const
{
    const auto lock = guard();
    const KV1xxCameraDescription& description = m_description;
    scene.frequency1 = modulationMHz(registerValue(tofIndex, modulationRegister));
    const bool longRange = description.closeModeModulationMHz > 0.0F
                                   ? scene.frequency1 < description.closeModeModulationMHz
                                   : (registerValue(tofIndex, modeRegister) & longRangeMode) != 0;
    scene.phaseOffset1 = phaseDelayAt(description.phaseDelays, longRange, m_interval);
    const KV1xxIntrinsicsRecord& lens = description.depthIntrinsics;
    scene.focalLengthX = lens.fx;
    scene.focalLengthY = lens.fy;
    scene.principalPointX = lens.cx;
    scene.principalPointY = lens.cy;
    // The image is the size its lens is centred in; a larger DVP frame holds it at its start.
    scene.width = static_cast<int>(2.0F * lens.cx);
    scene.height = static_cast<int>(2.0F * lens.cy);
    return longRange ? description.longRangeFourCC : description.closeModeFourCC;
}

void KV1xxCameraModel::setFrameInterval(uint32_t numerator, uint32_t denominator)
{
    const auto lock = guard();
    m_interval = {numerator, denominator};
}

void KV1xxCameraModel::receive(unsigned int unit, unsigned int selector, std::span<const uint8_t> bytes)
{
    if (selector == registerSelector && bytes.size() == registerFrameSize) {
        const std::size_t device = bytes[0] & 0x0F;
        const uint32_t address =
                bytes[1] | bytes[2] << 8 | bytes[5] << 16 | static_cast<uint32_t>(bytes[6]) << 24;
        const bool read = (bytes[0] & 0x80) != 0;
        if (read)
            prepareRead(device, address & 0xFF);
        OV0570BridgeModel::receive(unit, selector, bytes);
        if (read && device == tofIndex)
            logSensorRead(address & 0xFF);
        if (!read && device == ctrlIndex && (address & 0xFF) == 0)
            ctrlWritten(bytes[3]);
        return;
    }
    OV0570BridgeModel::receive(unit, selector, bytes);
}

void KV1xxCameraModel::logSensorRead(uint32_t address)
{
    static const char* const path = std::getenv(sensorLogVariable);
    if (!path || (address != temperatureRegisters[0] && address != temperatureRegisters[1]))
        return;
    const auto lock = guard();
    std::ofstream(path, std::ios::app) << address << ' ' << registerValue(tofIndex, address) << '\n';
}

void KV1xxCameraModel::ctrlWritten(uint32_t value)
{
    const auto lock = guard();
    m_powerRequested.reset();
    if (m_description.ctrl == KV1xxCtrlBehaviour::PowersUp && value == ctrlChanging)
        m_powerRequested = m_now();
    prepareRead(ctrlIndex, 0);
}

void KV1xxCameraModel::prepareRead(std::size_t device, uint32_t address)
{
    const auto lock = guard();
    const Clock::time_point now = m_now();
    if (device == ctrlIndex && address == 0) {
        uint32_t value = ctrlPoweredDown;
        switch (m_description.ctrl) {
        case KV1xxCtrlBehaviour::PowersUp:
            if (m_powerRequested)
                value = now - *m_powerRequested < std::chrono::milliseconds(m_description.changeTimeMs)
                                ? ctrlChanging
                                : ctrlPoweredUp;
            else
                value = registerValue(ctrlIndex, 0) == ctrlPoweredUp ? ctrlPoweredUp : ctrlPoweredDown;
            break;
        case KV1xxCtrlBehaviour::StuckChanging:
            value = ctrlChanging;
            break;
        case KV1xxCtrlBehaviour::PoweredDown:
            value = ctrlPoweredDown;
            break;
        case KV1xxCtrlBehaviour::Critical:
            value = ctrlCritical;
            break;
        case KV1xxCtrlBehaviour::Invalid:
            value = ctrlInvalid;
            break;
        }
        setRegister(ctrlIndex, 0, value);
        return;
    }
    if (device != tofIndex)
        return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_created).count();
    const auto phase = static_cast<uint32_t>(seconds % cycleSeconds);
    setRegister(tofIndex, temperatureRegisters[0],
                (m_description.temperatureA + phase * temperatureStep) & 0xFFFF);
    setRegister(tofIndex, temperatureRegisters[1],
                (m_description.temperatureB + phase * temperatureStep) & 0xFFFF);
    for (std::size_t axis = 0; axis < 3; ++axis)
        setRegister(tofIndex, accelerometerRegisters[axis],
                    (m_description.acceleration[axis] + phase) & 0xFFFF);
}

} // namespace Kestravion::CameraModel
