// Tests of the per-pixel ray tables: the lens inversion, the ray scale, the rotated rays, and what any
// parameters (degenerate ones included) make of them.
#include "processing/projection/PixelRayTables.h"
#include "ProjectionTestParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Kestravion;

// Six planes of one frame, with a guard value behind each so that a write past the frame shows.
class RayTables
{
public:
    static constexpr float s_guard = 12345.0f;

    // A size that is zero or negative becomes 0 before the multiplication, so it can't turn into a
    // huge unsigned count. Each plane still gets its guard element, so the pointers stay valid
    // even then.
    RayTables(int width, int height)
        : m_size(width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0)
        , m_planes(6, std::vector<float>(m_size + 1, s_guard))
    {}

    // The size given here is independent of the constructor's, so a test can ask for fewer pixels
    // than the planes hold. The planes are not refilled between calls.
    void compute(int width, int height, const StereoCameraParameters& parameters)
    {
        Calc::compute_undistorted_ray_tables(m_planes[0].data(), m_planes[1].data(), m_planes[2].data(),
                                             m_planes[3].data(), m_planes[4].data(), m_planes[5].data(),
                                             width, height, parameters);
    }

    // Unchecked access. Index size() is still valid and reads the guard.
    float at(int plane, std::size_t index) const { return m_planes[plane][index]; }
    std::size_t size() const { return m_size; }
    bool guardsIntact() const
    {
        // Looks at one element behind each plane only, so it notices a write that runs on from the
        // end but not one that lands further away.
        for (const std::vector<float>& plane : m_planes) {
            if (plane.back() != s_guard)
                return false;
        }
        return true;
    }

private:
    // Must stay declared before m_planes, whose initializer reads it.
    std::size_t m_size;
    std::vector<std::vector<float>> m_planes;
};

// A power of two, so scaling a ray by it changes only the exponent and adds no rounding.
constexpr float s_rayScale = 1.0f / 32768.0f;

// With f = 4 and centre (3, 2), pixel (7, 2) has x = 1, y = 0 and s = √2, so planes 0 to 2 hold
// about 0.7071, 0 and 0.7071 times the ray scale, while planes 3 to 5 hold 1, 0, 1 without
// normalization or scale.
TEST(PixelRayTablesTest, WithoutDistortionRaysArePinholeRays)
{
    const StereoCameraParameters parameters(Kestravion::Test::pinhole(8, 6, 4.0f, 3.0f, 2.0f),
                                            Kestravion::Test::pinhole(8, 6, 4, 3, 2),
                                            Kestravion::Test::identityExtrinsics());
    RayTables tables(8, 6);
    tables.compute(8, 6, parameters);
    for (int v = 0; v < 6; ++v) {
        for (int u = 0; u < 8; ++u) {
            SCOPED_TRACE(testing::Message() << "pixel (" << u << ", " << v << ")");
            const std::size_t i = v * 8 + u;
            const float x = (u - 3.0f) / 4.0f, y = (v - 2.0f) / 4.0f;
            // The identity rotation leaves the undistorted point (x, y, 1).
            EXPECT_FLOAT_EQ(tables.at(3, i), x);
            EXPECT_FLOAT_EQ(tables.at(4, i), y);
            EXPECT_FLOAT_EQ(tables.at(5, i), 1.0f);
            const float s = std::sqrt(x * x + y * y + 1.0f);
            EXPECT_FLOAT_EQ(tables.at(0, i), x / s * s_rayScale);
            EXPECT_FLOAT_EQ(tables.at(1, i), y / s * s_rayScale);
            EXPECT_FLOAT_EQ(tables.at(2, i), 1.0f / s * s_rayScale);
        }
    }
    // The principal point looks straight ahead.
    EXPECT_EQ(tables.at(0, 2 * 8 + 3), 0.0f);
    EXPECT_EQ(tables.at(1, 2 * 8 + 3), 0.0f);
    // Exact comparison works here: x = y = 0 gives s = 1, which leaves just the scale.
    EXPECT_EQ(tables.at(2, 2 * 8 + 3), s_rayScale);
    EXPECT_TRUE(tables.guardsIntact());
}

