// Tests of writeCalibration, readCalibration and getPhaseScaling of both interpreters against the sensor
// model: the fields of phase offsets and temperature calibrations and what they read back as, the refusals
// that write nothing, the size protocol, and the phase scaling of a dealiasing setting.
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugins/cdk/SensorHarness.h"
#include "rom/calibration/Configuration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FloatEq;
using testing::IsEmpty;

// The calibration fields of a sensor: phase offset disable, first and second offset, temperature disable,
// illumination and sensor reference, coefficient 0 and its copy, coefficient 1 and its copy.
struct CalibrationFields
{
    // Selects the sensor model the harness emulates and also names the test instance.
    Sensor sensor;
    // Field numbers differ between the two sensors but their order may not: the tests index by
    // position, and the expected arrays use the same order.
    std::array<uint32_t, 10> fields;
    // Dealiasing enable, scaling off, the two ratio terms and the shift.
    std::array<uint32_t, 5> scaling;
};

// Leaves the temperature members at their defaults, which is how a record without temperature
// compensation is expressed; after writing it, the algorithm reads back as TEMP_NONE.
ROM::Configuration calibration(int16_t offset1, int16_t offset2)
{
    ROM::Configuration configuration;
    configuration.m_phaseOffset1 = ROM::PhaseOffset(offset1);
    configuration.m_phaseOffset1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_phaseOffset2 = ROM::PhaseOffset(offset2);
    configuration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_USER;
    return configuration;
}

// Builds on valid phase offsets, so a refused temperature part also shows that valid offsets
// beside it are not written. references holds illumination, then sensor; parameters holds
// coefficient 0, then coefficient 1. Neither length is checked here, which lets the refusal cases
// pass wrong counts.
ROM::Configuration temperatureCalibration(std::vector<float> references, std::vector<float> parameters)
{
    ROM::Configuration configuration = calibration(1000, -800);
    configuration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData(std::move(references));
    configuration.m_temperatureCalibration1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_temperatureCompensation1 =
            ROM::TemperatureCompensationData(ROM::TEMP_ONE_FACTOR, std::move(parameters));
    configuration.m_temperatureCompensation1Source = ROM::OBJECT_SOURCE_USER;
    return configuration;
}

class Calibration : public testing::TestWithParam<CalibrationFields>
{
protected:
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a constructor. A
    // failed initialization is recorded and the test body still runs.
    Calibration() { EXPECT_EQ(m_harness.initialized(), ERROR_CODE_OK); }

    // Passes the record through its serialized form, so the interpreter has to parse bytes just as
    // it would from a caller; the vector outlives the call.
    ErrorCode write(const ROM::Configuration& configuration)
    {
        const std::vector<uint8_t> bytes = configuration.serialize();
        return m_harness.interpreter().writeCalibration(bytes.data(),
                                                        static_cast<unsigned int>(bytes.size()));
    }
    // Follows the two-call protocol: a null buffer yields the needed size, then a buffer of that
    // size receives the record. The result can be null, so callers assert on it before looking
    // inside.
    std::unique_ptr<ROM::Configuration> read()
    {
        unsigned int length = 0;
        EXPECT_EQ(m_harness.interpreter().readCalibration(nullptr, &length), ERROR_CODE_BUFFER_TOO_SMALL);
        std::vector<uint8_t> bytes(length);
        EXPECT_EQ(m_harness.interpreter().readCalibration(bytes.data(), &length), ERROR_CODE_OK);
        EXPECT_EQ(length, bytes.size());
        return ROM::Configuration::deserialize(bytes, 0, IO::ParameterInterpreter::createCalibrationObject,
                                               nullptr);
    }
    // Reads the sensor's current field values in the order of CalibrationFields, bypassing
    // readCalibration, so that an error made alike in writing and reading back cannot hide.
    std::array<uint32_t, 10> fields()
    {
        std::array<uint32_t, 10> values{};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = m_harness.field(GetParam().fields[i]);
        return values;
    }

    // Built before the constructor body runs, which is what lets that body query it.
    SensorHarness m_harness{GetParam().sensor};
};

