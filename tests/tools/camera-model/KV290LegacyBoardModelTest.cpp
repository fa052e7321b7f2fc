// Tests of the older KV290 board model: its sensor at the QVGA-D table's defaults, the frames it holds
// back until the stream is enabled, and what its programming makes of them, their length too; and the same
// programming on the KV290 USB camera's board.
#include "camera-model/KV290LegacyBoardModel.h"
#include "camera-model/KV290BoardModel.h"
#include "camera-model/QVGADSensorFields.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace Kestravion::Test {
namespace {

using CameraModel::KV290LegacyBoardModel;

TEST(KV290LegacyBoardModel, TheSensorPowersUpAtTheTableDefaults)
{
    KV290LegacyBoardModel board(10, 0x0102);
    EXPECT_EQ(board.sensor().value(130), 100000u) << "tm_pix_cnt_max";
    EXPECT_EQ((board.sensor().value(94) >> 9) & 3, 3u) << "num_lane";
    EXPECT_EQ(board.sensor().value(0), 0u);
}

// The board's own table of the sensor's fields: each within the 24-bit register, its reset value within the
// field, no bit of a register in two fields and no name twice.
TEST(KV290LegacyBoardModel, TheSensorFieldTableNamesEachBitOnce)
{
    std::map<uint8_t, uint32_t> taken;
    std::set<std::string_view> names;
    for (const CameraModel::QVGADSensorField& field : CameraModel::qvgadSensorFields) {
        SCOPED_TRACE(std::string(field.name));
        ASSERT_LE(field.lsb, field.msb);
        ASSERT_LE(field.msb, 23);
        EXPECT_LE(field.reset, field.mask());
        const uint32_t bits = field.mask() << field.lsb;
        EXPECT_EQ(taken[field.address] & bits, 0u) << "register " << int{field.address};
        taken[field.address] |= bits;
        EXPECT_TRUE(names.insert(field.name).second);
    }
}

TEST(KV290LegacyBoardModel, FramesOnlyWithPin9HighAndTheStreamEnableBit)
{
    struct Case
    {
        uint16_t pin9;
        uint32_t register6;
        bool sends;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, false}, Case{0, 1, false}, Case{1, 0x2000, false},
                          Case{1, 0x2001, true}}) {
        SCOPED_TRACE(testing::Message() << c.pin9 << " " << c.register6);
        KV290LegacyBoardModel board(10, 0x0102);
        board.board().control(0x40, 0xA1, 9, c.pin9, nullptr, 0);
        board.controller().set(6, c.register6);
        EXPECT_EQ(board.sendsFrames(), c.sends);
    }
}

// The sensor's PLL settings the modes program (feedback divider, decimation, fraction) give the modulation
// frequency they are chosen for; the table's defaults give the short-range 48 MHz.
TEST(KV290LegacyBoardModel, ThePllSettingsGiveTheirModulationFrequencies)
{
    struct Case
    {
        uint32_t feedbackDivider;
        uint32_t decimation;
        uint32_t fraction;
        float megahertz;
    };
    for (const Case& c : {Case{1, 16, 0, 48.0F}, Case{2, 18, 0xC000, 37.5F}, Case{4, 20, 0xD555, 25.0F},
                          Case{4, 20, 0, 24.0F}, Case{7, 20, 0, 15.0F}, Case{5, 18, 0, 18.0F}}) {
        SCOPED_TRACE(testing::Message() << c.megahertz << " MHz");
        KV290LegacyBoardModel board(10, 0x0102);
        // mdiv_frac_deci_pll1 [15:0] and mdiv_deci_pll1 [21:16] of register 12, those of the second PLL in
        // 13; mdiv_ff_pll1 [6:4] and mdiv_ff_pll2 [9:7] of register 15.
        board.sensor().set(12, c.decimation << 16 | c.fraction);
        board.sensor().set(13, c.decimation << 16 | c.fraction);
        const uint32_t dividers = board.sensor().value(15) & ~0x3F0u;
        board.sensor().set(15, dividers | c.feedbackDivider << 4 | c.feedbackDivider << 7);
        const KV290LegacyBoardModel::ProgrammedFrames frames = board.programmedFrames();
        EXPECT_NEAR(frames.frequency1MHz, c.megahertz, 0.001F);
        EXPECT_NEAR(frames.frequency2MHz, c.megahertz, 0.001F);
    }
    KV290LegacyBoardModel board(10, 0x0102);
    EXPECT_NEAR(board.programmedFrames().frequency1MHz, 48.0F, 0.001F);
}

