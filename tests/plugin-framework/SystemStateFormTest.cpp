// Tests of the system-state byte form that the host exchanges with interpreter libraries, of the parameter
// value types and of the calibration object factory; the reader is given forms that a faulty library could
// return.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/sleepRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>
#include <vector>

namespace Kestravion::IO {
namespace {

using testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

// The records of a form by their parameter byte, the record lengths taken from the value types.
std::map<uint8_t, Bytes> records(const Bytes& form)
{
    // Walks the form from record to record. The result is keyed by parameter, so the order of the
    // records is lost and a second record for the same parameter would replace the first. The form
    // must be made of whole records, because the length of the last one is not checked against the
    // end.
    std::map<uint8_t, Bytes> found;
    std::size_t offset = 0;
    while (offset < form.size()) {
        // The first byte of a record names the parameter, and the value type gives the length: 2
        // bytes for a bool, 9 for a region (four 16-bit values) and 5 for the rest (one 32-bit
        // value), each with the parameter byte counted in.
        const auto type =
                ParameterInterpreter::getParameterValueType(static_cast<ParameterType>(form[offset]));
        const std::size_t size = type == PARAMETER_VALUE_TYPE_BOOL                 ? 2
                                 : type == PARAMETER_VALUE_TYPE_REGION_OF_INTEREST ? 9
                                                                                   : 5;
        found[form[offset]] = Bytes(form.begin() + static_cast<std::ptrdiff_t>(offset),
                                    form.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
    }
    return found;
}

// Frame rate, raw output mode, dealiasing and region of interest, with values the forms below replace.
SystemStateMap sampleState()
{
    // Each call makes new commands, so two sample states share nothing and a test may change one
    // of them.
    SystemStateMap state;
    state[PARAMETER_TYPE_FRAME_RATE] =
            Utils::makeCounted<setFloatParameterRequest>(PARAMETER_TYPE_FRAME_RATE, 1.0f);
    state[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            Utils::makeCounted<setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1);
    state[PARAMETER_TYPE_DEALIASING_ON] =
            Utils::makeCounted<setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, false);
    state[PARAMETER_TYPE_REGION_OF_INTEREST] =
            Utils::makeCounted<setRegionOfInterestRequest>(RegionOfInterestInternal{1, 1, 1, 1});
    return state;
}

// Reads the value through the class the sample state uses. A missing entry or a command of another
// class throws, so the test fails rather than comparing a wrong value.
float frameRate(const SystemStateMap& state)
{
    return dynamic_cast<setFloatParameterRequest&>(*state.at(PARAMETER_TYPE_FRAME_RATE)).value;
}

int rawOutputMode(const SystemStateMap& state)
{
    return dynamic_cast<setIntParameterRequest&>(*state.at(PARAMETER_TYPE_RAW_OUTPUT_MODE)).value;
}

bool dealiasing(const SystemStateMap& state)
{
    return dynamic_cast<setBoolParameterRequest&>(*state.at(PARAMETER_TYPE_DEALIASING_ON)).value;
}

// Returns a copy, so it can be compared with a whole region in one expectation.
RegionOfInterestInternal region(const SystemStateMap& state)
{
    return dynamic_cast<setRegionOfInterestRequest&>(*state.at(PARAMETER_TYPE_REGION_OF_INTEREST))
            .regionOfInterest;
}

// The form is read from a heap block of exactly its size, so a read past it is caught by the sanitizer.
bool unmarshal(SystemStateMap& state, const Bytes& form)
{
    const auto block = std::make_unique<uint8_t[]>(form.size());
    std::copy(form.begin(), form.end(), block.get());
    return ParameterInterpreter::unmarshal(state, block.get(), static_cast<unsigned int>(form.size()));
}

// Checks the bytes of one record for each value class. Records are looked up by parameter, so the
// test does not depend on the order in which marshal writes them.
TEST(SystemStateForm, RecordsOfEachKind)
{
    SystemStateMap state;
    state[PARAMETER_TYPE_MODULATION_FREQUENCY] =
            Utils::makeCounted<setFloatParameterRequest>(PARAMETER_TYPE_MODULATION_FREQUENCY, 2.0f);
    state[PARAMETER_TYPE_DEALIASING_ON] =
            Utils::makeCounted<setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true);
    // 0x10002 does not fit into 16 bits and is there to show the cut: it travels as 2, the same as
    // the value after it.
    state[PARAMETER_TYPE_REGION_OF_INTEREST] =
            Utils::makeCounted<setRegionOfInterestRequest>(RegionOfInterestInternal{0x10002, 2, 320, 240});
    state[PARAMETER_TYPE_MICRO_FRAME_NUMBER] =
            Utils::makeCounted<setIntParameterRequest>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, -2);

