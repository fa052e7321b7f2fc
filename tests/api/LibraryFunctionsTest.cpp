// The library's free functions: its version, the active-laser mask and the frame formats' sizes with
// their failures.
#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>

#include <gtest/gtest.h>

namespace {

using namespace Kestravion;

TEST(LibraryFunctions, VersionIsTheSdks)
{
    EXPECT_EQ(getLibraryVersion(), Version(1, 9, 0, 5));
}

// The rows pin each laser to one bit: LASER_ZERO answers to bit 0, so mask 1 is active and mask 2
// is not, while LASER_ONE needs bit 1, which 3 has and 1 lacks. LASER_NONE stays inactive even
// with both bits set.
TEST(LibraryFunctions, LaserIsActiveWhenItsBitIsInTheMask)
{
    struct Case
    {
        Laser laser;
        std::uint32_t mask;
        bool active;
    };
    for (const Case& c : {Case{LASER_ZERO, 1, true}, Case{LASER_ZERO, 2, false}, Case{LASER_ONE, 3, true},
                          Case{LASER_ONE, 1, false}, Case{LASER_NONE, 3, false}, Case{LASER_ZERO, 0, false}})
        EXPECT_EQ(isLaserActive(c.laser, c.mask), c.active) << c.laser << " in " << c.mask;
}

TEST(LibraryFunctions, FrameFormatsGiveTheirSizesBothWays)
{
    struct Case
    {
        FrameFormat format;
        std::int32_t width;
        std::int32_t height;
    };
    // Each row is checked in both directions, so a format listed here must be the one that its
    // size maps back to; a format that shares its size with another could not pass the second
    // half.
    for (const Case& c : {Case{FRAME_FORMAT_QVGA, 320, 240}, Case{FRAME_FORMAT_KV150, 320, 120},
                          Case{FRAME_FORMAT_WXGA_H, 1280, 720}, Case{FRAME_FORMAT_OVVGA, 636, 480},
                          Case{FRAME_FORMAT_STEREOLR, 320, 480}}) {
        std::int32_t width = 0;
        std::int32_t height = 0;
        FrameFormat_toResolution(c.format, &width, &height);
        EXPECT_EQ(width, c.width) << c.format;
        EXPECT_EQ(height, c.height) << c.format;
        EXPECT_EQ(FrameFormat_fromResolution(c.width, c.height), c.format);
    }
}

TEST(LibraryFunctions, UnknownFormatsAndSizesRaiseArgumentExceptions)
{
    struct Case
    {
        FrameFormat format;
        const char* message;
    };
    for (const Case& c : {Case{FRAME_FORMAT_UNKNOWN, "unsupported frame format \"Unknown\""},
                          Case{static_cast<FrameFormat>(99), "unsupported frame format \"99\""}}) {
        // The -7 is a mark that no format has as a size: finding it again after the catch shows
        // that a refused format leaves both outputs unwritten.
        std::int32_t width = -7;
        std::int32_t height = -7;
        try {
            FrameFormat_toResolution(c.format, &width, &height);
            ADD_FAILURE() << "no exception for " << c.format;
        } catch (const ArgumentException& e) {
            EXPECT_EQ(e.getMessage(), std::string("argument \"frameFormat\": ") + c.message);
            EXPECT_EQ(e.getParameterName(), "frameFormat");
        }
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
    }
    try {
        // One pixel wider than QVGA's 320x240, so the lookup has to match exactly and not take the
        // nearest size. Both arguments are at fault together, hence the joint parameter name.
        FrameFormat_fromResolution(321, 240);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_EQ(e.getMessage(), "argument \"width, height\": resolution 321x240 is unsupported");
        EXPECT_EQ(e.getParameterName(), "width, height");
    }
}

} // namespace
