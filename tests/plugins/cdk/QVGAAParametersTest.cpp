// Tests of the QVGA-A parameters against the sensor model: the values of the fields each write leaves, what
// each read makes of them, and the writes refused before any transfer. Parameters whose conversions both
// sensors share are tested for both.
#include "plugins/cdk/SensorHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::FloatNear;
using testing::IsEmpty;

// Drives the parameter interpreter through its write and read calls and compares the outcome with
// the simulated sensor's registers and transfer log. Fields preset with setField go straight into
// the registers and leave no log entry, so an empty log after a refused call shows that nothing
// was sent. One fixture is tied to QVGA_A; the other is built once per sensor and takes its field
// numbers from the test parameter. The log covers what happened since the last clearTransfers, so
// a test has to clear it before it can check one write among several.
constexpr float s_nan = std::numeric_limits<float>::quiet_NaN();

class QVGAAParameters : public SensorTest
{
protected:
    QVGAAParameters()
        : SensorTest(Sensor::QVGA_A)
    {}

    // Reads straight from the registers, in the M, P, D order of the cases below, so a check on it
    // adds no transfer to the log.
    std::array<uint32_t, 3> pll()
    {
        return {m_harness.field(290), m_harness.field(100), m_harness.field(268)};
    }
};

TEST_F(QVGAAParameters, ModulationFrequencyFindsTheClosestPll)
{
    struct Case
    {
        float megahertz;
        std::array<uint32_t, 3> pll; // M, P, D
        float readBack;
    };
    // The rows fit 16 × M / (P × D) MHz: 16 × 75 / (4 × 6) is 50, and a request for 6.67 gets 16 ×
    // 25 / (2 × 30) = 6.6667. Requests of 6.66 and 1 are still accepted, but leave zeros in all
    // three fields and read back as 0 instead of dividing by zero.
    const Case cases[] = {
            {18.0f, {18, 1, 16}, 18.0f},   {20.0f, {15, 1, 12}, 20.0f}, {50.0f, {75, 4, 6}, 50.0f},
            {6.67f, {25, 2, 30}, 6.6667f}, {6.66f, {0, 0, 0}, 0.0f},    {1.0f, {0, 0, 0}, 0.0f},
    };
    EXPECT_EQ(readFloat(PARAMETER_TYPE_MODULATION_FREQUENCY), 18.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.megahertz);
        // The five-entry check below needs a log that holds this case's write alone.
        m_harness.model().clearTransfers();
        ASSERT_EQ(write(PARAMETER_TYPE_MODULATION_FREQUENCY, c.megahertz), ERROR_CODE_OK);
        EXPECT_EQ(pll(), c.pll);
        EXPECT_THAT(readFloat(PARAMETER_TYPE_MODULATION_FREQUENCY), FloatNear(c.readBack, 1e-3f));
        // M, P, D, then the strobe 1 and 0.
        EXPECT_THAT(m_harness.writes(), ElementsAre("r52", "r52", "r53", "r52", "r52"));
        // The strobe has to end low, also in the cases that write zeros.
        EXPECT_EQ(m_harness.field(104), 0u);
    }
}

TEST_F(QVGAAParameters, ANegativeModulationFrequencyIsRefusedAndWritesNothing)
{
    EXPECT_EQ(write(PARAMETER_TYPE_MODULATION_FREQUENCY, -1.0f), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_EQ(write(PARAMETER_TYPE_MODULATION_FREQUENCY, s_nan), ERROR_CODE_OUT_OF_RANGE);
    // A frequency so small that its divider cannot be counted.
    EXPECT_EQ(write(PARAMETER_TYPE_MODULATION_FREQUENCY, 1.0e-8f), ERROR_CODE_OUT_OF_RANGE);
    // No clear comes first, so this also requires initialization to have left the write log empty.
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
    // These are the reset values, still in place after three refusals.
    EXPECT_EQ(pll(), (std::array<uint32_t, 3>{18, 1, 16}));
}

TEST_F(QVGAAParameters, DealiasingFrequencySetsTheSecondDividerAndFactors)
{
    // At reset the second divider shares M and P with the modulation PLL: 16 × 18 / (1 × 24) is 12
    // MHz.
    EXPECT_EQ(readFloat(PARAMETER_TYPE_DEALIASING_FREQUENCY), 12.0f);
    // The read above shows that the divider already stands for 12 MHz at reset. Zeroing it and
    // field 292 makes sure that the values found later come from the write.
    m_harness.setField(498, 0);
    m_harness.setField(292, 0);
    ASSERT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f), ERROR_CODE_OK);
    // 18 and 12 MHz have the common divisor 6, which reduces them to 3 and 2. Field 386 takes the
    // 3, and fields 255 and 292 both hold 2 for this pair.
    EXPECT_EQ(m_harness.field(498), 24u);
    EXPECT_EQ(m_harness.field(386), 3u);
    EXPECT_EQ(m_harness.field(255), 2u);
    EXPECT_EQ(m_harness.field(292), 2u);
    EXPECT_EQ(m_harness.field(289), 0u);
    // The order matters here: the divider and factors are in the registers before field 104 is
    // written twice, which is the same strobe that ends a modulation frequency write.
    EXPECT_THAT(m_harness.writes(),
                ElementsAreArray(m_harness.registersOf({498, 292, 289, 386, 255, 104, 104})));
}

