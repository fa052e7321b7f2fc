// The older KV290 board's TOF controller ports, upload pins and EEPROM records.
#include "camera-model/KV290LegacyBoardModel.h"

#include "camera-model/QVGADSensorFields.h"

namespace Kestravion::CameraModel {
namespace {

// Answers a host's register traffic as the board would: writes to two command registers are
// decoded here, and their effects land in the register files of the sensor and the auxiliary
// device. The constructor installs the hooks, so data and control meet in the controller's
// registers: the host puts data there first, then writes the command that uses it. Both ports
// share the toggle rule of acceptToggle, and the reset pin brings both back to the same start. The
// remaining methods derive the frame state from those registers or fill the EEPROM.
constexpr uint32_t controllerVersionRegister = 16;
constexpr uint32_t sensorDataLow = 36;
constexpr uint32_t sensorDataHigh = 37;
constexpr uint32_t sensorLatchLow = 38;
constexpr uint32_t sensorLatchHigh = 39;
constexpr uint32_t sensorPort = 40;
constexpr uint32_t sensorReady = 41;
constexpr uint32_t auxiliaryData = 42;
constexpr uint32_t auxiliaryPort = 43;
constexpr uint32_t auxiliaryLatch = 44;
constexpr uint32_t handshakeRegister = 7;
constexpr uint16_t fpgaResetPin = 1;
constexpr uint16_t streamPin = 9;
constexpr uint32_t streamEnableRegister = 6;
} // namespace

KV290LegacyBoardModel::KV290LegacyBoardModel(uint16_t firmwareVersion, uint16_t controllerVersion)
    : m_board(firmwareVersion)
{
    // Fields may share a register, so each default is cut to its field's width, shifted to its
    // place and ORed into what the earlier fields left there.
    for (const QVGADSensorField& field : qvgadSensorFields)
        m_sensor.set(field.address, m_sensor.value(field.address) | (field.reset & field.mask())
                                                                            << field.lsb);
    controller().set(controllerVersionRegister, controllerVersion);
    controller().onWrite(sensorPort, [this](uint32_t command) { sensorCommand(command); });
    controller().onWrite(auxiliaryPort, [this](uint32_t command) { auxiliaryCommand(command); });
    // The stuck state only masks the read: the stored value stays, and shows again once the flag
    // is cleared.
    m_auxiliary.onRead(handshakeRegister, [this](uint32_t stored) { return m_handshakeStuck ? 0 : stored; });
    m_board.onPinWrite([this](uint16_t pin, uint8_t level) {
        if (pin != fpgaResetPin)
            return;
        // Only a rise from low counts as the pulse. The level starts at 1, so a host that merely
        // sets the pin high resets nothing.
        if (m_resetLevel == 0 && level == 1) {
            m_sensorToggle = 0;
            m_auxiliaryToggle = 0;
        }
        m_resetLevel = level;
    });
}

void KV290LegacyBoardModel::presetSensor(const std::map<uint32_t, uint32_t>& values)
{
    for (const auto& [address, value] : values)
        m_sensor.set(address, value);
}

// Bit 0 is the toggle, compared with the port's own last one, which changes only on acceptance.
// After a reset (last 0), reading sensor register 87 takes 87 << 3 | 2 | 1 = 0x2BB; sending 0x2BB
// again is a repeat, and the next command needs bit 0 clear.
bool KV290LegacyBoardModel::acceptToggle(uint32_t command, uint32_t& last)
{
    const uint32_t toggle = command & 1;
    if (toggle == last) {
        // The clear of the controller's registers writes 0: no command, no repeat.
        if (command != 0)
            ++m_repeatedToggles;
        return false;
    }
    last = toggle;
    return true;
}

void KV290LegacyBoardModel::sensorCommand(uint32_t command)
{
    if (!acceptToggle(command, m_sensorToggle))
        return;
    const uint32_t address = (command >> 3) & 0xFF;
    if ((command & 2) == 0) {
        // The data registers are sampled now, so they must be set before the command: 37 = 0x12
        // and 36 = 0x3456 store 0x123456.
        m_sensor.write(address, (controller().value(sensorDataHigh) & 0xFF) << 16 |
                                        (controller().value(sensorDataLow) & 0xFFFF));
        return;
    }
    ++m_sensorReads;
    // One read feeds both latches, so the two halves belong to the same value.
    const uint32_t value = m_sensor.read(address);
    controller().set(sensorLatchLow, value & 0xFFFF);
    controller().set(sensorLatchHigh, value >> 16);
    // Register 87 gives 1 | 87 << 1 = 0xAF. A sensor that is never ready still fills the latches
    // and reports the address, with bit 0 clear.
    controller().set(sensorReady, (m_sensorNeverReady ? 0 : 1) | address << 1);
}

void KV290LegacyBoardModel::auxiliaryCommand(uint32_t command)
{
    if (!acceptToggle(command, m_auxiliaryToggle))
        return;
    const uint32_t address = (command >> 3) & 0x7F;
    if ((command & 2) == 0) {
        m_auxiliary.write(address, controller().value(auxiliaryData) & 0xFF);
        return;
    }
    // This port has no ready flag: the latch holds the byte as soon as the command has been
    // handled.
    controller().set(auxiliaryLatch, m_auxiliary.read(address) & 0xFF);
}

bool KV290LegacyBoardModel::sendsFrames() const
{
    return m_board.pin(streamPin) == 1 && (controller().value(streamEnableRegister) & 1) != 0;
}

KV290LegacyBoardModel::ProgrammedFrames KV290LegacyBoardModel::programmedFrames() const
{
    // The qualifier is needed: the member of the same name hides the namespace's function.
    return CameraModel::programmedFrames(controller(), m_sensor);
}

uint64_t KV290LegacyBoardModel::frameTicks(int timingSet) const
{
    return programmedFrameTicks(controller(), m_sensor, timingSet);
}

void KV290LegacyBoardModel::writeLegacyROM(uint16_t version, uint16_t phaseWord, uint8_t sensorByte,
                                           uint8_t lensByte, uint32_t versionAddress)
{
    auto& eeprom = m_board.eeprom();
    eeprom[versionAddress] = 0x55;
    eeprom[versionAddress + 1] = 0xAA;
    eeprom[versionAddress + 2] = static_cast<uint8_t>(version & 0xFF);
    eeprom[versionAddress + 3] = static_cast<uint8_t>(version >> 8);
    // Version 0 stands for a ROM without versioning, whose phase word sits at 0xFFFE.
    const uint32_t phase = version == 0 ? 0xFFFE : phaseElementAddress;
    eeprom[phase] = static_cast<uint8_t>(phaseWord & 0xFF);
    eeprom[phase + 1] = static_cast<uint8_t>(phaseWord >> 8);
    // Only bytes 4 and 5 of the hardware element are set; the four before them keep their
    // contents.
    eeprom[hardwareElementAddress + 4] = sensorByte;
    eeprom[hardwareElementAddress + 5] = lensByte;
}

} // namespace Kestravion::CameraModel
