// Tests of the interpreter core: register fields through the callbacks, the last-error text, range queries
// and their sizes, the system-state record's bounds, and the sensor arithmetic.
#include "plugins/cdk/SensorHarness.h"
#include "plugins/cdk/interp-a/QVGAAParameters.h"
#include "plugins/cdk/interpreter/SensorArithmetic.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Fields at the edges of the two devices and inside a register whose other bits hold values.
constexpr std::array<SubRegisterRow, 3> s_edgeRows{{
        {1, 60, 7, 4, 0},
        {2, 255, 7, 0, 0},
        {3, 256, 7, 0, 0},
}};

// The QVGA-A interpreter over a register table of edge fields.
class EdgeInterpreter final : public TICDKParameterInterpreter
{
public:
    EdgeInterpreter()
        : TICDKParameterInterpreter(s_description)
    {}
    ErrorCode writeSystemState(const unsigned char* data, unsigned int size) override
    {
        return applySystemState(data, size);
    }

private:
    static constexpr std::array<uint16_t, 1> s_sensorVersions{1};
    static inline const SensorDescription s_description{
            .hardware = {25 - 1, {2, 1}, 3, s_sensorVersions},
            .registers = s_edgeRows,
            .makeParameters = makeQVGAAParameters,
            .fields = s_qvgaAFields,
            .systemState = {},
    };
};

class RegisterFieldTest : public testing::Test
{
protected:
    RegisterFieldTest()
    {
        EXPECT_EQ(m_interpreter.initialize(&m_model, CdkSensorModel::readRegister,
                                           CdkSensorModel::writeRegister, s_cdkIds, boardsOf(Sensor::QVGA_A)),
                  ERROR_CODE_OK);
    }

    CdkSensorModel m_model{Sensor::QVGA_A};
    EdgeInterpreter m_interpreter;
};

TEST_F(RegisterFieldTest, AddressesBelow256GoToTheFirstDeviceTheOthersToTheSecond)
{
    ASSERT_EQ(m_interpreter.writeRegisterField(2, 0x11), ERROR_CODE_OK);
    ASSERT_EQ(m_interpreter.writeRegisterField(3, 0x22), ERROR_CODE_OK);
    using Transfer = CdkSensorModel::Transfer;
    using Direction = CdkSensorModel::Direction;
    EXPECT_THAT(m_model.transfers(),
                ElementsAre(Transfer{Direction::READ, 0x5C, 0xFF, {0, 0, 0}, ERROR_CODE_OK},
                            Transfer{Direction::WRITE, 0x5C, 0xFF, {0x11, 0, 0}, ERROR_CODE_OK},
                            Transfer{Direction::READ, 0x58, 0x00, {0, 0, 0}, ERROR_CODE_OK},
                            Transfer{Direction::WRITE, 0x58, 0x00, {0x22, 0, 0}, ERROR_CODE_OK}));
}

TEST_F(RegisterFieldTest, AWriteReplacesOnlyTheFieldsBits)
{
    m_model.setSensorRegister(60, 0x12343C);
    ASSERT_EQ(m_interpreter.writeRegisterField(1, 0xA), ERROR_CODE_OK);
    EXPECT_EQ(m_model.sensorRegister(60), 0x1234ACu);
    uint32_t value = 0;
    ASSERT_EQ(m_interpreter.readRegisterField(1, &value), ERROR_CODE_OK);
    EXPECT_EQ(value, 0xAu);
}

TEST_F(RegisterFieldTest, AValueAboveTheMaskIsRefusedWithoutATransfer)
{
    uint32_t max = 0;
    ASSERT_EQ(m_interpreter.getRegisterFieldMax(1, &max), ERROR_CODE_OK);
    EXPECT_EQ(max, 0xFu);
    EXPECT_EQ(m_interpreter.writeRegisterField(1, max + 1), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_model.transfers(), IsEmpty());
    EXPECT_EQ(m_interpreter.writeRegisterField(1, max), ERROR_CODE_OK);
}

TEST_F(RegisterFieldTest, AFailedReadWritesNothingAndAFailedWriteIsReturned)
{
    m_model.fail({.direction = CdkSensorModel::Direction::READ, .code = ERROR_CODE_IO});
    EXPECT_EQ(m_interpreter.writeRegisterField(1, 3), ERROR_CODE_IO);
    EXPECT_THAT(m_model.writes(), IsEmpty());
    m_model.fail({.direction = CdkSensorModel::Direction::WRITE, .code = static_cast<ErrorCode>(-7)});
    EXPECT_EQ(m_interpreter.writeRegisterField(1, 3), static_cast<ErrorCode>(-7));
}

