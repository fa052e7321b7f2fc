// What the interpreter suites share: an interpreter of either sensor initialised on its board set over the
// sensor model, field values read straight from the model's registers, and the fields a call wrote.
#pragma once

#include "camera-model/CdkSensorModel.h"
#include "plugins/cdk/interp-a/QVGAARegisterTable.h"
#include "plugins/cdk/interp-a/TICDK_ParamInterp_QVGAAImpl.h"
#include "plugins/cdk/interp-d/QVGADRegisterTable.h"
#include "plugins/cdk/interp-d/TICDK_ParamInterp_QVGADImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::Test {

using CameraModel::CdkSensorModel;
using Sensor = CdkSensorModel::Sensor;

// The board sets each library accepts: CDK board ids, controller firmware, controller and sensor boards.
inline constexpr HardwareIDs s_cdkIds{0x0451, 0x9100, 0, 0};

// The values must pass the interpreter's check in initialize, or each fixture built on them
// reports a failure. Anything other than QVGA_A gets the second set; interpreterOf and rows branch
// the same way, so a new sensor has to be added to all of them together.
inline HardwareVersionInternal boardsOf(Sensor sensor)
{
    HardwareVersionInternal version;
    version.tofFirmwareLoaded = true;
    version.controllerBoard.present = true;
    version.sensorBoard.present = true;
    if (sensor == Sensor::QVGA_A) {
        version.tofFirmwareVersion = 25;
        version.controllerBoard.moduleType = 2;
        version.controllerBoard.hwVersion = 1;
        version.sensorBoard.moduleType = 3;
        version.sensorBoard.hwVersion = 1;
    } else {
        version.tofFirmwareVersion = 0x102;
        version.controllerBoard.moduleType = 0x102;
        version.controllerBoard.hwVersion = 0x2000;
        version.sensorBoard.moduleType = 0x103;
        version.sensorBoard.hwVersion = 0x1100;
    }
    return version;
}

inline const char* nameOf(Sensor sensor)
{
    return sensor == Sensor::QVGA_A ? "QVGA_A" : "QVGA_D";
}

// Returned as the base type, so the tests run the same calls on either sensor.
inline std::unique_ptr<TICDKParameterInterpreter> interpreterOf(Sensor sensor)
{
    if (sensor == Sensor::QVGA_A)
        return std::make_unique<TICDK_ParamInterp_QVGAAImpl>();
    return std::make_unique<TICDK_ParamInterp_QVGADImpl>();
}

// One interpreter over one sensor model, initialised on the sensor's own boards unless told otherwise.
class SensorHarness
{
public:
    // Takes the boards separately, so a test can pass a set of its own and look at the result
    // through initialized(). The interpreter is given the address of m_model and works on it in
    // later calls, so the harness must stay where it was built.
    explicit SensorHarness(Sensor sensor, const HardwareVersionInternal& version)
        : m_sensor(sensor)
        , m_model(sensor)
        , m_interpreter(interpreterOf(sensor))
    {
        // The result is kept rather than asserted, because a refusal can be what a test expects.
        m_initialized = m_interpreter->initialize(&m_model, CdkSensorModel::readRegister,
                                                  CdkSensorModel::writeRegister, s_cdkIds, version);
    }
    explicit SensorHarness(Sensor sensor)
        : SensorHarness(sensor, boardsOf(sensor))
    {}

    ErrorCode initialized() const { return m_initialized; }
    TICDKParameterInterpreter& interpreter() { return *m_interpreter; }
    CdkSensorModel& model() { return m_model; }