TEST_F(QVGAAParameters, DealiasingFrequenciesWithoutACommonDivisorAreRefused)
{
    // 0, NaN, the modulation frequency itself (a' of 1), one truncating to 0 MHz, and a PLL without dividers.
    for (const float megahertz : {0.0f, -3.0f, s_nan, 18.0f, 1.0e-9f}) {
        SCOPED_TRACE(megahertz);
        EXPECT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, megahertz), ERROR_CODE_OUT_OF_RANGE);
    }
    // The modulation frequency is derived from these dividers, so a zero in either leaves nothing
    // to compare with. The first divider is put back to 16 before the second is cleared, so that
    // each refusal comes from a single zero.
    m_harness.setField(268, 0);
    EXPECT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f), ERROR_CODE_OUT_OF_RANGE);
    m_harness.setField(268, 16);
    m_harness.setField(100, 0);
    EXPECT_EQ(write(PARAMETER_TYPE_DEALIASING_FREQUENCY, 12.0f), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
}

TEST_F(QVGAAParameters, ModesMapToTheirFields)
{
    // Rows are indexed by mode, with columns for fields 222, 109 and 102. Mode 0 clears all three,
    // and modes 1 to 3 set exactly one each, so a write must also clear the select of the mode
    // before it.
    const std::array<std::array<uint32_t, 3>, 4> mixing{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(write(PARAMETER_TYPE_MIXING_SIGNALS_MODE, mode), ERROR_CODE_OK);
        EXPECT_EQ((std::array<uint32_t, 3>{m_harness.field(222), m_harness.field(109), m_harness.field(102)}),
                  mixing[static_cast<std::size_t>(mode)]);
        // Starts at -2 because -1 is a value the read can deliver, as the combinations below show.
        int read = -2;
        ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_MIXING_SIGNALS_MODE, &read), ERROR_CODE_OK);
        EXPECT_EQ(read, mode);
    }
    EXPECT_EQ(write(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 4), ERROR_CODE_INVALID_ARGUMENT);
    // Register states that no mode write leaves behind. Field 222 takes precedence, so all three
    // set still read as mode 1, while 109 and 102 together without it read as -1. Both reads
    // report success.
    const std::pair<std::array<uint32_t, 3>, int> reads[] = {{{0, 1, 1}, -1}, {{1, 1, 1}, 1}};
    for (const auto& [selects, mode] : reads) {
        m_harness.setField(222, selects[0]);
        m_harness.setField(109, selects[1]);
        m_harness.setField(102, selects[2]);
        int read = -2;
        ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_MIXING_SIGNALS_MODE, &read), ERROR_CODE_OK);
        EXPECT_EQ(read, mode);
    }

    // Two different codes: a negative mode fails as out of range, while an unknown positive one is
    // an invalid argument.
    EXPECT_EQ(write(PARAMETER_TYPE_ILLUMINATION_MODE, -1), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_EQ(write(PARAMETER_TYPE_ILLUMINATION_MODE, 2), ERROR_CODE_INVALID_ARGUMENT);
    ASSERT_EQ(write(PARAMETER_TYPE_ILLUMINATION_MODE, 1), ERROR_CODE_OK);
    EXPECT_EQ(m_harness.field(313), 1u);
}

