// Tests of the legacy KV290 modes' programming records: the worked values of both ranges word by word, the
// derived quantities' single-precision edges, the PLL rows, the timing sets, the sensor-type parts and the
// refusals with the records they leave.
#include "KV290LegacyModesFixture.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV290LegacySequences = KV290LegacyModesTest;
using Plugin::InitializationPluginException;

std::vector<Record> controllerRecords(std::initializer_list<std::pair<uint32_t, uint32_t>> writes)
{
    std::vector<Record> records;
    for (const auto& [address, value] : writes)
        records.push_back(ctl(address, value));
    return records;
}

// The registers every frame set-up clears, after its geometry.
const std::vector<Record> clearedRegisters = controllerRecords(
        {{29, 0}, {27, 0}, {28, 0}, {30, 0}, {31, 0}, {25, 0}, {26, 0}, {33, 0}, {32, 0}, {8, 0}});

std::vector<Record> concatenated(std::vector<std::vector<Record>> parts)
{
    std::vector<Record> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(KV290LegacyTiming, CountsInSinglePrecisionTruncated)
{
    struct Case
    {
        float microseconds;
        uint32_t quadTicks;
        uint32_t phaseEnd;
    };
    const std::vector<Case> cases{
            {2500.0F, 120000, 121203},
            {2083.0F, 99984, 101187},
            {12500.0F, 600000, 601203},
            {1041.6669921875F, 50000, 51203},
            {208.0F, 9984, 11187},
            {500.0F, 24000, 25203},
            {215.0F, 10320, 11523},
            {125.0F, 6000, 7203},
            {1500.0F, 72000, 73203},
            // 48 x 0.3 has a fraction: the phase keeps the integer part, the quad rounds half up.
            {0.3F, 14, 1217},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microseconds);
        EXPECT_EQ(LegacyModes::quadTicks(c.microseconds), c.quadTicks);
        EXPECT_EQ(LegacyModes::phaseEnd(c.microseconds), c.phaseEnd);
    }
}

