// Tests of temperature compensation: the raw ROM block (modes, algorithms, little-endian floats, blocks
// shorter than their counts), the fixed one-factor form, the current mode and the neutral answers with their
// warnings.
#include "rom/sensors/TemperatureCompensation.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion {
namespace {

using Kestravion::Test::WarningLog;
using testing::ElementsAre;
using testing::IsEmpty;

// The first two are the modes a two-range ROM block fills. The third is what getCurrentMode
// reports while no mode is selected, and it can be passed to setCurrentMode to drop a selection.
constexpr auto closeMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
constexpr auto longRange = DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE;
constexpr auto noMode = DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN;

// A raw block: algorithm bytes, count bytes, then the floats little-endian.
std::vector<uint8_t> block(const std::vector<uint8_t>& algorithms, const std::vector<uint8_t>& counts,
                           const std::vector<float>& parameters)
{
    // Nothing checks that the three parts agree, so a test can build a block whose counts promise
    // more floats than follow. For {1, 0}, {2, 0} and two floats the result is 2 + 2 + 8 = 12
    // bytes.
    std::vector<uint8_t> bytes = algorithms;
    bytes.insert(bytes.end(), counts.begin(), counts.end());
    for (const float parameter : parameters) {
        // Shifting the bit pattern gives the low byte first on any host. 0.5F has the bits
        // 0x3F000000 and is stored as 00 00 00 3F.
        const auto bits = std::bit_cast<uint32_t>(parameter);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
    return bytes;
}

// Collects the parameters of the current mode's entry through the public getters. A mode has to be
// selected first: without one the count is 0, the result is empty and a warning is logged.
std::vector<float> parameters(const TemperatureCompensation& compensation)
{
    std::vector<float> values;
    for (unsigned int i = 0; i < compensation.getParameterCount(); ++i)
        values.push_back(compensation.getParameter(i));
    return values;
}

// Keeps only the texts logged at the info level, in the order they were logged, so warnings are
// checked apart from them.
std::vector<std::string> infoTexts(const WarningLog& log)
{
    std::vector<std::string> texts;
    for (const Kestravion::Test::LogEntry& entry : log.entries()) {
        if (entry.level == "INFO:")
            texts.push_back(entry.text);
    }
    return texts;
}

TEST(TemperatureCompensation, RomBlockGivesCloseModeTheFirstRangeAndLongRangeTheSecond)
{
    // Set up before the object is built, because the load messages checked below come from its
    // constructor.
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The count byte, not the algorithm, decides how many floats a range has: the one-factor
    // algorithm carries two here.
    const std::vector<uint8_t> bytes = block({1, 0}, {2, 0}, {0.5F, 1.5F});
    TemperatureCompensation compensation(bytes.data());

    EXPECT_TRUE(compensation.comesFromRom());
    // Loading fills the entries but selects no mode, so each mode has to be set before its entry
    // can be read.
    EXPECT_EQ(compensation.getCurrentMode(), noMode);
    ASSERT_TRUE(compensation.setCurrentMode(closeMode));
    EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_ONE_FACTOR);
    EXPECT_THAT(parameters(compensation), ElementsAre(0.5F, 1.5F));
    ASSERT_TRUE(compensation.setCurrentMode(longRange));
    EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_NONE);
    EXPECT_EQ(compensation.getParameterCount(), 0U);
    // The block carries no sensor IDs. The entry exists, so the empty list comes without a
    // warning, as the last check confirms.
    EXPECT_THAT(compensation.getSensorIds(), IsEmpty());

    EXPECT_THAT(infoTexts(log), ElementsAre("temperature compensation data loaded from ROM",
                                            " - range 0: algorithm = 1", "   * parameter[0] = 0.5",
                                            "   * parameter[1] = 1.5", " - range 1: algorithm = 0"));
    EXPECT_THAT(log.warnings(), IsEmpty());
}

TEST(TemperatureCompensation, AlgorithmBytesOutsideOneToFourMeanNone)
{
    // Covers both sides of the upper limit, 4 and 5, as well as 0 and the largest byte value.
    const std::pair<uint8_t, ROM::TemperatureAlgorithmID> cases[] = {
            {0, ROM::TEMP_NONE},      {1, ROM::TEMP_ONE_FACTOR},        {2, ROM::TEMP_TWO_FACTORS},
            {3, ROM::TEMP_N_FACTORS}, {4, ROM::TEMP_SMOOTHING_FACTORS}, {5, ROM::TEMP_NONE},
            {7, ROM::TEMP_NONE},      {0xFF, ROM::TEMP_NONE},
    };
    for (const auto& [byte, algorithm] : cases) {
        SCOPED_TRACE(static_cast<int>(byte));
        // Both ranges get the same byte and no floats, so the block is only four bytes long and
        // the algorithm is the one thing that varies.
        const std::vector<uint8_t> bytes = block({byte, byte}, {0, 0}, {});
        TemperatureCompensation compensation(2, bytes.data());
        ASSERT_TRUE(compensation.setCurrentMode(closeMode));
        EXPECT_EQ(compensation.getAlgorithm(), algorithm);
    }
}