TEST_P(Calibration, PhaseOffsetsWithoutTemperatureCompensation)
{
    // Non-zero values beforehand make the zeros expected below prove that the write clears the
    // references and coefficients, rather than finding them already clear.
    for (std::size_t i = 4; i < 10; ++i)
        m_harness.setField(GetParam().fields[i], 1);
    m_harness.setField(GetParam().fields[0], 1);
    ASSERT_EQ(write(calibration(1000, -800)), ERROR_CODE_OK);
    // Offsets are stored in steps of 8: 1000 / 8 = 125, and -800 / 8 = -100, which in 12-bit two's
    // complement is 4096 - 100 = 3996. The 1 is the temperature disable.
    EXPECT_EQ(fields(), (std::array<uint32_t, 10>{0, 125, 3996, 1, 0, 0, 0, 0, 0, 0}));
    const auto& f = GetParam().fields;
    // The matcher is ordered, so this fixes the sequence of register writes as well as the set.
    EXPECT_THAT(m_harness.writes(), ElementsAreArray(m_harness.registersOf(
                                            {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]})));
    const auto readBack = read();
    ASSERT_NE(readBack, nullptr);
    EXPECT_EQ(readBack->m_phaseOffset1.value, 1000);
    EXPECT_EQ(readBack->m_phaseOffset2.value, -800);
    EXPECT_EQ(readBack->m_temperatureCompensation1.algorithm, ROM::TEMP_NONE);
    EXPECT_THAT(readBack->m_temperatureCalibration1.values, IsEmpty());
    EXPECT_THAT(readBack->m_temperatureCompensation1.parameters, IsEmpty());

    // 1003 is not a multiple of 8: it is stored as 125 and comes back as 1000.
    ASSERT_EQ(write(calibration(1003, 0)), ERROR_CODE_OK);
    EXPECT_EQ(read()->m_phaseOffset1.value, 1000);
}

TEST_P(Calibration, TemperatureReferencesAndCoefficients)
{
    ASSERT_EQ(write(temperatureCalibration({40.7f, 35.2f}, {-1.25f, 1.2f})), ERROR_CODE_OK);
    // References lose their fraction: 40.7 becomes 40. Coefficients are in steps of 0.5: -1.25 is
    // -2.5 steps and is stored as -3, in 17 bits 0x20000 - 3 = 0x1FFFD; 1.2 is 2.4 steps and is
    // stored as 2. Each coefficient must reach its copy too.
    EXPECT_EQ(fields(), (std::array<uint32_t, 10>{0, 125, 3996, 0, 40, 35, 0x1FFFD, 0x1FFFD, 2, 2}));
    const auto readBack = read();
    ASSERT_NE(readBack, nullptr);
    // The record was written as TEMP_ONE_FACTOR; the fields do not keep that choice, so it reads
    // back as TEMP_N_FACTORS.
    EXPECT_EQ(readBack->m_temperatureCompensation1.algorithm, ROM::TEMP_N_FACTORS);
    EXPECT_THAT(readBack->m_temperatureCalibration1.values, ElementsAre(FloatEq(40.0f), FloatEq(35.0f)));
    EXPECT_THAT(readBack->m_temperatureCompensation1.parameters, ElementsAre(FloatEq(-1.5f), FloatEq(1.0f)));
    // A reference of exactly the field's maximum passes.
    EXPECT_EQ(write(temperatureCalibration({255.0f, 0.0f}, {0.0f, 0.0f})), ERROR_CODE_OK);
}

TEST_P(Calibration, RefusedCalibrationsWriteNothing)
{
    struct Case
    {
        const char* name;
        ROM::Configuration configuration;
        ErrorCode result;
        const char* text;
    };
    // Wrong counts of parameters and of references share one text. The value -0.5 is refused
    // although dropping its fraction would give 0, so the range is checked before the conversion;
    // 256 is the first whole number above the field's maximum.
    const Case cases[] = {
            {"three parameters", temperatureCalibration({40.0f, 35.0f}, {1.0f, 2.0f, 3.0f}),
             ERROR_CODE_INVALID_ARGUMENT, "expecting 2 reference temperatures"},
            {"one reference", temperatureCalibration({40.0f}, {1.0f, 2.0f}), ERROR_CODE_INVALID_ARGUMENT,
             "expecting 2 reference temperatures"},
            {"no reference", temperatureCalibration({}, {1.0f, 2.0f}), ERROR_CODE_INVALID_ARGUMENT,
             "expecting 2 reference temperatures"},
            {"below 0", temperatureCalibration({-0.5f, 35.0f}, {1.0f, 2.0f}), ERROR_CODE_OUT_OF_RANGE,
             "reference temperatures must be greater than 0 degree Celsius"},
            {"illumination 300", temperatureCalibration({300.0f, 35.0f}, {1.0f, 2.0f}),
             ERROR_CODE_OUT_OF_RANGE, "illumination calibration must be less than 255 degree Celsius"},
            {"sensor 256", temperatureCalibration({40.0f, 256.0f}, {1.0f, 2.0f}), ERROR_CODE_OUT_OF_RANGE,
             "sensor calibration must be less than 255 degree Celsius"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write(c.configuration), c.result);
        EXPECT_EQ(m_harness.lastError(), c.text);
        // Checks must all come before the first register write, or a refusal would leave new phase
        // offsets beside old temperature fields.
        EXPECT_THAT(m_harness.model().writes(), IsEmpty());
    }
}

