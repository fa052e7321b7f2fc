// Every depth configuration of each emulated camera sees that camera's one scene: a case starts each
// configuration its depth node lists in turn on one context (standalone, or a client of the server the
// library starts), reads the centre of the depth map, and where the row names them the two ends of its
// middle row, and the range the node reports, and stops the node again. The emulated camera measures the
// scene at what the node programmed it for (its modulation and phase delay), so a node that programs or
// decodes a mode wrongly reads another depth here. For a camera whose configurations name ROM sections, the
// section each configuration names is held to the one the node wrote to the camera and the one the camera's
// frames report, both from the camera's log.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Pointer.h>

#include "camera-model/CameraLog.h"
#include "camera-model/CdkBoardStacks.h"
#include "core/CountedDepthStream.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ContextLoop.h"
#include "emulation/ControlArea.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravion::Test {
namespace {

// The centre of a depth map is the mean of its 9 x 9 pixels about the middle, where the scene's noise of
// ±4 mm a pixel averages to a fraction of a millimetre: a camera that renders its scene exactly (one
// frequency, the phase delay its node takes away) is held to exactTolerance, which a phase delay 40 units off
// at 60 MHz (3 mm) or a range a third of a percent off already leaves. A bare plane without noise is held to
// planeTolerance about what its modulation makes of it.
constexpr int centreRadius = 4;
constexpr double exactTolerance = 3;
constexpr double planeTolerance = 1;

// The modulation of the configurations whose name holds `configurations` (the first entry of a row that
// matches counts), in MHz, as the camera's configuration tables give it: the frequencies its command lists
// program the camera to, the second only in a dealiased mode, and the frequencies the configurations name
// (which the node decodes with) where the two differ. Kept here, not read from the product or the models,
// so that neither can agree with a wrong one.
struct Modulation
{
    const char* configurations;
    double programmed[2];
    std::optional<std::array<double, 2>> named = std::nullopt;
};

// The section UID a configuration of a camera with ROM sections names in its configuration table.
struct ConfiguredSection
{
    const char* configuration;
    int uid;
};

// The depth lens a camera's model renders the configurations' frames through, which a program must be handed
// as it is, each field by its name: a field read from another's bytes projects every pixel wrongly.
struct ModelLens
{
    int width;
    int height;
    CameraModel::CdkLens lens;
};

// One camera of the rig: its scene where the depth map reads it (docs/emulation.md), in millimetres along
// the optical axis.
struct SceneRow
{
    const char* camera;
    std::span<const CameraMode> modes;
    // The configurations its depth node lists.
    int configurations;
    std::span<const Modulation> modulations;
    // The distance of the centre in the scene, which a configuration reads as its modulation decodes it.
    long long centre;
    double centreTolerance;
    // The first and the last pixel of the middle row, within rowTolerance; 0 where the row is not looked at.
    long long rowStart = 0;
    long long rowEnd = 0;
    double rowTolerance = 15;
    // Empty for a camera whose configurations name no sections.
    std::span<const ConfiguredSection> sections = {};
    // None where the row does not look at the lens.
    const ModelLens* lens = nullptr;
};

// The KV150's close mode (controller register 2 = 0) at 30 MHz, its long range at 15.
constexpr Modulation kv150Modulations[] = {{"CM0", {30, 0}}, {"CM1", {15, 0}}};
// The KV170V1's close mode at 60 MHz (0x0A0A), its long range at 20 (0x1E1E).
constexpr Modulation kv170v1Modulations[] = {{"CM0", {60, 0}}, {"CM1", {20, 0}}};
// The KV160's close mode at 50 MHz (0x0C0C, which meta address 1005 writes), its long range at 20 (0x1E1E);
// the KV170's configurations are all close mode; every list of the KV175's writes 0x0A0A to register 74.
constexpr Modulation kv160Modulations[] = {{"CM0", {50, 0}}, {"CM1", {20, 0}}};
constexpr Modulation fiftyMHz[] = {{"", {50, 0}}};
constexpr Modulation sixtyMHz[] = {{"", {60, 0}}};
constexpr Modulation kv290Modulations[] = {{"_LONG", {20, 0}}, {"_DUAL", {20, 16}}};
constexpr Modulation legacyModulations[] = {{"SHORTRANGE", {48, 0}}, {"LONGRANGE", {37.5, 25}}};
// The KV290 USB camera's HQVGA configurations name 37 MHz where their command lists program 37.5.
constexpr Modulation kv290ProductModulations[] = {{"SHORTRANGE", {48, 0}},
                                                  {"LONGRANGE", {37.5, 25}, std::array{37.0, 25.0}}};
// The clock blocks of the Molbrin configurations divide 1.2 GHz by 25, 20 and 40.
constexpr Modulation molbrinModulations[] = {{"_SHORT", {60, 0}}, {"_LONG", {30, 0}}, {"", {48, 0}}};
constexpr Modulation cdkModulations[] = {{"stored", {20, 0}}};

// The CDK boards' QVGA frames, through the lens their sensor boards' memories hold.
constexpr ModelLens cdkLens{320, 240, CameraModel::cdkBoardLens};

// The KV175's, those of one frame rate together, so that the switches between them while streaming are made
// in place.
constexpr ConfiguredSection kv17xv3Sections[] = {
        {"ID_0A26_0F01_25FPS_AL", 0x0F01}, {"ID_0A26_0F03_25FPS_AL_LoExp", 0x0F03},
        {"ID_0A26_0102_25FPS", 0x0102},    {"ID_0A26_0103_25FPS_LoExp", 0x0103},
        {"ID_0A26_0F02_30FPS_AL", 0x0F02}, {"ID_0A26_0F04_30FPS_AL_LoExp", 0x0F04},
        {"ID_0A26_0101_30FPS", 0x0101},    {"ID_0A26_0104_30FPS_LoExp", 0x0104}};

// The default camera's scene is the one docs/emulation.md shows: the box 0.9 m away in the middle of the
// plane slanted from 1.04 m at its left edge to 1.36 m at its right. The KV160 sees the same scene through
// its lens, the FPGA and CDK boards the bare plane at 1.2 m without noise. A new camera is one row here and a
// suite in CMakeLists.txt.
constexpr SceneRow rows[] = {
        {.camera = "kv150",
         .modes = bothModes,
         .configurations = 8,
         .modulations = kv150Modulations,
         .centre = 900,
         .centreTolerance = exactTolerance,
         .rowStart = 1040,
         .rowEnd = 1356},
        {.camera = "kv160-product",
         .modes = standaloneOnly,
         .configurations = 6,
         .modulations = kv160Modulations,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv170v1",
         .modes = standaloneOnly,
         .configurations = 8,
         .modulations = kv170v1Modulations,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv170v1-color",
         .modes = clientOnly,
         .configurations = 8,
         .modulations = kv170v1Modulations,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv170v2-product",
         .modes = standaloneOnly,
         .configurations = 8,
         .modulations = fiftyMHz,
         .centre = 900,
         .centreTolerance = exactTolerance},
        {.camera = "kv17xv3-product",
         .modes = standaloneOnly,
         .configurations = 8,
         .modulations = sixtyMHz,
         .centre = 900,
         .centreTolerance = exactTolerance,
         .sections = kv17xv3Sections},
        {.camera = "kv290-legacy-r2",
         .modes = standaloneOnly,
         .configurations = 4,
         .modulations = legacyModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "kv290-legacy-r4",
         .modes = standaloneOnly,
         .configurations = 9,
         .modulations = legacyModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "kv290-legacy-runa",
         .modes = standaloneOnly,
         .configurations = 13,
         .modulations = legacyModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "kv290-legacy-product-r2",
         .modes = standaloneOnly,
         .configurations = 4,
         .modulations = legacyModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "kv290-legacy-product-r4",
         .modes = standaloneOnly,
         .configurations = 9,
         .modulations = legacyModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "kv290",
         .modes = standaloneOnly,
         .configurations = 2,
         .modulations = kv290Modulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "kv290-product",
         .modes = standaloneOnly,
         .configurations = 10,
         .modulations = kv290ProductModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "molbrin",
         .modes = standaloneOnly,
         .configurations = 1,
         .modulations = molbrinModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        {.camera = "molbrin-product",
         .modes = standaloneOnly,
         .configurations = 8,
         .modulations = molbrinModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance},
        // The CDK boards, QVGA-D and QVGA-A, see the bare plane in the one configuration their controller
        // boards store; the middle row shows whether the depth pass takes their sensor boards' lens, and the
        // samples hand a program that lens.
        {.camera = "cdk-board",
         .modes = standaloneOnly,
         .configurations = 1,
         .modulations = cdkModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance,
         .rowStart = 1200,
         .rowEnd = 1200,
         .rowTolerance = planeTolerance,
         .lens = &cdkLens},
        {.camera = "cdk-board-qvga-a",
         .modes = standaloneOnly,
         .configurations = 1,
         .modulations = cdkModulations,
         .centre = 1200,
         .centreTolerance = planeTolerance,
         .rowStart = 1200,
         .rowEnd = 1200,
         .rowTolerance = planeTolerance,
         .lens = &cdkLens},
};

// The modulation of a configuration; none where the row lists none for it.
const Modulation* modulationOf(const SceneRow& row, std::string_view configuration)
{
    for (const Modulation& modulation : row.modulations) {
        if (configuration.find(modulation.configurations) != std::string_view::npos)
            return &modulation;
    }
    return nullptr;
}

// What a camera programmed to one frequency reads of a distance when its node decodes it with another: the
// phase it measures stands for a distance scaled by their ratio. A dealiased depth is the two frequencies'
// depths weighted by each named frequency's share, which leaves the sums' ratio.
double decodedMillimetres(long long millimetres, const Modulation& modulation)
{
    const std::array<double, 2> named =
            modulation.named.value_or(std::array{modulation.programmed[0], modulation.programmed[1]});
    return static_cast<double>(millimetres) * (modulation.programmed[0] + modulation.programmed[1]) /
           (named[0] + named[1]);
}

// The range one turn of phase stands for at the frequency the camera was programmed to for it (the second in
// a dealiased mode), in metres.
double rangeMetres(const Modulation& modulation)
{
    constexpr double speedOfLight = 299792458.0;
    const double megahertz =
            modulation.programmed[1] > 0 ? modulation.programmed[1] : modulation.programmed[0];
    return speedOfLight / (2.0 * megahertz * 1e6);
}

// A float's rounding and nothing more.
constexpr double rangeTolerance = 1e-5;

const ConfiguredSection* sectionOf(const SceneRow& row, std::string_view configuration)
{
    const auto found =
            std::find_if(row.sections.begin(), row.sections.end(),
                         [&](const ConfiguredSection& s) { return configuration == s.configuration; });
    return found == row.sections.end() ? nullptr : &*found;
}

// The camera's log lines of the section UID the node last wrote to the TOF controller (its register 40), and
// of the one the camera's frames report since.
constexpr std::string_view sectionWritten = "write 40 ";
constexpr std::string_view sectionOfTheFrames = "frames section ";

// The value of the last line of the camera's log that starts with prefix; -1 when none does.
int lastLogged(const std::string& log, std::string_view prefix)
{
    std::ifstream in(log);
    int value = -1;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            value = std::atoi(line.c_str() + prefix.size());
    }
    return value;
}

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
    double centre = -1;
    double rowStart = -1;
    double rowEnd = -1;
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
        const double pixels = (2 * centreRadius + 1) * (2 * centreRadius + 1);
        const long long middle = static_cast<long long>(lens.height / 2) * lens.width;
        const Reading reading{static_cast<double>(sum) / pixels, static_cast<double>(depth[middle]),
                              static_cast<double>(depth[middle + lens.width - 1])};
        const std::lock_guard lock(m_lock);
        m_readings[name].push_back(reading);
        m_lenses[name] = lens;
    }

    void clear()
    {
        const std::lock_guard lock(m_lock);
        m_readings.clear();
        m_lenses.clear();
    }

    // The depth lens of the last sample read.
    IntrinsicParameters lens(const std::string& name)
    {
        const std::lock_guard lock(m_lock);
        return m_lenses[name];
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
        const auto of = [&](double Reading::*value) {
            std::vector<double> values;
            for (std::size_t i = 1; i < all.size(); ++i)
                values.push_back(all[i].*value);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            return values[values.size() / 2];
        };
        return {of(&Reading::centre), of(&Reading::rowStart), of(&Reading::rowEnd)};
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::vector<Reading>> m_readings;
    std::map<std::string, IntrinsicParameters> m_lenses;
};