TEST_F(QVGAAParameters, RawOutputModesSetSubModeSelectorAndMask)
{
    // Rows are for modes 1 to 4, with columns for fields 411, 280 and 241. Mode 1 zeroes all
    // three; from mode 2 on, field 411 holds the mode minus 2 and the other two stay at 15 and
    // 0x7FFF.
    const std::array<std::array<uint32_t, 3>, 4> fields{
            {{0, 0, 0}, {0, 15, 0x7FFF}, {1, 15, 0x7FFF}, {2, 15, 0x7FFF}}};
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, mode), ERROR_CODE_OK);
        EXPECT_EQ((std::array<uint32_t, 3>{m_harness.field(411), m_harness.field(280), m_harness.field(241)}),
                  fields[static_cast<std::size_t>(mode - 1)]);
        int read = 0;
        ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_RAW_OUTPUT_MODE, &read), ERROR_CODE_OK);
        EXPECT_EQ(read, mode);
    }
    // The loop's accepted writes have to leave the log before the refusals can be checked against
    // an empty one.
    m_harness.model().clearTransfers();
    EXPECT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, 0), ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, 5), ERROR_CODE_NOT_SUPPORTED);
    EXPECT_EQ(write(PARAMETER_TYPE_RAW_OUTPUT_MODE, -1), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
    // A selector of 15 with an empty mask matches none of the four rows above, so the read must
    // fail.
    m_harness.setField(280, 15);
    m_harness.setField(241, 0);
    // Starts at a nonzero value to show that the failing read still overwrites the output with 0.
    int read = 7;
    EXPECT_EQ(interpreter().readParameter(PARAMETER_TYPE_RAW_OUTPUT_MODE, &read),
              ERROR_CODE_INVALID_ARGUMENT);
    EXPECT_EQ(read, 0);
}

TEST_F(QVGAAParameters, StreamEnableIsTheSensorsFieldAlone)
{
    ASSERT_EQ(interpreter().writeParameter<bool>(PARAMETER_TYPE_STREAM_ENABLE, true), ERROR_CODE_OK);
    // Exactly one register write is allowed; the QVGA_D interpreter puts a board write in front of
    // it.
    EXPECT_THAT(m_harness.writes(), ElementsAre("r384"));
    EXPECT_EQ(m_harness.field(72), 1u);
}

TEST_F(QVGAAParameters, RangeFromTheFrequenciesReadBack)
{
    // The range is the speed of light over twice the frequency: 299.79 / (2 × 18) is 8.3276 m.
    EXPECT_THAT(readFloat(PARAMETER_TYPE_RANGE), FloatNear(8.3276f, 1e-4f));
    // With field 238 set, the common divisor of 18 and 12 MHz counts instead. It is 6 MHz, which
    // gives 299.79 / (2 × 6) = 24.9827 m, three times the range.
    m_harness.setField(238, 1);
    EXPECT_THAT(readFloat(PARAMETER_TYPE_RANGE), FloatNear(24.9827f, 1e-4f));
    // A dealiasing frequency of 0 has no common divisor with the modulation frequency.
    m_harness.setField(498, 0);
    float range = 0.0f;
    EXPECT_EQ(interpreter().readParameter(PARAMETER_TYPE_RANGE, &range), ERROR_CODE_OUT_OF_RANGE);
    // The range follows from the two frequencies, so it can be read but not written.
    EXPECT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_RANGE, 1.0f), ERROR_CODE_NOT_SUPPORTED);
}

// The parameters whose conversions both sensors share, by the field numbers each sensor's table gives them.
struct SharedFields
{
    Sensor sensor;
    uint32_t period;
    // The field a frame rate write sets to 0 right after the period.
    uint32_t cleared;
    uint32_t rawSelector;
    uint32_t duty;
    std::array<uint32_t, 4> region; // first row, last row, first column pair, last column pair
};

class SharedParameters : public testing::TestWithParam<SharedFields>
{
protected:
    // A constructor cannot hold an ASSERT, because that macro returns a value-less statement, so a
    // failed initialization is recorded and the test body still runs.
    SharedParameters() { EXPECT_EQ(m_harness.initialized(), ERROR_CODE_OK); }

    TICDKParameterInterpreter& interpreter() { return m_harness.interpreter(); }
    // Counts of 6 and 4 come from dealiasing being on or off. An ASSERT that fails in here leaves
    // only this helper, not the calling test.
    void setSubFrames(int count)
    {
        StateRecord state;
        state.add(PARAMETER_TYPE_DEALIASING_ON, count == 6);
        ASSERT_EQ(interpreter().writeSystemState(state.bytes().data(), state.bytes().size()), ERROR_CODE_OK);
        ASSERT_EQ(interpreter().getSubFrameCount(), count);
        // The read divides by the dealiasing field's count; the write uses the interpreter's.
        m_harness.setField(GetParam().sensor == Sensor::QVGA_A ? 238 : 108, 0);
        // The state record may have caused writes of its own, which must not show up in the
        // caller's checks.
        m_harness.model().clearTransfers();
    }