TEST(TemperatureCompensation, LaterRangesOverwriteLongRange)
{
    // Every range after the first reads as many floats as the last range announces.
    const std::vector<uint8_t> bytes = block({1, 2, 3}, {1, 0, 2}, {0.25F, 1.0F, 2.0F, 3.0F, 4.0F});
    // The first range takes its own count, 1, and the two later ones take 2 each, although range 1
    // announces 0. That makes 5 floats, so 3 + 3 + 5 * 4 = 26 bytes, exactly what the block holds.
    ASSERT_EQ(TemperatureCompensation::requiredBlockLength(3, bytes.data()), bytes.size());
    TemperatureCompensation compensation;
    ASSERT_TRUE(compensation.init(3, bytes.data(), bytes.size()));
    ASSERT_TRUE(compensation.setCurrentMode(closeMode));
    EXPECT_THAT(parameters(compensation), ElementsAre(0.25F));
    ASSERT_TRUE(compensation.setCurrentMode(longRange));
    EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_N_FACTORS);
    // Range 1 consumes 1.0 and 2.0, then range 2 consumes 3.0 and 4.0 and replaces it under the
    // same mode. If range 1 had read its announced 0 floats, 1.0 and 2.0 would show up here.
    EXPECT_THAT(parameters(compensation), ElementsAre(3.0F, 4.0F));
}

TEST(TemperatureCompensation, BlockShorterThanItsCountsLoadsNothing)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The counts ask for 2 + 255 floats, which is 4 + 257 * 4 = 1032 bytes, while the block has
    // only 16.
    const std::vector<uint8_t> bytes = block({1, 1}, {2, 255}, {0.5F, 1.5F, 2.5F});
    // Starts with entries for both modes, so the checks below can show that a refused block leaves
    // none of them behind.
    TemperatureCompensation compensation(0.02F, 10);
    EXPECT_FALSE(compensation.init(2, bytes.data(), bytes.size()));
    EXPECT_FALSE(compensation.comesFromRom());
    EXPECT_FALSE(compensation.setCurrentMode(closeMode));
    // Exactly one warning is expected: the failed setCurrentMode above adds none, because the
    // object has no entries at that point.
    EXPECT_THAT(log.warnings(), ElementsAre("TemperatureCompensation: ROM block too short"));

    // Not even the count bytes.
    EXPECT_FALSE(compensation.init(2, bytes.data(), 3));
    // A length that matches exactly, 4 + 4 = 8 bytes, is accepted, and the earlier refusals do not
    // stop the object from loading it.
    const std::vector<uint8_t> exact = block({1, 0}, {1, 0}, {0.5F});
    EXPECT_TRUE(compensation.init(2, exact.data(), exact.size()));
    EXPECT_TRUE(compensation.comesFromRom());
}

TEST(TemperatureCompensation, NoRangesEmptiesAndNoBlockKeepsTheEntries)
{
    TemperatureCompensation compensation(0.02F, 10);
    // A null block with a range count above zero changes nothing, so the fixed entries can still
    // be selected.
    compensation.init(2, nullptr);
    EXPECT_TRUE(compensation.setCurrentMode(longRange));
    EXPECT_FALSE(compensation.comesFromRom());
    EXPECT_EQ(compensation.getCurrentMode(), longRange);
    // A range count of zero removes the entries and also resets the current mode, unlike clear(),
    // which keeps the mode.
    compensation.init(0, nullptr);
    EXPECT_EQ(compensation.getCurrentMode(), noMode);
    EXPECT_FALSE(compensation.setCurrentMode(longRange));

    // Constructing from a null block is allowed and gives an object with no current mode that does
    // not count as coming from ROM.
    const TemperatureCompensation none(nullptr);
    EXPECT_FALSE(none.comesFromRom());
    EXPECT_EQ(none.getCurrentMode(), noMode);
}