    std::span<const SubRegisterRow> rows() const
    {
        if (m_sensor == Sensor::QVGA_A)
            return s_qvgaARegisters;
        return s_qvgaDRegisters;
    }
    const SubRegisterRow& row(uint32_t field) const
    {
        const auto rows = this->rows();
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [field](const SubRegisterRow& row) { return row.field == field; });
        // An ASSERT cannot be used in a function that returns a value. The failure is recorded and
        // the first row returned, so that the reference is valid even for an unknown field.
        EXPECT_NE(found, rows.end()) << "no field " << field;
        return found == rows.end() ? rows.front() : *found;
    }

    // A field's value in the model, without a transfer.
    uint32_t field(uint32_t number) const
    {
        const SubRegisterRow& row = this->row(number);
        return (m_model.sensorRegister(row.address) >> row.lsb) & fieldMask(row);
    }
    // Changes only the field's own bits and keeps the rest of the register. Excess bits of the
    // value are cut off: for a 4-bit field at bit 4 the mask is 0xF0, so 0x12 becomes 0x120 and is
    // stored as 0x20.
    void setField(uint32_t number, uint32_t value)
    {
        const SubRegisterRow& row = this->row(number);
        const uint32_t mask = fieldMask(row) << row.lsb;
        m_model.setSensorRegister(row.address, (m_model.sensorRegister(row.address) & ~mask) |
                                                       ((value << row.lsb) & mask));
    }

    // The writes since the last clear, each as the register it went to ("r<address>") or the device byte
    // ("0x2a=0x7f").
    std::vector<std::string> writes() const
    {
        std::vector<std::string> writes;
        for (const CdkSensorModel::Transfer& transfer : m_model.writes()) {
            // The registers are spread over two device addresses, and the second one counts from
            // 256: its address 128 is shown as r384. For other devices only the first byte is
            // shown, or 0 if the transfer had none.
            if (transfer.device == CdkSensorModel::s_lowRegisters)
                writes.push_back("r" + std::to_string(transfer.registerAddress));
            else if (transfer.device == CdkSensorModel::s_highRegisters)
                writes.push_back("r" + std::to_string(transfer.registerAddress + 256));
            else
                writes.push_back(
                        deviceWrite(transfer.device, transfer.bytes.empty() ? 0 : transfer.bytes[0]));
        }
        return writes;
    }
    // What writes() shows for writes of these fields.
    std::vector<std::string> registersOf(std::initializer_list<uint32_t> fields) const
    {
        // Order and repeats are kept, so a strobe is listed by naming its field twice. Fields that
        // share a register give equal entries.
        std::vector<std::string> registers;
        for (const uint32_t field : fields)
            registers.push_back("r" + std::to_string(row(field).address));
        return registers;
    }
    static std::string deviceWrite(uint16_t device, uint8_t value)
    {
        // The longest text, 0xffff=0xff, takes 11 characters and the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "0x%02x=0x%02x", device, value);
        return text;
    }

    // The last error, handed out.
    std::string lastError()
    {
        // The first call passes no buffer and only fetches the length; the second fills a string
        // of that size, and its result decides.
        unsigned int length = 0;
        m_interpreter->getLastError(nullptr, &length);
        std::string text(length, '\0');
        if (m_interpreter->getLastError(text.data(), &length) != ERROR_CODE_OK)
            return "no text";
        // The length counts the terminating zero, which does not belong in the string.
        text.resize(length - 1);
        return text;
    }

private:
    const Sensor m_sensor;
    CdkSensorModel m_model;
    // Declared after the model, so it is destroyed first and the model outlives it.
    std::unique_ptr<TICDKParameterInterpreter> m_interpreter;
    ErrorCode m_initialized = ERROR_CODE_OK;
};

// A fixture of one sensor's interpreter, initialised on its boards.
class SensorTest : public testing::Test
{
protected:
    explicit SensorTest(Sensor sensor)
        : m_harness(sensor)
    {
        EXPECT_EQ(m_harness.initialized(), ERROR_CODE_OK);
    }

    TICDKParameterInterpreter& interpreter() { return m_harness.interpreter(); }
    // The literal's type picks the overload and with it the parameter type: 18.0f writes a float,
    // 4 an int. A bool would be promoted to int, so bool parameters are written through
    // interpreter() directly.
    ErrorCode write(ParameterType type, float value)
    {
        return interpreter().writeParameter<float>(type, value);
    }
    ErrorCode write(ParameterType type, int value) { return interpreter().writeParameter<int>(type, value); }
    float readFloat(ParameterType type)
    {
        // Returned as it is if the read fails without setting it, so that such a failure is not
        // mistaken for a frequency of 0.
        float value = -1.0f;
        EXPECT_EQ(interpreter().readParameter(type, &value), ERROR_CODE_OK);
        return value;
    }
    // The sub-frame count, set through a state that only turns dealiasing on (6) or off (4); the log is
    // cleared afterwards.
    void setSubFrames(int count);