    // Initialized before the constructor body runs, so the check there sees the finished harness.
    SensorHarness m_harness{GetParam().sensor};
};

TEST_P(SharedParameters, VoltagesGoToTheirDevicesAsOneByte)
{
    struct Case
    {
        ParameterType type;
        float percent;
        ErrorCode result;
        uint16_t device;
        uint8_t level;
    };
    // The level is 255 × percent / 100, cut to a whole number: 50 gives 127.5 and is sent as 127,
    // and 0.5 gives 1.275 and is sent as 1. Both ends of 0 to 100 are accepted. Refused rows leave
    // device and level at 0, which is not looked at.
    const Case cases[] = {
            {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, 100.0f, ERROR_CODE_OK, 0x2A, 255},
            {PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, 50.0f, ERROR_CODE_OK, 0x2B, 127},
            {PARAMETER_TYPE_MIXING_VOLTAGE, 0.5f, ERROR_CODE_OK, 0x28, 1},
            {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, 0.0f, ERROR_CODE_OK, 0x2A, 0},
            {PARAMETER_TYPE_MIXING_VOLTAGE, 100.01f, ERROR_CODE_OUT_OF_RANGE, 0, 0},
            {PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, -0.01f, ERROR_CODE_OUT_OF_RANGE, 0, 0},
            {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, s_nan, ERROR_CODE_OUT_OF_RANGE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.percent);
        m_harness.model().clearTransfers();
        EXPECT_EQ(interpreter().writeParameter<float>(c.type, c.percent), c.result);
        if (c.result == ERROR_CODE_OK) {
            EXPECT_THAT(m_harness.writes(), ElementsAre(SensorHarness::deviceWrite(c.device, c.level)));
        } else {
            // Stricter than an empty write log: a refused voltage may not cause a read transfer
            // either.
            EXPECT_THAT(m_harness.model().transfers(), IsEmpty());
        }
        float read = 0.0f;
        EXPECT_EQ(interpreter().readParameter(c.type, &read), ERROR_CODE_NOT_SUPPORTED);
    }
}

TEST_P(SharedParameters, FrameRateIsAPeriodInClockCycles)
{
    const SharedFields& fields = GetParam();
    float fps = 0.0f;
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_FRAME_RATE, &fps), ERROR_CODE_OK);
    EXPECT_EQ(fps, 30.0f);
    struct Case
    {
        int subFrames;
        int rawMode; // 0: as at reset
        float fps;
        uint32_t period;
    };
    // The period is 12,000,000 / (fps × sub-frames), cut to a whole number: 30 fps gives 100000
    // with 4 sub-frames and 66666 with 6. Raw modes 2 to 4 double it to 200000, as if 2 sub-frames
    // were counted. A rate of 0 is accepted and stored as period 0.
    const Case cases[] = {{4, 0, 30.0f, 100000}, {4, 0, 25.0f, 120000}, {6, 0, 30.0f, 66666},
                          {4, 2, 30.0f, 200000}, {4, 3, 30.0f, 200000}, {4, 4, 30.0f, 200000},
                          {4, 0, 1.0f, 3000000}, {4, 0, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fps << " fps, sub-frames " << c.subFrames << ", raw mode " << c.rawMode);
        // Raw mode 0 cannot be written, so it marks the rows without a mode write. The write comes
        // before setSubFrames, which then clears it from the log.
        if (c.rawMode != 0) {
            ASSERT_EQ(interpreter().writeParameter<int>(PARAMETER_TYPE_RAW_OUTPUT_MODE, c.rawMode),
                      ERROR_CODE_OK);
        }
        setSubFrames(c.subFrames);
        // Preset to 1, so that the 0 found below has to come from the frame rate write.
        m_harness.setField(fields.cleared, 1);
        ASSERT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_FRAME_RATE, c.fps), ERROR_CODE_OK);
        EXPECT_EQ(m_harness.field(fields.period), c.period);
        EXPECT_EQ(m_harness.field(fields.cleared), 0u);
        EXPECT_THAT(m_harness.writes(),
                    ElementsAreArray(m_harness.registersOf({fields.period, fields.cleared})));
        // Back to raw mode 1, or the doubled period would carry over into the rows that follow.
        ASSERT_EQ(interpreter().writeParameter<int>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1), ERROR_CODE_OK);
    }
    setSubFrames(4);
    // Six million cycles do not fit the 22-bit period.
    EXPECT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_FRAME_RATE, 0.5f), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_FRAME_RATE, -1.0f), ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
}