TEST(TemperatureCompensation, FixedCoefficientServesBothModes)
{
    // The arguments are the single factor and the ID of the sensor it applies to. Both modes get
    // an entry with the same values.
    TemperatureCompensation compensation(0.02F, 10);
    EXPECT_FALSE(compensation.comesFromRom());
    EXPECT_EQ(compensation.getCurrentMode(), noMode);
    // The same object is switched from one mode to the other, which also shows that a selection
    // can be replaced directly.
    for (const auto mode : {closeMode, longRange}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(compensation.setCurrentMode(mode));
        EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_ONE_FACTOR);
        EXPECT_THAT(parameters(compensation), ElementsAre(0.02F));
        EXPECT_EQ(compensation.getSensorIDCount(), 1U);
        EXPECT_THAT(compensation.getSensorIds(), ElementsAre(10));
        EXPECT_EQ(compensation.getSensorID(0), 10);
    }
}

// One getter call with its own expectation inside, paired with the single warning that the call
// must log.
struct NeutralCase
{
    const char* what;
    std::function<void(const TemperatureCompensation&)> read;
    const char* warning;
};

TEST(TemperatureCompensation, ReadsWithoutCurrentEntryOrOutOfRangeAreNeutralWithAWarning)
{
    const NeutralCase cases[] = {
            {"parameter count",
             [](const TemperatureCompensation& c) { EXPECT_EQ(c.getParameterCount(), 0U); },
             "TemperatureCompensation: cannot get parameter count: current mode is not valid"},
            {"parameter", [](const TemperatureCompensation& c) { EXPECT_EQ(c.getParameter(0), 0.0F); },
             "TemperatureCompensation: cannot get parameter: current mode is not valid"},
            {"sensor id count", [](const TemperatureCompensation& c) { EXPECT_EQ(c.getSensorIDCount(), 0U); },
             "TemperatureCompensation: cannot get sensor ID count: current mode is not valid"},
            {"sensor ids", [](const TemperatureCompensation& c) { EXPECT_THAT(c.getSensorIds(), IsEmpty()); },
             "TemperatureCompensation: cannot get sensor Id list: current mode is not valid"},
            {"sensor id", [](const TemperatureCompensation& c) { EXPECT_EQ(c.getSensorID(0), -1); },
             "TemperatureCompensation: cannot get sensor ID: current mode is not valid"},
    };
    const std::vector<uint8_t> bytes = block({1, 0}, {2, 0}, {0.5F, 1.5F});
    for (const NeutralCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A new log for each case keeps the warnings apart, so the list must hold exactly this
        // case's text.
        const WarningLog log(WarningLog::ExceptionLines::Skipped);
        // The ROM entries are loaded but no mode is selected, so it is the missing selection that
        // makes each read neutral, not missing data.
        const TemperatureCompensation compensation(bytes.data());
        // This getter gives its neutral answer silently. A warning from it would appear in the
        // list checked below.
        EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_NONE);
        entry.read(compensation);
        EXPECT_THAT(log.warnings(), ElementsAre(entry.warning));
    }

    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    TemperatureCompensation compensation(0.02F, 10);
    ASSERT_TRUE(compensation.setCurrentMode(closeMode));
    // A mode is selected now, so the index decides. The entry has one parameter and one sensor ID,
    // which makes index 1 the first one out of range for both.
    EXPECT_EQ(compensation.getParameter(1), 0.0F);
    EXPECT_EQ(compensation.getSensorID(1), -1);
    EXPECT_THAT(log.warnings(), ElementsAre("TemperatureCompensation: parameter index out of range",
                                            "TemperatureCompensation: sensor ID index out of range"));
}

TEST(TemperatureCompensation, CountsBeyondTheGivenValuesAreNeverReadPast)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    // The counts claim 4 parameters and 3 sensor IDs, while the vectors hold one of each.
    TemperatureCompensation::TemperatureCompensationData entry;
    entry.algorithm = ROM::TEMP_TWO_FACTORS;
    entry.parameterCount = 4;
    entry.parameters = {1.0F};
    entry.sensorIdCount = 3;
    entry.sensorIds = {12};
    TemperatureCompensation compensation;
    // The second argument becomes the answer of comesFromRom, whatever the source of the entries.
    compensation.setTemperatureCompensationData({{longRange, entry}}, true);
    EXPECT_TRUE(compensation.comesFromRom());
    ASSERT_TRUE(compensation.setCurrentMode(longRange));
    EXPECT_EQ(compensation.getParameter(0), 1.0F);
    // Index 3 is below the announced count of 4 but past the one stored value. The real size has
    // to limit the read as well, or it would run off the vector.
    EXPECT_EQ(compensation.getParameter(3), 0.0F);
    EXPECT_EQ(compensation.getSensorID(2), -1);
    EXPECT_THAT(log.warnings(), ElementsAre("TemperatureCompensation: parameter index out of range",
                                            "TemperatureCompensation: sensor ID index out of range"));
}