TEST_F(RegisterFieldTest, FieldsOutsideTheTableAreNotSupported)
{
    uint32_t value = 0;
    EXPECT_EQ(m_interpreter.readRegisterField(4, &value), ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(m_interpreter.writeRegisterField(4, 0), ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(m_interpreter.getRegisterFieldMax(4, &value), ERROR_CODE_NOT_SUPPORTED);
    m_interpreter.dispose();
    EXPECT_EQ(m_interpreter.readRegisterField(1, &value), ERROR_CODE_NOT_SUPPORTED);
}

// The product tables' rows where the register map's edge cases fall.
TEST(SensorRegisterTables, FieldsReachTheirRegisters)
{
    struct Case
    {
        Sensor sensor;
        uint32_t field;
        uint16_t device;
        uint32_t index;
        uint32_t max;
    };
    const Case cases[] = {
            {Sensor::QVGA_A, 72, 0x58, 128, 1},         {Sensor::QVGA_A, 238, 0x5C, 2, 1},
            {Sensor::QVGA_A, 373, 0x5C, 76, 63},        {Sensor::QVGA_A, 292, 0x5C, 2, 15},
            {Sensor::QVGA_A, 501, 0x58, 130, 0x3FFFFF}, {Sensor::QVGA_D, 22, 0x58, 128, 1},
            {Sensor::QVGA_D, 19, 0x58, 2, 1},           {Sensor::QVGA_D, 184, 0x5C, 76, 63},
            {Sensor::QVGA_D, 75, 0x5C, 2, 15},          {Sensor::QVGA_D, 146, 0x58, 15, 3},
            {Sensor::QVGA_D, 179, 0x58, 15, 7},         {Sensor::QVGA_D, 3, 0x58, 130, 0x3FFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.sensor) << " field " << c.field);
        SensorHarness harness(c.sensor);
        uint32_t max = 0;
        ASSERT_EQ(harness.interpreter().getRegisterFieldMax(c.field, &max), ERROR_CODE_OK);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(harness.interpreter().writeRegisterField(c.field, max + 1), ERROR_CODE_OUT_OF_RANGE);
        EXPECT_THAT(harness.model().transfers(), IsEmpty());
        ASSERT_EQ(harness.interpreter().writeRegisterField(c.field, max), ERROR_CODE_OK);
        const auto writes = harness.model().writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].device, c.device);
        EXPECT_EQ(writes[0].registerAddress, c.index);
    }
}

TEST(SensorRegisterTables, ADealiasingSwitchKeepsTheFieldsSharingItsRegister)
{
    SensorHarness harness(Sensor::QVGA_D);
    const uint32_t before = harness.model().sensorRegister(2);
    ASSERT_EQ(harness.interpreter().writeRegisterField(108, 1), ERROR_CODE_OK);
    EXPECT_EQ(harness.model().sensorRegister(2), before | 1u << 23);
    EXPECT_EQ(harness.field(75), 1u);
    EXPECT_EQ(harness.field(89), 4u);
    EXPECT_EQ(harness.field(96), 3u);
    ASSERT_EQ(harness.interpreter().writeRegisterField(1, 8), ERROR_CODE_OK);
    EXPECT_EQ(harness.field(2), 4u);
}

TEST(InterpreterLastError, IsHandedOutOnceAndSizedFirst)
{
    SensorHarness harness(Sensor::QVGA_A);
    TICDKParameterInterpreter& interpreter = harness.interpreter();
    unsigned int length = 0;
    EXPECT_EQ(interpreter.getLastError(nullptr, &length), ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 1u);

    EXPECT_EQ(interpreter.writeParameter<int>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 3), ERROR_CODE_OUT_OF_RANGE);
    // An undefined parameter leaves the earlier text.
    int value = 0;
    EXPECT_EQ(interpreter.readParameter(PARAMETER_TYPE_CAMERA_MODE, &value), ERROR_CODE_NOT_SUPPORTED);
    length = 0;
    EXPECT_EQ(interpreter.getLastError(nullptr, &length), ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, std::string("failed to write parameter 4").size() + 1);
    // A buffer of exactly the text's length, without room for the zero byte, is still too small.
    std::string text(length - 1, 'x');
    unsigned int shortLength = length - 1;
    EXPECT_EQ(interpreter.getLastError(text.data(), &shortLength), ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(harness.lastError(), "failed to write parameter 4");
    EXPECT_EQ(harness.lastError(), "");
}

