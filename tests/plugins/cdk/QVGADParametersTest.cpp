// Tests of the QVGA-D parameters of its own against the sensor model: the PLL search of both frequencies,
// the unwrapping factors, the mode fields and the stream switch.
#include "plugins/cdk/SensorHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FloatNear;
using testing::IsEmpty;

// Checks the QVGA_D interpreter by writing parameters and comparing fields, transfer order and
// read-back values with the simulated sensor. Two sub-frame counts are in play: setSubFrames
// changes the interpreter's own, which the modulation write uses, while setModulation presets the
// register field that the read divides by. Tests that combine writes and reads therefore set both.
// Presets bypass the transfer log, so log checks see the interpreter's transfers alone.
class QVGADParameters : public SensorTest
{
protected:
    QVGADParameters()
        : SensorTest(Sensor::QVGA_D)
    {}

    std::array<uint32_t, 3> modulationPll()
    {
        return {m_harness.field(109), m_harness.field(146), m_harness.field(179)};
    }
    std::array<uint32_t, 3> dealiasingPll()
    {
        return {m_harness.field(36), m_harness.field(13), m_harness.field(213)};
    }
    // The modulation PLL at m, a, c with the read's sub-frame field at p.
    void setModulation(uint32_t m, uint32_t a, uint32_t c, uint32_t p)
    {
        m_harness.setField(109, m);
        m_harness.setField(146, a);
        m_harness.setField(179, c);
        m_harness.setField(2, p);
    }
};

TEST_F(QVGADParameters, ModulationFrequencyWithinTheBandOfTheSubFrameCount)
{
    struct Case
    {
        int subFrames;
        float megahertz;
        ErrorCode result;
        std::array<uint32_t, 3> pll;
    };
    // The results fit 24 × M / (a × c × sub-frames) MHz, which is why 18 MHz needs 15, 1, 5 with 4
    // sub-frames but 27, 2, 3 with 6. The accepted band moves with the count as well: 10.72 and
    // 150 pass with 4, 7.15 and 100 with 6, and the values just outside are refused. An empty pll
    // means that the fields are not compared.
    const Case cases[] = {
            {4, 18.0f, ERROR_CODE_OK, {15, 1, 5}},
            {4, 16.0f, ERROR_CODE_OK, {40, 3, 5}},
            {4, 20.0f, ERROR_CODE_OK, {40, 3, 4}},
            {4, 50.0f, ERROR_CODE_OK, {50, 3, 2}},
            {4, 100.0f, ERROR_CODE_OK, {50, 3, 1}},
            {4, 10.72f, ERROR_CODE_OK, {}},
            {4, 150.0f, ERROR_CODE_OK, {}},
            {4, 10.0f, ERROR_CODE_OUT_OF_RANGE, {}},
            {4, 151.0f, ERROR_CODE_OUT_OF_RANGE, {}},
            {6, 18.0f, ERROR_CODE_OK, {27, 2, 3}},
            {6, 7.15f, ERROR_CODE_OK, {}},
            {6, 100.0f, ERROR_CODE_OK, {}},
            {6, 7.1f, ERROR_CODE_OUT_OF_RANGE, {}},
            {6, 101.0f, ERROR_CODE_OUT_OF_RANGE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.megahertz << " MHz, sub-frames " << c.subFrames);
        // Comes before the write because it selects the band, and it also clears the log for the
        // checks below.
        setSubFrames(c.subFrames);
        EXPECT_EQ(write(PARAMETER_TYPE_MODULATION_FREQUENCY, c.megahertz), c.result);
        if (c.result != ERROR_CODE_OK) {
            EXPECT_THAT(m_harness.model().writes(), IsEmpty());
            continue;
        }
        // An empty initializer yields three zeros, which none of the listed PLLs has.
        if (c.pll != std::array<uint32_t, 3>{}) {
            EXPECT_EQ(modulationPll(), c.pll);
        }
        // The three PLL fields must be in place before the two writes of field 19 that end the
        // sequence.
        EXPECT_THAT(m_harness.writes(), ElementsAreArray(m_harness.registersOf({109, 146, 179, 19, 19})));
    }
}

TEST_F(QVGADParameters, ModulationFrequencyReadDividesByItsSubFrameField)
{
    // 24 × 15 / (1 × 5 × 4) is 18 MHz.
    setModulation(15, 1, 5, 4);
    float megahertz = 0.0f;
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_MODULATION_FREQUENCY, &megahertz), ERROR_CODE_OK);
    EXPECT_EQ(megahertz, 18.0f);
}

