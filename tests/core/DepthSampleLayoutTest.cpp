// A depth sample as a context receives it, without a node: the output slot's records and offsets at QVGA,
// the references each choice of maps gives, the left-handed stereo parameters, the IMU reading's scaling,
// the button events between two reports, and the sample data object's getters.
#include "core/nodes/DepthSampleLayout.h"
#include "core/ColorAudioNodes.h"
#include "core/nodes/DepthSampleDataServer.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/BinaryWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace Kestravion::Test {
namespace {

using Core::DepthNodeServer;
using Core::DepthSampleLayout;
using Core::WantedDepthMaps;
using Button = Core::ButtonEventDataServer;

constexpr int width = 320;
constexpr int height = 240;
// 76800 pixels. The product is formed in int, which it fits, then widened, so expected offsets
// such as 36 * n are computed in 64 bits like the pairs they are stored in.
constexpr std::int64_t n = width * height;

// Reads a reference the way a receiver would: the pointer is serialised and the bytes are parsed
// back, so the tests check what goes over the wire and not the pointer's members. The reader is
// given a bare address and length, so the array stays in a named local until the read is done.
template <typename T>
WireReference wireOf(const Pointer<T>& pointer)
{
    Utils::BinaryWriter writer;
    pointer.serialize(writer);
    const Utils::ByteArray bytes = writer.toByteArray();
    Utils::BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
    return WireReference::read(reader);
}

// A QVGA slot as the processor leaves it after a sample.
class QvgaSlot : public testing::Test
{
protected:
    QvgaSlot()
    {
        // Fills the size, capacity and count records and returns the slot's total length, which
        // becomes bufferSize below; the slot's identity is set by hand here.
        length = DepthSampleLayout::configure(buffer, width, height);
        // Needs more than 32 bits on purpose: a reference that kept only the lower half would read
        // 1 and fail the segment comparison.
        buffer.sharedMemoryId = 0x1234000000000001ULL;
        buffer.bufferIndex = 3;
        buffer.bufferSize = length;
        buffer.notReady = false;
    }

    // Starts from a fresh sample on each call, so a map left out of the choice shows as unset and
    // no reference carries over from an earlier row.
    DepthNodeEvents::NewSampleReceivedData pointed(const WantedDepthMaps& wanted)
    {
        DepthNodeEvents::NewSampleReceivedData sample;
        DepthSampleLayout::pointMaps(buffer, wanted, sample);
        return sample;
    }

