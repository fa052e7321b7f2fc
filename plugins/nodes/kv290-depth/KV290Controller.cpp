// The KV290 controller's registers and its indirect sensor and laser-driver channels.
#include "plugins/nodes/kv290-depth/KV290Controller.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "plugins/common/fx2/FX2RegisterAccess.h"

namespace Kestravion::Plugin {
namespace {

constexpr uint16_t controllerTarget = 0x21;
constexpr unsigned int versionRegister = 16;
constexpr unsigned int laserTemperature = 19;
constexpr unsigned int sensorWriteLow = 36;
constexpr unsigned int sensorWriteHigh = 37;
constexpr unsigned int sensorReadLow = 38;
constexpr unsigned int sensorReadHigh = 39;
constexpr unsigned int sensorCommand = 40;
constexpr unsigned int sensorStatus = 41;
constexpr unsigned int laserData = 42;
constexpr unsigned int laserCommand = 43;
constexpr unsigned int laserStart = 118;
constexpr unsigned int laserControl = 119;
constexpr unsigned int laserTransfer = 120;
constexpr unsigned int laserAddress = 121;
constexpr unsigned int laserWriteData = 122;
constexpr int lastDirectLaserVersion = 0x1301;
constexpr int sensorCommandAttempts = 2;
constexpr int statusPolls = 3;
// REG_TEMP_DOUT, the sensor's die temperature.
constexpr int temperatureField = 150;

} // namespace

KV290Controller::KV290Controller(FX2RegisterAccess& fx2)
    : m_fx2(fx2)
{}

uint16_t KV290Controller::readRegister(unsigned int address)
{
    uint8_t bytes[2] = {};
    m_fx2.readRegister(controllerTarget, static_cast<uint16_t>(address), bytes, 2);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

void KV290Controller::writeRegister(unsigned int address, uint16_t value)
{
    writeControllerRegister(m_fx2, address, value);
}

void KV290Controller::setStrobe(const IO::RegisterMap& map, int strobe)
{
    const uint32_t address = map.getStrobeAddress(strobe);
    const uint16_t bits = map.getStrobeValue(strobe);
    writeRegister(address, static_cast<uint16_t>(readRegister(address) | bits));
}

void KV290Controller::readVersion()
{
    try {
        m_version = readRegister(versionRegister);
        m_versionValid = true;
    } catch (const IOPluginException&) {
        m_versionValid = false;
    }
}

void KV290Controller::clearVersion()
{
    m_versionValid = false;
    m_version = 0;
}

void KV290Controller::writeLaserDriverRegister(unsigned int address, uint8_t value)
{
    if (!m_versionValid)
        readVersion();
    if (!m_versionValid)
        throw IOPluginException("Failed to get controller version");
    if (m_version > lastDirectLaserVersion) {
        m_laserReadToggle = !m_laserReadToggle;
        writeRegister(laserTransfer, 0);
        writeRegister(laserAddress, static_cast<uint16_t>(address & 0x7F));
        writeRegister(laserControl, 0x108);
        writeRegister(laserWriteData, static_cast<uint16_t>(value << 8));
        writeRegister(laserStart, static_cast<uint16_t>(0x5FAC | (m_laserReadToggle ? 1 : 0)));
        return;
    }
    writeRegister(laserData, value);
    m_laserReadToggle = !m_laserReadToggle;
    writeRegister(laserCommand, static_cast<uint16_t>((address & 0x7F) << 3 | (m_laserReadToggle ? 1 : 0)));
}

uint32_t KV290Controller::readQvgadRegister(unsigned int address)
{
    const Utils::Threading::AutoLock lock(m_channelLock);
    return readQvgadRegisterLocked(address);
}

uint32_t KV290Controller::readQvgadRegisterLocked(unsigned int address)
{
    const unsigned int sensorAddress = address & 0xFF;
    for (int attempt = 0; attempt < sensorCommandAttempts; ++attempt) {
        m_qvgadReadToggle = !m_qvgadReadToggle;
        writeRegister(sensorCommand,
                      static_cast<uint16_t>((m_qvgadReadToggle ? 1 : 0) | 2 | sensorAddress << 3));
        unsigned long delay = 1;
        for (int poll = 0; poll < statusPolls; ++poll) {
            const uint16_t status = readRegister(sensorStatus);
            if ((status & 1) != 0 && ((status >> 1) & 0xFF) == sensorAddress) {
                const uint32_t value = static_cast<uint32_t>(readRegister(sensorReadHigh)) << 16 |
                                       readRegister(sensorReadLow);
                m_qvgadRegisterCache[address] = value;
                return value;
            }
            Utils::Threading::ThreadBase::sleep(delay);
            if (delay <= 99)
                delay += 10;
        }
    }
    throw IOPluginException("failed to read QVGAD register");
}

void KV290Controller::writeQvgadRegister(unsigned int address, uint32_t value)
{
    const Utils::Threading::AutoLock lock(m_channelLock);
    writeQvgadRegisterLocked(address, value);
}

void KV290Controller::writeQvgadRegisterLocked(unsigned int address, uint32_t value)
{
    writeRegister(sensorWriteLow, static_cast<uint16_t>(value & 0xFFFF));
    writeRegister(sensorWriteHigh, static_cast<uint16_t>((value >> 16) & 0xFF));
    m_qvgadReadToggle = !m_qvgadReadToggle;
    writeRegister(sensorCommand, static_cast<uint16_t>((address & 0xFF) << 3 | (m_qvgadReadToggle ? 1 : 0)));
    m_qvgadRegisterCache[address] = value;
}

void KV290Controller::setQvgadRegisterField(IO::QVGAD_register_map::Commands field, unsigned int value)
{
    const IO::Register record = IO::QVGAD_register_map::get_register(field);
    const Utils::Threading::AutoLock lock(m_channelLock);
    const auto cached = m_qvgadRegisterCache.find(record.address);
    const uint32_t current =
            cached != m_qvgadRegisterCache.end() ? cached->second : readQvgadRegisterLocked(record.address);
    writeQvgadRegisterLocked(record.address, record.insert(current, value));
}

float KV290Controller::readLaserTemperature(bool sixteenths)
{
    const uint16_t value = readRegister(laserTemperature);
    if (sixteenths)
        return static_cast<float>(static_cast<int16_t>(value)) * 0.0625F;
    return static_cast<float>(static_cast<int8_t>(value & 0xFF));
}

float KV290Controller::readSensorTemperature()
{
    const IO::Register record = IO::QVGAD_register_map::get_register(
            static_cast<IO::QVGAD_register_map::Commands>(temperatureField));
    const uint32_t field = record.extract(readQvgadRegister(record.address));
    const unsigned int width = record.msb - record.lsb + 1u;
    const uint32_t sign = 1u << (width - 1);
    return static_cast<float>(static_cast<int32_t>(field ^ sign) - static_cast<int32_t>(sign));
}

void KV290Controller::resetToggles()
{
    m_laserReadToggle = false;
    const Utils::Threading::AutoLock lock(m_channelLock);
    m_qvgadReadToggle = false;
}

void KV290Controller::prepareConfiguration()
{
    m_laserReadToggle = false;
    m_versionValid = false;
}

void KV290Controller::resetChannels()
{
    m_laserReadToggle = false;
    const Utils::Threading::AutoLock lock(m_channelLock);
    m_qvgadReadToggle = false;
    m_qvgadRegisterCache.clear();
}

} // namespace Kestravion::Plugin
