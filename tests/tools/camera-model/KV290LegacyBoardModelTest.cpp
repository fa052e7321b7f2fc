// Tests of the older KV290 board model: its sensor at the QVGA-D table's defaults and the frames it holds
// back until the stream is enabled.
#include "camera-model/KV290LegacyBoardModel.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace Kestravion::Test
