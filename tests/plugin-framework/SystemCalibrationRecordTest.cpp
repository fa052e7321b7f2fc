// Tests of the system calibration write record: its kind, and clones that copy its lists and flags.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/requests/setSystemCalibrationRequest.h"

#include <gtest/gtest.h>

namespace Kestravion::IO {
namespace {

// Fills the source with values that differ from one another, clones it, lets the source go and
// only then reads the clone.
TEST(SystemCalibrationRecord, CloneCopiesListsExtrinsicsAndFlags)
{
    IntrinsicParametersInternal depth;
    depth.width = 320;
    depth.height = 240;
    depth.fx = 224.5F;
    depth.p2 = -0.25F;
    ExtrinsicParametersInternal extrinsics;
    extrinsics.T1 = 25.0F;
    // detach takes the pointer out of its counting handle, so the test now holds the one reference
    // and must give it up itself.
    auto* source = Utils::makeCounted<setSystemCalibrationRequest>(std::vector{depth, depth},
                                                                   std::vector<IntrinsicParametersInternal>{},
                                                                   extrinsics, 1, 0, 7)
                           .detach();
    setSystemCalibrationRequest* clone = source->clone();
    // The source is let go before the clone is read, so the lists checked below must be the
    // clone's own.
    EXPECT_TRUE(source->decrefIfLastRef()) << "a new record holds exactly one reference";

    EXPECT_EQ(clone->type, XU_REQUEST_INTRINSICS);
    ASSERT_EQ(clone->depthIntrinsics.size(), 2u);
    // The second entry is read, which a copy of only the first would miss.
    EXPECT_EQ(clone->depthIntrinsics[1].width, 320);
    EXPECT_EQ(clone->depthIntrinsics[1].height, 240);
    EXPECT_EQ(clone->depthIntrinsics[1].fx, 224.5F);
    EXPECT_EQ(clone->depthIntrinsics[1].p2, -0.25F);
    EXPECT_TRUE(clone->colorIntrinsics.empty());
    // R11 was not set above, so 1 is the value a new set of extrinsics starts with.
    EXPECT_EQ(clone->extrinsics.R11, 1.0F);
    EXPECT_EQ(clone->extrinsics.T1, 25.0F);
    // The three flags were given as 1, 0 and 7, so flags copied into each other's place would
    // show.
    EXPECT_EQ(clone->depthPresent, 1u);
    EXPECT_EQ(clone->colorPresent, 0u);
    EXPECT_EQ(clone->extrinsicsPresent, 7u);
    // The clone starts with a single reference of its own, independent of the source's count.
    EXPECT_TRUE(clone->decrefIfLastRef());
}

} // namespace
} // namespace Kestravion::IO
