// Tests of the Molbrin board model's clock counters: the modulation the CDK board's configurations program
// through controller registers 65 to 67, written as the node writes them (vendor requests to the controller,
// most significant byte first), what an incomplete or inconsistent programming leaves, and a new image.
#include "camera-model/MolbrinBoardModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Kestravion::Test {
namespace {

using CameraModel::MolbrinBoardModel;

void writeController(MolbrinBoardModel& board, uint16_t address, uint16_t value)
{
    uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    ASSERT_EQ(board.board().control(0x40, 0xB4, 0x21, address, bytes, 2), 2);
}

// One group of the configurations' clock block: the counts, the counter, the command, then 65 back to 0.
void programCounter(MolbrinBoardModel& board, uint16_t counts, uint16_t counter, uint16_t command)
{
    for (const auto& [address, value] :
         {std::pair<uint16_t, uint16_t>{66, counts}, {67, counter}, {65, command}, {65, 0}})
        writeController(board, address, value);
}

// The three groups of a configuration, as the descriptor's lists write them: counters 0, 3 and 6, the
// third group starting the reconfiguration.
void programClocks(MolbrinBoardModel& board, uint16_t counts, uint16_t oddFlag)
{
    programCounter(board, counts, 0x00 | oddFlag, 0x29);
    programCounter(board, counts, 0x0C | oddFlag, 0x29);
    programCounter(board, counts, 0x18 | oddFlag, 0x2F);
}

TEST(MolbrinBoardModel, TheConfigurationsClockGroupsSetTheModulation)
{
    struct Case
    {
        uint16_t counts;
        uint16_t oddFlag;
        float megahertz;
    };
    // DEFAULT, SENS and HP (13 + 12), SHORT (10 + 10), LONG (20 + 20).
    for (const Case& c : {Case{0x0D0C, 2, 48.0F}, Case{0x0A0A, 0, 60.0F}, Case{0x1414, 0, 30.0F}}) {
        SCOPED_TRACE(c.megahertz);
        MolbrinBoardModel board(10, 0x0B03);
        programClocks(board, c.counts, c.oddFlag);
        EXPECT_FLOAT_EQ(board.modulationMHz(), c.megahertz);
    }
}

TEST(MolbrinBoardModel, CountersRunOnlyOnceStartedAndOnlyWhileTheyAgree)
{
    MolbrinBoardModel board(10, 0x0B03);
    EXPECT_FLOAT_EQ(board.modulationMHz(), 48.0F) << "the image's own division";
    programCounter(board, 0x0A0A, 0x00, 0x29);
    programCounter(board, 0x0A0A, 0x0C, 0x29);
    programCounter(board, 0x0A0A, 0x18, 0x29);
    EXPECT_FLOAT_EQ(board.modulationMHz(), 48.0F) << "loaded, never started";
    programCounter(board, 0x0A0A, 0x18, 0x2F);
    EXPECT_FLOAT_EQ(board.modulationMHz(), 60.0F);

    programCounter(board, 0x1414, 0x0C, 0x2F);
    EXPECT_FLOAT_EQ(board.modulationMHz(), 0.0F) << "counter 3 at 30 MHz, 0 and 6 at 60: no echo";
    programClocks(board, 0x0000, 0);
    EXPECT_FLOAT_EQ(board.modulationMHz(), 0.0F) << "counters that divide by nothing";

    uint8_t reply[4] = {};
    ASSERT_EQ(board.board().control(0xC0, 0xBB, 0, 16, reply, 4), 4);
    EXPECT_FLOAT_EQ(board.modulationMHz(), 48.0F) << "a new image runs its own division again";
}

} // namespace
} // namespace Kestravion::Test