    DepthNodeServer::DataBuffer buffer;
    std::int32_t length = 0;
};

TEST_F(QvgaSlot, RecordsAndRegionsFollowTheLayoutAndTheSlotIs48BytesAPixel)
{
    EXPECT_EQ(length, 3686400);
    // Bytes per pixel by map index; the table must have at least mapCount entries or the loop
    // reads past its end. The nine add up to 54, not 48: the 2-byte depth and the 4-byte
    // floating-point depth have records but no region of their own, as each is the last plane of a
    // planar region.
    const int bytes[] = {2, 2, 2, 4, 6, 12, 6, 12, 8};
    for (int map = 0; map < DepthNodeServer::mapCount; ++map) {
        SCOPED_TRACE(map);
        EXPECT_EQ(buffer.maps[map].size, bytes[map] * n);
        EXPECT_EQ(buffer.maps[map].capacity, bytes[map] * n);
        // The count is in pixels, not in components or bytes: a map of 12 bytes a pixel still
        // counts n.
        EXPECT_EQ(buffer.maps[map].count, n);
    }
    // No padding shows at this size, because n is itself a multiple of 32 (32 * 2400); the 3 x 5
    // case below covers the rounding.
    const Core::DepthRegionStarts at = DepthSampleLayout::regionStarts(buffer);
    EXPECT_EQ(at.phase, 0);
    EXPECT_EQ(at.confidence, 2 * n);
    EXPECT_EQ(at.uv, 4 * n);
    EXPECT_EQ(at.vertices, 12 * n);
    EXPECT_EQ(at.verticesFloatingPoint, 18 * n);
    EXPECT_EQ(at.planar, 30 * n);
    EXPECT_EQ(at.planarFloatingPoint, 36 * n);
    EXPECT_EQ(at.end, 48 * n);
}

TEST(DepthSampleLayout, RegionsStartAligned_AndSizesOutsideAnInt32AreRefused)
{
    DepthNodeServer::DataBuffer buffer;
    // 3 x 5 pixels: 30 bytes of phase round up to 32, and so on.
    const std::int32_t length = DepthSampleLayout::configure(buffer, 3, 5);
    const Core::DepthRegionStarts at = DepthSampleLayout::regionStarts(buffer);
    // The end is checked with the starts, so the last region must be padded as well: its 180 bytes
    // take 192.
    for (std::int64_t start : {at.phase, at.confidence, at.uv, at.vertices, at.verticesFloatingPoint,
                               at.planar, at.planarFloatingPoint, at.end})
        EXPECT_EQ(start % 32, 0) << start;
    EXPECT_EQ(at.confidence, 32);
    // In slot order, the 15 pixels need 30, 30, 120, 90, 180, 90 and 180 bytes, each rounded up to
    // a multiple of 32. That makes 768 in all, against 720 without padding.
    EXPECT_EQ(length, 32 + 32 + 128 + 96 + 192 + 96 + 192);
    // The last two pairs catch a size computed in 32 bits: 65536 * 65536 is 2^32 and would wrap to
    // 0, and INT_MAX * 2 would wrap to -2. Both have to be refused from the true product.
    for (auto [w, h] : {std::pair{0, 240}, {320, -1}, {65536, 65536}, {INT_MAX, 2}})
        EXPECT_THROW(DepthSampleLayout::configure(buffer, w, h), StreamingException) << w << "x" << h;
}

struct WantedRow
{
    const char* name;
    WantedDepthMaps wanted;
    // {offset, size} of confidence, phase, depth, floating-point depth, vertices, floating-point vertices,
    // UV; size -1: an unset reference.
    std::pair<std::int64_t, std::int64_t> expected[7];
};

// The size alone marks a reference as unset; the test skips the remaining comparisons for it, so
// the offset 0 is not looked at.
constexpr std::pair<std::int64_t, std::int64_t> unset{0, -1};

// A single depth plane lies behind the X and Y planes of its region: 2 bytes a pixel each puts Z
// at 30n + 4n = 2611200, and 4 bytes each puts the floating-point Z at 36n + 8n = 3379200. The
// last row is initialised by position, its two false values being the three-plane switches, so a
// member inserted into WantedDepthMaps would shift its meaning without an error.
const WantedRow wantedRows[] = {
        {"nothing", {}, {unset, unset, unset, unset, unset, unset, unset}},
        {"depth alone: the Z plane of the planar region",
         {.depth = true},
         {unset, unset, {30 * n + 4 * n, 2 * n}, unset, unset, unset, unset}},
        {"depth in three planes: the whole planar region",
         {.depth = true, .depth3Planes = true},
         {unset, unset, {30 * n, 6 * n}, unset, unset, unset, unset}},
        {"floating-point depth alone",
         {.depthFloatingPoint = true},
         {unset, unset, unset, {36 * n + 8 * n, 4 * n}, unset, unset, unset}},
        {"floating-point depth in three planes",
         {.depthFloatingPoint = true, .depthFloatingPoint3Planes = true},
         {unset, unset, unset, {36 * n, 12 * n}, unset, unset, unset}},
        {"three planes without depth give nothing",
         {.depth3Planes = true},
         {unset, unset, unset, unset, unset, unset, unset}},
        {"every map",
         {true, true, true, true, true, true, false, false, true},
         {{2 * n, 2 * n},
          {0, 2 * n},
          {34 * n, 2 * n},
          {44 * n, 4 * n},
          {12 * n, 6 * n},
          {18 * n, 12 * n},
          {4 * n, 8 * n}}},
};

TEST_F(QvgaSlot, EachChoiceOfMapsGetsItsReferencesIntoTheSlot)
{
    for (const WantedRow& row : wantedRows) {
        SCOPED_TRACE(row.name);
        const DepthNodeEvents::NewSampleReceivedData sample = pointed(row.wanted);
        // Listed in the order of WantedRow::expected, which differs from the order of the regions
        // in the slot; the two lists must change together.
        const WireReference got[] = {wireOf(sample.confidenceMap), wireOf(sample.phaseMap),
                                     wireOf(sample.depthMap),      wireOf(sample.depthMapFloatingPoint),
                                     wireOf(sample.vertices),      wireOf(sample.verticesFloatingPoint),
                                     wireOf(sample.uvMap)};
        for (int map = 0; map < 7; ++map) {
            SCOPED_TRACE(map);
            const auto [offset, size] = row.expected[map];
            ASSERT_EQ(got[map].set, size >= 0);
            if (size < 0)
                continue;
            EXPECT_EQ(got[map].segment, buffer.sharedMemoryId);
            EXPECT_EQ(got[map].buffer, 3);
            EXPECT_EQ(got[map].offset, offset);
            EXPECT_EQ(got[map].size, size);
            // The length of the whole slot, not of the map: a receiver needs it to map the shared
            // buffer before it applies the offset.
            EXPECT_EQ(got[map].bufferSize, 3686400);
        }
    }
}

// The twelve extrinsic values all differ, so a sign changed in the wrong place shows. Negating row
// and translation together mirrors the transformed Y: the point (1, 1, 1) gives 4 + 5 + 6 + 11 =
// 26, and -26 left-handed. The intrinsics must stay as they were, and right-handed parameters come
// back unchanged.
TEST(DepthSampleLayout, LeftHandedParametersNegateTheSecondRotationRowAndTranslation)
{
    const StereoCameraParameters given(IntrinsicParameters(320, 240, 1, 2, 3, 4, 5, 6, 7, 8, 9),
                                       IntrinsicParameters(640, 480, 1, 2, 3, 4, 5, 6, 7, 8, 9),
                                       ExtrinsicParameters(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
    const StereoCameraParameters left =
            DepthSampleLayout::forCoordinateSystem(given, COORDINATE_SYSTEM_TYPE_LEFT_HANDED);
    EXPECT_EQ(left.extrinsics, ExtrinsicParameters(1, 2, 3, -4, -5, -6, 7, 8, 9, 10, -11, 12));
    EXPECT_EQ(left.depthIntrinsics, given.depthIntrinsics);
    EXPECT_EQ(left.colorIntrinsics, given.colorIntrinsics);
    EXPECT_EQ(DepthSampleLayout::forCoordinateSystem(given, COORDINATE_SYSTEM_TYPE_RIGHT_HANDED), given);
}

TEST(IMUDataServer, ValuesScaleBy2ToTheMinus30_AndUnknownTypesReadAsMinusOne)
{
    Meta::Metadata metadata;
    metadata.valid = true;
    // Divided by 2^30 these give 1, -2, just under 2, and -0.5. INT_MAX reads as exactly 2.0F
    // because a float's 24-bit significand cannot hold 2 - 2^-30, so exact comparison works for
    // all four.
    metadata.imuData = {true, 1 << 30, INT_MIN, INT_MAX, -(1 << 29)};
    // 255 has to come back as 255; passed through a signed byte it would read as -1.
    metadata.imuBoardConfig.error = 255;
    metadata.imuBoardConfig.accuracy = 3;
    struct
    {
        std::int32_t byte;
        std::int32_t type;
    } const types[] = {{65, 65}, {67, 67}, {71, 71}, {75, 75}, {81, 81}, {66, -1}, {0, -1}, {-1, -1}};
    for (const auto& row : types) {
        SCOPED_TRACE(row.byte);
        // The cast lets a row supply numbers that the getter does not recognise, such as 66, which
        // must then read as -1 and not as themselves.
        metadata.imuBoardConfig.dataType = static_cast<Meta::IMUBoardConfig::DataType>(row.byte);
        const auto imu = Core::IMUDataServer::fromMetadata(metadata);
        EXPECT_EQ(imu->getDataType(nullptr), row.type);
        EXPECT_EQ(imu->_p_getValues(nullptr), (std::vector<float>{1.0F, -2.0F, 2.0F, -0.5F}));
        EXPECT_EQ(imu->getLastError(nullptr), 255);
        EXPECT_EQ(imu->getAccuracy(nullptr), 3);
        EXPECT_TRUE(imu->isValid(nullptr));
    }
    // Default metadata still yields an object, one that reports itself invalid, so callers can
    // query it without a null check.
    EXPECT_FALSE(Core::IMUDataServer::fromMetadata(Meta::Metadata())->isValid(nullptr));
}

Meta::ButtonData button(std::uint16_t state, std::uint16_t pressCount)
{
    Meta::ButtonData data;
    data.valid = true;
    data.state = state;
    data.pressCount = pressCount;
    return data;
}

struct ButtonRow
{
    const char* name;
    Meta::ButtonData before;
    Meta::ButtonData after;
    // In the order they are to be raised; empty when the reports call for no event.
    std::vector<Button::Edge> edges;
};

// A changed state gives its one edge. With the state unchanged, a count two higher means a press
// and release were missed, and the pair is ordered to end in the reported state: released gives
// Pressed, Released. The count is 16 bits wide, so 65535 to 1 is also a step of two, while 65535
// to 0 is a step of one and raises nothing.
const ButtonRow buttonRows[] = {
        {"pressed", button(0, 5), button(1, 6), {Button::Pressed}},
        {"released", button(1, 5), button(0, 5), {Button::Released}},
        {"one more press, state unchanged", button(0, 5), button(0, 6), {}},
        {"a missed pair while released", button(0, 5), button(0, 7), {Button::Pressed, Button::Released}},
        {"a missed pair while pressed", button(1, 5), button(1, 7), {Button::Released, Button::Pressed}},
        {"the count wraps", button(0, 65535), button(0, 1), {Button::Pressed, Button::Released}},
        {"one past the wrap", button(0, 65535), button(0, 0), {}},
        {"a changed time stamp alone",
         button(0, 5),
         [] {
             Meta::ButtonData later = button(0, 5);
             later.lastPressedTimeStamp = 99;
             return later;
         }(),
         {}},
};

TEST(ButtonEventDataServer, TheEventsBetweenTwoReportsFollowStateAndPressCount)
{
    for (const ButtonRow& row : buttonRows) {
        SCOPED_TRACE(row.name);
        // The row's button at index 2, among unchanged ones.
        std::vector<Meta::ButtonData> before(5, button(0, 0));
        // Copied before the row is put in, so the other four buttons are equal in both reports and
        // any event for them would fail the buttonID check.
        std::vector<Meta::ButtonData> after = before;
        before[2] = row.before;
        after[2] = row.after;
        std::vector<Button::Edge> edges;
        for (const Button::Change& change : Button::changesBetween(before, after)) {
            EXPECT_EQ(change.buttonID, 2);
            edges.push_back(change.edge);
        }
        EXPECT_EQ(edges, row.edges);
    }
    // Buttons beyond the shorter list raise nothing.
    EXPECT_TRUE(Button::changesBetween({button(0, 0)}, {button(0, 0), button(1, 1)}).empty());
}

// Neighbouring values differ (11 and 12 for the times, 2 and 9 for the dropped counts), so a
// getter that answers with the wrong field fails.
TEST(DepthSampleDataServer, GettersAnswerTheDeliveredValues)
{
    DepthNodeEvents::NewSampleReceivedData data;
    data.depthMap = Pointer<short>(7, 1, 64, 128, 4096);
    data.acceleration = {0.5F, -1.0F, 9.75F};
    data.captureConfiguration = {FRAME_FORMAT_QVGA, 30, DepthNodeValues::CameraMode(0), true};
    data.timeOfCapture = 11;
    data.timeOfArrival = 12;
    data.droppedSampleCount = 2;
    data.cumulativeDroppedSampleCount = 9;
    // Empty metadata will do, since the test compares only the object's identity and not its
    // readings.
    const auto imu = Core::IMUDataServer::fromMetadata(Meta::Metadata());
    const auto sample = Utils::makeCounted<Core::DepthSampleDataServer>(
            data, Core::DepthSampleExtras{imu, {0, 1, 65535}, 1, 3, "QVGA 30"});
    EXPECT_EQ(wireOf(sample->getDepthMap(nullptr)).offset, 64);
    // The delivered data set no confidence map, so the getter must answer with an unset reference.
    EXPECT_FALSE(wireOf(sample->getConfidenceMap(nullptr)).set);
    EXPECT_EQ(sample->getAcceleration(nullptr), data.acceleration);
    EXPECT_EQ(sample->getCaptureConfiguration(nullptr), data.captureConfiguration);
    EXPECT_EQ(sample->_p_getCaptureConfigurationName(nullptr), "QVGA 30");
    EXPECT_EQ(sample->getTimeOfCapture(nullptr), 11u);
    EXPECT_EQ(sample->getTimeOfArrival(nullptr), 12u);
    EXPECT_EQ(sample->getDroppedSampleCount(nullptr), 2);
    EXPECT_EQ(sample->getCumulativeDroppedSampleCount(nullptr), 9);
    EXPECT_EQ(sample->_p_getExposureHistogram(nullptr), (std::vector<std::uint32_t>{0, 1, 65535}));
    EXPECT_EQ(sample->getCoordinateSystemType(nullptr), 1);
    EXPECT_EQ(sample->getActiveLasers(nullptr), 3u);
    // The same IMU object on every call.
    EXPECT_EQ(sample->getImuData(nullptr).get(), imu.get());
    EXPECT_EQ(sample->getIMUDataServer().get(), imu.get());
}

} // namespace
} // namespace Kestravion::Test