// Checks the lens inversion without repeating it: each ray is sent forward through the distortion
// formula and must land on the pixel it came from. The worst error over the image is kept, so a
// failure gives one number instead of one message per pixel.
TEST(PixelRayTablesTest, DistortedRaysDistortBackOntoTheirPixelsAndRotate)
{
    const StereoCameraParameters parameters = Kestravion::Test::distortedPair();
    const IntrinsicParameters& d = parameters.depthIntrinsics;
    const ExtrinsicParameters& r = parameters.extrinsics;
    RayTables tables(d.width, d.height);
    tables.compute(d.width, d.height, parameters);
    double worstPixel = 0.0, worstLength = 0.0, worstRotation = 0.0;
    for (int v = 0; v < d.height; ++v) {
        for (int u = 0; u < d.width; ++u) {
            const std::size_t i = static_cast<std::size_t>(v) * d.width + u;
            // Dividing by the third plane cancels both the unit length and the ray scale, leaving
            // the undistorted point at z = 1. The work is in double so that the check's own
            // rounding stays far below the tolerances.
            const double x = double{tables.at(0, i)} / tables.at(2, i);
            const double y = double{tables.at(1, i)} / tables.at(2, i);
            const double r2 = x * x + y * y;
            const double radial = 1 + d.k1 * r2 + d.k2 * r2 * r2 + d.k3 * r2 * r2 * r2;
            // The tangential terms are not symmetric: p2 goes with r2 + 2x² in x, p1 with r2 + 2y²
            // in y. Swapping them would shift the expected pixel.
            const double xd = x * radial + 2 * d.p1 * x * y + d.p2 * (r2 + 2 * x * x);
            const double yd = y * radial + d.p1 * (r2 + 2 * y * y) + 2 * d.p2 * x * y;
            worstPixel =
                    std::max({worstPixel, std::abs(xd * d.fx + d.cx - u), std::abs(yd * d.fy + d.cy - v)});
            const double length = std::sqrt(double{tables.at(0, i)} * tables.at(0, i) +
                                            double{tables.at(1, i)} * tables.at(1, i) +
                                            double{tables.at(2, i)} * tables.at(2, i));
            worstLength = std::max(worstLength, std::abs(length * 32768.0 - 1.0));
            // Only the rotation enters, not the translation, since these planes hold directions.
            // The third column stands alone because z is 1.
            worstRotation =
                    std::max({worstRotation, std::abs(tables.at(3, i) - (r.r11 * x + r.r12 * y + r.r13)),
                              std::abs(tables.at(4, i) - (r.r21 * x + r.r22 * y + r.r23)),
                              std::abs(tables.at(5, i) - (r.r31 * x + r.r32 * y + r.r33))});
        }
    }
    // The limits have different units: pixels, relative length, and coordinates at z = 1.
    EXPECT_LT(worstPixel, 1e-3);
    EXPECT_LT(worstLength, 1e-6);
    EXPECT_LT(worstRotation, 1e-5);
    EXPECT_TRUE(tables.guardsIntact());
}

TEST(PixelRayTablesTest, SizesWriteExactlyTheirPixels)
{
    const StereoCameraParameters parameters = Kestravion::Test::distortedPair();
    struct Case
    {
        int width, height;
        std::size_t written;
    };
    // A negative side must count as an empty frame, not as a large unsigned size.
    const Case cases[] = {{1, 1, 1}, {3, 1, 3}, {0, 5, 0}, {5, 0, 0}, {-2, 4, 0}, {4, -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Room for two pixels more than written: only the written ones may change.
        RayTables tables(static_cast<int>(c.written) + 2, 1);
        tables.compute(c.width, c.height, parameters);
        for (int plane = 0; plane < 6; ++plane) {
            // Runs one past size() to include the guard. For 3 x 1 the planes have 5 + 1 elements:
            // 0 to 2 must have changed, 3 to 5 must still be the guard. Comparing the two
            // conditions catches skipped pixels as well as extra writes.
            for (std::size_t i = 0; i < tables.size() + 1; ++i)
                EXPECT_EQ(tables.at(plane, i) != RayTables::s_guard, i < c.written) << plane << " " << i;
        }
    }
}

TEST(PixelRayTablesTest, AnyParametersEndWithoutUndefinedBehaviour)
{
    // Degenerate and hostile calibrations (zero or NaN focal lengths, huge or NaN coefficients) must end
    // after the iteration bound and leave values, finite or not, in every plane.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        IntrinsicParameters depth;
    };
    // Some cases leave the range of float or the invertible part of the lens. With the tiny focal
    // length, (0 - 8) / 1e-30 is -8e30, whose square overflows to infinity. With the folding lens,
    // the radial factor at r2 = 1 is 1 - 5 + 3 - 1 = -2, so points flip through the centre and
    // several can share a pixel.
    const Case cases[] = {
            {"zero focal lengths", {16, 16, 0.0f, 0.0f, 8, 8, -0.1f, 0.01f, 0.0f, 0.001f, 0.001f}},
            {"NaN focal lengths", {16, 16, nan, nan, 8, 8, -0.1f, 0.01f, 0.0f, 0.001f, 0.001f}},
            {"infinite centre", {16, 16, 10, 10, inf, -inf, -0.1f, 0.01f, 0.0f, 0.001f, 0.001f}},
            {"NaN coefficients", {16, 16, 10, 10, 8, 8, nan, nan, nan, nan, nan}},
            {"huge coefficients", {16, 16, 10, 10, 8, 8, 1e30f, -1e30f, 1e30f, 1e20f, -1e20f}},
            {"folding lens", {16, 16, 2, 2, 8, 8, -5.0f, 3.0f, -1.0f, 0.5f, 0.5f}},
            {"tiny focal lengths", {16, 16, 1e-30f, 1e-30f, 8, 8, 0.2f, 0.1f, 0.05f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the depth camera is replaced; the color camera and the extrinsics stay ordinary.
        StereoCameraParameters parameters = Kestravion::Test::distortedPair();
        parameters.depthIntrinsics = c.depth;
        RayTables tables(16, 16);
        tables.compute(16, 16, parameters);
        EXPECT_TRUE(tables.guardsIntact());
        int unwritten = 0;
        // NaN compares unequal to the guard, so it counts as written; the values themselves are
        // not judged.
        for (int plane = 0; plane < 6; ++plane) {
            for (std::size_t i = 0; i < tables.size(); ++i)
                unwritten += tables.at(plane, i) == RayTables::s_guard;
        }
        EXPECT_EQ(unwritten, 0);
    }
}

} // namespace
