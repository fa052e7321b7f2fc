// The KV290 camera's FPGA controller behind the FX2: its indirect sensor and laser-driver channels.
#include "camera-model/KV290BoardModel.h"

namespace Kestravion::CameraModel {
namespace {

constexpr uint32_t versionRegister = 16;
constexpr uint32_t sensorWriteLow = 36;
constexpr uint32_t sensorWriteHigh = 37;
constexpr uint32_t sensorReadLow = 38;
constexpr uint32_t sensorReadHigh = 39;
constexpr uint32_t sensorCommandRegister = 40;
constexpr uint32_t sensorStatus = 41;
constexpr uint32_t laserData = 42;
constexpr uint32_t laserCommandRegister = 43;
constexpr uint32_t laserStart = 118;
constexpr uint32_t laserControl = 119;
constexpr uint32_t laserAddress = 121;
constexpr uint32_t laserWriteData = 122;
constexpr uint16_t lastDirectLaserVersion = 0x1301;
constexpr uint16_t resetPin = 1;

} // namespace

KV290BoardModel::KV290BoardModel(uint16_t firmwareVersion, uint16_t controllerVersion)
    : m_board(firmwareVersion)
{
    RegisterFile& registers = controller();
    registers.set(versionRegister, controllerVersion);
    registers.onWrite(sensorCommandRegister, [this](uint32_t command) { sensorCommand(command); });
    if (controllerVersion <= lastDirectLaserVersion) {
        registers.onWrite(laserCommandRegister,
                          [this](uint32_t command) { laserCommand((command >> 3) & 0x7F, command & 1); });
    } else {
        registers.onWrite(laserStart, [this](uint32_t word) {
            if ((word & ~1u) == 0x5FAC && controller().value(laserControl) == 0x108)
                laserCommand(controller().value(laserAddress) & 0x7F, word & 1);
        });
    }
    m_board.onPinWrite([this](uint16_t pin, uint8_t level) {
        if (pin != resetPin)
            return;
        if (m_resetLevel == 0 && level == 1) {
            m_sensorToggle = 0;
            m_laserToggle = 0;
        }
        m_resetLevel = level;
    });
}

void KV290BoardModel::sensorCommand(uint32_t command)
{
    const uint32_t toggle = command & 1;
    if (toggle == m_sensorToggle) {
        ++m_repeatedToggles;
        return;
    }
    m_sensorToggle = toggle;
    const uint32_t address = (command >> 3) & 0xFF;
    RegisterFile& registers = controller();
    if ((command & 2) == 0) {
        m_sensor.write(address, (registers.value(sensorWriteHigh) & 0xFF) << 16 |
                                        (registers.value(sensorWriteLow) & 0xFFFF));
        return;
    }
    const uint32_t value = m_sensor.read(address);
    registers.set(sensorReadLow, value & 0xFFFF);
    registers.set(sensorReadHigh, value >> 16);
    switch (m_channel) {
    case SensorChannel::Answers:
        registers.set(sensorStatus, 1 | address << 1);
        break;
    case SensorChannel::NeverReady:
        registers.set(sensorStatus, address << 1);
        break;
    case SensorChannel::WrongAddress:
        registers.set(sensorStatus, 1 | ((address + 1) & 0xFF) << 1);
        break;
    }
}

void KV290BoardModel::laserCommand(uint32_t address, uint32_t toggle)
{
    if (toggle == m_laserToggle) {
        ++m_repeatedToggles;
        return;
    }
    m_laserToggle = toggle;
    const uint32_t value = controller().value(
            controller().value(versionRegister) <= lastDirectLaserVersion ? laserData : laserWriteData);
    m_laser.write(address, controller().value(versionRegister) <= lastDirectLaserVersion
                                   ? value & 0xFF
                                   : (value >> 8) & 0xFF);
}

void KV290BoardModel::writeSerialNumber(const std::string& serial)
{
    m_board.writeSerialRecord(serialRecordAddress, serial);
}

} // namespace Kestravion::CameraModel