    const Bytes form = ParameterInterpreter::marshal(state);
    EXPECT_EQ(form.size(), 5u + 2u + 9u + 5u);
    const auto found = records(form);
    // 2.0f has the bits 0x40000000, written with the lowest byte first.
    EXPECT_THAT(found.at(6), ElementsAre(6, 0x00, 0x00, 0x00, 0x40));
    // True is written as 0xFF, although the reader also takes 0x01 as true.
    EXPECT_THAT(found.at(7), ElementsAre(7, 0xFF));
    // Only the low 16 bits of each value travel.
    EXPECT_THAT(found.at(13), ElementsAre(13, 0x02, 0x00, 0x02, 0x00, 0x40, 0x01, 0xF0, 0x00));
    // -2 is 0xFFFFFFFE in two's complement, so the first value byte is 0xFE.
    EXPECT_THAT(found.at(4), ElementsAre(4, 0xFE, 0xFF, 0xFF, 0xFF));
}

// The state may hold commands that do not set a parameter value. They are left out without an
// error, and a form without records is empty.
TEST(SystemStateForm, OtherCommandsGiveNoRecord)
{
    SystemStateMap state;
    state[PARAMETER_TYPE_FRAME_RATE] = Utils::makeCounted<sleepRequest>(5);
    state[PARAMETER_TYPE_RANGE] = Utils::makeCounted<UVCCommandRequest>(UVC_PREFIX_CONTROLLER_REGISTER, 1, 2);
    // The index operator alone creates the entry, with a handle that holds no command. marshal
    // must skip it rather than follow it.
    state[PARAMETER_TYPE_MIXING_VOLTAGE];
    EXPECT_TRUE(ParameterInterpreter::marshal(state).empty());
}

TEST(SystemStateForm, AnswerReplacesEveryValue)
{
    SystemStateMap state = sampleState();
    Bytes form{3};
    // 60.0f has the bits 0x42700000, so the loop appends 00 00 70 42 after the parameter byte,
    // lowest byte first whatever the byte order of the machine.
    const auto bits = std::bit_cast<uint32_t>(60.0f);
    for (int shift = 0; shift < 32; shift += 8)
        form.push_back(static_cast<uint8_t>(bits >> shift));
    // A bool answered as 0x01 is true; region values are unsigned.
    const Bytes rest{11, 3, 0, 0, 0, 7, 0x01, 13, 0xFF, 0xFF, 0, 0, 0x40, 0x01, 0xF0, 0x00};
    // The other records set raw output mode (11) to 3, dealiasing (7) to true and the region (13)
    // to 65535, 0, 320 and 240.
    form.insert(form.end(), rest.begin(), rest.end());

    EXPECT_TRUE(unmarshal(state, form));
    EXPECT_EQ(frameRate(state), 60.0f);
    EXPECT_EQ(rawOutputMode(state), 3);
    EXPECT_TRUE(dealiasing(state));
    // The bytes FF FF must come back as 65535. Read as a signed 16-bit value they would give -1.
    EXPECT_EQ(region(state), (RegionOfInterestInternal{65535, 0, 320, 240}));
}