TEST_P(SharedParameters, MicroFramesAndIntegrationTime)
{
    const SharedFields& fields = GetParam();
    EXPECT_EQ(interpreter().writeParameter<int>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 3),
              ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());

    float milliseconds = 0.0f;
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_INTEGRATION_TIME, &milliseconds), ERROR_CODE_OK);
    // At 30 fps each of the 4 sub-frames has 33.33 / 4 = 8.333 ms, and 20/63 of that is 2.6455 ms.
    EXPECT_THAT(milliseconds, FloatNear(2.6455f, 1e-4f));
    ASSERT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_INTEGRATION_TIME, 2.0f), ERROR_CODE_OK);
    // 2 ms of 8.333 ms is 0.24, and 0.24 × 63 = 15.12 is stored as 15.
    EXPECT_EQ(m_harness.field(fields.duty), 15u);
    m_harness.model().clearTransfers();
    // 4 × 9 ms exceed the 33.3 ms frame; a negative time is beyond the duty field.
    EXPECT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_INTEGRATION_TIME, 9.0f),
              ERROR_CODE_OUT_OF_RANGE);
    EXPECT_EQ(interpreter().writeParameter<float>(PARAMETER_TYPE_INTEGRATION_TIME, -1.0f),
              ERROR_CODE_OUT_OF_RANGE);
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());

    ASSERT_EQ(interpreter().writeParameter<int>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 8), ERROR_CODE_OK);
    int microFrames = 0;
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_MICRO_FRAME_NUMBER, &microFrames), ERROR_CODE_OK);
    EXPECT_EQ(microFrames, 8);
}

TEST_P(SharedParameters, RegionOfInterestAsRowsAndColumnPairs)
{
    const SharedFields& fields = GetParam();
    // Captures by reference and reads the registers anew on each call.
    const auto regionFields = [&] {
        return std::array<uint32_t, 4>{m_harness.field(fields.region[0]), m_harness.field(fields.region[1]),
                                       m_harness.field(fields.region[2]), m_harness.field(fields.region[3])};
    };
    ASSERT_EQ(interpreter().writeParameter<RegionOfInterestInternal>(PARAMETER_TYPE_REGION_OF_INTEREST,
                                                                     {0, 0, 320, 240}),
              ERROR_CODE_OK);
    // The last row and last pair are inclusive: 240 rows end at 239, and 320 columns make 160
    // pairs, ending at 159.
    EXPECT_EQ(regionFields(), (std::array<uint32_t, 4>{0, 239, 0, 159}));
    RegionOfInterestInternal region;
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_REGION_OF_INTEREST, &region), ERROR_CODE_OK);
    EXPECT_EQ(region, (RegionOfInterestInternal{0, 0, 320, 240}));

    // Column pairs 0 to 2: a raw width of 6, rounded down to a multiple of 8.
    m_harness.setField(fields.region[3], 2);
    ASSERT_EQ(interpreter().readParameter(PARAMETER_TYPE_REGION_OF_INTEREST, &region), ERROR_CODE_OK);
    EXPECT_EQ(region.width, 0);

    m_harness.model().clearTransfers();
    // A negative origin, a negative height, and a row start and height whose sum does not fit a
    // 32-bit int, so the bounds check must cope with overflow.
    for (const RegionOfInterestInternal refused :
         {RegionOfInterestInternal{-2, 0, 16, 16}, RegionOfInterestInternal{0, 0, 16, -1},
          RegionOfInterestInternal{0, 0x7FFFFFFF, 16, 0x7FFFFFFF}}) {
        EXPECT_EQ(interpreter().writeParameter<RegionOfInterestInternal>(PARAMETER_TYPE_REGION_OF_INTEREST,
                                                                         refused),
                  ERROR_CODE_OUT_OF_RANGE);
    }
    EXPECT_THAT(m_harness.model().writes(), IsEmpty());
}

// The lambda turns the sensor into the test name's suffix, which GoogleTest limits to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
        BothSensors, SharedParameters,
        testing::Values(SharedFields{Sensor::QVGA_A, 501, 178, 280, 373, {447, 197, 451, 453}},
                        SharedFields{Sensor::QVGA_D, 3, 196, 52, 184, {23, 8, 127, 45}}),
        [](const testing::TestParamInfo<SharedFields>& info) { return nameOf(info.param.sensor); });

} // namespace
} // namespace Kestravion::Test