TEST(InterpreterRanges, SizesAndFailuresFollowTheSizeProtocol)
{
    SensorHarness harness(Sensor::QVGA_D);
    TICDKParameterInterpreter& interpreter = harness.interpreter();
    unsigned int length = 0;
    EXPECT_EQ(interpreter.getParameterRange(PARAMETER_TYPE_REGION_OF_INTEREST, nullptr, &length),
              ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 53u);
    EXPECT_EQ(harness.lastError(), "Failed to marshal range for parameter 13");
    std::vector<uint8_t> form(53, 0xEE);
    length = 52;
    EXPECT_EQ(interpreter.getParameterRange(PARAMETER_TYPE_REGION_OF_INTEREST, form.data(), &length),
              ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 53u);
    EXPECT_EQ(form[0], 0xEE);
    ASSERT_EQ(interpreter.getParameterRange(PARAMETER_TYPE_REGION_OF_INTEREST, form.data(), &length),
              ERROR_CODE_OK);
    EXPECT_EQ(form[0], PARAMETER_RANGE_TYPE_REGION_OF_INTEREST);
    // A buffer that is large enough but absent is refused, never written.
    EXPECT_EQ(interpreter.getParameterRange(PARAMETER_TYPE_REGION_OF_INTEREST, nullptr, &length),
              ERROR_CODE_INVALID_ARGUMENT);

    EXPECT_EQ(interpreter.getParameterRange(PARAMETER_TYPE_RANGE, form.data(), &length),
              ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(harness.lastError(), "Could not get range for parameter 12");
    EXPECT_EQ(interpreter.getParameterRange(PARAMETER_TYPE_CAMERA_MODE, form.data(), &length),
              ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(harness.lastError(), "Parameter 16 not defined");
}

TEST(InterpreterRanges, TheSetsOfEachSensor)
{
    struct Case
    {
        Sensor sensor;
        ParameterType type;
        std::vector<int> values;
    };
    const Case cases[] = {
            {Sensor::QVGA_A, PARAMETER_TYPE_MIXING_SIGNALS_MODE, {2, 3, 0, 1}},
            {Sensor::QVGA_D, PARAMETER_TYPE_MIXING_SIGNALS_MODE, {0, 2, 3}},
            {Sensor::QVGA_D, PARAMETER_TYPE_MICRO_FRAME_NUMBER, {1, 2, 4, 8}},
            {Sensor::QVGA_A, PARAMETER_TYPE_RAW_OUTPUT_MODE, {3, 4, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.sensor) << " parameter " << c.type);
        SensorHarness harness(c.sensor);
        unsigned int length = 64;
        std::vector<uint8_t> form(length);
        ASSERT_EQ(harness.interpreter().getParameterRange(c.type, form.data(), &length), ERROR_CODE_OK);
        const Utils::SmartPtr<ParameterRangeBaseInternal> range(
                unmarshalParameterRange(PARAMETER_VALUE_TYPE_INT, form.data(), 3 + 4 * c.values.size()));
        const auto* set = dynamic_cast<ParameterDiscreteSetInternal<int>*>(range.get());
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->getSupportedValues(), c.values);
    }
}

TEST(InterpreterQueries, AnswerForDefinedParametersOnly)
{
    SensorHarness harness(Sensor::QVGA_A);
    int unit = 0;
    int mode = 0;
    ASSERT_EQ(harness.interpreter().getUnitType(PARAMETER_TYPE_INTEGRATION_TIME, &unit), ERROR_CODE_OK);
    EXPECT_EQ(unit, UNIT_TYPE_MILLISECONDS);
    ASSERT_EQ(harness.interpreter().getAccessMode(PARAMETER_TYPE_MIXING_VOLTAGE, &mode), ERROR_CODE_OK);
    EXPECT_EQ(mode, ACCESS_MODE_WRITE_ONLY);
    EXPECT_EQ(harness.interpreter().getUnitType(PARAMETER_TYPE_CAMERA_MODE, &unit), ERROR_CODE_NOT_SUPPORTED);

    TICDK_ParamInterp_QVGAAImpl fresh;
    int valueType = 0;
    ASSERT_EQ(fresh.getValueType(PARAMETER_TYPE_REGION_OF_INTEREST, &valueType), ERROR_CODE_OK);
    EXPECT_EQ(valueType, PARAMETER_VALUE_TYPE_REGION_OF_INTEREST);
    EXPECT_EQ(fresh.getValueType(PARAMETER_TYPE_FRAME_RATE, &valueType), ERROR_CODE_NOT_SUPPORTED);
}

TEST(SystemStateRecord, EntriesAreReadWithinTheRecordOnly)
{
    SensorHarness harness(Sensor::QVGA_A);
    TICDKParameterInterpreter& interpreter = harness.interpreter();
    ParameterValueMap values;
    StateRecord twice;
    twice.add(PARAMETER_TYPE_FRAME_RATE, 30.0f).add(PARAMETER_TYPE_FRAME_RATE, 25.0f);
    ASSERT_EQ(interpreter.unmarshalValues(values, twice.bytes().data(), twice.bytes().size()), ERROR_CODE_OK);
    const auto* rate = dynamic_cast<ParameterValueImpl<float>*>(values.at(PARAMETER_TYPE_FRAME_RATE).get());
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->getValue(), 25.0f);

    const uint8_t unknown[] = {16, 0, 0, 0, 0};
    EXPECT_EQ(interpreter.unmarshalValues(values, unknown, sizeof unknown), ERROR_CODE_NOT_SUPPORTED);

    // A value that runs past the record: refused whole, and nothing reaches the sensor.
    StateRecord cut;
    cut.add(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 8).add(PARAMETER_TYPE_REGION_OF_INTEREST, {0, 0, 320, 240});
    for (const std::size_t length : {cut.bytes().size() - 1, std::size_t{6}, std::size_t{1}}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(interpreter.writeSystemState(cut.bytes().data(), static_cast<unsigned int>(length)),
                  ERROR_CODE_INVALID_ARGUMENT);
        EXPECT_EQ(harness.lastError(), "failed to unmarshal data");
        EXPECT_EQ(interpreter.readSystemState(cut.bytes().data(), static_cast<unsigned int>(length)),
                  ERROR_CODE_INVALID_ARGUMENT);
    }
    EXPECT_THAT(harness.model().transfers(), IsEmpty());
}

