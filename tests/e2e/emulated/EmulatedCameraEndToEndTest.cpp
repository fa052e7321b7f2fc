// Emulated cameras end to end through the public API: for each case of the rig's camera, the stream program
// (EmulatedStreamClient.cpp) streams its depth node for streamSeconds, standalone or through the server the
// library starts, and unplugs and replugs the camera mid-stream; the suite judges its report and the
// temperature reads the camera logged. A camera's suite runs under the rig with that camera (CMakeLists.txt),
// one process, sandbox and server per case.
#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/FpgaImages.h"
#include "camera-model/KV1xxCameraModel.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/StreamReport.h"
#include "emulation/CameraDescription.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// The Done-when of the depth nodes: ten seconds of samples, then ten unplug-replug cycles.
constexpr int streamSeconds = 10;
constexpr int cycles = 10;
// Far above what the program needs (the stream, and each cycle within a second or two).
constexpr auto programLimit = 150s;

// The emulated scene (tools/emulation/rig/FrameRings.cpp) is a plane 1.2 m away with ±4 mm of noise; the
// patch the program reads lies beside its box. The KV170v2 sends "M8IQ" frames, those of its long-range
// configuration, and reads its temperatures every 3 s. The FPGA boards show the bare plane, uploading their
// image at every start: the KV290 and Molbrin test rows in I8IQ frames at 30 a second, the product rows of
// the KV290 USB camera and the Molbrin CDK board in the I8CP and I8IQ frames of 30-frame QVGA configurations,
// through a lens with distortion. The
// KV290s read their laser temperature every 3 s, the Molbrin board none, and no row has an accelerometer. A
// new camera is a row here and a suite in CMakeLists.txt.
const std::vector<CameraCase> cases{
        {"kv170v2", CameraMode::Standalone, "depth", "ID_7E5D_0170_LONG", 60, 1200, 2, 3},
        {"kv170v2", CameraMode::Client, "depth", "ID_7E5D_0170_LONG", 60, 1200, 2, 3},
        {"kv290", CameraMode::Standalone, "depth", "ID_7E5D_0290_LONG", 30, 1200, 2, 3,
         "kv285_3_2_build58_EP4CE15M8.pse", false, false, true},
        {"kv290", CameraMode::Client, "depth", "ID_7E5D_0290_LONG", 30, 1200, 2, 3,
         "kv285_3_2_build58_EP4CE15M8.pse", false, false, true},
        {"molbrin", CameraMode::Standalone, "depth", "ID_7E5D_0C0D_DEFAULT", 30, 1200, 2, 0,
         "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp", true, false, true},
        {"molbrin", CameraMode::Client, "depth", "ID_7E5D_0C0D_DEFAULT", 30, 1200, 2, 0,
         "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp", true, false, true},
        {"kv290-product", CameraMode::Standalone, "depth", "ID_0B90_0102_FPS30_QVGA_SHORTRANGE", 30, 1200, 2,
         3, "kv285_2_0_build41_EP4CE15M8.pse", false, false, true},
        {"kv290-product", CameraMode::Client, "depth", "ID_0B90_0102_FPS30_QVGA_SHORTRANGE", 30, 1200, 2, 3,
         "kv285_2_0_build41_EP4CE15M8.pse", false, false, true},
        {"molbrin-product", CameraMode::Standalone, "depth", "ID_0002_0101_DEFAULT", 30, 1200, 2, 0,
         "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp", true, false, true},
        {"molbrin-product", CameraMode::Client, "depth", "ID_0002_0101_DEFAULT", 30, 1200, 2, 0,
         "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp", true, false, true},
};

std::vector<CameraCase> casesOfTheRigsCamera()
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    std::vector<CameraCase> found;
    for (const CameraCase& c : cases) {
        if (control && control->camera().name == c.camera)
            found.push_back(c);
    }
    return found;
}

// The lines of a log the camera wrote: its temperature registers' reads, its board's uploads.
std::vector<std::string> loggedLines(const std::string& path)
{
    std::vector<std::string> reads;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        reads.push_back(line);
    return reads;
}

// The line an upload of image as start number start logs.
std::string uploadLine(int start, const CameraModel::FpgaImage& image, bool words)
{
    const uint64_t hash = CameraModel::FX2CameraBoardModel::hash(CameraModel::fpgaImageBytes(image));
    // Words announce the whole words; the odd last byte goes all the same.
    const std::size_t announced = words ? image.size / 2 : image.size;
    char text[96];
    std::snprintf(text, sizeof text, "%d %zu %zu %016" PRIx64, start, announced, image.size, hash);
    return text;
}