// The command's class decides how the 32 bits of a record are taken, not the parameter's own value type.
TEST(SystemStateForm, ThirtyTwoBitRecordTakesTheCommandsForm)
{
    // The classes are swapped on purpose: the frame rate, a float parameter, gets an integer
    // command, and the micro frame number, an integer parameter, gets a float command.
    SystemStateMap state;
    state[PARAMETER_TYPE_FRAME_RATE] =
            Utils::makeCounted<setIntParameterRequest>(PARAMETER_TYPE_FRAME_RATE, 0);
    state[PARAMETER_TYPE_MICRO_FRAME_NUMBER] =
            Utils::makeCounted<setFloatParameterRequest>(PARAMETER_TYPE_MICRO_FRAME_NUMBER, 0.0f);
    const auto bits = std::bit_cast<uint32_t>(2.5f);
    // The first five bytes are the whole record for parameter 3 with the integer 7. The 4 opens
    // the second record, whose value the loop appends.
    Bytes form{3, 7, 0, 0, 0, 4};
    for (int shift = 0; shift < 32; shift += 8)
        form.push_back(static_cast<uint8_t>(bits >> shift));

    EXPECT_TRUE(unmarshal(state, form));
    EXPECT_EQ(dynamic_cast<setIntParameterRequest&>(*state.at(PARAMETER_TYPE_FRAME_RATE)).value, 7);
    EXPECT_EQ(dynamic_cast<setFloatParameterRequest&>(*state.at(PARAMETER_TYPE_MICRO_FRAME_NUMBER)).value,
              2.5f);
    // Writing follows the command's class too: 7 goes out as an integer and 2.5f as its bits
    // 0x40200000. Both value types have records of 5 bytes, so records() still splits the form
    // correctly.
    const auto found = records(ParameterInterpreter::marshal(state));
    EXPECT_THAT(found.at(3), ElementsAre(3, 7, 0, 0, 0));
    EXPECT_THAT(found.at(4), ElementsAre(4, 0x00, 0x00, 0x20, 0x40));
}

// Two values are changed before the form of an untouched sample is read in, so the test would
// notice a reader that reports success without storing anything.
TEST(SystemStateForm, MarshalledStateReadsBackUnchanged)
{
    const SystemStateMap original = sampleState();
    SystemStateMap state = sampleState();
    dynamic_cast<setFloatParameterRequest&>(*state.at(PARAMETER_TYPE_FRAME_RATE)).value = 9.0f;
    dynamic_cast<setBoolParameterRequest&>(*state.at(PARAMETER_TYPE_DEALIASING_ON)).value = true;
    EXPECT_TRUE(unmarshal(state, ParameterInterpreter::marshal(original)));
    EXPECT_EQ(frameRate(state), 1.0f);
    EXPECT_FALSE(dealiasing(state));
    EXPECT_EQ(region(state), (RegionOfInterestInternal{1, 1, 1, 1}));
}

// A form a faulty library returned: one record that cannot be placed fails the whole form, and the records
// around it, which could be placed, are not taken either.
struct FaultyAnswer
{
    // Also becomes part of the test's name, for which GoogleTest takes only letters, digits and
    // underscores, so it must not contain spaces.
    const char* name;
    Bytes form;

    // GoogleTest finds this function through the argument's type and prints the name instead of
    // the raw bytes of the structure.
    friend void PrintTo(const FaultyAnswer& entry, std::ostream* stream) { *stream << entry.name; }
};

class SystemStateFaultyAnswer : public testing::TestWithParam<FaultyAnswer>
{};

// Puts the faulty record between two good ones. The reader must therefore not store a value before
// it knows that the whole form can be placed.
TEST_P(SystemStateFaultyAnswer, FailsAndLeavesTheStateAsItWas)
{
    SystemStateMap state = sampleState();
    // The state gets three more entries for the faulty records to hit: an integer command under a
    // bool parameter (14), a command that sets no value (12) and an entry without a command (2).
    state[PARAMETER_TYPE_STREAM_ENABLE] =
            Utils::makeCounted<setIntParameterRequest>(PARAMETER_TYPE_STREAM_ENABLE, 0);
    state[PARAMETER_TYPE_RANGE] = Utils::makeCounted<sleepRequest>(5);
    state[PARAMETER_TYPE_MIXING_VOLTAGE];
    // A good record in front, which would set raw output mode to 5 if it were taken at once.
    Bytes form{11, 5, 0, 0, 0};
    form.insert(form.end(), GetParam().form.begin(), GetParam().form.end());
    // A good record behind, which would set dealiasing to true if the reader merely skipped the
    // faulty one.
    form.insert(form.end(), {7, 0xFF});

    EXPECT_FALSE(unmarshal(state, form));
    // Still the sample's 1, not the 5 from the record in front.
    EXPECT_EQ(rawOutputMode(state), 1);
    EXPECT_FALSE(dealiasing(state));
}

