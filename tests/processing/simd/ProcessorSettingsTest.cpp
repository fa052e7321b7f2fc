// The depth processor base and the level classes' settings: the level choice, refused sizes, the phase
// smoothing set-up, frequency and laser selection, and the laser-geometry records.
#include "DepthProcessorTesting.h"
#include "support/WarningLog.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace Kestravion::Test {
namespace {

using Calc::Processor;
using Internals = Calc::ProcessorInternals;
using Utils::Threading::RecursiveAutoLock;

// The level the table of the factory gives for a cap on this machine.
int expectedLevel(int cap)
{
    // The checks run from the highest level down, and each needs both the CPU flag and a cap that
    // reaches it, so a missing feature falls through to the next lower level. With a cap of 3 on a
    // machine that has f[3] but not f[4], the first two checks fail and the result is 2. Level 0
    // needs no flag.
    bool f[6] = {};
    Processor::queryCpuFeatures(f);
    if (f[5] && cap >= 4)
        return 4;
    if (f[4] && cap >= 3)
        return 3;
    if (f[3] && cap >= 2)
        return 2;
    if (f[2] && cap >= 1)
        return 1;
    return 0;
}

// Sets or removes an environment variable for one scope and puts the previous state back on exit.
// The environment belongs to the whole process, so no other thread should read or change it during
// that scope.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied into a string before the change, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        // A null value removes the variable, while an empty string sets it to empty; the level
        // test has a case for each.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // An empty optional means the variable did not exist before, which differs from having had
        // an empty value, so it is removed rather than set to "".
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, and the destructor reads it again, so the name must outlive the
    // object, as a string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(InstructionSetSelection, LevelCapPicksTheBestLevelAllowed)
{
    struct Case
    {
        const char* value; // null: unset
        int cap;
    };
    // A cap of 99 stands for no limit: the variable is expected to be ignored when it is unset,
    // empty, negative, not a number, above 4 or followed by other characters, as in "2.5".
    // Hexadecimal and a leading space still count, so "0x2" caps at 2 and " 1" at 1.
    const Case cases[] = {{nullptr, 99}, {"99", 99}, {"-1", 99}, {"many", 99}, {"", 99},
                          {"0", 0},      {"1", 1},   {"2", 2},   {"3", 3},     {"4", 4},
                          {"0x2", 2},    {"5", 99},  {" 1", 1},  {"2.5", 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        // Must come before createProcessor. The cases share one process and expect different
        // levels, so the variable has to be read at each creation and not cached at the first one.
        ScopedEnvironment environment("KESTRAVION_SIMD_MAX_LEVEL", c.value);
        const std::unique_ptr<Processor> processor = Calc::createProcessor(0x123456789ULL);
        ASSERT_TRUE(processor);
        EXPECT_EQ(classOf(*processor).second, expectedLevel(c.cap));
    }
}

TEST(InstructionSetSelection, FeatureQueriesAgreeWithCpuId)
{
    // The bits compared below are those of CPUID leaf 1: EDX bit 26 is SSE2, ECX bit 9 is SSSE3
    // and ECX bit 20 is SSE4.2.
    int eax = 0, ebx = 0, ecx = 0, edx = 0;
    Processor::getCpuIdRegisters(eax, ebx, ecx, edx);
    bool features[6] = {};
    Processor::queryCpuFeatures(features);
    EXPECT_EQ(features[1], ((edx >> 26) & 1) != 0);
    EXPECT_EQ(features[2], ((ecx >> 9) & 1) != 0);
    EXPECT_EQ(features[4], ((ecx >> 20) & 1) != 0);
    EXPECT_TRUE(features[1]) << "every x86-64 processor has SSE2";
    // The check goes one way only: the highest feature may be reported only if the operating
    // system saves the AVX registers, but an enabled AVX state does not imply that feature.
    if (features[5]) {
        EXPECT_TRUE(Processor::isAvxStateEnabled());
    }
}

// The accepted sizes have a width divisible by 4, a pixel count divisible by 16 and both sides
// from 1 to 32767. So 12 x 4 passes with 48 pixels, 12 x 2 fails with 24, and 6 x 8 fails on its
// width despite its 48 pixels. The case -8 x -2 has a product of 16, so checking the product alone
// would let it in.
TEST(ProcessorConfiguration, RefusesSizesThePassesCannotTake)
{
    struct Case
    {
        int width;
        int height;
        bool accepted;
    };
    const Case cases[] = {
            {16, 1, true},      {160, 120, true},  {640, 480, true}, {636, 480, true}, {324, 240, true},
            {12, 4, true},      {4, 4, true},      {0, 16, false},   {16, 0, false},   {-8, -2, false},
            {6, 8, false},      {12, 2, false},    {8, 1, false},    {8, 3, false},    {32768, 16, false},
            {16, 32768, false}, {65536, 1, false}, {32760, 2, true}, {32764, 4, true},
    };
    Calc::SSEProcessor processor(0);
    processor.configure(depthSettings(16, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        if (c.accepted) {
            EXPECT_NO_THROW(processor.configure(depthSettings(c.width, c.height)));
            // Back to 16 x 2, so that each refused case starts from the 32 pixels checked at the
            // end of the loop.
            processor.configure(depthSettings(16, 2));
            continue;
        }
        try {
            processor.configure(depthSettings(c.width, c.height));
            ADD_FAILURE() << "accepted";
        } catch (const ConfigurationException& error) {
            EXPECT_NE(error.getMessage().find("refused"), std::string::npos) << error.getMessage();
        }
        RecursiveAutoLock guard(processor.lock());
        EXPECT_EQ(processor.pixelCount(), 32) << "the earlier configuration stays";
    }
}

// The second configure changes the size without new camera parameters, so the ray tables of 16 x 2
// no longer fit and the depth pass must leave its output alone.
TEST(ProcessorConfiguration, PassesWaitForCameraParametersOfTheNewSize)
{
    Calc::SSEProcessor processor(0);
    processor.configure(depthSettings(16, 2));
    processor.setCameraParameters(cameraFor(16, 2));
    processor.configure(depthSettings(32, 4));
    RecursiveAutoLock guard(processor.lock());
    auto phase = alignedMap<std::int16_t>(128);
    auto depth = alignedMap<std::int16_t>(128);
    // Pixel 100 lies beyond the 32 pixels of the old size but inside the 128 of the new one; the 5
    // is a mark that any write to this pixel would most likely replace.
    depth[100] = 5;
    processor.computeDepthMap(phase.get(), depth.get());
    processor.smoothPhaseMap(phase.get());
    EXPECT_EQ(depth[100], 5) << "the 32-pixel rays must not be read for 128 pixels";
}

// Both ray tables of a processor, as values.
std::vector<float> raysOf(Processor& p, int pixels) KESTRAVION_REQUIRES(p.lock())
{
    // Copies three floats per pixel from each table, depth rays first. The tables must already be
    // built for at least this many pixels, since nothing here checks their length.
    const float* rays = Internals::rayPlanes(p);
    const float* colorRays = Internals::colorRayPlanes(p);
    std::vector<float> all(rays, rays + 3 * pixels);
    all.insert(all.end(), colorRays, colorRays + 3 * pixels);
    return all;
}

// Builds the reference rays in a processor with no earlier state, so that a comparison shows
// anything left over from a previous camera or shape. The result is a copy and outlives that
// processor.
std::vector<float> freshRays(int width, int height, const StereoCameraParameters& camera)
{
    Calc::SSEProcessor fresh(0);
    fresh.configure(depthSettings(width, height));
    fresh.setCameraParameters(camera);
    RecursiveAutoLock guard(fresh.lock());
    return raysOf(fresh, width * height);
}

// A configuration change of the same size with the same camera keeps the ray tables (building them stalls
// the stream); new parameters or another shape of the same pixel count never leave stale rays in use.
TEST(ProcessorConfiguration, RayTablesFollowTheCameraAndTheShape)
{
    Calc::SSEProcessor processor(0);
    RecursiveAutoLock guard(processor.lock());
    const StereoCameraParameters camera = cameraFor(32, 16);
    processor.configure(depthSettings(32, 16));
    processor.setCameraParameters(camera);
    // A mark in the tables shows whether they were built again.
    Internals::rayPlanes(processor)[7] = 1234.5F;

    // Format and confidence threshold change while size and camera stay the same, so the mark has
    // to survive both calls.
    DepthProcessorData other = depthSettings(32, 16);
    other.fourCC = {Core::FOURCC_I8IQ, false, 4};
    other.confidenceThreshold = 321;
    processor.configure(other);
    processor.setCameraParameters(camera);
    EXPECT_EQ(Internals::rayPlanes(processor)[7], 1234.5F) << "the same camera's tables are reused";

    StereoCameraParameters moved = camera;
    moved.depthIntrinsics.fx *= 1.5F;
    moved.extrinsics.r11 = 0.5F;
    processor.setCameraParameters(moved);
    // Had the old tables been kept, the mark at index 7 would still be there and the comparison
    // would fail.
    EXPECT_EQ(raysOf(processor, 512), freshRays(32, 16, moved));

    // 16 x 32 has the pixel count of 32 x 16 but not its rays.
    processor.configure(depthSettings(16, 32));
    EXPECT_FALSE(processor.hasRayTables());
    processor.setCameraParameters(moved);
    EXPECT_EQ(raysOf(processor, 512), freshRays(16, 32, moved));
}

// Camera parameters arrive before any size is known, so there is nothing to build rays for. The
// mark in the phase map and the zero in the planes must both survive the passes.
TEST(ProcessorConfiguration, PassesBeforeAnyConfigurationWriteNothing)
{
    Calc::SSEProcessor processor(0);
    processor.setCameraParameters(cameraFor(16, 2));
    RecursiveAutoLock guard(processor.lock());
    auto phase = alignedMap<std::int16_t>(16);
    auto planes = alignedMap<float>(48);
    phase[0] = 1234;
    processor.smoothPhaseMap(phase.get());
    processor.computeFPVertexPlanes(phase.get(), planes.get());
    EXPECT_EQ(phase[0], 1234);
    EXPECT_EQ(planes[0], 0.0F);
}

TEST(PhaseSmoothingSetup, ScaleStaysWithinSixteenBitsWhateverTheFocalLength)
{
    struct Case
    {
        float fx;
        int scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The expected scales equal 32768 / fx, rounded and held to 1..32767: 100 gives 327.68, so
    // 328; 1 gives 32768, cut to 32767; 70000 gives 0.47, raised to 1. Zero and negative zero
    // compare equal but divide to infinities of opposite sign, hence the opposite ends of the
    // range. NaN has to end at 1 as well.
    const Case cases[] = {{100.0F, 328}, {221.5F, 148}, {0.0F, 32767}, {-0.0F, 1},    {-5.0F, 1},
                          {nan, 1},      {inf, 1},      {70000.0F, 1}, {1.0F, 32767}, {65536.0F, 1}};
    Calc::SSEProcessor processor(0);
    processor.configure(depthSettings(16, 2));
    RecursiveAutoLock guard(processor.lock());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx);
        processor.setupPhaseSmoothing(c.fx);
        EXPECT_EQ(Internals::smoothingScale(processor), c.scale);
    }
}

TEST(PhaseSmoothingSetup, AcosTableIsBuiltOnce)
{
    Calc::SSEProcessor processor(0);
    processor.configure(depthSettings(16, 2));
    RecursiveAutoLock guard(processor.lock());
    processor.setupPhaseSmoothing(200.0F);
    const std::int16_t* table = Internals::acosTable(processor);
    // These values fit acos(2 * index / 1024 - 1) * 64 / pi with the fraction dropped: index 1
    // gives 62.7 and is stored as 62, index 1023 gives 1.3 and is stored as 1. Index 1025 is past
    // the end of the acos range and must read 0.
    const std::pair<int, int> entries[] = {{0, 64}, {1, 62}, {512, 32}, {1023, 1}, {1024, 0}, {1025, 0}};
    for (const auto& [index, value] : entries)
        EXPECT_EQ(table[index], value) << index;
    // Another focal length changes the scale but not the acos table, so the same pointer must come
    // back.
    processor.setupPhaseSmoothing(300.0F);
    EXPECT_EQ(Internals::acosTable(processor), table);
}

TEST(CalibrationSelection, FrequencyAndLaserChooseTheirOwnTables)
{
    DepthProcessorData data = depthSettings(16, 2);
    data.mf1_mhz = 80.0F;
    Calc::SSEProcessor processor(0);
    processor.configure(data);
    processor.setCameraParameters(cameraFor(16, 2));
    RecursiveAutoLock guard(processor.lock());
    const std::int16_t* first = Internals::gradientTable(processor, 1);
    const std::int16_t* second = Internals::gradientTable(processor, 2);
    struct Case
    {
        const char* name;
        void (*select)(Calc::SSEProcessor&);
        bool firstSet;
    };
    // 80.00001F is the next float above 80, so the first set is chosen only on an exact match with
    // mf1_mhz. Laser numbers other than 2 use the first set. The order matters: the first four
    // cases alternate between the sets, so a selection that did nothing would show.
    const Case cases[] = {
            {"second frequency", [](Calc::SSEProcessor& p) { p.selectFrequency(80.00001F); }, false},
            {"first frequency", [](Calc::SSEProcessor& p) { p.selectFrequency(80.0F); }, true},
            {"laser 2", [](Calc::SSEProcessor& p) { p.selectLaser(2); }, false},
            {"laser 1", [](Calc::SSEProcessor& p) { p.selectLaser(1); }, true},
            {"laser 0", [](Calc::SSEProcessor& p) { p.selectLaser(0); }, true},
            {"laser 7", [](Calc::SSEProcessor& p) { p.selectLaser(7); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.select(processor);
        // Set 0 means the table in use, so these compare addresses and not contents.
        EXPECT_EQ(Internals::gradientTable(processor, 0), c.firstSet ? first : second);
        EXPECT_EQ(Internals::cyclicErrorTable(processor, 0),
                  Internals::cyclicErrorTable(processor, c.firstSet ? 1 : 2));
    }
    processor.selectCombinedCalibration();
    EXPECT_EQ(Internals::cyclicErrorTable(processor, 0), Internals::cyclicErrorTable(processor, 3));
}

TEST(LaserGeometry, RecordsFollowThePositionsAndTheSwitch)
{
    Calc::SSEProcessor processor(0);
    DepthProcessorData data = depthSettings(16, 2);
    data.pixelSize = 0.01F;
    data.laserPositions = {{1.0F, 0.5F, 0.0F}, {-1.0F, 0.25F, 0.0F}};
    const IntrinsicParameters intrinsics = cameraFor(16, 2).depthIntrinsics;
    RecursiveAutoLock guard(processor.lock());

    // Switch off: new records are zero, and laser 2 takes the (zero) second one.
    processor.configure(data);
    processor.setLaserGeometry(&data.laserPositions, &data.pixelSize, &intrinsics);
    ASSERT_EQ(Internals::laserGeometry(processor).size(), 2U);
    EXPECT_EQ(Internals::laserGeometry(processor)[1], Calc::LaserGeometry{});

    // setLaserGeometry has no argument for the switch and takes it from the settings in force, so
    // configure has to come first.
    data.laserGeometryEnabled = true;
    processor.configure(data);
    processor.setLaserGeometry(&data.laserPositions, &data.pixelSize, &intrinsics);
    // Computed with the same function and inputs, so exact equality holds; the test is about which
    // record becomes active, not about its numbers.
    const Calc::LaserGeometry first =
            Calc::computeLaserGeometry(data.laserPositions[0], 0.01F, intrinsics, 5.0F);
    const Calc::LaserGeometry second =
            Calc::computeLaserGeometry(data.laserPositions[1], 0.01F, intrinsics, 5.0F);
    EXPECT_EQ(Internals::activeLaserGeometry(processor), first);
    processor.selectLaser(2);
    EXPECT_EQ(Internals::activeLaserGeometry(processor), second);
    processor.selectLaser(1);
    EXPECT_EQ(Internals::activeLaserGeometry(processor), first);

    // One record: laser 2 gets no geometry rather than a record that is not there.
    data.laserPositions.resize(1);
    processor.setLaserGeometry(&data.laserPositions, &data.pixelSize, &intrinsics);
    processor.selectLaser(2);
    EXPECT_EQ(Internals::activeLaserGeometry(processor), Calc::LaserGeometry{});
    // The tables still follow laser 2 although its geometry is missing: the two choices are
    // independent.
    EXPECT_EQ(Internals::gradientTable(processor, 0), Internals::gradientTable(processor, 2));

    // No position: exactly one zero record, active.
    data.laserPositions.clear();
    processor.setLaserGeometry(&data.laserPositions, &data.pixelSize, &intrinsics);
    ASSERT_EQ(Internals::laserGeometry(processor).size(), 1U);
    EXPECT_EQ(Internals::activeLaserGeometry(processor), Calc::LaserGeometry{});
}

// e*e^T + u*u^T + w*w^T is the identity for any laser off the optical centre, on the axis included.
TEST(LaserGeometry, MatricesCompleteTheIdentityOnAndOffTheAxis)
{
    // A centred camera: the optical-centre offset is (0, 0, -focal * pixel size).
    const IntrinsicParameters intrinsics(16, 2, 100.0F, 100.0F, 7.5F, 0.5F, 0, 0, 0, 0, 0);
    // The second and third positions lie on the optical axis, on either side of the point (0, 0,
    // 1) where the offset of -1 would cancel the position.
    const LaserPosition positions[] = {
            {1.0F, 0.5F, 0.0F}, {0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 3.0F}, {-2.0F, 0.0F, 1.0F}};
    for (const LaserPosition& position : positions) {
        SCOPED_TRACE(std::to_string(position.x) + "," + std::to_string(position.y) + "," +
                     std::to_string(position.z));
        const Calc::LaserGeometry g = Calc::computeLaserGeometry(position, 0.01F, intrinsics, 5.0F);
        // Elements 3 to 5 hold the laser vector and 6 a quarter of its squared length. From 7 to
        // 18 two matrices are interleaved, six distinct entries each, so pair 0 is elements 7 and
        // 8 and pair 5 is 17 and 18.
        const float* e = g.element;
        // xy, xz, yz off the diagonal sum to 0; xx, yy, zz to 1.
        for (int pair = 0; pair < 3; ++pair)
            EXPECT_NEAR(e[7 + 2 * pair] + e[8 + 2 * pair], 0.0F, 1e-6F);
        for (int pair = 3; pair < 6; ++pair)
            EXPECT_NEAR(e[7 + 2 * pair] + e[8 + 2 * pair], 1.0F, 1e-6F);
        const float lx = e[3], ly = e[4], lz = e[5];
        EXPECT_NEAR(e[6], (lx * lx + ly * ly + lz * lz) / 4.0F, 1e-3F);
        // Halving a float of this size loses no bits, so this one can be compared exactly.
        EXPECT_EQ(e[19], lx * 0.5F);
    }
}

// With a focal length of 100 and a pixel size of 0.01 the offset is -1, which cancels the position
// (0, 0, 1) and leaves a laser vector of length zero, with no direction to build the matrices
// from.
TEST(LaserGeometry, LaserAtTheOpticalCentreIsUnusable)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    const IntrinsicParameters intrinsics(16, 2, 100.0F, 100.0F, 7.5F, 0.5F, 0, 0, 0, 0, 0);
    // The optical centre sits at (0, 0, -1) in the positions' unit with pixel size 0.01.
    const Calc::LaserGeometry g = Calc::computeLaserGeometry({0.0F, 0.0F, 1.0F}, 0.01F, intrinsics, 5.0F);
    EXPECT_EQ(g, Calc::LaserGeometry{});
    // NaN makes every ordered comparison false, so a plain "length below limit" check would let it
    // through. It must give the zero record too.
    const Calc::LaserGeometry nan = Calc::computeLaserGeometry(
            {std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F}, 0.01F, intrinsics, 5.0F);
    EXPECT_EQ(nan, Calc::LaserGeometry{});
    const auto warnings = log.warnings();
    // One warning for each unusable position; the assertion also stops the test before warnings[0]
    // is read from an empty list.
    ASSERT_EQ(warnings.size(), 2U);
    EXPECT_NE(warnings[0].find("optical centre"), std::string::npos) << warnings[0];
}

} // namespace
} // namespace Kestravion::Test