class EmulatedCameraEndToEnd : public testing::TestWithParam<CameraCase>
{
protected:
    void SetUp() override { ASSERT_EQ(rigCommand("plug"), "ok") << "not under the camera rig"; }

    // Runs the program to its end (killed after programLimit) and reads its report; its exit status.
    int runProgram()
    {
        const std::string program =
                (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "emulated_stream_client")
                        .string();
        const std::string seconds = std::to_string(streamSeconds);
        const std::string cycleCount = std::to_string(cycles);
        const std::string plane = std::to_string(GetParam().barePlane ? GetParam().planeMillimetres : 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv(CameraModel::KV1xxCameraModel::sensorLogVariable, sensorLog.c_str(), 1);
            ::setenv(Emulation::fpgaUploadLogVariable, uploadLog.c_str(), 1);
            const char* arguments[] = {
                    program.c_str(),    modeName(GetParam().mode), reportPath.c_str(), seconds.c_str(),
                    cycleCount.c_str(), GetParam().configuration,  plane.c_str(),      nullptr};
            ::execv(arguments[0], const_cast<char* const*>(arguments));
            ::_exit(127);
        }
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + programLimit;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        report.read(reportPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ScratchDirectory scratch;
    const std::string reportPath = scratch.file("report");
    const std::string sensorLog = scratch.file("sensor-reads");
    const std::string uploadLog = scratch.file("uploads");
    StreamReport report;
};

TEST_P(EmulatedCameraEndToEnd, StreamsThePlaneAndSurvivesTenReplugs)
{
    const CameraCase& c = GetParam();
    ASSERT_EQ(runProgram(), 0) << report.all();
    EXPECT_EQ(report.text("nodes"), c.nodes);

    // The stream: every sample with its map, the plane at its distance, the acceleration moving. Under the
    // sanitizers a context may drop samples, never half of them.
    const long long samples = report.count("stream.samples");
    EXPECT_GE(samples, streamSeconds * c.framesPerSecond / 2) << report.all();
    EXPECT_EQ(report.count("stream.failedSamples"), 0) << report.text("lastSampleFailure");
    EXPECT_EQ(report.count("stream.samplesWithMap"), samples);
    for (const char* key : {"stream.planeMinimum", "stream.planeMedian", "stream.planeMaximum"})
        EXPECT_NEAR(report.count(key), c.planeMillimetres, c.planeToleranceMillimetres) << key;
    EXPECT_GE(report.count("stream.accelerations"), c.accelerometer ? 2 : 1) << report.all();
    if (c.barePlane) {
        EXPECT_GE(report.count("stream.fewestPixelsOnPlanePerMille"), 950) << report.all();
    }

    // The temperatures the periodic operations read move with the camera's.
    const std::vector<std::string> reads = loggedLines(sensorLog);
    EXPECT_GE(static_cast<long long>(reads.size()), c.temperatureReads);
    if (c.temperatureReads > 1) {
        EXPECT_GT(std::set<std::string>(reads.begin(), reads.end()).size(), 1U);
    }

    // Every replug streams again, and the camera's owner holds what it held before the first.
    EXPECT_EQ(report.count("cycles"), cycles);
    EXPECT_GE(report.count("fewestSamplesAfterPlug"), 5);
    EXPECT_EQ(report.text("resourcesBefore").find("-1"), std::string::npos) << "the camera's owner was gone";
    EXPECT_EQ(report.text("resourcesAfter"), report.text("resourcesBefore"));
    EXPECT_EQ(report.count("ended"), 1);

    // Each start, the first and one after every replug, uploaded the image once and whole.
    if (c.fpgaImage) {
        const CameraModel::FpgaImage* image = CameraModel::findFpgaImage(c.fpgaImage);
        ASSERT_NE(image, nullptr) << c.fpgaImage;
        std::vector<std::string> expected;
        for (int start = 1; start <= cycles + 1; ++start)
            expected.push_back(uploadLine(start, *image, c.announcesWords));
        EXPECT_EQ(loggedLines(uploadLog), expected) << "starts announced bytes hash";
    }
}

INSTANTIATE_TEST_SUITE_P(RigsCamera, EmulatedCameraEndToEnd, testing::ValuesIn(casesOfTheRigsCamera()),
                         [](const testing::TestParamInfo<CameraCase>& info) {
                             return std::string(modeName(info.param.mode));
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EmulatedCameraEndToEnd);

} // namespace
} // namespace Kestravion::Test
