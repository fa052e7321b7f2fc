// The CDK sensor model: register files with the sensors' reset values, byte devices, transfer log and
// injected failures.
#include "CdkSensorModel.h"

#include <array>

namespace Kestravion::CameraModel {
namespace {

struct Preset
{
    uint32_t address;
    uint32_t value;
};

// The reset values of the registers that hold a non-zero field, as whole 24-bit registers.
constexpr std::array<Preset, 9> s_qvgaAPresets{{
        {2, 0xC81},      // a' 4, b' 3, k 1
        {51, 0x30},      // clock 48 MHz
        {52, 0x824},     // P 1, M 18
        {53, 0x310},     // D 16, D2 24
        {76, 0x14},      // integration duty 20
        {287, 0xEF0000}, // last row 239
        {289, 0x9F},     // last column pair 159
        {386, 0x186A0},  // frame period 100000
        {387, 0x40},     // 4 micro-frames
}};

constexpr std::array<Preset, 7> s_qvgaDPresets{{
        {2, 0xC81},      // k 1, q 4, r 3
        {51, 0x30},      // clock 48 MHz
        {76, 0x14},      // integration duty 20
        {287, 0xEF0000}, // last row 239
        {289, 0x9F},     // last column pair 159
        {386, 0x186A0},  // frame period 100000
        {387, 0x44},     // 4 micro-frames, sub-frame count 4
}};

constexpr uint32_t s_registerBytes = 3;
constexpr uint32_t s_highStart = 256;

bool isByteDevice(uint16_t device, uint32_t registerAddress)
{
    switch (device) {
    case CdkSensorModel::s_leftVoltage:
    case CdkSensorModel::s_rightVoltage:
    case CdkSensorModel::s_mixingVoltage:
        return registerAddress == CdkSensorModel::s_voltageRegister;
    case CdkSensorModel::s_streamSwitch:
        return registerAddress == CdkSensorModel::s_streamSwitchRegister;
    default:
        return false;
    }
}

} // namespace

CdkSensorModel::CdkSensorModel(Sensor sensor)
    : m_sensor(sensor)
{
    reset();
}

void CdkSensorModel::reset()
{
    m_registers = RegisterFile();
    if (m_sensor == Sensor::QVGA_A) {
        for (const Preset& preset : s_qvgaAPresets)
            m_registers.set(preset.address, preset.value);
    } else {
        for (const Preset& preset : s_qvgaDPresets)
            m_registers.set(preset.address, preset.value);
    }
    m_deviceBytes.clear();
    m_transfers.clear();
    m_failures.clear();
}

ErrorCode CdkSensorModel::readRegister(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                       unsigned char* data, uint32_t length)
{
    return static_cast<CdkSensorModel*>(context)->transfer(Direction::READ, deviceAddress, registerAddress,
                                                           data, length);
}

ErrorCode CdkSensorModel::writeRegister(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                        unsigned char* data, uint32_t length)
{
    return static_cast<CdkSensorModel*>(context)->transfer(Direction::WRITE, deviceAddress, registerAddress,
                                                           data, length);
}

uint32_t CdkSensorModel::sensorRegister(uint32_t address) const
{
    return m_registers.value(address);
}

void CdkSensorModel::setSensorRegister(uint32_t address, uint32_t value)
{
    m_registers.set(address, value & 0xFFFFFF);
}

std::optional<uint8_t> CdkSensorModel::deviceByte(uint16_t device) const
{
    const auto entry = m_deviceBytes.find(device);
    if (entry == m_deviceBytes.end())
        return std::nullopt;
    return entry->second;
}

std::vector<CdkSensorModel::Transfer> CdkSensorModel::writes() const
{
    std::vector<Transfer> writes;
    for (const Transfer& logged : m_transfers) {
        if (logged.direction == Direction::WRITE)
            writes.push_back(logged);
    }
    return writes;
}

void CdkSensorModel::fail(Failure failure)
{
    m_failures.push_back(failure);
}

std::optional<ErrorCode> CdkSensorModel::injectedFailure(Direction direction, uint16_t device,
                                                         uint32_t registerAddress)
{
    for (Failure& failure : m_failures) {
        if ((failure.direction && *failure.direction != direction) ||
            (failure.device && *failure.device != device) ||
            (failure.registerAddress && *failure.registerAddress != registerAddress) || failure.count == 0)
            continue;
        if (failure.after > 0) {
            --failure.after;
            continue;
        }
        --failure.count;
        return failure.code;
    }
    return std::nullopt;
}

ErrorCode CdkSensorModel::transfer(Direction direction, uint16_t device, uint32_t registerAddress,
                                   unsigned char* data, uint32_t length)
{
    Transfer logged{direction, device, registerAddress, {}, ERROR_CODE_OK};
    if (direction == Direction::WRITE && data)
        logged.bytes.assign(data, data + length);
    const bool sensorRegisters = device == s_lowRegisters || device == s_highRegisters;
    if (const auto injected = injectedFailure(direction, device, registerAddress)) {
        logged.result = *injected;
    } else if (!data || registerAddress > 0xFF) {
        logged.result = ERROR_CODE_IO;
    } else if (sensorRegisters && length == s_registerBytes) {
        const uint32_t address = registerAddress + (device == s_highRegisters ? s_highStart : 0);
        if (direction == Direction::WRITE) {
            m_registers.write(address, uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16);
        } else {
            const uint32_t value = m_registers.read(address);
            for (uint32_t i = 0; i < s_registerBytes; ++i)
                data[i] = static_cast<unsigned char>(value >> (8 * i));
            logged.bytes.assign(data, data + length);
        }
    } else if (isByteDevice(device, registerAddress) && length == 1) {
        if (direction == Direction::WRITE) {
            m_deviceBytes[device] = data[0];
        } else {
            data[0] = deviceByte(device).value_or(0);
            logged.bytes.assign(data, data + 1);
        }
    } else {
        logged.result = ERROR_CODE_IO;
    }
    m_transfers.push_back(std::move(logged));
    return m_transfers.back().result;
}

} // namespace Kestravion::CameraModel