    SensorHarness m_harness;
};

// A system-state record as a host builds it: entries of an id byte and the value.
class StateRecord
{
public:
    // Adds five bytes: the id, then the value in the host's byte order. Returning the record lets
    // calls be chained.
    StateRecord& add(ParameterType type, float value)
    {
        m_bytes.push_back(static_cast<uint8_t>(type));
        append(&value, 4);
        return *this;
    }
    StateRecord& add(ParameterType type, int value)
    {
        m_bytes.push_back(static_cast<uint8_t>(type));
        append(&value, 4);
        return *this;
    }
    StateRecord& add(ParameterType type, bool value)
    {
        m_bytes.push_back(static_cast<uint8_t>(type));
        // True is stored as 0xFF, while value() takes any nonzero byte as true.
        m_bytes.push_back(value ? 0xFF : 0x00);
        return *this;
    }
    StateRecord& add(ParameterType type, RegionOfInterestInternal region)
    {
        m_bytes.push_back(static_cast<uint8_t>(type));
        for (const int32_t value : {region.x, region.y, region.width, region.height}) {
            // Each coordinate is cut to 16 bits, so -2 is stored as 0xFFFE and value() returns it
            // as 65534.
            const auto word = static_cast<uint16_t>(value);
            append(&word, 2);
        }
        return *this;
    }

    // Hands out the record itself, not a copy, so a caller can alter it in place. A later add may
    // move the bytes and invalidate a pointer taken from it.
    std::vector<uint8_t>& bytes() { return m_bytes; }

    // The value of entry type, which must be there.
    template <typename T>
    T value(ParameterType type) const
    {
        // Entries carry no length, so the walk derives it from the id: with a bool entry first,
        // the next id is at 2, and after a float there the following one is at 7. The record must
        // consist of whole entries, and T must match the type the entry was added with.
        for (std::size_t position = 0; position < m_bytes.size();) {
            const std::size_t size = m_bytes[position] == PARAMETER_TYPE_REGION_OF_INTEREST ? 8
                                     : (m_bytes[position] == PARAMETER_TYPE_DEALIASING_ON ||
                                        m_bytes[position] == PARAMETER_TYPE_STREAM_ENABLE)
                                             ? 1
                                             : 4;
            if (m_bytes[position] == type) {
                T result{};
                if constexpr (std::is_same_v<T, bool>) {
                    result = m_bytes[position + 1] != 0;
                } else if constexpr (std::is_same_v<T, RegionOfInterestInternal>) {
                    uint16_t words[4];
                    std::memcpy(words, &m_bytes[position + 1], 8);
                    result = {words[0], words[1], words[2], words[3]};
                } else {
                    // Copied bytewise because the value follows a single id byte and may be
                    // unaligned.
                    std::memcpy(&result, &m_bytes[position + 1], 4);
                }
                return result;
            }
            position += 1 + size;
        }
        // Marks the test as failed but lets it go on with a default value, since this function has
        // to return one.
        ADD_FAILURE() << "no entry " << type;
        return T{};
    }

private:
    void append(const void* value, std::size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }

    std::vector<uint8_t> m_bytes;
};

// Defined down here because it needs the complete StateRecord. Any count but 6 turns dealiasing
// off, so the check of getSubFrameCount fails for counts other than 4 and 6.
inline void SensorTest::setSubFrames(int count)
{
    StateRecord state;
    state.add(PARAMETER_TYPE_DEALIASING_ON, count == 6);
    ASSERT_EQ(interpreter().writeSystemState(state.bytes().data(), state.bytes().size()), ERROR_CODE_OK);
    ASSERT_EQ(interpreter().getSubFrameCount(), count);
    m_harness.model().clearTransfers();
}

} // namespace Kestravion::Test