TEST(TemperatureCompensation, CurrentModeNeedsAnEntryAndWarnsOnlyWhenThereAreEntries)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    TemperatureCompensation empty;
    // With no entries at all the refusal is silent. The warning is kept for objects that have
    // entries but lack the requested one.
    EXPECT_FALSE(empty.setCurrentMode(longRange));
    EXPECT_TRUE(empty.setCurrentMode(noMode));
    EXPECT_THAT(log.warnings(), IsEmpty());

    TemperatureCompensation::TemperatureCompensationData entry;
    TemperatureCompensation compensation;
    compensation.setTemperatureCompensationData({{closeMode, entry}}, false);
    EXPECT_FALSE(compensation.setCurrentMode(longRange));
    // The refused mode is not stored, so the object still has no selection.
    EXPECT_EQ(compensation.getCurrentMode(), noMode);
    EXPECT_TRUE(compensation.setCurrentMode(closeMode));
    // Going back to no mode succeeds without an entry for it and adds no warning.
    EXPECT_TRUE(compensation.setCurrentMode(noMode));
    EXPECT_THAT(log.warnings(),
                ElementsAre("TemperatureCompensation: cannot set current mode: unsupported camera mode"));
}

TEST(TemperatureCompensation, SensorIdsNeedAnEntry)
{
    const WarningLog log(WarningLog::ExceptionLines::Skipped);
    // A single range fills close mode only, which leaves long range without an entry.
    const std::vector<uint8_t> bytes = block({1}, {0}, {});
    TemperatureCompensation compensation(1, bytes.data());
    // Sensor IDs are added to an existing entry and never create one. The failed selection on the
    // next line confirms that.
    EXPECT_FALSE(compensation.setSensorIDs(longRange, {12, 11}));
    EXPECT_FALSE(compensation.setCurrentMode(longRange));
    EXPECT_THAT(log.warnings(),
                ElementsAre("TemperatureCompensation: cannot set sensor IDs: unsupported camera mode",
                            "TemperatureCompensation: cannot set current mode: unsupported camera mode"));

    // IDs can be set for a mode that is not current. They keep their order, so index 1 gives 11.
    EXPECT_TRUE(compensation.setSensorIDs(closeMode, {12, 11}));
    ASSERT_TRUE(compensation.setCurrentMode(closeMode));
    EXPECT_EQ(compensation.getSensorIDCount(), 2U);
    EXPECT_EQ(compensation.getSensorID(1), 11);
}

TEST(TemperatureCompensation, CopiesCarryTheFlagTheModeAndTheCalibration)
{
    const std::vector<uint8_t> bytes = block({2, 0}, {1, 0}, {4.0F});
    TemperatureCompensation original(bytes.data());
    ASSERT_TRUE(original.setCurrentMode(closeMode));
    SensorValueArray readings;
    readings.addSensor(SENSOR_TYPE_DEFAULT, 12, "Temperature Sensor C", 41.0F);
    TemperatureCalibration calibration;
    calibration.setSensorValues(closeMode, readings);
    EXPECT_TRUE(original.setTemperatureCalibration(calibration));

    // Starts with different entries, so the checks show that assignment replaces them instead of
    // merging.
    TemperatureCompensation assigned(0.02F, 10);
    assigned = original;
    const TemperatureCompensation copied(original);
    // Cleared before the copies are read: copies that shared their entries with the original would
    // be empty by then.
    original.clear();
    // The element type is spelled out because one pointer is to a const object and the other is
    // not, so a plain braced list would have no single type to deduce.
    for (const TemperatureCompensation* copy :
         std::initializer_list<const TemperatureCompensation*>{&assigned, &copied}) {
        EXPECT_TRUE(copy->comesFromRom());
        EXPECT_EQ(copy->getCurrentMode(), closeMode);
        EXPECT_EQ(copy->getAlgorithm(), ROM::TEMP_TWO_FACTORS);
        EXPECT_EQ(copy->getParameter(0), 4.0F);
        EXPECT_EQ(copy->getTemperatureCalibration().getSensorValues(closeMode).get(12).value, 41.0F);
    }
    // clear() keeps the mode, the flag and the calibration; only the entries go.
    EXPECT_EQ(original.getCurrentMode(), closeMode);
    EXPECT_TRUE(original.comesFromRom());
    // The mode is still selected but its entry is gone, so the algorithm falls back to the neutral
    // answer.
    EXPECT_EQ(original.getAlgorithm(), ROM::TEMP_NONE);
    EXPECT_TRUE(original.getTemperatureCalibration().getSensorValues(closeMode).contains(12));
}

} // namespace
} // namespace Kestravion