TEST_F(QVGADParameters, DealiasingFrequencyAgainstTheModulationFrequencyReadBack)
{
    struct Case
    {
        float megahertz;
        std::array<uint32_t, 3> pll;
        std::array<uint32_t, 3> factors; // q, r, k
    };
    // The factors come from the frequencies divided by their common divisor. 18 and 12 share 6,
    // giving q = 3 and r = 2; 18 and 15 share 3, giving 6 and 5. k is the inverse of r modulo q: 2
    // × 2 = 4 leaves 1 modulo 3, and 5 × 5 = 25 leaves 1 modulo 6.
    const Case cases[] = {{12.0f, {15, 1, 5}, {3, 2, 2}}, {15.0f, {15, 1, 4}, {6, 5, 5}}};
    setSubFrames(6);
    // 24 × 27 / (2 × 3 × 6) is the 18 MHz that both cases are measured against.
    setModulation(27, 2, 3, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megahertz);
        m_harness.model().clearTransfers();
        ASSERT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, c.megahertz), ERROR_CODE_OK);
        EXPECT_EQ(dealiasingPll(), c.pll);
        EXPECT_EQ((std::array<uint32_t, 3>{m_harness.field(89), m_harness.field(96), m_harness.field(75)}),
                  c.factors);
        EXPECT_THAT(m_harness.writes(),
                    ElementsAreArray(m_harness.registersOf({36, 13, 213, 89, 96, 75, 19, 19})));
    }
    m_harness.model().clearTransfers();
    // Equal frequencies give q = r = 1, which has no inverse factor.
    EXPECT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, 18.0f), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
}

TEST_F(QVGADParameters, DealiasingWithoutAModulationFrequencyIsRefused)
{
    // At reset the modulation PLL holds zeros, so its read divides 0 by 0.
    setSubFrames(6);
    EXPECT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f), ERROR_CODE_OUT_OF_RANGE);
    float range = 0.0f;
    // The range depends on the same modulation frequency, so it fails with the same code instead
    // of returning a value.
    EXPECT_EQ(interpreter().readParameter(PARAMETER_TYPE_RANGE, &range), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, std::numeric_limits<float>::quiet_NaN()),
              ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
}

TEST_F(QVGADParameters, RangeFromTheFrequenciesReadBack)
{
    setModulation(15, 1, 5, 4);
    float range = 0.0f;
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_RANGE, &range), ERROR_CODE_OK);
    // 299.79 / (2 × 18) metres.
    EXPECT_THAT(range, FloatNear(8.3276f, 1e-4f));
    // Dealiasing on: the dealiasing PLL read divides by 6, giving 12 MHz.
    m_harness.setField(108, 1);
    // 24 × 15 / (1 × 5 × 6) is 12 MHz. Its common divisor with 18 MHz is 6 MHz, so the range
    // becomes 299.79 / (2 × 6) = 24.9827 m.
    m_harness.setField(36, 15);
    m_harness.setField(13, 1);
    m_harness.setField(213, 5);
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_RANGE, &range), ERROR_CODE_OK);
    EXPECT_THAT(range, FloatNear(24.9827f, 1e-4f));
}

TEST_F(QVGADParameters, MixingSignalsAndIlluminationShareTheEnableField)
{
    // Each mode is paired with fields 11 and 188. Modes 3 and 5 leave the same values, so the read
    // cannot tell them apart and returns 3 for both.
    const std::pair<int, std::array<uint32_t, 2>> mixing[] = {
            {0, {0, 0}}, {2, {1, 1}}, {3, {1, 0}}, {5, {1, 0}}};
    for (const auto& [mode, fields] : mixing) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(write(PARAMETER_TYPE_MIXING_SIGNALS_MODE, mode), ERROR_CODE_OK);
        EXPECT_EQ((std::array<uint32_t, 2>{m_harness.field(11), m_harness.field(188)}), fields);
        int read = -2;
        ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_MIXING_SIGNALS_MODE, &read), ERROR_CODE_OK);
        EXPECT_EQ(read, mode == 5 ? 3 : mode);
    }
    m_harness.model().clearTransfers();
    // Unlike QVGA_A, this sensor has no mixing mode 1, and a negative mode is an invalid argument
    // here rather than out of range.
    for (const int refused : {1, -1})
        EXPECT_EQ(write(PARAMETER_TYPE_MIXING_SIGNALS_MODE, refused), ERROR_CODE_INVALID_ARGUMENT);
    for (const int refused : {-1, 2})
        EXPECT_EQ(write(PARAMETER_TYPE_ILLUMINATION_MODE, refused), ERROR_CODE_INVALID_ARGUMENT);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
    // Preset so that the 0 below shows the illumination write clearing this field as well as
    // setting field 11.
    m_harness.setField(10, 1);
    ASSERT_EQ(write(PARAMETER_TYPE_ILLUMINATION_MODE, 1), ERROR_CODE_OK);
    EXPECT_EQ(m_harness.field(11), 1u);
    EXPECT_EQ(m_harness.field(10), 0u);
}