INSTANTIATE_TEST_SUITE_P(Forms, SystemStateFaultyAnswer,
                         testing::Values(FaultyAnswer{"ParameterAbove16", {17, 0, 0, 0, 0}},
                                         FaultyAnswer{"UnknownByte", {255, 0}},
                                         FaultyAnswer{"ParameterWithoutCommand", {5, 0, 0, 0, 0}},
                                         FaultyAnswer{"BoolForAnIntegerCommand", {14, 0xFF}},
                                         FaultyAnswer{"RecordForAnotherCommand", {12, 0, 0, 0, 0}},
                                         FaultyAnswer{"RecordForAnEmptyEntry", {2, 0, 0, 0, 0}}),
                         [](const testing::TestParamInfo<FaultyAnswer>& info) {
                             return std::string(info.param.name);
                         });

TEST(SystemStateForm, RecordRunningPastTheEndIsNotRead)
{
    // The first three forms stop inside a record: 4 bytes of 5, 8 of 9, and 1 of 2. The last has a
    // whole record for raw output mode before a region that lacks its final byte, so that the good
    // record must not be taken either.
    for (const Bytes& form : {Bytes{11, 9, 0, 0}, Bytes{13, 1, 0, 1, 0, 1, 0, 1}, Bytes{7},
                              Bytes{11, 9, 0, 0, 0, 13, 1, 0, 1, 0, 1, 0, 1}}) {
        // A new state for each form, so a value wrongly stored by one cannot affect the next.
        SystemStateMap state = sampleState();
        EXPECT_FALSE(unmarshal(state, form));
        EXPECT_EQ(rawOutputMode(state), 1);
        EXPECT_EQ(region(state), (RegionOfInterestInternal{1, 1, 1, 1}));
        EXPECT_FALSE(dealiasing(state));
    }
}

// Covers the conversion from a parameter to its value type and from a received byte to a
// parameter, with values on both sides of the valid range of 0 to 16.
TEST(ParameterValueTypes, TableAndParameterBytes)
{
    // The numbers are the parameter bytes used in the forms. 17 and -1 lie just outside the range
    // and must give no type, rather than read past a table.
    const std::map<int, ParameterValueType> expected{
            {0, PARAMETER_VALUE_TYPE_FLOAT},  {3, PARAMETER_VALUE_TYPE_FLOAT},
            {4, PARAMETER_VALUE_TYPE_INT},    {7, PARAMETER_VALUE_TYPE_BOOL},
            {12, PARAMETER_VALUE_TYPE_FLOAT}, {13, PARAMETER_VALUE_TYPE_REGION_OF_INTEREST},
            {14, PARAMETER_VALUE_TYPE_BOOL},  {16, PARAMETER_VALUE_TYPE_INT},
            {17, PARAMETER_VALUE_TYPE_NONE},  {-1, PARAMETER_VALUE_TYPE_NONE},
    };
    for (const auto& [parameter, type] : expected)
        EXPECT_EQ(ParameterInterpreter::getParameterValueType(static_cast<ParameterType>(parameter)), type)
                << parameter;

    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. 16 is the highest byte that names a parameter; 17 and 255 turn into the
    // unknown one.
    EXPECT_EQ((enum_cast<ParameterType, unsigned char>(16)), PARAMETER_TYPE_CAMERA_MODE);
    EXPECT_EQ((enum_cast<ParameterType, unsigned char>(17)), PARAMETER_TYPE_UNKNOWN);
    EXPECT_EQ((enum_cast<ParameterType, unsigned char>(255)), PARAMETER_TYPE_UNKNOWN);
}

// A configuration is made even without any data behind it, while another section type gives a null
// result that the caller has to expect.
TEST(CalibrationObjectFactory, MakesOnlyConfigurations)
{
    const auto configuration = ParameterInterpreter::createCalibrationObject(
            nullptr, ROM::ContainerSectionType::Configuration, 7);
    // The cast gives null both for a missing object and for one of another class, so this one
    // check covers both before the object is used.
    ASSERT_NE(dynamic_cast<ROM::Configuration*>(configuration.get()), nullptr);
    // With no data given, the object must equal a default configuration.
    EXPECT_TRUE(*dynamic_cast<ROM::Configuration*>(configuration.get()) == ROM::Configuration());
    EXPECT_EQ(
            ParameterInterpreter::createCalibrationObject(nullptr, ROM::ContainerSectionType::SystemInfo, 1),
            nullptr);
}

} // namespace
} // namespace Kestravion::IO
