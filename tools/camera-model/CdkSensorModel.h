// The sensor side of a CDK board as its parameter interpreter reaches it: the sensor's 24-bit register files
// at I2C 0x5C and 0x58, the voltage devices and the stream switch, behind a pair of RegisterCallbacks.
#pragma once

#include "RegisterFile.h"
#include "plugin-framework/configurations/ParameterTypes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Kestravion::CameraModel {

// Registers 0 to 255 of the sensor are at device 0x5C, 256 to 511 at 0x58 (index: the low 8 bits), each
// moved as 3 bytes, least significant first, and preset to the sensor's reset values. The byte devices take
// one byte each: the left, right and mixing voltages at 0x2A, 0x2B and 0x28 (register 0x11), the stream
// switch at 0x21 (register 3). Any other device, register or length answers ERROR_CODE_IO, as a chip that
// does not acknowledge. Every transfer is logged, failed ones too; failures are injected on demand.
//
// What the sensor measures with (measurement) comes from its registers as its timing controller runs them:
// the modulation PLL runs the multiplier and dividers it latched at the last rise of its update strobe
// (bit 0 of register 52 on the QVGA-A, bit 2 of register 258 on the QVGA-D), the reset values until then.
//
// Threads: none of its own and no lock; one thread at a time calls it (the callbacks run on the thread that
// called into the interpreter).
class CdkSensorModel
{
public:
    enum class Sensor
    {
        QVGA_A,
        QVGA_D,
    };

    enum class Direction
    {
        READ,
        WRITE,
    };

    struct Transfer
    {
        Direction direction = Direction::READ;
        uint16_t device = 0;
        uint32_t registerAddress = 0;
        std::vector<uint8_t> bytes; // what was written, or what the read answered
        ErrorCode result = ERROR_CODE_OK;

        bool operator==(const Transfer&) const = default;
    };

    // Transfers matching every given item fail with code instead of reaching the model: the first `after`
    // matches pass, the next `count` fail. A failed write stores nothing; a failed read leaves the caller's
    // bytes as they were.
    struct Failure
    {
        std::optional<Direction> direction = std::nullopt;
        std::optional<uint16_t> device = std::nullopt;
        std::optional<uint32_t> registerAddress = std::nullopt;
        unsigned int after = 0;
        unsigned int count = 1;
        ErrorCode code = ERROR_CODE_IO;
    };

    static constexpr uint16_t s_lowRegisters = 0x5C;
    static constexpr uint16_t s_highRegisters = 0x58;
    static constexpr uint16_t s_leftVoltage = 0x2A;
    static constexpr uint16_t s_rightVoltage = 0x2B;
    static constexpr uint16_t s_mixingVoltage = 0x28;
    static constexpr uint32_t s_voltageRegister = 0x11;
    static constexpr uint16_t s_streamSwitch = 0x21;
    static constexpr uint32_t s_streamSwitchRegister = 3;

    // How the sensor measures now. Modulation: the QVGA-A's PLL makes clock x M / (3 x P x D) (register 51
    // the clock in MHz; 52 M in bits 9:1 and P in 19:11; 53 D in 4:0), the QVGA-D's clock x m / (2 x n x a x
    // c) (268 m in 21:16; 271 a in 1:0 and c in 6:4; 387 the sub-frame count n in 3:0), 0 when a divider is
    // 0. A frame lasts the frame period (386, clock cycles; halved while register 37's selector, bits 11:8,
    // is 15) times the micro-frames (387, bits 7:4) times 4 sub-frames, 6 with dealiasing on (register 2,
    // bit 23). It streams while register 384's bit 0 is set.
    struct Measurement
    {
        float modulationMHz = 0.0F;
        bool dealiasing = false;
        // 0 for a clock of 0.
        uint64_t framePeriodMicros = 0;
        bool streaming = false;
    };

    explicit CdkSensorModel(Sensor sensor);

    // The callbacks, with this model as their context.
    static ErrorCode readRegister(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                  unsigned char* data, uint32_t length);
    static ErrorCode writeRegister(void* context, uint16_t deviceAddress, uint32_t registerAddress,
                                   unsigned char* data, uint32_t length);

    // A sensor register by its address (0 to 511), without a transfer.
    uint32_t sensorRegister(uint32_t address) const;
    void setSensorRegister(uint32_t address, uint32_t value);
    // The last byte a byte device received; none before the first.
    std::optional<uint8_t> deviceByte(uint16_t device) const;
    Measurement measurement() const;
    // Back to the reset values, with no byte received, an empty log and no failure pending.
    void reset();

    const std::vector<Transfer>& transfers() const { return m_transfers; }
    // The writes alone, in order.
    std::vector<Transfer> writes() const;
    void clearTransfers() { m_transfers.clear(); }
    void fail(Failure failure);

private:
    ErrorCode transfer(Direction direction, uint16_t device, uint32_t registerAddress, unsigned char* data,
                       uint32_t length);
    std::optional<ErrorCode> injectedFailure(Direction direction, uint16_t device, uint32_t registerAddress);
    // Latches the PLL settings when a write to address raises the update strobe.
    void watchStrobe(uint32_t address, uint32_t before, uint32_t after);
    void latchPll();

    const Sensor m_sensor;
    RegisterFile m_registers; // by sensor address
    // The PLL's registers as last latched: QVGA-A 52 and 53, QVGA-D 268 and 271.
    uint32_t m_pllLatched[2] = {};
    std::map<uint16_t, uint8_t> m_deviceBytes;
    std::vector<Transfer> m_transfers;
    std::vector<Failure> m_failures;
};

} // namespace Kestravion::CameraModel
