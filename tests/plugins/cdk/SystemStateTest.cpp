// Tests of writeSystemState and readSystemState of both interpreters against the sensor model: the fields a
// full state touches and their order, what stops a state and what it ignores, the board-dependent voltages,
// entries a state lacks, and the read-back in place.
#include "plugins/cdk/SensorHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Kestravion::Test {
namespace {

using testing::ElementsAreArray;
using testing::FloatNear;
using testing::IsEmpty;

// A whole camera mode: 18 MHz with dealiasing at 12 MHz, 25 fps, the full image.
StateRecord fullState(bool dealiasing = true, float dealiasingFrequency = 12.0f)
{
    // The chained calls depend on add handing the record back. With dealiasing on, the tests below
    // expect six sub-frames from this state, and four with it off, which is why both dealiasing
    // entries are arguments.
    StateRecord state;
    state.add(PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, 100.0f)
            .add(PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE, 50.0f)
            .add(PARAMETER_TYPE_MIXING_VOLTAGE, 0.5f)
            .add(PARAMETER_TYPE_FRAME_RATE, 25.0f)
            .add(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 4)
            .add(PARAMETER_TYPE_INTEGRATION_TIME, 2.0f)
            .add(PARAMETER_TYPE_MODULATION_FREQUENCY, 18.0f)
            .add(PARAMETER_TYPE_DEALIASING_ON, dealiasing)
            .add(PARAMETER_TYPE_DEALIASING_FREQUENCY, dealiasingFrequency)
            .add(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 0)
            .add(PARAMETER_TYPE_ILLUMINATION_MODE, 0)
            .add(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1)
            .add(PARAMETER_TYPE_RANGE, 1.0f)
            .add(PARAMETER_TYPE_REGION_OF_INTEREST, RegionOfInterestInternal{0, 0, 320, 240})
            .add(PARAMETER_TYPE_STREAM_ENABLE, true)
            .add(PARAMETER_TYPE_NATIVE_FRAME_FORMAT, 4);
    return state;
}

// Board 54 takes the left illumination board and board 55 the right one. The trailing true marks a
// board as present; the other boards stay as boardsOf gives them for the sensor.
HardwareVersionInternal withIlluminationBoards(Sensor sensor, BoardKind left, BoardKind right)
{
    HardwareVersionInternal version = boardsOf(sensor);
    version.board54 = {left.moduleType, left.hwVersion, 0, 0, 1, true};
    version.board55 = {right.moduleType, right.hwVersion, 0, 0, 1, true};
    return version;
}

// The QVGA-D modulation read divides by the sensor's own sub-frame field, set here to the state's count.
void setSubFrameField(SensorHarness& harness, Sensor sensor, uint32_t count)
{
    // The state itself does not bring this field along: field 2 is in none of the expected write
    // lists, so a test that needs it sets it before writing the state. For the QVGA-A the call
    // does nothing.
    if (sensor == Sensor::QVGA_D)
        harness.setField(2, count);
}

// The record goes over as one byte buffer, so the order of the resulting writes is the
// interpreter's choice and not the order in which the entries were added.
ErrorCode writeState(SensorHarness& harness, StateRecord& state)
{
    return harness.interpreter().writeSystemState(state.bytes().data(), state.bytes().size());
}

// Joins the parts in order and keeps repeats, which matters because an update strobe shows up as
// two writes in a row to the same field.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(QVGAASystemState, WritesEveryParameterInTheSensorsOrder)
{
    // Both illumination boards are of the kind that takes a voltage on this sensor. With another
    // kind the 0x2a or 0x2b write would be missing from the list below.
    SensorHarness harness(Sensor::QVGA_A, withIlluminationBoards(Sensor::QVGA_A, {4, 1}, {4, 1}));
    StateRecord state = fullState();
    ASSERT_EQ(writeState(harness, state), ERROR_CODE_OK);
    // Four sub-frames for the modulation frequency alone become six once the state turns
    // dealiasing on.
    EXPECT_EQ(harness.interpreter().getSubFrameCount(), 6);
    // Reads for the read-modify-writes and the dependent parameters are left out: only writes, in order.
    const std::vector<std::string> expected = concat({
            harness.registersOf({478, 313, 222, 109, 102, 411, 280, 241}),
            {"0x28=0x01", "0x2a=0xff", "0x2b=0x7f"},
            harness.registersOf({447, 197, 451, 453}),
            harness.registersOf({290, 100, 268, 104, 104}),
            harness.registersOf({498, 292, 289, 386, 255, 104, 104}),
            harness.registersOf({238, 501, 178, 373}),
    });
    // The order is part of the expectation: each PLL group ends in its strobe pair, 104 twice, and
    // the frame timing (501, 178) comes after both groups and the dealiasing switch 238. The 0x
    // entries are the voltages: 100 gives 0xff, and 50 gives half of 255, cut down to 127, or
    // 0x7f.
    EXPECT_THAT(harness.writes(), ElementsAreArray(expected));
    // 25 fps at six sub-frames and four micro-frames.
    EXPECT_EQ(harness.field(501), 80000u);
    EXPECT_EQ(harness.field(238), 1u);
}

TEST(QVGADSystemState, WritesEveryParameterInTheSensorsOrder)
{
    SensorHarness harness(Sensor::QVGA_D,
                          withIlluminationBoards(Sensor::QVGA_D, {0x107, 0x2100}, {0x108, 0x2100}));
    // This has to come before the state is written, and must match the six sub-frames that the
    // state leads to.
    setSubFrameField(harness, Sensor::QVGA_D, 6);
    StateRecord state = fullState();
    ASSERT_EQ(writeState(harness, state), ERROR_CODE_OK);
    EXPECT_EQ(harness.interpreter().getSubFrameCount(), 6);
    const std::vector<std::string> expected = concat({
            harness.registersOf({1, 11, 10, 11, 188, 52, 220, 217, 218, 102, 12, 7, 6}),
            {"0x28=0x01", "0x2a=0xff", "0x2b=0x7f"},
            harness.registersOf({23, 8, 127, 45}),
            harness.registersOf({3, 196}),
            harness.registersOf({109, 146, 179, 19, 19}),
            harness.registersOf({36, 13, 213, 89, 96, 75, 19, 19}),
            harness.registersOf({108, 184}),
    });
    // Unlike on the QVGA-A, the frame timing (3, 196) is written ahead of the two PLL groups. Each
    // group again ends in a strobe pair, here field 19, and the integration time's field 184 comes
    // last.
    EXPECT_THAT(harness.writes(), ElementsAreArray(expected));
    EXPECT_EQ(harness.field(3), 80000u);
    // The first triple is the PLL setting for 18 MHz, the second the one for 12 MHz. The extra
    // parentheses around the arrays are needed because the macro would otherwise split its
    // arguments at the commas inside the braces.
    EXPECT_EQ((std::array<uint32_t, 3>{harness.field(109), harness.field(146), harness.field(179)}),
              (std::array<uint32_t, 3>{27, 2, 3}));
    EXPECT_EQ((std::array<uint32_t, 3>{harness.field(89), harness.field(96), harness.field(75)}),
              (std::array<uint32_t, 3>{3, 2, 2}));
}

// A dealiasing frequency that fails stops the state only when the state turns dealiasing on.
TEST(SystemState, ADealiasingFailureCountsOnlyWithDealiasingOn)
{
    for (const Sensor sensor : {Sensor::QVGA_A, Sensor::QVGA_D}) {
        SCOPED_TRACE(nameOf(sensor));
        // Field 238 or 108 switches dealiasing on, and field 373 or 184 takes the integration
        // time; the numbering differs between the two sensors.
        const uint32_t dealiasingField = sensor == Sensor::QVGA_A ? 238 : 108;
        const uint32_t dutyField = sensor == Sensor::QVGA_A ? 373 : 184;
        {
            // The inner block gives the accepted state a harness of its own, so the second half
            // starts with a fresh model and an empty write log.
            SensorHarness harness(sensor);
            setSubFrameField(harness, sensor, 4);
            // A dealiasing frequency of 0 cannot be set, yet with dealiasing off the state still
            // goes through to the integration time, its last write.
            StateRecord state = fullState(false, 0.0f);
            EXPECT_EQ(writeState(harness, state), ERROR_CODE_OK);
            EXPECT_EQ(harness.interpreter().getSubFrameCount(), 4);
            // 2 ms of a 40 ms frame, four micro-frames.
            EXPECT_EQ(harness.field(dutyField), 12u);
        }
        SensorHarness harness(sensor);
        StateRecord state = fullState(true, 0.0f);
        EXPECT_EQ(writeState(harness, state), ERROR_CODE_OUT_OF_RANGE);
        EXPECT_EQ(harness.lastError(), "failed to write parameter 8");
        // The count already follows the refused state: it is taken over before the frequencies are
        // written and is not put back on failure.
        EXPECT_EQ(harness.interpreter().getSubFrameCount(), 6);
        // The modulation frequency was written; dealiasing and integration time were not.
        EXPECT_EQ(harness.writes().back(),
                  harness.registersOf({sensor == Sensor::QVGA_A ? 104u : 19u}).front());
        EXPECT_EQ(harness.field(dealiasingField), 0u);
        // 20 is the value the field had before the state. A completed write would have left 12, as
        // in the block above.
        EXPECT_EQ(harness.field(dutyField), 20u);
    }
}

TEST(QVGADSystemState, IlluminationAndMixingSignalsModesGoTogether)
{
    struct Case
    {
        int mixing;
        int illumination;
        bool accepted;
    };
    // Mixing mode 0 goes with illumination mode 0, and modes 2 and 3 go with illumination mode 1.
    // The last three rows break this in turn: 0 with 1, 3 with 0, and mode 1 with illumination
    // mode 1.
    const Case cases[] = {{0, 0, true},  {2, 1, true},  {3, 1, true},
                          {0, 1, false}, {3, 0, false}, {1, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mixing " << c.mixing << ", illumination " << c.illumination);
        SensorHarness harness(Sensor::QVGA_D);
        setSubFrameField(harness, Sensor::QVGA_D, 6);
        StateRecord state = fullState();
        // These entries take the place of the two zeros that fullState put in, so the rest of the
        // state stays complete and valid.
        state.add(PARAMETER_TYPE_MIXING_SIGNALS_MODE, c.mixing)
                .add(PARAMETER_TYPE_ILLUMINATION_MODE, c.illumination);
        const ErrorCode result = writeState(harness, state);
        // Checked before the result on purpose: six sub-frames are expected of refused pairs too,
        // so the count is taken over ahead of the mode check.
        EXPECT_EQ(harness.interpreter().getSubFrameCount(), 6);
        if (c.accepted) {
            EXPECT_EQ(result, ERROR_CODE_OK);
            continue;
        }
        EXPECT_EQ(result, ERROR_CODE_INVALID_ARGUMENT);
        EXPECT_EQ(harness.lastError(), "incompatible Mixing signals mode and Illumination mode");
        // The pair is refused before the first transfer, reads included, so the sensor is not left
        // with half a state. Setting the sub-frame field through the harness does not count as a
        // transfer.
        EXPECT_THAT(harness.model().transfers(), IsEmpty());
    }
}

TEST(SystemState, IlluminationVoltagesOnlyForFittedBoardsOfTheirKind)
{
    struct Case
    {
        Sensor sensor;
        std::optional<BoardKind> left;
        std::optional<BoardKind> right;
        std::vector<std::string> voltages;
    };
    // The mixing voltage 0x28 appears in every row, whatever the boards. The side matters on the
    // QVGA-D: 0x107 on the left and 0x108 on the right get their voltages, while the same two
    // boards swapped get none. A {4, 2} board on the left of the QVGA-A loses just its own 0x2a
    // write.
    const Case cases[] = {
            {Sensor::QVGA_A, BoardKind{4, 1}, BoardKind{4, 1}, {"0x28=0x01", "0x2a=0xff", "0x2b=0x7f"}},
            {Sensor::QVGA_A, BoardKind{4, 2}, BoardKind{4, 1}, {"0x28=0x01", "0x2b=0x7f"}},
            {Sensor::QVGA_A, std::nullopt, std::nullopt, {"0x28=0x01"}},
            {Sensor::QVGA_D,
             BoardKind{0x107, 0x2100},
             BoardKind{0x108, 0x2100},
             {"0x28=0x01", "0x2a=0xff", "0x2b=0x7f"}},
            {Sensor::QVGA_D, BoardKind{0x108, 0x2100}, BoardKind{0x107, 0x2100}, {"0x28=0x01"}},
            {Sensor::QVGA_D,
             BoardKind{0x104, 0x2000},
             BoardKind{4, 1},
             {"0x28=0x01", "0x2a=0xff", "0x2b=0x7f"}},
            {Sensor::QVGA_D, std::nullopt, BoardKind{0x108, 0x2100}, {"0x28=0x01", "0x2b=0x7f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << nameOf(c.sensor) << " with " << c.voltages.size() << " voltages");
        HardwareVersionInternal version = boardsOf(c.sensor);
        // Without a value the entry from boardsOf stays, and the expected lists then hold no
        // voltage for that side.
        if (c.left)
            version.board54 = {c.left->moduleType, c.left->hwVersion, 0, 0, 1, true};
        if (c.right)
            version.board55 = {c.right->moduleType, c.right->hwVersion, 0, 0, 1, true};
        SensorHarness harness(c.sensor, version);
        setSubFrameField(harness, c.sensor, 6);
        StateRecord state = fullState();
        ASSERT_EQ(writeState(harness, state), ERROR_CODE_OK);
        std::vector<std::string> voltages;
        for (const std::string& write : harness.writes()) {
            // Voltage writes are logged by a raw address such as 0x2a, while sensor registers are
            // logged in another form, so the prefix is enough to tell them apart.
            if (write.starts_with("0x"))
                voltages.push_back(write);
        }
        EXPECT_EQ(voltages, c.voltages);
    }
}

// A state that lacks entries writes what it has; nothing absent is read or written.
TEST(SystemState, EntriesTheStateLacksAreSkipped)
{
    for (const Sensor sensor : {Sensor::QVGA_A, Sensor::QVGA_D}) {
        SCOPED_TRACE(nameOf(sensor));
        SensorHarness harness(sensor);
        StateRecord state;
        // Mixing mode 2 comes here without an illumination mode and is accepted: the pair check
        // does not refuse a state that lacks one half of the pair.
        state.add(PARAMETER_TYPE_FRAME_RATE, 30.0f).add(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 2);
        ASSERT_EQ(writeState(harness, state), ERROR_CODE_OK);
        EXPECT_EQ(harness.interpreter().getSubFrameCount(), 4);
        // The frame rate was added first, yet both lists start with the mixing signals mode, since
        // the interpreter's order rules here as well. The frame timing fields follow: 501 and 178,
        // or 3 and 196.
        const std::vector<std::string> expected = sensor == Sensor::QVGA_A
                                                          ? harness.registersOf({222, 109, 102, 501, 178})
                                                          : harness.registersOf({11, 188, 3, 196});
        EXPECT_THAT(harness.writes(), ElementsAreArray(expected));
    }
}

TEST(SystemState, ReadBackInPlace)
{
    for (const Sensor sensor : {Sensor::QVGA_A, Sensor::QVGA_D}) {
        SCOPED_TRACE(nameOf(sensor));
        SensorHarness harness(sensor);
        setSubFrameField(harness, sensor, 6);
        StateRecord written = fullState();
        ASSERT_EQ(writeState(harness, written), ERROR_CODE_OK);

        // The record to be read into starts with other values than those written, with dealiasing
        // off, frequency 0 and mixing mode 3, so a match below can only come from the sensor.
        StateRecord state = fullState(false, 0.0f);
        state.add(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 3).add(PARAMETER_TYPE_INTEGRATION_TIME, 0.0f);
        const std::vector<uint8_t> before = state.bytes();
        ASSERT_EQ(harness.interpreter().readSystemState(state.bytes().data(), state.bytes().size()),
                  ERROR_CODE_OK);
        ASSERT_EQ(state.bytes().size(), before.size());
        // The read gives 50 for all three voltages, although 100, 50 and 0.5 were written, so
        // these values are not an echo of the write.
        for (const ParameterType voltage :
             {PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE, PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE,
              PARAMETER_TYPE_MIXING_VOLTAGE})
            EXPECT_EQ(state.value<float>(voltage), 50.0f);
        // The rate and the frequencies are worked back from whole-number register fields, so they
        // are compared with a tolerance.
        EXPECT_THAT(state.value<float>(PARAMETER_TYPE_FRAME_RATE), FloatNear(25.0f, 1e-3f));
        EXPECT_THAT(state.value<float>(PARAMETER_TYPE_MODULATION_FREQUENCY), FloatNear(18.0f, 1e-3f));
        EXPECT_THAT(state.value<float>(PARAMETER_TYPE_DEALIASING_FREQUENCY), FloatNear(12.0f, 1e-3f));
        EXPECT_TRUE(state.value<bool>(PARAMETER_TYPE_DEALIASING_ON));
        EXPECT_EQ(state.value<int>(PARAMETER_TYPE_MIXING_SIGNALS_MODE), 0);
        EXPECT_EQ(state.value<int>(PARAMETER_TYPE_NATIVE_FRAME_FORMAT), 4);
        EXPECT_EQ(state.value<RegionOfInterestInternal>(PARAMETER_TYPE_REGION_OF_INTEREST),
                  (RegionOfInterestInternal{0, 0, 320, 240}));
        // Entries the interpreter does not read keep the values they came with.
        EXPECT_EQ(state.value<float>(PARAMETER_TYPE_RANGE), 1.0f);
        // The record keeps its ids and layout: every id byte where it was.
        StateRecord layout = fullState(false, 0.0f);
        layout.add(PARAMETER_TYPE_MIXING_SIGNALS_MODE, 3).add(PARAMETER_TYPE_INTEGRATION_TIME, 0.0f);
        EXPECT_EQ(state.bytes()[0], layout.bytes()[0]);
        // A float entry is one id byte and four value bytes, so the id of the last entry stands
        // five bytes before the end. Adding the integration time again made it the last entry.
        EXPECT_EQ(state.bytes()[before.size() - 5], PARAMETER_TYPE_INTEGRATION_TIME);
    }
}

} // namespace
} // namespace Kestravion::Test