// The controller's set-up names the frames: bytes a pixel in register 1, width and height in 5 and 4, and
// the switch between the two timing sets in bit 0x0800 of register 7 (0x0860 in the auto mode, 0x0060
// otherwise).
TEST(KV290LegacyBoardModel, TheControllerSetUpNamesTheFrames)
{
    KV290LegacyBoardModel board(10, 0x0102);
    for (const auto& [address, value] : {std::pair{1u, 8u}, {4u, 160u}, {5u, 240u}, {7u, 0x0860u}})
        board.controller().write(address, value);
    KV290LegacyBoardModel::ProgrammedFrames frames = board.programmedFrames();
    EXPECT_EQ(frames.bytesPerPixel, 8u);
    EXPECT_EQ(frames.width, 240u);
    EXPECT_EQ(frames.height, 160u);
    EXPECT_TRUE(frames.switchesTimingSets);
    board.controller().write(7, 0x0060);
    EXPECT_FALSE(board.programmedFrames().switchesTimingSets);
}

// A frame lasts micro-frames x (quads x the quad's ticks + the micro-frame's dead time) + the frame's dead
// time, in the sensor's ticks (48 a microsecond): tm_pix_cnt_max in register 130, tm_quad_cnt_max [3:0] and
// tm_uframe_cnt_max [7:4] of 131, the dead times in 132 and 133. The table's defaults make 30 frames a
// second.
TEST(KV290LegacyBoardModel, TheSensorsTimingGivesTheFrameLength)
{
    struct Case
    {
        uint32_t quadTicks;
        uint32_t quads;
        uint32_t microFrames;
        uint32_t microFrameDeadTime;
        uint32_t frameDeadTime;
        uint64_t ticks;
    };
    for (const Case& c : {Case{99984, 4, 2, 0, 0, 799872}, Case{120000, 4, 4, 0, 0, 1920000},
                          Case{600000, 8, 1, 0, 0, 4800000}, Case{50000, 8, 4, 100, 1000, 1601400}}) {
        SCOPED_TRACE(testing::Message() << c.quadTicks << " x " << c.quads << " x " << c.microFrames);
        KV290LegacyBoardModel board(10, 0x0102);
        board.sensor().set(130, c.quadTicks);
        board.sensor().set(131, c.microFrames << 4 | c.quads);
        board.sensor().set(132, c.microFrameDeadTime);
        board.sensor().set(133, c.frameDeadTime);
        EXPECT_EQ(board.frameTicks(0), c.ticks);
        EXPECT_EQ(board.frameTicks(1), c.ticks) << "one timing set";
    }
    KV290LegacyBoardModel board(10, 0x0102);
    EXPECT_EQ(board.frameTicks(0), 1600000u);
    EXPECT_EQ(KV290LegacyBoardModel::ticksPerMicrosecond, 48u);
}

// While the controller switches timing sets, a frame takes the quad's ticks (low and high half) and the
// micro-frame word (micro-frames x 16 + quads) of its set: the one at register 53 for mode bit 0, at 70
// for 1.
TEST(KV290LegacyBoardModel, EachTimingSetGivesTheLengthOfItsFrames)
{
    KV290LegacyBoardModel board(10, 0x0102);
    for (const auto& [address, value] : {std::pair{53u, 0x27C0u},
                                         {54u, 0x0009u},
                                         {55u, 0x0018u},
                                         {70u, 0xC350u},
                                         {71u, 0x0000u},
                                         {72u, 0x0048u},
                                         {7u, 0x0860u}})
        board.controller().write(address, value);
    EXPECT_EQ(board.frameTicks(0), 4800000u);
    EXPECT_EQ(board.frameTicks(1), 1600000u);
    board.controller().write(7, 0x0060);
    EXPECT_EQ(board.frameTicks(1), 1600000u) << "the sensor's own timing";
}

// The KV290 USB camera's controller takes the same programming: the frames its registers name, as long as
// its sensor's timing says; a sensor nobody programmed (its registers start at 0) counts nothing, and the
// board keeps the rate its description gives.
TEST(KV290BoardModel, ItsProgrammingNamesItsFramesAndTheirLengthAsTheOlderBoardsDo)
{
    CameraModel::KV290BoardModel board(10, 0x1302);
    EXPECT_EQ(board.frameTicks(0), 0u);
    for (const auto& [address, value] : {std::pair{1u, 4u}, {4u, 240u}, {5u, 320u}})
        board.controller().write(address, value);
    board.sensor().set(130, 99984);
    board.sensor().set(131, 2 << 4 | 4);
    const CameraModel::ProgrammedFrames frames = board.programmedFrames();
    EXPECT_EQ(frames.bytesPerPixel, 4u);
    EXPECT_EQ(frames.width, 320u);
    EXPECT_EQ(frames.height, 240u);
    EXPECT_FALSE(frames.switchesTimingSets);
    EXPECT_EQ(board.frameTicks(0), 799872u) << "60.01 frames a second";
}

} // namespace
} // namespace Kestravion::Test