TEST_P(Calibration, ReadSizeFirstThenTheRecord)
{
    unsigned int length = 0;
    EXPECT_EQ(m_harness.interpreter().readCalibration(nullptr, &length), ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_GT(length, 0u);
    std::vector<uint8_t> bytes(length);
    const unsigned int needed = length;
    EXPECT_EQ(m_harness.interpreter().readCalibration(bytes.data(), &length), ERROR_CODE_OK);
    EXPECT_EQ(length, needed);
    EXPECT_EQ(m_harness.interpreter().readCalibration(bytes.data(), nullptr), ERROR_CODE_INVALID_ARGUMENT);
    m_harness.model().fail({.direction = CdkSensorModel::Direction::READ});
    // Restores a sufficient size, so the error can only come from the failing read and not from
    // the size check.
    length = needed;
    EXPECT_EQ(m_harness.interpreter().readCalibration(bytes.data(), &length), ERROR_CODE_IO);
}

TEST_P(Calibration, PhaseScalingOfADealiasingSetting)
{
    const auto& [dealiasing, off, modulationTerm, dealiasingTerm, shift] = GetParam().scaling;
    float scaling = 0.0f;
    ASSERT_EQ(m_harness.interpreter().getPhaseScaling(&scaling), ERROR_CODE_OK);
    // Scaling is neutral while dealiasing is not enabled; starting from 0 shows that the call
    // stored the 1.
    EXPECT_EQ(scaling, 1.0f);
    // What a dealiasing write of 12 MHz against 18 MHz leaves.
    m_harness.setField(dealiasing, 1);
    // 18 and 12 MHz reduce by their common factor 6 to the terms 3 and 2.
    m_harness.setField(modulationTerm, 3);
    m_harness.setField(dealiasingTerm, 2);
    m_harness.setField(shift, 0);
    ASSERT_EQ(m_harness.interpreter().getPhaseScaling(&scaling), ERROR_CODE_OK);
    EXPECT_FLOAT_EQ(scaling, 32.0f / 6.0f);
    m_harness.setField(shift, 6);
    ASSERT_EQ(m_harness.interpreter().getPhaseScaling(&scaling), ERROR_CODE_OK);
    EXPECT_FLOAT_EQ(scaling, -2147483648.0f / 6.0f);
    m_harness.setField(modulationTerm, 0);
    EXPECT_EQ(m_harness.interpreter().getPhaseScaling(&scaling), ERROR_CODE_OUT_OF_RANGE);
    // The modulation term is still 0 here, so success shows that scaling off takes precedence over
    // the terms.
    m_harness.setField(off, 1);
    ASSERT_EQ(m_harness.interpreter().getPhaseScaling(&scaling), ERROR_CODE_OK);
    EXPECT_EQ(scaling, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(BothSensors, Calibration,
                         testing::Values(CalibrationFields{Sensor::QVGA_A,
                                                           {397, 243, 446, 151, 286, 384, 363, 367, 366, 368},
                                                           {238, 341, 386, 255, 289}},
                                         CalibrationFields{Sensor::QVGA_D,
                                                           {153, 215, 57, 190, 167, 46, 105, 145, 144, 49},
                                                           {108, 199, 89, 96, 77}}),
                         [](const testing::TestParamInfo<CalibrationFields>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return nameOf(info.param.sensor);
                         });

// The QVGA-A phase scaling after a real dealiasing write.
TEST(QVGAAPhaseScaling, FollowsTheDealiasingWrite)
{
    SensorHarness harness(Sensor::QVGA_A);
    ASSERT_EQ(harness.interpreter().writeParameter<float>(PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f),
              ERROR_CODE_OK);
    // Field 238 is this sensor's dealiasing enable, the first entry of its scaling list; without
    // it the result would be 1.
    harness.setField(238, 1);
    float scaling = 0.0f;
    ASSERT_EQ(harness.interpreter().getPhaseScaling(&scaling), ERROR_CODE_OK);
    // The same 32 / 6 as with the hand-set terms; the tolerance covers the literal's four
    // decimals.
    EXPECT_NEAR(scaling, 5.3333f, 1e-4f);
}

} // namespace
} // namespace Kestravion::Test