void expectLens(const IntrinsicParameters& seen, const ModelLens& model)
{
    EXPECT_EQ(seen.width, model.width) << "the lens's width";
    EXPECT_EQ(seen.height, model.height) << "the lens's height";
    const struct
    {
        const char* field;
        float seen;
        float model;
    } fields[] = {{"fx", seen.fx, model.lens.focalLengthX},
                  {"fy", seen.fy, model.lens.focalLengthY},
                  {"cx", seen.cx, model.lens.principalPointX},
                  {"cy", seen.cy, model.lens.principalPointY},
                  {"k1", seen.k1, model.lens.k1},
                  {"k2", seen.k2, model.lens.k2},
                  {"k3", seen.k3, model.lens.k3},
                  {"p1", seen.p1, model.lens.p1},
                  {"p2", seen.p2, model.lens.p2}};
    for (const auto& f : fields)
        EXPECT_EQ(f.seen, f.model) << "the lens's " << f.field;
}

class DepthSceneEndToEnd : public testing::TestWithParam<SceneCase>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(rigCommand("plug"), "ok") << "not under the camera rig";
        // Before the context opens the camera, whose first event opens the log.
        if (!GetParam().row->sections.empty())
            ::setenv(CameraModel::cameraLogVariable, cameraLog.c_str(), 1);
    }

    // The node wrote uid last, and the camera's frames report it.
    void expectSection(int uid) const
    {
        EXPECT_EQ(lastLogged(cameraLog, sectionWritten), uid) << "the section written";
        EXPECT_EQ(lastLogged(cameraLog, sectionOfTheFrames), uid) << "the section of the frames";
    }

    ScratchDirectory scratch;
    const std::string cameraLog = scratch.file("camera-log");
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
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Modulation* modulation = modulationOf(row, name);
        ASSERT_NE(modulation, nullptr) << "the row names no modulation for the configuration";
        context.requestControl(depth, controlWaitMs);
        depth.setConfigurationByName(name.c_str());
        context.releaseControl(depth);
        context.startNodes();
        ASSERT_TRUE(eventually([&] { return readings.count(name) >= samplesRead; })) << "samples";
        const Reading seen = readings.median(name);
        const float range = depth.getRange();
        std::printf("%s %s: centre %.1f mm, middle row %.0f to %.0f mm, range %.4f m\n", row.camera,
                    name.c_str(), seen.centre, seen.rowStart, seen.rowEnd, range);
        EXPECT_NEAR(seen.centre, decodedMillimetres(row.centre, *modulation), row.centreTolerance)
                << "the centre";
        if (row.rowStart > 0) {
            EXPECT_NEAR(seen.rowStart, decodedMillimetres(row.rowStart, *modulation), row.rowTolerance)
                    << "the middle row's first pixel";
            EXPECT_NEAR(seen.rowEnd, decodedMillimetres(row.rowEnd, *modulation), row.rowTolerance)
                    << "the middle row's last pixel";
        }
        if (row.lens)
            expectLens(readings.lens(name), *row.lens);
        const double expectedRange = rangeMetres(*modulation);
        EXPECT_NEAR(range, expectedRange, expectedRange * rangeTolerance) << "the range";
        if (!row.sections.empty()) {
            const ConfiguredSection* section = sectionOf(row, name);
            ASSERT_NE(section, nullptr) << "the row names no section for the configuration";
            expectSection(section->uid);
        }
        context.stopNodes();
    }
    // Switched to while the node streams, each configuration's section is written again: between two of one
    // frame format and rate the node switches in place, with only the commands that differ.
    if (!row.sections.empty()) {
        readings.clear();
        context.startNodes();
        for (const ConfiguredSection& section : row.sections) {
            SCOPED_TRACE(std::string("switched to ") + section.configuration);
            context.requestControl(depth, controlWaitMs);
            depth.setConfigurationByName(section.configuration);
            context.releaseControl(depth);
            ASSERT_TRUE(eventually([&] { return readings.count(section.configuration) >= samplesRead; }))
                    << "samples";
            EXPECT_NEAR(readings.median(section.configuration).centre, row.centre, row.centreTolerance)
                    << "the centre";
            expectSection(section.uid);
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