TEST(KV290LegacyTiming, PllSettingsByExactFrequency)
{
    struct Case
    {
        float frequency;
        LegacyModes::PllSetting first;
        LegacyModes::PllSetting second;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
            {24.0F, {4, 20, 0}, {4, 18, 0}},         {25.0F, {4, 20, 0xD555}, {4, 20, 0xD555}},
            {37.5F, {2, 18, 0xC000}, {4, 18, 0}},    {30.0F, {2, 18, 0xC000}, {4, 18, 0}},
            {15.0F, {2, 18, 0xC000}, {7, 20, 0}},    {18.0F, {2, 18, 0xC000}, {5, 18, 0}},
            {20.0F, {2, 18, 0xC000}, {4, 18, 0}},    {nan, {2, 18, 0xC000}, {4, 18, 0}},
            {25.0001F, {2, 18, 0xC000}, {4, 18, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frequency);
        const auto first = LegacyModes::firstPllSetting(c.frequency);
        const auto second = LegacyModes::secondPllSetting(c.frequency);
        EXPECT_EQ(std::vector<uint32_t>({first.feedbackDivider, first.decimation, first.fraction}),
                  std::vector<uint32_t>({c.first.feedbackDivider, c.first.decimation, c.first.fraction}));
        EXPECT_EQ(std::vector<uint32_t>({second.feedbackDivider, second.decimation, second.fraction}),
                  std::vector<uint32_t>({c.second.feedbackDivider, c.second.decimation, c.second.fraction}));
    }
}

// --- Frame set-ups ---------------------------------------------------------------------------------------

TEST_F(KV290LegacySequences, ShortRangeFrameSetupsWordByWord)
{
    struct Case
    {
        const char* name;
        FrameFormat format;
        int microFrames;
        int lens;
        std::vector<Record> expected;
    };
    const std::vector<Case> cases{
            {"QVGA, 2 micro-frames", FRAME_FORMAT_QVGA, 2, 0,
             concatenated({controllerRecords({{0, 2},
                                              {1, 4},
                                              {2, 11264},
                                              {3, 1},
                                              {4, 240},
                                              {5, 320},
                                              {9, 22528},
                                              {10, 2},
                                              {11, 1280},
                                              {12, 222},
                                              {13, 240},
                                              {14, 5},
                                              {15, 2},
                                              {22, 257},
                                              {23, 2},
                                              {24, 3}}),
                           clearedRegisters, controllerRecords({{7, 0}, {6, 0x210A}})})},
            {"HQVGA, 4 micro-frames", FRAME_FORMAT_HQVGA, 4, 1,
             concatenated({controllerRecords({{0, 4},
                                              {1, 4},
                                              {2, 38400},
                                              {3, 0},
                                              {4, 160},
                                              {5, 240},
                                              {9, 11264},
                                              {10, 1},
                                              {11, 960},
                                              {12, 222},
                                              {13, 160},
                                              {14, 5},
                                              {15, 2},
                                              {22, 257},
                                              {23, 2},
                                              {24, 3}}),
                           clearedRegisters, controllerRecords({{7, 0}, {6, 0x210A}})})},
            {"QQVGA, lens 0, odd count", FRAME_FORMAT_QQVGA, 1, 0,
             concatenated({controllerRecords({{0, 1},
                                              {1, 4},
                                              {2, 19200},
                                              {3, 0},
                                              {4, 120},
                                              {5, 160},
                                              {9, 38400},
                                              {10, 0},
                                              {11, 640},
                                              {12, 256},
                                              {13, 120},
                                              {14, 5},
                                              {15, 2},
                                              {22, 257},
                                              {23, 2},
                                              {24, 3}}),
                           clearedRegisters, controllerRecords({{7, 4}, {6, 0x2102}})})},
            {"QQVGA, lens 1: register 7 stays 0", FRAME_FORMAT_QQVGA, 2, 1,
             concatenated({controllerRecords({{0, 2},
                                              {1, 4},
                                              {2, 19200},
                                              {3, 0},
                                              {4, 120},
                                              {5, 160},
                                              {9, 38400},
                                              {10, 0},
                                              {11, 640},
                                              {12, 256},
                                              {13, 120},
                                              {14, 5},
                                              {15, 2},
                                              {22, 257},
                                              {23, 2},
                                              {24, 3}}),
                           clearedRegisters, controllerRecords({{7, 0}, {6, 0x210A}})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({.lens = c.lens});
        CommandList commands;
        sequences().appendShortRangeFrameSetup(commands, c.format, c.microFrames);
        EXPECT_EQ(recordsOf(commands), c.expected);
    }
}

TEST_F(KV290LegacySequences, LongRangeFrameSetupsWordByWord)
{
    struct Case
    {
        const char* name;
        FrameFormat format;
        int microFrames;
        bool autoDealiasing;
        std::vector<Record> expected;
    };
    const auto hqvga = controllerRecords({{1, 8},
                                          {2, 38400},
                                          {3, 0},
                                          {4, 160},
                                          {5, 240},
                                          {9, 22528},
                                          {10, 2},
                                          {11, 960},
                                          {12, 222},
                                          {13, 320},
                                          {14, 5},
                                          {15, 2},
                                          {22, 0x1010},
                                          {23, 2},
                                          {24, 3}});
    const std::vector<Case> cases{
            {"HQVGA, 1 micro-frame", FRAME_FORMAT_HQVGA, 1, false,
             concatenated(
                     {{ctl(0, 1)}, hqvga, clearedRegisters, controllerRecords({{7, 0x0060}, {6, 0x2102}})})},
            {"HQVGA, 4, auto-dealiasing", FRAME_FORMAT_HQVGA, 4, true,
             concatenated(
                     {{ctl(0, 4)}, hqvga, clearedRegisters, controllerRecords({{7, 0x0860}, {6, 0x210A}})})},
            {"QVGA geometry", FRAME_FORMAT_QVGA, 1, false,
             concatenated({controllerRecords({{0, 1},
                                              {1, 8},
                                              {2, 11264},
                                              {3, 1},
                                              {4, 240},
                                              {5, 320},
                                              {9, 45056},
                                              {10, 4},
                                              {11, 1280},
                                              {12, 222},
                                              {13, 480},
                                              {14, 5},
                                              {15, 2},
                                              {22, 0x1010},
                                              {23, 2},
                                              {24, 3}}),
                           clearedRegisters, controllerRecords({{7, 0x0060}, {6, 0x2102}})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({});
        CommandList commands;
        sequences().appendLongRangeFrameSetup(commands, c.format, c.microFrames, c.autoDealiasing);
        EXPECT_EQ(recordsOf(commands), c.expected);
    }
}

TEST_F(KV290LegacySequences, Register48ByCapabilityAndDescriptorValue)
{
    struct Case
    {
        const char* name;
        uint64_t capabilities;
        std::optional<unsigned int> value48;
        std::optional<uint32_t> written;
    };
    const std::vector<Case> cases{
            {"capability clear", 0, 30, std::nullopt},
            {"capability set, no value", 2, std::nullopt, 60},
            {"capability set, value 30", 2, 30, 30},
            {"other capability bits only", 0xFD, 30, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({.capabilities = c.capabilities, .value48 = c.value48});
        for (const bool longRange : {false, true}) {
            CommandList commands;
            if (longRange)
                sequences().appendLongRangeFrameSetup(commands, FRAME_FORMAT_HQVGA, 1, false);
            else
                sequences().appendShortRangeFrameSetup(commands, FRAME_FORMAT_QVGA, 2);
            ASSERT_EQ(commands.size(), c.written ? 29u : 28u);
            EXPECT_EQ(recordOf(*commands[27]).target, 6u) << "register 6 closes the geometry";
            if (c.written) {
                EXPECT_EQ(recordOf(*commands.back()), ctl(48, *c.written));
            }
        }
    }
}

// --- Short-range sensor timing ---------------------------------------------------------------------------

TEST_F(KV290LegacySequences, ShortRangeWorkedValues)
{
    struct Case
    {
        const char* name;
        std::function<void(CommandList&)> append;
        std::vector<std::pair<const char*, std::vector<uint32_t>>> fields;
    };
    const std::vector<Case> cases{
            {"QVGA 50 fps: 2 x 2500 us, burst 500",
             [&](CommandList& list) {
                 sequences().appendShortRangeSensorTiming(list, FRAME_FORMAT_QVGA, 2, 2500.0F, 500.0F, 0, 0,
                                                          false);
             },
             {{"tm_pix_cnt_max", {120000}},
              {"tm_illum_phase_pix4", {25203}},
              {"tm_intg_phase_pix4", {25203}},
              {"tm_rdout_hd_cnt_start_pix1", {26163}},
              {"tm_rdout_vd_pix1", {26163}},
              {"tm_rdout_vd_pix2", {26171}},
              {"tm_rdout_hd_cnt_end_pix1", {64964}},
              {"tm_dyn_pdn_sens_pix2", {65444}},
              {"row_addr1_start", {0}},
              {"row_addr1_end", {239}},
              {"col_addr1_start", {0}},
              {"col_addr1_end", {159}},
              {"tm_rdout_hd_cnt_max1", {161}},
              {"tm_rdout_hd_cnt_max2", {161}},
              {"tm_uframe_cnt_max", {2}},
              {"tm_sens_rst_pix2", {723}}}},
            {"QVGA 60 fps: 2083 us",
             [&](CommandList& list) {
                 sequences().appendShortRangeSensorTiming(list, FRAME_FORMAT_QVGA, 2, 2083.0F, 500.0F, 0, 0,
                                                          false);
             },
             {{"tm_pix_cnt_max", {99984}}}},
            {"dead times go unchanged",
             [&](CommandList& list) {
                 sequences().appendShortRangeSensorTiming(list, FRAME_FORMAT_QVGA, 2, 2083.0F, 500.0F, 7, 9,
                                                          false);
             },
             {{"tm_dead_time_uframe", {7}}, {"tm_dead_time_frame", {9}}}},
            {"HQVGA high power, burst 400: fixed quad, window at column 24",
             [&](CommandList& list) { sequences().appendHqvgaShortRangeSensorTiming(list, 400.0F); },
             {{"tm_pix_cnt_max", {100000}},
              {"row_addr1_start", {40}},
              {"row_addr1_end", {199}},
              {"col_addr1_start", {24}},
              {"col_addr1_end", {143}},
              {"tm_illum_phase_pix4", {20403}},
              {"tm_rdout_hd_cnt_end_pix1", {40844}},
              {"tm_rdout_hd_cnt_max1", {121}},
              {"tm_uframe_cnt_max", {4}}}},
            {"QQVGA, lens 0: the whole array in increment mode 1",
             [&](CommandList& list) {
                 sequences().appendShortRangeSensorTiming(list, FRAME_FORMAT_QQVGA, 2, 2500.0F, 500.0F, 0, 0,
                                                          false);
             },
             {{"tm_rdout_hd_cnt_max1", {81}},
              {"tm_rdout_hd_cnt_end_pix1", {9801 + 25203 + 960}},
              {"tm_illum_phase_pix3", {960}},
              {"tm_intg_phase_pix3", {960}},
              {"row_addr1_end", {239}},
              {"col_addr1_end", {159}},
              {"row_increment_mode", {1}},
              {"col_increment_mode", {1}},
              {"gpo_buf_en", {3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({});
        CommandList commands;
        c.append(commands);
        for (const auto& [name, values] : c.fields)
            EXPECT_EQ(valuesOf(commands, name), values) << name;
    }
}

TEST_F(KV290LegacySequences, QQVGAWindowByLensType)
{
    board({.lens = 1});
    CommandList commands;
    sequences().appendShortRangeSensorTiming(commands, FRAME_FORMAT_QQVGA, 2, 2500.0F, 500.0F, 0, 0, false);
    const std::vector<Record> records = recordsOf(commands);
    const std::vector<Record> window(records.begin() + 12, records.begin() + 18);
    EXPECT_EQ(window, (std::vector<Record>{
                              fieldWrite("row_addr1_start", 60), fieldWrite("row_addr1_end", 179),
                              fieldWrite("col_addr1_start", 40), fieldWrite("col_addr1_end", 119),
                              fieldWrite("row_increment_mode", 0), fieldWrite("col_increment_mode", 0)}));
}

TEST_F(KV290LegacySequences, RecordCountsBySensorTypeAndPulse)
{
    struct Case
    {
        const char* name;
        int sensor;
        bool pulse;
        FrameFormat format;
        bool longRange;
        std::size_t writes;
    };
    const std::vector<Case> cases{
            {"short QVGA, sensor 0", 0, false, FRAME_FORMAT_QVGA, false, 146},
            {"short QVGA, sensor 0 ignores the pulse", 0, true, FRAME_FORMAT_QVGA, false, 146},
            {"short QVGA, sensor 1", 1, false, FRAME_FORMAT_QVGA, false, 89},
            {"short QVGA, sensor 1 with the pulse", 1, true, FRAME_FORMAT_QVGA, false, 100},
            {"short QQVGA, sensor 0", 0, false, FRAME_FORMAT_QQVGA, false, 117},
            {"short QQVGA, sensor 1", 1, false, FRAME_FORMAT_QQVGA, false, 60},
            {"short QQVGA, sensor 1 with the pulse", 1, true, FRAME_FORMAT_QQVGA, false, 71},
            {"long, sensor 0", 0, false, FRAME_FORMAT_HQVGA, true, 187},
            {"long, sensor 0 ignores the pulse", 0, true, FRAME_FORMAT_HQVGA, true, 187},
            {"long, sensor 1", 1, false, FRAME_FORMAT_HQVGA, true, 130},
            {"long, sensor 1 with the pulse", 1, true, FRAME_FORMAT_HQVGA, true, 141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({.sensor = c.sensor});
        CommandList commands;
        if (c.longRange)
            sequences().appendLongRangeSensorTiming(commands, c.format, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                                    0, false, c.pulse);
        else
            sequences().appendShortRangeSensorTiming(commands, c.format, 2, 2500.0F, 500.0F, 0, 0, c.pulse);
        ASSERT_EQ(commands.size(), c.writes + 1);
        const std::vector<Record> records = recordsOf(commands);
        const std::vector<Record> tail(records.end() - 3, records.end());
        EXPECT_EQ(tail,
                  (std::vector<Record>{
                          fieldWrite("reset_pll_reg", 1), {"sleep", 0, 100}, fieldWrite("reset_pll_reg", 0)}))
                << "the PLL reset pulse and its pause come last";
        EXPECT_EQ(std::count(records.begin(), records.end(), Record{"sleep", 0, 100}), 1);
    }
}

TEST_F(KV290LegacySequences, SensorType0RepeatsItsClockPulseTenTimes)
{
    board({.sensor = 0});
    CommandList commands;
    sequences().appendShortRangeSensorTiming(commands, FRAME_FORMAT_QVGA, 2, 2500.0F, 500.0F, 0, 0, true);
    const std::vector<Record> records = recordsOf(commands);
    const std::vector<Record> pulse{
            fieldWrite("en_global_pdn_reg", 0),    fieldWrite("en_global_pdn_reg", 1),
            fieldWrite("mclk_mul_ratio_i", 3),     fieldWrite("mclk_mul_ratio_i", 0),
            fieldWrite("mclk_freq_pll_timing", 2), fieldWrite("mclk_freq_pll_timing", 0)};
    // Sequence A (71), the two writes before the sensor type, the clock start (2), then the ten blocks.
    EXPECT_EQ(records[71], fieldWrite("illum_phase_en", 1));
    EXPECT_EQ(records[72], fieldWrite("tm_illum_phase_pol1", 0));
    EXPECT_EQ(records[73], fieldWrite("mclk_mul_ratio_i", 0));
    EXPECT_EQ(records[74], fieldWrite("mclk_freq_pll_timing", 0));
    for (int block = 0; block < 10; ++block)
        EXPECT_EQ(std::vector<Record>(records.begin() + 75 + 6 * block, records.begin() + 81 + 6 * block),
                  pulse)
                << "block " << block;
    EXPECT_EQ(records[135], fieldWrite("dpd_pd_sensortop", 1));
    EXPECT_TRUE(valuesOf(commands, "tm_spare3_init").empty()) << "the pulse flag does nothing on sensor 0";
}

TEST_F(KV290LegacySequences, SensorType1LeavesTheTimingGeneratorOffAndPulsesSpare3OnRequest)
{
    board({.sensor = 1});
    CommandList level;
    sequences().appendShortRangeSensorTiming(level, FRAME_FORMAT_QVGA, 2, 2500.0F, 215.0F, 0, 0, false);
    EXPECT_EQ(valuesOf(level, "tm_spare3_init"), std::vector<uint32_t>({1}));
    EXPECT_TRUE(valuesOf(level, "tm_spare3_pix2").empty());
    EXPECT_EQ(valuesOf(level, "tg_en"), std::vector<uint32_t>({0, 1, 0})) << "the last write of tg_en is 0";

    CommandList pulse;
    sequences().appendShortRangeSensorTiming(pulse, FRAME_FORMAT_QVGA, 2, 2500.0F, 215.0F, 0, 0, true);
    EXPECT_EQ(valuesOf(pulse, "tm_spare3_init"), std::vector<uint32_t>({0}));
    EXPECT_EQ(valuesOf(pulse, "tm_spare3_pix2"), std::vector<uint32_t>({11763}));
    EXPECT_EQ(valuesOf(pulse, "tm_spare3_quad2"), std::vector<uint32_t>({9}));

    CommandList longPulse;
    sequences().appendLongRangeSensorTiming(longPulse, FRAME_FORMAT_HQVGA, 1, 12500.0F, 1500.0F, 37.5F, 25.0F,
                                            0, 0, false, true);
    EXPECT_EQ(valuesOf(longPulse, "tm_spare3_pix2"), std::vector<uint32_t>({48 * 1500 + 1203 + 240}));
}

// --- Long-range sensor timing ----------------------------------------------------------------------------

TEST_F(KV290LegacySequences, LongRangeWorkedValues)
{
    struct Case
    {
        const char* name;
        float quad;
        float burst;
        float frequency1;
        float frequency2;
        bool autoDealiasing;
        std::vector<std::pair<const char*, std::vector<uint32_t>>> fields;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases{
            {"10 fps: 12500 us, burst 2500",
             12500.0F,
             2500.0F,
             37.5F,
             25.0F,
             false,
             {{"tm_pix_cnt_max", {600000}},
              {"tm_illum_phase_pix4", {121203}},
              {"tm_rdout_hd_cnt_start_pix1", {122163}},
              {"tm_rdout_vd_pix1", {122163}},
              {"tm_rdout_hd_cnt_end_pix1", {141644}},
              {"tm_rdout_vd_pix2", {122171}},
              {"tm_dyn_pdn_sens_pix2", {142124}},
              {"tm_dyn_pdn_sens_pix4", {142124}},
              {"tm_quad_cnt_max", {8}},
              {"row_addr1_start", {40}},
              {"col_addr1_start", {24}},
              {"col_addr1_end", {143}},
              {"tg_update", {1}},
              {"mdiv_ff_pll1", {2}},
              {"mdiv_deci_pll1", {18}},
              {"mdiv_frac_deci_pll1", {0xC000}},
              {"mdiv_ff_pll2", {4}},
              {"mdiv_deci_pll2", {20}},
              {"mdiv_frac_deci_pll2", {0xD555}}}},
            {"30 fps: 1041.667 us, burst 208",
             1041.6669921875F,
             208.0F,
             37.5F,
             25.0F,
             false,
             {{"tm_pix_cnt_max", {50000}},
              {"tm_illum_phase_pix4", {11187}},
              {"tm_intg_phase_pix4", {11187}}}},
            {"auto-dealiasing leaves the timing update off",
             12500.0F,
             2500.0F,
             37.5F,
             25.0F,
             true,
             {{"tg_update", {0}}, {"tm_pix_cnt_max", {600000}}}},
            {"PLL rows of 24 and 20 MHz",
             12500.0F,
             2500.0F,
             24.0F,
             20.0F,
             false,
             {{"mdiv_ff_pll1", {4}},
              {"mdiv_deci_pll1", {20}},
              {"mdiv_frac_deci_pll1", {0}},
              {"mdiv_ff_pll2", {4}},
              {"mdiv_deci_pll2", {18}},
              {"mdiv_frac_deci_pll2", {0}}}},
            {"NaN takes the fallback rows",
             12500.0F,
             2500.0F,
             nan,
             nan,
             false,
             {{"mdiv_ff_pll1", {2}},
              {"mdiv_deci_pll1", {18}},
              {"mdiv_frac_deci_pll1", {0xC000}},
              {"mdiv_ff_pll2", {4}},
              {"mdiv_deci_pll2", {18}},
              {"mdiv_frac_deci_pll2", {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({});
        CommandList commands;
        sequences().appendLongRangeSensorTiming(commands, FRAME_FORMAT_HQVGA, 1, c.quad, c.burst,
                                                c.frequency1, c.frequency2, 0, 0, c.autoDealiasing, false);
        for (const auto& [name, values] : c.fields)
            EXPECT_EQ(valuesOf(commands, name), values) << name;
    }
}

TEST_F(KV290LegacySequences, AutoDealiasingChangesOnlyRegister7AndTheTimingUpdate)
{
    board({});
    CommandList plain;
    CommandList automatic;
    sequences().appendLongRangeFrameSetup(plain, FRAME_FORMAT_HQVGA, 1, false);
    sequences().appendLongRangeSensorTiming(plain, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                            0, false, false);
    sequences().appendLongRangeFrameSetup(automatic, FRAME_FORMAT_HQVGA, 1, true);
    sequences().appendLongRangeSensorTiming(automatic, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F,
                                            0, 0, true, false);
    const std::vector<Record> a = recordsOf(plain);
    const std::vector<Record> b = recordsOf(automatic);
    ASSERT_EQ(a.size(), b.size());
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i]))
            differing.push_back(i);
    }
    ASSERT_EQ(differing.size(), 2u);
    EXPECT_EQ(b[differing[0]], ctl(7, 0x0860));
    EXPECT_EQ(b[differing[1]], fieldWrite("tg_update", 0));
}

TEST_F(KV290LegacySequences, TimingSetsWordByWord)
{
    board({});
    CommandList first;
    sequences().appendAutoDealiasingTimingSet(first, 0, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F);
    const std::vector<uint32_t> set0{10176, 9,   24,    56627, 1,     10572, 2,     11052, 2,
                                     55667, 129, 55667, 129,   56627, 65,    56635, 1};
    std::vector<Record> expected;
    for (std::size_t i = 0; i < set0.size(); ++i)
        expected.push_back(ctl(static_cast<uint32_t>(53 + i), set0[i]));
    EXPECT_EQ(recordsOf(first), expected) << "set 0: registers 53-69 only";

    CommandList second;
    sequences().appendAutoDealiasingTimingSet(second, 1, FRAME_FORMAT_HQVGA, 4, 1041.6669921875F, 208.0F);
    const std::vector<uint32_t> set1{50000, 0,   72,    12147, 0,     31628, 0,     32108, 0,
                                     11187, 128, 11187, 128,   12147, 64,    12155, 0};
    expected.clear();
    for (std::size_t i = 0; i < set1.size(); ++i)
        expected.push_back(ctl(static_cast<uint32_t>(70 + i), set1[i]));
    const auto parameters = controllerRecords({{49, 4},
                                               {50, 4},
                                               {51, 0},
                                               {52, 32},
                                               {87, 4},
                                               {88, 32},
                                               {89, 1000},
                                               {90, 38000},
                                               {91, 300},
                                               {92, 500},
                                               {93, 13},
                                               {7, 0x5C60}});
    EXPECT_EQ(recordsOf(second), concatenated({expected, parameters}));

    CommandList odd;
    sequences().appendAutoDealiasingTimingSet(odd, 1, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F);
    EXPECT_EQ(recordOf(*odd.back()), ctl(7, 0x5860)) << "an odd micro-frame count leaves strobe 7 out";

    // Meant as it is: index 2 writes the second set's registers without the switching parameters.
    CommandList third;
    sequences().appendAutoDealiasingTimingSet(third, 2, FRAME_FORMAT_HQVGA, 4, 1041.6669921875F, 208.0F);
    EXPECT_EQ(recordsOf(third), expected);
}

// --- Refusals --------------------------------------------------------------------------------------------

TEST_F(KV290LegacySequences, RefusalsWithTheirTextsAfterExactlyTheRecordsBefore)
{
    struct Case
    {
        const char* name;
        int lens;
        int sensor;
        std::function<void(const Plugin::KV290LegacySequenceWriter&, CommandList&)> append;
        std::string message;
        std::size_t kept;
    };
    const std::vector<Case> cases{
            {"short set-up, QCIF", 0, 0,
             [](const auto& s, CommandList& l) { s.appendShortRangeFrameSetup(l, FRAME_FORMAT_QCIF, 2); },
             "Unsupported format", 0},
            {"short timing, QCIF", 0, 0,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QCIF, 2, 2500.0F, 500.0F, 0, 0, false);
             },
             "Unsupported frame format", 0},
            {"long set-up, QQVGA", 0, 0,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeFrameSetup(l, FRAME_FORMAT_QQVGA, 1, false);
             },
             "Unsupported format", 0},
            {"long timing, QQVGA", 0, 0,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_QQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                               0, false, false);
             },
             "Unsupported frame format", 0},
            {"timing set, QQVGA", 0, 0,
             [](const auto& s, CommandList& l) {
                 s.appendAutoDealiasingTimingSet(l, 0, FRAME_FORMAT_QQVGA, 1, 12500.0F, 2500.0F);
             },
             "Unsupported format", 0},
            {"long timing, sensor 2", 0, 2,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                               0, false, false);
             },
             "Unsupported Sensor Type: SENSOR_TYPE_MLX75023", 107},
            {"long timing, sensor -1", 0, -1,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                               0, false, false);
             },
             "Unsupported Sensor Type: SENSOR_TYPE_INVALID", 107},
            {"long timing, unnamed sensor 7", 0, 7,
             [](const auto& s, CommandList& l) {
                 s.appendLongRangeSensorTiming(l, FRAME_FORMAT_HQVGA, 1, 12500.0F, 2500.0F, 37.5F, 25.0F, 0,
                                               0, false, false);
             },
             "Unsupported Sensor Type: ", 107},
            {"short QVGA timing, sensor 2", 0, 2,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QVGA, 2, 2500.0F, 500.0F, 0, 0, false);
             },
             "Unsupported Sensor Type: SENSOR_TYPE_MLX75023", 73},
            {"HQVGA high power, sensor 2", 0, 2,
             [](const auto& s, CommandList& l) { s.appendHqvgaShortRangeSensorTiming(l, 400.0F); },
             "Unsupported Sensor Type: SENSOR_TYPE_MLX75023", 73},
            {"short QQVGA timing, sensor 2", 0, 2,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QQVGA, 2, 2500.0F, 500.0F, 0, 0, false);
             },
             "Unsupported Sensor Type: SENSOR_TYPE_MLX75023", 44},
            {"short QQVGA timing, lens -1", -1, 0,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QQVGA, 2, 2500.0F, 500.0F, 0, 0, false);
             },
             "Unsupported Lens Type: LENS_TYPE_INVALID", 12},
            {"short QQVGA timing, unnamed lens 5", 5, 0,
             [](const auto& s, CommandList& l) {
                 s.appendShortRangeSensorTiming(l, FRAME_FORMAT_QQVGA, 2, 2500.0F, 500.0F, 0, 0, false);
             },
             "Unsupported Lens Type: ", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board({.lens = c.lens, .sensor = c.sensor});
        CommandList commands{owner->makeCounted<IO::sleepRequest>(1)};
        try {
            c.append(sequences(), commands);
            ADD_FAILURE() << "no failure";
        } catch (const InitializationPluginException& failure) {
            EXPECT_EQ(failure.message(), c.message);
        }
        EXPECT_EQ(commands.size(), c.kept + 1) << "the records before the failure stay, after what was there";
        EXPECT_EQ(recordOf(*commands.front()), (Record{"sleep", 0, 1}));
    }
}