TEST(SensorArithmetic, ToUnsignedTruncatesAndRefusesWhat32BitsCannotHold)
{
    struct Case
    {
        float value;
        ErrorCode result;
        uint32_t converted;
    };
    const Case cases[] = {
            {2.9f, ERROR_CODE_OK, 2},
            {-2.9f, ERROR_CODE_OK, 0xFFFFFFFE},
            {std::numeric_limits<float>::infinity(), ERROR_CODE_OK, 0},
            {-std::numeric_limits<float>::infinity(), ERROR_CODE_OK, 0},
            {std::numeric_limits<float>::quiet_NaN(), ERROR_CODE_OK, 0},
            {4294967040.0f, ERROR_CODE_OK, 4294967040u},
            {4294967296.0f, ERROR_CODE_OUT_OF_RANGE, 7},
            {-2147483648.0f, ERROR_CODE_OK, 0x80000000u},
            {-3.0e9f, ERROR_CODE_OUT_OF_RANGE, 7},
            {1.0e30f, ERROR_CODE_OUT_OF_RANGE, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        uint32_t converted = 7;
        EXPECT_EQ(toUnsigned(c.value, &converted), c.result);
        EXPECT_EQ(converted, c.converted);
    }
}

TEST(SensorArithmetic, FixedPointFormsOfTheCalibrationRegisters)
{
    const std::pair<int16_t, uint32_t> to12[] = {{100, 12}, {-100, 0xFF3}, {-1, 0xFFF}, {16384, 0x800}};
    for (const auto& [value, field] : to12)
        EXPECT_EQ(toRegister12(value), field) << value;
    const std::pair<uint32_t, int16_t> from12[] = {{0x123, 2328}, {0x800, -16384}, {0xFFF, -8}};
    for (const auto& [field, value] : from12)
        EXPECT_EQ(fromRegister12(field), value) << field;
    const std::pair<float, uint32_t> to17[] = {
            {1.0f, 2}, {-1.0f, 0x1FFFE}, {-0.25f, 0x1FFFF}, {100.3f, 0xC9}};
    for (const auto& [value, expected] : to17) {
        uint32_t field = 0;
        EXPECT_EQ(toRegister17Half(value, &field), ERROR_CODE_OK);
        EXPECT_EQ(field, expected) << value;
    }
    uint32_t field = 0;
    EXPECT_EQ(toRegister17Half(1.0e10f, &field), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_EQ(fromRegister17Half(0x1FFFF), -0.5f);
    EXPECT_EQ(fromRegister17Half(0xC9), 100.5f);
}

} // namespace
} // namespace Kestravion::Test
