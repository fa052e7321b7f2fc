// Every depth configuration of each emulated camera sees that camera's one scene: a case starts each
// configuration its depth node lists in turn on one context (standalone, or a client of the server the
// library starts), reads the centre of the depth map, and where the row names them the two ends of its
// middle row, and stops the node again; then it switches between them while the node streams. The emulated
// camera measures the scene at what the node programmed it for (its modulation and phase delay), so a node
// that programs or decodes a mode wrongly reads another depth here.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Pointer.h>

#include "core/CountedDepthStream.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ContextLoop.h"
#include "emulation/ControlArea.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// The centre of a depth map is the mean of its 9 x 9 pixels about the middle, where the scene's noise of
// ±4 mm a pixel averages to a fraction of a millimetre: a camera that renders its scene exactly (one
// frequency, the phase delay its node takes away) is held to exactTolerance, which a phase delay 40 units off
// at 60 MHz (3 mm) or a range a third of a percent off already leaves.
constexpr int centreRadius = 4;
constexpr long long exactTolerance = 3;

// One camera of the rig: its scene where the depth map reads it (docs/emulation.md), in millimetres along
// the optical axis.
struct SceneRow
{
    const char* camera;
    std::span<const CameraMode> modes;
    // The configurations its depth node lists.
    int configurations;
    long long centre;
    long long centreTolerance = 15;
    // The first and the last pixel of the middle row, within rowTolerance; 0 where the row is not looked at.
    long long rowStart = 0;
    long long rowEnd = 0;
};

constexpr long long rowTolerance = 15;

// The default camera's scene is the README's: the box 0.9 m away in the middle of the plane slanted from
// 1.04 m at its left edge to 1.36 m at its right. The KV160 sees the same scene through its lens, the FPGA
// boards the bare plane at 1.2 m without noise, which the kv290 and Molbrin rows hold to 5 mm (a modulation
// 0.5 % off shows); the KV290 USB camera's HQVGA rows read 1,209 mm, as their configurations name 37 MHz
// where their commands program 37.5. A new camera is one row here and a suite in CMakeLists.txt.
constexpr SceneRow rows[] = {
        {.camera = "kv150",
         .modes = bothModes,
         .configurations = 8,
         .centre = 900,
         .centreTolerance = exactTolerance,
         .rowStart = 1040,
         .rowEnd = 1356},
        {.camera = "kv160",
         .modes = standaloneOnly,
         .configurations = 2,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv170v1",
         .modes = standaloneOnly,
         .configurations = 8,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv170v1-color",
         .modes = clientOnly,
         .configurations = 8,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv170v2",
         .modes = standaloneOnly,
         .configurations = 2,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv17xv3",
         .modes = standaloneOnly,
         .configurations = 4,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv290-legacy-r2", .modes = standaloneOnly, .configurations = 4, .centre = 1200},
        {.camera = "kv290-legacy-r4", .modes = standaloneOnly, .configurations = 9, .centre = 1200},
        {.camera = "kv290-legacy-runa", .modes = standaloneOnly, .configurations = 13, .centre = 1200},
        {.camera = "kv290-legacy-product-r2", .modes = standaloneOnly, .configurations = 4, .centre = 1200},
        {.camera = "kv290-legacy-product-r4", .modes = standaloneOnly, .configurations = 9, .centre = 1200},
        {.camera = "kv290",
         .modes = standaloneOnly,
         .configurations = 2,
         .centre = 1200,
         .centreTolerance = 5},
        {.camera = "kv290-product", .modes = standaloneOnly, .configurations = 10, .centre = 1200},
        {.camera = "molbrin",
         .modes = standaloneOnly,
         .configurations = 1,
         .centre = 1200,
         .centreTolerance = 5},
        {.camera = "molbrin-product",
         .modes = standaloneOnly,
         .configurations = 8,
         .centre = 1200,
         .centreTolerance = 5},
        // The CDK boards, QVGA-D and QVGA-A, see the bare plane in the one configuration their controller
        // boards store; the middle row shows whether the depth pass takes their sensor boards' lens.
        {.camera = "cdk-board",
         .modes = standaloneOnly,
         .configurations = 1,
         .centre = 1200,
         .centreTolerance = exactTolerance,
         .rowStart = 1200,
         .rowEnd = 1200},
        {.camera = "cdk-board-qvga-a",
         .modes = standaloneOnly,
         .configurations = 1,
         .centre = 1200,
         .centreTolerance = exactTolerance,
         .rowStart = 1200,
         .rowEnd = 1200},
};

struct SceneCase
{
    const SceneRow* row;
    CameraMode mode;

    friend std::ostream& operator<<(std::ostream& out, const SceneCase& c)
    {
        return out << c.row->camera << " " << modeName(c.mode);
    }
};

std::vector<SceneCase> sceneCasesOfTheRigsCamera()
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    std::vector<SceneCase> found;
    for (const SceneRow& row : rows) {
        if (control && control->camera().name == row.camera) {
            for (const CameraMode mode : row.modes)
                found.push_back({&row, mode});
        }
    }
    return found;
}

// Samples of a configuration read after each switch: the first is passed over (it may have been measured
// while the node still programmed the camera), the median of the rest judged.
constexpr std::size_t samplesRead = 5;
constexpr int controlWaitMs = 5000;

