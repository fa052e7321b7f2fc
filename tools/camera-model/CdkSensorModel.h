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

    const Sensor m_sensor;
    RegisterFile m_registers; // by sensor address
    std::map<uint16_t, uint8_t> m_deviceBytes;
    std::vector<Transfer> m_transfers;
    std::vector<Failure> m_failures;
};

} // namespace Kestravion::CameraModel
