// The CDK sensor model: register files with the sensors' reset values, byte devices, transfer log and
// injected failures.
#include "CdkSensorModel.h"

#include <array>

namespace Kestravion::CameraModel {
namespace {

// Emulates the sensor at register level: the two static callbacks hand each request to transfer,
// which decides whether it fails, moves the bytes and logs the outcome. Sensor registers live in
// one register file that starts from the preset tables, while the single-byte devices keep their
// last byte in a map. A write that raises the update strobe copies the PLL registers into a latch,
// and measurement combines that latch with the current registers. PLL values therefore have to be
// written no later than the strobe that makes them count. Injected failures are consulted before
// the registers are touched.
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

// The PLL registers 268 and 271 are not among the non-zero ones, so measurement reports 0 MHz
// after a reset until they are written and strobed.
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
// The high device's index counts from here: index 2 at 0x58 is register 258.
constexpr uint32_t s_highStart = 256;

// The registers the measurement reads (CdkSensorModel::Measurement).
constexpr uint32_t s_modeRegister = 2;
constexpr uint32_t s_dealiasingBit = 1U << 23;
constexpr uint32_t s_selectorRegister = 37;
constexpr uint32_t s_clockRegister = 51;
constexpr uint32_t s_qvgaAPllRegisters[2] = {52, 53};
// Here the strobe shares a register with M and P, so one write can bring new values and latch
// them; D in register 53 has to be there beforehand.
constexpr uint32_t s_qvgaAStrobe = 52;
constexpr uint32_t s_qvgaAStrobeBit = 1U << 0;
constexpr uint32_t s_qvgaDPllRegisters[2] = {268, 271};
constexpr uint32_t s_qvgaDStrobe = 258;
constexpr uint32_t s_qvgaDStrobeBit = 1U << 2;
constexpr uint32_t s_streamRegister = 384;
constexpr uint32_t s_periodRegister = 386;
constexpr uint32_t s_framesRegister = 387;

// Both ends are included: bits(0x824, 9, 1) is 18. The field must be narrower than 32 bits, since
// the mask shifts 1U by its width.
uint32_t bits(uint32_t value, unsigned msb, unsigned lsb)
{
    return (value >> lsb) & ((1U << (msb - lsb + 1)) - 1);
}

// A device counts only together with its one register. A new byte device needs a case here, or its
// transfers end in ERROR_CODE_IO.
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
    // Has to follow the presets, so that the latch holds this sensor's reset values and not those
    // from before the reset.
    latchPll();
}

void CdkSensorModel::latchPll()
{
    const uint32_t* pll = m_sensor == Sensor::QVGA_A ? s_qvgaAPllRegisters : s_qvgaDPllRegisters;
    for (std::size_t i = 0; i < 2; ++i)
        m_pllLatched[i] = m_registers.value(pll[i]);
}

// Acts on the rising edge alone. On the QVGA-A, 0x824 to 0x825 latches M 18; going on to 0x827
// puts M 19 in the register but leaves 18 running until the bit is cleared and set again.
void CdkSensorModel::watchStrobe(uint32_t address, uint32_t before, uint32_t after)
{
    const bool qvgaA = m_sensor == Sensor::QVGA_A;
    const uint32_t strobe = qvgaA ? s_qvgaAStrobe : s_qvgaDStrobe;
    const uint32_t bit = qvgaA ? s_qvgaAStrobeBit : s_qvgaDStrobeBit;
    if (address == strobe && (before & bit) == 0 && (after & bit) != 0)
        latchPll();
}

CdkSensorModel::Measurement CdkSensorModel::measurement() const
{
    Measurement now;
    const auto clock = static_cast<float>(bits(m_registers.value(s_clockRegister), 5, 0));
    // With the reset values (M 18, P 1, D 16) the QVGA-A gives 48 x 18 / (3 x 1 x 16) = 18 MHz.
    if (m_sensor == Sensor::QVGA_A) {
        const uint32_t multiplier = bits(m_pllLatched[0], 9, 1);
        const uint32_t preDivider = bits(m_pllLatched[0], 19, 11);
        const uint32_t divider = bits(m_pllLatched[1], 4, 0);
        if (preDivider != 0 && divider != 0)
            now.modulationMHz =
                    clock * static_cast<float>(multiplier) / static_cast<float>(3 * preDivider * divider);
    } else {
        // With a 48 MHz clock, m 20, n 4, a 2 and c 3 the result is 48 x 20 / (2 x 4 x 2 x 3) = 20
        // MHz.
        const uint32_t multiplier = bits(m_pllLatched[0], 21, 16);
        const uint32_t preDivider = bits(m_pllLatched[1], 1, 0);
        const uint32_t postDivider = bits(m_pllLatched[1], 6, 4);
        // Read from the current register and not the latch, so a new sub-frame count changes the
        // modulation without a strobe.
        const uint32_t subFrames = bits(m_registers.value(s_framesRegister), 3, 0);
        if (preDivider != 0 && postDivider != 0 && subFrames != 0)
            now.modulationMHz = clock * static_cast<float>(multiplier) /
                                static_cast<float>(2 * subFrames * preDivider * postDivider);
    }
    now.dealiasing = (m_registers.value(s_modeRegister) & s_dealiasingBit) != 0;
    uint64_t period = bits(m_registers.value(s_periodRegister), 21, 0);
    if (bits(m_registers.value(s_selectorRegister), 11, 8) == 15)
        period /= 2;
    // After a reset this is 4 x 4 x 100000 = 1600000 cycles, which at 48 MHz is 33333
    // microseconds, the fraction dropped. Dealiasing makes it 50000.
    const uint64_t cycles =
            (now.dealiasing ? 6 : 4) * bits(m_registers.value(s_framesRegister), 7, 4) * period;
    if (clock > 0.0F)
        now.framePeriodMicros = cycles / static_cast<uint64_t>(clock);
    now.streaming = (m_registers.value(s_streamRegister) & 1U) != 0;
    return now;
}

// The context must point to a CdkSensorModel, because the cast from void* checks nothing.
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

// Goes around watchStrobe as well as the log: setting the strobe bit here does not latch the PLL.
void CdkSensorModel::setSensorRegister(uint32_t address, uint32_t value)
{
    m_registers.set(address, value & 0xFFFFFF);
}

// Tells a device that was never written from one that received 0; a read transfer answers 0 for
// both.
std::optional<uint8_t> CdkSensorModel::deviceByte(uint16_t device) const
{
    const auto entry = m_deviceBytes.find(device);
    if (entry == m_deviceBytes.end())
        return std::nullopt;
    return entry->second;
}

// Failed writes are included, with the bytes that were attempted, so check result before taking
// one as stored.
std::vector<CdkSensorModel::Transfer> CdkSensorModel::writes() const
{
    std::vector<Transfer> writes;
    for (const Transfer& logged : m_transfers) {
        if (logged.direction == Direction::WRITE)
            writes.push_back(logged);
    }
    return writes;
}

// Order matters: an earlier failure that strikes ends the search before later ones see the
// transfer.
void CdkSensorModel::fail(Failure failure)
{
    m_failures.push_back(failure);
}

// Changes the counters, so it must run once per transfer. With after 2 and count 1, two matches
// pass, the third fails and the fourth passes again.
std::optional<ErrorCode> CdkSensorModel::injectedFailure(Direction direction, uint16_t device,
                                                         uint32_t registerAddress)
{
    for (Failure& failure : m_failures) {
        if ((failure.direction && *failure.direction != direction) ||
            (failure.device && *failure.device != device) ||
            (failure.registerAddress && *failure.registerAddress != registerAddress) || failure.count == 0)
            continue;
        // The search goes on after counting down, so one transfer can use up a pass in several
        // failures.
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
    // Taken before the outcome is known, so that a refused write still shows its bytes; a failed
    // read is logged with none.
    if (direction == Direction::WRITE && data)
        logged.bytes.assign(data, data + length);
    const bool sensorRegisters = device == s_lowRegisters || device == s_highRegisters;
    // Stands first, so even a request the model would refuse anyway counts against a matching
    // failure.
    if (const auto injected = injectedFailure(direction, device, registerAddress)) {
        logged.result = *injected;
    } else if (!data || registerAddress > 0xFF) {
        logged.result = ERROR_CODE_IO;
    } else if (sensorRegisters && length == s_registerBytes) {
        const uint32_t address = registerAddress + (device == s_highRegisters ? s_highStart : 0);
        if (direction == Direction::WRITE) {
            // The old value has to be fetched before the write, or watchStrobe could not see the
            // bit rise.
            const uint32_t before = m_registers.value(address);
            // Bytes 25 08 00 make 0x000825.
            const uint32_t after = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16;
            m_registers.write(address, after);
            watchStrobe(address, before, after);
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
    // Every branch ends here, which is what puts each transfer into the log. The result is read
    // back from the stored entry because logged has been moved from.
    m_transfers.push_back(std::move(logged));
    return m_transfers.back().result;
}

} // namespace Kestravion::CameraModel