TEST_F(QVGADParameters, RawOutputModesSetTheSelectorAndEveryFlagCopy)
{
    // Selector A, then flags P and Q as fields 220, 217, 218, 102, 12, 7, 6 take them.
    const std::array<std::array<uint32_t, 8>, 4> fields{{
            {0, 1, 0, 0, 0, 0, 0, 0},
            {15, 1, 0, 0, 0, 0, 0, 0},
            {15, 1, 0, 1, 0, 0, 1, 1},
            {15, 1, 1, 0, 1, 1, 0, 0},
    }};
    // Holds the selector field 52 in front of the flags, in the order they are written. The braces
    // make it an initializer_list, the type registersOf takes, so one list serves both the value
    // and the log check.
    const auto flagFields = {52u, 220u, 217u, 218u, 102u, 12u, 7u, 6u};
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        m_harness.model().clearTransfers();
        ASSERT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, mode), ERROR_CODE_OK);
        std::array<uint32_t, 8> values{};
        std::size_t i = 0;
        for (const uint32_t field : flagFields)
            values[i++] = m_harness.field(field);
        EXPECT_EQ(values, fields[static_cast<std::size_t>(mode - 1)]);
        // All eight fields are written in each mode, including those whose value does not change.
        EXPECT_THAT(m_harness.writes(), ElementsAreArray(m_harness.registersOf(flagFields)));
        int read = 0;
        ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_RAW_OUTPUT_MODE, &read), ERROR_CODE_OK);
        EXPECT_EQ(read, mode);
    }
    m_harness.model().clearTransfers();
    EXPECT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, 0), ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, -1), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
    // Sets both flag groups at once, a state no mode write leaves. The read then succeeds with 0,
    // where QVGA_A reports an error for an unmatched state.
    for (const uint32_t field : {217u, 218u, 102u, 12u, 7u, 6u})
        m_harness.setField(field, 1);
    int read = 7;
    EXPECT_EQ(interpreter().readParameter(PARAMETER_TYPE_RAW_OUTPUT_MODE, &read), ERROR_CODE_OK);
    EXPECT_EQ(read, 0);
}

TEST_F(QVGADParameters, StreamEnableSwitchesTheBoardBeforeTheSensor)
{
    ASSERT_EQ(interpreter().writeParameter<bool>(PARAMETER_TYPE_STREAM_ENABLE, true), ERROR_CODE_OK);
    EXPECT_THAT(m_harness.writes(), ElementsAre("0x21=0xfe", "r384"));
    EXPECT_EQ(m_harness.field(22), 1u);
    m_harness.model().clearTransfers();
    // The failure hits the switch write, which comes first when disabling too. The call must stop
    // there: one transfer is logged and the sensor's field 22 keeps its 1.
    m_harness.model().fail({.device = CdkSensorModel::s_streamSwitch});
    EXPECT_EQ(interpreter().writeParameter<bool>(PARAMETER_TYPE_STREAM_ENABLE, false), ERROR_CODE_IO);
    EXPECT_EQ(m_harness.model().transfers().size(), 1u);
    EXPECT_EQ(m_harness.field(22), 1u);
    // The same call now goes through, so the injected failure covers a single transfer.
    ASSERT_EQ(interpreter().writeParameter<bool>(PARAMETER_TYPE_STREAM_ENABLE, false), ERROR_CODE_OK);
    // Bit 0 is low while the stream is on (0xFE) and high when it is off (0xFF).
    EXPECT_EQ(m_harness.model().deviceByte(CdkSensorModel::s_streamSwitch), 0xFF);
}

} // namespace
} // namespace Kestravion::Test