TEST_F(KV290LegacySequences, FrameSetupsNeverCheckLensOrSensor)
{
    board({.lens = -1, .sensor = 2});
    CommandList commands;
    sequences().appendShortRangeFrameSetup(commands, FRAME_FORMAT_QQVGA, 2);
    sequences().appendLongRangeFrameSetup(commands, FRAME_FORMAT_HQVGA, 1, false);
    EXPECT_EQ(commands.size(), 56u);
    EXPECT_EQ(recordOf(*commands[26]), ctl(7, 0)) << "QQVGA register 7 without lens 0";
}

TEST(KV290LegacyMessages, FormatMessageWithIntNamesTheLensType)
{
    struct Case
    {
        int lens;
        std::string text;
    };
    const std::vector<Case> cases{
            {0, "Unsupported Lens Type: LENS_TYPE_L7P_QK420915C"},
            {1, "Unsupported Lens Type: LENS_TYPE_NEWMAX_KV_8365A"},
            {-1, "Unsupported Lens Type: LENS_TYPE_INVALID"},
            {5, "Unsupported Lens Type: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plugin::formatMessageWithInt("Unsupported Lens Type: %", c.lens), c.text);
}

// --- Illumination ----------------------------------------------------------------------------------------

TEST_F(KV290LegacySequences, IlluminationWritesAndTheirLengths)
{
    board({});
    CommandList commands;
    sequences().appendStandardIlluminationCommands(commands);
    sequences().appendHighPowerIlluminationCommands(commands);
    std::vector<Record> expected;
    for (const auto& [address, value] : std::vector<std::pair<uint32_t, uint32_t>>{{0x06, 0x80},
                                                                                   {0x12, 0x00},
                                                                                   {0x13, 0xFF},
                                                                                   {0x16, 0x00},
                                                                                   {0x17, 0xE0},
                                                                                   {0x06, 0x80},
                                                                                   {0x12, 0x00},
                                                                                   {0x13, 0xFF},
                                                                                   {0x16, 0x00},
                                                                                   {0x17, 0xFF},
                                                                                   {0x22, 0x00},
                                                                                   {0x23, 0xFF},
                                                                                   {0x26, 0x00},
                                                                                   {0x27, 0xFF},
                                                                                   {0x32, 0x00},
                                                                                   {0x33, 0xFF},
                                                                                   {0x36, 0x00},
                                                                                   {0x37, 0xFF}})
        expected.push_back({"aux", address, value});
    EXPECT_EQ(recordsOf(commands), expected) << "slave 0x63, one-byte register and value";
}

} // namespace
} // namespace Kestravion::Test