// What one sample's depth map shows, in millimetres.
struct Reading
{
    long long centre = -1;
    long long rowStart = -1;
    long long rowEnd = -1;
};

// The readings of each configuration, by the name its samples carry.
class SceneReadings
{
public:
    void read(Depth::SampleData& sample)
    {
        const Pointer<short> map = sample.getDepthMap();
        const IntrinsicParameters lens = sample.getStereoCameraParameters().depthIntrinsics;
        const short* depth = map;
        const std::string name = sample.getCaptureConfigurationName();
        if (!depth || lens.width <= 0 || lens.height <= 0 || map.size() != lens.width * lens.height)
            return;
        if (lens.width <= 2 * centreRadius || lens.height <= 2 * centreRadius)
            return;
        long long sum = 0;
        for (int row = lens.height / 2 - centreRadius; row <= lens.height / 2 + centreRadius; ++row)
            for (int column = lens.width / 2 - centreRadius; column <= lens.width / 2 + centreRadius;
                 ++column)
                sum += depth[static_cast<long long>(row) * lens.width + column];
        const long long pixels = (2 * centreRadius + 1) * (2 * centreRadius + 1);
        const long long middle = static_cast<long long>(lens.height / 2) * lens.width;
        const Reading reading{(sum + pixels / 2) / pixels, depth[middle], depth[middle + lens.width - 1]};
        const std::lock_guard lock(m_lock);
        m_readings[name].push_back(reading);
    }

    std::size_t count(const std::string& name)
    {
        const std::lock_guard lock(m_lock);
        return m_readings[name].size();
    }

    // The median of each value over the samples after the first.
    Reading median(const std::string& name)
    {
        const std::lock_guard lock(m_lock);
        const std::vector<Reading>& all = m_readings[name];
        Reading result;
        if (all.size() < 2)
            return result;
        const auto of = [&](long long Reading::*value) {
            std::vector<long long> values;
            for (std::size_t i = 1; i < all.size(); ++i)
                values.push_back(all[i].*value);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            return values[values.size() / 2];
        };
        return {of(&Reading::centre), of(&Reading::rowStart), of(&Reading::rowEnd)};
    }

    void clear()
    {
        const std::lock_guard lock(m_lock);
        m_readings.clear();
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::vector<Reading>> m_readings;
};

class DepthSceneEndToEnd : public testing::TestWithParam<SceneCase>
{
protected:
    void SetUp() override { ASSERT_EQ(rigCommand("plug"), "ok") << "not under the camera rig"; }
};

TEST_P(DepthSceneEndToEnd, EveryConfigurationSeesTheCamerasScene)
{
    const SceneRow& row = *GetParam().row;
    Context context =
            GetParam().mode == CameraMode::Standalone ? Context::createStandalone() : Context::create();
    DepthNode depth = listedDepthNode(context);
    ASSERT_TRUE(depth.isSet()) << "the camera's depth node";
    const std::vector<std::string> names = depth.getConfigurationList();
    EXPECT_EQ(static_cast<int>(names.size()), row.configurations);

    SceneReadings readings;
    depth.setEnableDepthMap(true);
    depth.newSampleReceived2Event().connect(new CallHandler<DepthNode, DepthNode::NewSampleReceived2Data>(
            [&readings](DepthNode, DepthNode::NewSampleReceived2Data data) {
                readings.read(data.sampleData);
            }));
    context.registerNode(depth);
    const ContextLoop loop(context);
    const auto judge = [&](const std::string& name, const char* how) {
        ASSERT_TRUE(eventually([&] { return readings.count(name) >= samplesRead; })) << "samples";
        const Reading seen = readings.median(name);
        std::printf("%s %s %s: centre %lld mm, middle row %lld to %lld mm\n", row.camera, name.c_str(), how,
                    seen.centre, seen.rowStart, seen.rowEnd);
        EXPECT_NEAR(seen.centre, row.centre, row.centreTolerance) << "the centre";
        if (row.rowStart > 0) {
            EXPECT_NEAR(seen.rowStart, row.rowStart, rowTolerance) << "the middle row's first pixel";
            EXPECT_NEAR(seen.rowEnd, row.rowEnd, rowTolerance) << "the middle row's last pixel";
        }
    };
    const auto select = [&](const std::string& name) {
        context.requestControl(depth, controlWaitMs);
        depth.setConfigurationByName(name.c_str());
        context.releaseControl(depth);
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        select(name);
        context.startNodes();
        judge(name, "started");
        context.stopNodes();
    }
    // Switched while streaming, a node may reprogram only what differs (the KV17Xv3's fast switch) and
    // follow the configuration the frames then report.
    if (names.size() > 1) {
        context.startNodes();
        for (const std::string& name : names) {
            SCOPED_TRACE(name + " while streaming");
            readings.clear();
            select(name);
            judge(name, "switched to");
        }
        context.stopNodes();
    }
    context.unregisterNode(depth);
}

INSTANTIATE_TEST_SUITE_P(RigsCamera, DepthSceneEndToEnd, testing::ValuesIn(sceneCasesOfTheRigsCamera()),
                         [](const testing::TestParamInfo<SceneCase>& info) {
                             return std::string(modeName(info.param.mode));
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DepthSceneEndToEnd);

} // namespace
} // namespace Kestravion::Test
