// Emulated cameras end to end through the public API: for each case of the rig's camera, the stream program
// (EmulatedStreamClient.cpp) streams the camera's nodes for the case's seconds, standalone or through the
// server the library starts, takes the case's steps (a suspend and resume, a configuration switch, the IMU
// LEDs) and unplugs and replugs the camera mid-stream; the suite judges its report, the temperature reads the
// camera logged and the camera's log of streams and register writes. A camera's suite runs under the rig with
// that camera (CMakeLists.txt), one process, sandbox and server per case.
#include "camera-model/CameraLog.h"
#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/FpgaImages.h"
#include "camera-model/KV1xxCameraModel.h"
#include "device-io/chips/QVGADRegisterTable.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/StreamReport.h"
#include "emulation/CameraDescription.h"
#include "emulation/sound/MicCaptureVolume.h"
#include "support/SanitizedBuild.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// Far above what the program needs (the stream, and each cycle within a second or two).
constexpr auto programLimit = 180s;
constexpr long long colorFramesPerSecond = 30;
// The emulated sound card's tone (tools/emulation/CameraDescription.h), and the audio node's level in the
// streams: the benchmark's default, which the demo records at.
constexpr long long toneHz = 1000;
constexpr double toneAmplitude = 8000.0;
constexpr float audioLevel = 0.5F;

// The audio node's peak at level: the card's samples at the "Mic" step the back end sets (the level of its
// steps, rounded), times the node's gain of (level x 1000) x 41 / 4096, saturated.
double audioPeakAt(float level)
{
    using Emulation::MicCaptureVolume;
    const long step = std::lround(level * static_cast<float>(MicCaptureVolume::maximum));
    const double card = std::round(toneAmplitude * MicCaptureVolume::gain(step));
    const double factor = static_cast<double>(static_cast<int>(level * 1000.0F) * 41) / 4096.0;
    return std::min(card * factor, 32768.0);
}

// Gaps between capture times that no dropped count accounts for, allowed in a step of samples: starting a
// node pauses the camera's other nodes (the device server does), so a stream of several nodes has one gap
// without a dropped count at its start; and a frame the driver drops because the node had no buffer queued in
// time is gone before the node's frame counter sees it, which a loaded machine (the sanitizers, a 2-core
// runner) does now and then: one for every ten samples begun, at most.
long long unaccountedAllowed(long long samples, long long nodeCount)
{
    return (nodeCount > 1 ? 1 : 0) + (samples + 9) / 10;
}

// The emulated scene (tools/emulation/rig/FrameRings.cpp) is a plane 1.2 m away with ±4 mm of noise; the
// patch the program reads lies beside its box. Each camera renders it at its modulation, through its lens and
// with its ROM's phase delay, so every node sees the plane at its distance. The KV1xx cameras stream on the
// product's descriptors: the KV170 (revision 2100, on the KV170v2 node) sends I8IQ frames at 60 a second
// whatever its configuration names, and reads its temperatures every 3 s; the KV160 (revision 2006) the same
// at 60, reading its one watched sensor every 30 s; the KV175 (revision 3, on the KV17Xv3 node) sends M8IQ
// frames with their metadata, which names the section UID its settings are calibrated under, at the 25 or 30
// a second each configuration names, switches on the fly between two 30-frame configurations, and writes each
// IMU LED's colour through registers 241-243 (its descriptor's LED table). The default camera, the KV150,
// sends its DVP mode 9 frames at 60 fps beside VGA YUY2 colour and its microphones. The FPGA boards show the
// bare plane, uploading their image at every start: the KV290 and Molbrin test rows in I8IQ frames at 30 a
// second, the product rows of the KV290 USB camera and the Molbrin CDK board in the I8CP and I8IQ frames of
// 30-frame QVGA configurations, through a lens with distortion. The KV290s read their laser temperature every
// 3 s, the Molbrin board none, and none of them has an accelerometer. A new camera is a row here and a suite
// in CMakeLists.txt.

const std::vector<CameraCase> cases = [] {
    std::vector<CameraCase> all;
    const auto add = [&](CameraCase c, std::span<const CameraMode> modes) {
        for (const CameraMode mode : modes) {
            c.mode = mode;
            all.push_back(c);
        }
    };
    // A "25 fps" configuration streams 60: the KV170's descriptor fixes the rate by the frame format.
    add({.camera = "kv170v2-product",
         .nodes = "depth",
         .model = 2,
         .configuration = "DEFF4FR25CM0S1D0A1",
         .accelerometer = true,
         .temperatureReads = 3},
        bothModes);
    add({.camera = "kv150",
         .nodes = "audio,color,depth",
         .model = 3,
         .streams = "depth,color,audio",
         .cycles = 20,
         .suspend = true},
        bothModes);
    // The default camera meeting its driver's faults on both video nodes, and a resume whose first stream-on
    // of the depth node fails. One failure: the recovery's 2 s bound includes the time of each failed start
    // and its stop, which a loaded machine stretches, and the bound itself is the core suite's real-time
    // case.
    add({.camera = "kv150",
         .nodes = "audio,color,depth",
         .model = 3,
         .streams = "depth,color,audio",
         .cycles = 0,
         .seconds = 3,
         .driverFaults = true,
         .resumeFailures = 1},
        bothModes);
    // The KV175 streams at the rate each configuration names: 25 frames a second in its first one.
    add({.camera = "kv17xv3-product",
         .nodes = "depth",
         .model = 10,
         .configuration = "ID_0A26_0F01_25FPS_AL",
         .framesPerSecond = 25,
         .cycles = 0,
         .seconds = 5},
        standaloneOnly);
    // The KV170V1 with its colour device on their product rows, the colour node streaming VGA MJPEG beside
    // the depth node's 60 frames a second (its HVGA frames fix the rate) in its default close mode, whose
    // frames the camera renders; frames of another size than their format's are dropped.
    add({.camera = "kv170v1-color",
         .nodes = "color,depth",
         .model = 2,
         .streams = "depth,color",
         .mjpeg = true,
         .framesPerSecond = 60,
         .cycles = 2,
         .seconds = 5,
         .resizedFrames = true},
        bothModes);
    add({.camera = "kv17xv3-product",
         .nodes = "depth",
         .model = 10,
         .configuration = "ID_0A26_0F02_30FPS_AL",
         .framesPerSecond = 30,
         .cycles = 0,
         .switchTo = "ID_0A26_0F04_30FPS_AL_LoExp",
         .ledColors = "123456,ABCDEF,654321",
         .ledWrites = "241 80,242 13398,243 18,241 336,242 52719,243 171,241 592,242 25923,243 0",
         .imuMetadata = true},
        standaloneOnly);
    // "I8IQ" frames of 640 x 240 at 60 a second, those of a close-mode configuration (the camera measures
    // them with its close-mode phase); one sensor, read when a stream starts and every 30 s: once in the
    // first stream and once after each replug.
    add({.camera = "kv160-product",
         .nodes = "depth",
         .model = 1,
         .configuration = "DEFF4FR30CM0S1D0A1",
         .temperatureReads = 11},
        standaloneOnly);
    // The FPGA boards, alike but for their configuration, their image and how it is announced.
    struct FpgaBoard
    {
        const char* camera;
        const char* configuration;
        const char* image;
        bool announcesWords;
        long long temperatureReads;
    };
    for (const FpgaBoard& board : {
                 FpgaBoard{"kv290", "ID_7E5D_0290_LONG", "kv285_3_2_build58_EP4CE15M8.pse", false, 3},
                 FpgaBoard{"molbrin", "ID_7E5D_0C0D_DEFAULT", "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp",
                           true, 0},
                 FpgaBoard{"kv290-product", "ID_0B90_0102_FPS30_QVGA_SHORTRANGE",
                           "kv285_2_0_build41_EP4CE15M8.pse", false, 3},
                 FpgaBoard{"molbrin-product", "ID_0002_0101_DEFAULT",
                           "molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp", true, 0},
         }) {
        add({.camera = board.camera,
             .nodes = "depth",
             .configuration = board.configuration,
             .framesPerSecond = 30,
             .temperatureReads = board.temperatureReads,
             .fpgaImage = board.image,
             .announcesWords = board.announcesWords,
             .barePlane = true,
             .framesOnGrid = false},
            bothModes);
    }
    // The older KV290 boards through the CDK board enumerator on the legacy node's test rows, each showing
    // the bare plane in the frames of the mode it was programmed for (the board's PLLs set the frequencies):
    // the revision-2 board offers the four short-range modes, the revision-4 board the long-range ones as
    // well, both defaulting to 0x103; the revision-4 board streams 0x101's I8CP frames and 0x220's dealiased
    // D8IQ frames for ten seconds each, each with unplugs mid-stream, and in 0x222 the frames' mode bit
    // switches processing between 0x220 and 0x221, whose samples take 2 frames of its first timing set and 6
    // of its second, three times shorter: a sample every fifth of a second either way. The tagged RUNA board
    // offers its thirteen, defaulting to 0xF01. The boards send their frames at the rate the mode programs
    // (its sample rate, times the frames a sample takes); every start waits out its power-on and the sensor
    // PLL's reset in real time.
    const auto legacy = [&](CameraCase c) {
        c.legacyStarts = true;
        c.barePlane = true;
        c.framesOnGrid = false;
        add(c, standaloneOnly);
    };
    constexpr const char* standardDefault = "ID_1003_0103_FPS25_QVGA_SHORTRANGE";
    constexpr const char* revision4Dump = "--depth-flags 0xB0FC0";
    // Each board under its test row and its product row; the product rows' streams are short.
    for (const char* camera : {"kv290-legacy-r2", "kv290-legacy-product-r2"}) {
        legacy({.camera = camera,
                .nodes = "depth",
                .configuration = "ID_1003_0101_FPS60_QVGA_SHORTRANGE",
                .cycles = 0,
                .seconds = 3,
                .configurationCount = 4,
                .defaultConfiguration = standardDefault,
                .modeDump = "--depth-flags 0xB0DC0"});
    }
    legacy({.camera = "kv290-legacy-r4",
            .nodes = "depth",
            .configuration = "ID_1003_0101_FPS60_QVGA_SHORTRANGE",
            .cycles = 2,
            .configurationCount = 9,
            .defaultConfiguration = standardDefault,
            .modeDump = revision4Dump});
    for (const auto& [camera, seconds, cycles] :
         {std::tuple{"kv290-legacy-r4", 10, 1}, std::tuple{"kv290-legacy-product-r4", 3, 0}}) {
        legacy({.camera = camera,
                .nodes = "depth",
                .configuration = "ID_1003_0220_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE",
                .framesPerSecond = 5,
                .cycles = cycles,
                .seconds = seconds,
                .configurationCount = 9,
                .defaultConfiguration = standardDefault,
                .modeDump = revision4Dump});
    }
    legacy({.camera = "kv290-legacy-r4",
            .nodes = "depth",
            .configuration = "ID_1003_0222_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO",
            .framesPerSecond = 5,
            .cycles = 0,
            .seconds = 4,
            .sampleSteps = "1",
            .sourceFramesPerSecond = 5});
    constexpr const char* runaDefault = "ID_1003_0F01_FPS30_HQVGA_SHORTRANGE_HPLaser_MP";
    legacy({.camera = "kv290-legacy-runa",
            .nodes = "depth",
            .configuration = runaDefault,
            .framesPerSecond = 30,
            .cycles = 0,
            .seconds = 3,
            .configurationCount = 13,
            .defaultConfiguration = runaDefault,
            .modeDump = "--lens 1 --sensor 1 --illumination 3 --eeprom tagged --depth-flags 0xB0FC0"});
    // A configuration of each other frame size after the first, on each camera whose configurations differ
    // in size, and back: every sample of each is of its own size, the first stream's frames never delivered
    // under the next configuration. The KV290 USB camera's HQVGA rows name another modulation than the one
    // their commands program, so their plane is not where the scene puts it; only the first stream is held
    // to it.
    struct SizeSwitch
    {
        const char* camera;
        std::span<const CameraMode> modes;
        bool legacyBoard;
        const char* first;
        long long framesPerSecond;
        const char* sizes;
    };
    for (const SizeSwitch& row : {
                 SizeSwitch{"kv290-product", bothModes, false, "ID_0B90_0101_FPS60_QVGA_SHORTRANGE", 60,
                            "ID_0B90_0220_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE,ID_0B90_0101_FPS60_QVGA_"
                            "SHORTRANGE"},
                 SizeSwitch{"kv290-legacy-r4", standaloneOnly, true, "ID_1003_0101_FPS60_QVGA_SHORTRANGE", 60,
                            "ID_1003_0220_FPS5_HQVGA_LONGRANGE_DEALIAS_SENSITIVE,ID_1003_0101_FPS60_QVGA_"
                            "SHORTRANGE"},
                 SizeSwitch{
                         "kv290-legacy-product-r4", standaloneOnly, true,
                         "ID_1003_0101_FPS60_QVGA_SHORTRANGE", 60,
                         "ID_1003_0222_FPS5_HQVGA_LONGRANGE_DEALIAS_AUTO,ID_1003_0101_FPS60_QVGA_SHORTRANGE"},
                 SizeSwitch{"kv290-legacy-runa", standaloneOnly, true, runaDefault, 30,
                            "ID_1003_0F0C_FPS50_QVGA_SHORTRANGE_HPLaser_MP,ID_1003_0F0D_FPS60_QVGA_"
                            "SHORTRANGE_HPLaser_MP,"
                            "ID_1003_0F01_FPS30_HQVGA_SHORTRANGE_HPLaser_MP"},
         }) {
        CameraCase c{.camera = row.camera,
                     .nodes = "depth",
                     .configuration = row.first,
                     .framesPerSecond = row.framesPerSecond,
                     .cycles = 0,
                     .sizes = row.sizes,
                     .barePlane = true,
                     .seconds = 2,
                     .framesOnGrid = false};
        c.legacyStarts = row.legacyBoard;
        add(c, row.modes);
    }
    return all;
}();

// Starts the SDK refuses: the driver grants another frame size than the configuration's (the colour node's
// default, WXGA_H MJPEG, on a device of VGA only; the KV150's DVP size on a depth node of QVGA frames).
const std::vector<CameraCase> refusedStarts = [] {
    std::vector<CameraCase> all;
    for (const CameraMode mode : bothModes) {
        all.push_back(
                {.camera = "kv170v1-color",
                 .mode = mode,
                 .nodes = "color,depth",
                 .streams = "depth,color",
                 .colorDefault = true,
                 .refusal = "unable to set frame format (the device offers 640x480 MJPG for 1280x720 MJPG)"});
        all.push_back(
                {.camera = "kv150-mixed-formats",
                 .mode = mode,
                 .nodes = "audio,color,depth",
                 .refusal = "unable to set frame format (the device offers 320x240 YUYV for 320x120 YUYV)"});
    }
    return all;
}();

std::vector<CameraCase> casesOfTheRigsCamera(const std::vector<CameraCase>& list)
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    std::vector<CameraCase> found;
    for (const CameraCase& c : list) {
        if (control && control->camera().name == c.camera)
            found.push_back(c);
    }
    return found;
}

// The lines of a log the camera wrote (its temperature reads, its streams and register writes, or its
// board's uploads).
std::vector<std::string> logLines(const std::string& path)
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

long long countOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

class EmulatedCameraEndToEnd : public testing::TestWithParam<CameraCase>
{
protected:
    void SetUp() override { ASSERT_EQ(rigCommand("plug"), "ok") << "not under the camera rig"; }

    // The case's cycles, or as many as KESTRAVION_E2E_CYCLES asks (the soak, tools/soak-emulated-replug.sh).
    static int cyclesOf(const CameraCase& c)
    {
        const char* soak = std::getenv("KESTRAVION_E2E_CYCLES");
        return soak && c.cycles > 0 ? std::atoi(soak) : c.cycles;
    }

    // Runs the program to its end (killed after its limit) and reads its report; its exit status.
    int runProgram()
    {
        const CameraCase& c = GetParam();
        const std::string program =
                (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "emulated_stream_client")
                        .string();
        std::vector<std::string> options{"seconds=" + std::to_string(c.seconds),
                                         "cycles=" + std::to_string(cyclesOf(c)),
                                         "fps=" + std::to_string(c.framesPerSecond),
                                         "streams=" + std::string(c.streams),
                                         "nodes=" + std::string(c.nodes),
                                         "suspend=" + std::string(c.suspend ? "1" : "0"),
                                         "mjpeg=" + std::string(c.mjpeg ? "1" : "0"),
                                         "accelerometer=" + std::string(c.accelerometer ? "1" : "0"),
                                         "audio-level=" + std::to_string(audioLevel)};
        if (c.barePlane)
            options.push_back("plane=" + std::to_string(c.planeMillimetres));
        if (c.sourceFramesPerSecond > 0)
            options.push_back("source-fps=" + std::to_string(c.sourceFramesPerSecond));
        if (c.driverFaults)
            options.push_back("faults=1");
        if (c.resumeFailures > 0)
            options.push_back("resume-failures=" + std::to_string(c.resumeFailures));
        for (const auto& [key, on] : {std::pair{"resized", c.resizedFrames},
                                      {"color-default", c.colorDefault},
                                      {"refused", *c.refusal != 0}}) {
            if (on)
                options.push_back(std::string(key) + "=1");
        }
        for (const auto& [key, value] : {std::pair{"configuration", c.configuration},
                                         {"switch", c.switchTo},
                                         {"sizes", c.sizes},
                                         {"leds", c.ledColors}}) {
            if (*value)
                options.push_back(std::string(key) + "=" + value);
        }
        std::vector<const char*> arguments{program.c_str(), modeName(c.mode), reportPath.c_str()};
        for (const std::string& option : options)
            arguments.push_back(option.c_str());
        arguments.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv(CameraModel::KV1xxCameraModel::sensorLogVariable, sensorLog.c_str(), 1);
            ::setenv(CameraModel::cameraLogVariable, cameraLog.c_str(), 1);
            ::setenv(Emulation::fpgaUploadLogVariable, uploadLog.c_str(), 1);
            ::setenv(Emulation::legacyBoardLogVariable, legacyLog.c_str(), 1);
            ::execv(arguments[0], const_cast<char* const*>(arguments.data()));
            ::_exit(127);
        }
        const auto limit = programLimit + std::chrono::seconds(5 * cyclesOf(c));
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            // Polls for the program's end.
            std::this_thread::sleep_for(20ms);
        }
        report.read(reportPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A switch between configurations of one rate is made in place: the samples name the new
    // configuration, and the camera never stopped its stream until the program's end; the IMU LED colours
    // set through the public property reach the controller's LED registers and read back.
    void expectSwitchInPlaceAndLeds()
    {
        const CameraCase& c = GetParam();
        const std::vector<std::string> log = logLines(cameraLog);
        EXPECT_EQ(countOf(log, "streamon "), 1) << report.all();
        EXPECT_EQ(countOf(log, "streamoff "), 1);
        if (*c.switchTo) {
            EXPECT_EQ(report.text("stream.configurations"), c.configuration);
            EXPECT_EQ(report.text("switched.lastConfiguration"), c.switchTo);
            EXPECT_EQ(report.text("leds.configurations"), c.switchTo);
            // The camera measures in the new settings once they are written, and its frames' metadata names
            // them, which the node's calibration follows: the plane stays where it is.
            for (const char* key : {"switched.planeMinimum", "switched.planeMaximum", "leds.planeMedian"})
                EXPECT_NEAR(report.count(key), c.planeMillimetres, c.planeToleranceMillimetres) << key;
        }
        if (*c.ledColors) {
            std::vector<std::string> ledWrites;
            for (const std::string& line : log) {
                for (const char* led : {"write 241 ", "write 242 ", "write 243 "}) {
                    if (line.rfind(led, 0) == 0)
                        ledWrites.push_back(line.substr(std::string("write ").size()));
                }
            }
            const std::vector<std::string> expected = splitList(c.ledWrites);
            ASSERT_GE(ledWrites.size(), expected.size());
            EXPECT_EQ(std::vector<std::string>(ledWrites.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                               ledWrites.end()),
                      expected);
        }
    }

    // Every start of an older board (the first and one after each replug) held the power-on wait of 150 ms
    // before its next request and the sensor PLL's reset for the 100 ms pause, and sent frames of the mode
    // it was programmed for, never the board's own.
    void expectLegacyStarts(int starts)
    {
        const std::vector<std::string> log = logLines(legacyLog);
        std::vector<long long> powerOn;
        std::vector<long long> pllReset;
        for (const std::string& line : log) {
            for (auto [prefix, lengths] : {std::pair{"power-on ", &powerOn}, {"pll-reset ", &pllReset}}) {
                if (line.rfind(prefix, 0) == 0)
                    lengths->push_back(std::atoll(line.c_str() + std::string(prefix).size()));
            }
        }
        EXPECT_GE(static_cast<int>(powerOn.size()), starts) << "power-on waits";
        EXPECT_GE(static_cast<int>(pllReset.size()), starts) << "sensor PLL resets";
        for (const long long milliseconds : powerOn)
            EXPECT_GE(milliseconds, 150) << "power-on";
        for (const long long milliseconds : pllReset)
            EXPECT_GE(milliseconds, 100) << "sensor PLL reset";
        EXPECT_GE(countOf(log, "frames "), 1);
        EXPECT_EQ(countOf(log, "frames " + boardsOwnFrames()), 0) << "frames of no mode";
    }

    // Every start left the sensor's registers as the streamed mode's field records, in the mode dump's
    // canonical lines ("field 258 tm_pix_cnt_max 99984"), write over the QVGA-D table's defaults.
    void expectSensorOfMode(int starts)
    {
        const CameraCase& c = GetParam();
        const std::string configuration = c.configuration;
        // The mode id is the name's second group, which the dump writes in lower case: ID_1003_0F01_... is
        // mode 0x0f01.
        std::string id = configuration.substr(8, 4);
        std::transform(id.begin(), id.end(), id.begin(),
                       [](unsigned char digit) { return std::tolower(digit); });
        const std::string mode = "mode 0x" + id + " " + configuration;
        std::map<uint32_t, uint32_t> expected;
        for (const IO::QVGADFieldRow& row : IO::qvgadFieldTable)
            expected[row.address] = fold(expected[row.address], row, row.value);
        const std::string dump = modeDumpOf(c.modeDump);
        const std::size_t start = dump.find(mode + "\n");
        ASSERT_NE(start, std::string::npos) << mode << " is not in the dump:\n" << dump;
        std::istringstream records(dump.substr(start + mode.size() + 1));
        int fields = 0;
        for (std::string line; std::getline(records, line) && line.rfind("mode ", 0) != 0;) {
            std::istringstream words(line);
            std::string kind;
            unsigned int id = 0;
            std::string name;
            uint32_t value = 0;
            if (!(words >> kind) || kind != "field" || !(words >> id >> name >> value))
                continue;
            ASSERT_GE(id, 1U);
            ASSERT_LE(id, IO::qvgadFieldTable.size());
            const IO::QVGADFieldRow& row = IO::qvgadFieldTable[id - 1];
            ASSERT_EQ(name, row.name);
            expected[row.address] = fold(expected[row.address], row, value);
            ++fields;
        }
        EXPECT_GT(fields, 0) << mode;
        std::erase_if(expected, [](const auto& entry) { return entry.second == 0; });
        int sensorLines = 0;
        for (const std::string& line : logLines(legacyLog)) {
            if (line.rfind("sensor", 0) != 0)
                continue;
            ++sensorLines;
            std::map<uint32_t, uint32_t> held;
            std::istringstream items(line.substr(std::string("sensor").size()));
            for (std::string item; items >> item;) {
                const auto equals = item.find('=');
                held[static_cast<uint32_t>(std::stoul(item.substr(0, equals), nullptr, 16))] =
                        static_cast<uint32_t>(std::stoul(item.substr(equals + 1), nullptr, 16));
            }
            EXPECT_EQ(held, expected) << "start " << sensorLines;
        }
        EXPECT_EQ(sensorLines, starts);
    }

    static uint32_t fold(uint32_t registerValue, const IO::QVGADFieldRow& row, uint32_t value)
    {
        const uint32_t mask = ((1U << (row.msb - row.lsb + 1)) - 1) << row.lsb;
        return (registerValue & ~mask) | (value << row.lsb & mask);
    }

    // What the mode dump prints for a board, its arguments separated by spaces.
    static std::string modeDumpOf(const std::string& arguments)
    {
        std::vector<std::string> words{KESTRAVION_MODE_DUMP};
        std::istringstream in(arguments);
        for (std::string word; in >> word;)
            words.push_back(word);
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int pipe[2];
        if (::pipe(pipe) != 0)
            return {};
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipe[1], STDOUT_FILENO);
            ::close(pipe[0]);
            ::close(pipe[1]);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe[1]);
        std::string output;
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(got));
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return output;
    }

    // The frames line of an older board's own frames (emulation/CameraDescription.h): I8IQ at 48 MHz.
    static std::string boardsOwnFrames()
    {
        char text[32];
        std::snprintf(text, sizeof text, "%08x 48000 0 0", Emulation::fourCC('I', '8', 'I', 'Q'));
        return text;
    }

    ScratchDirectory scratch;
    const std::string reportPath = scratch.file("report");
    const std::string sensorLog = scratch.file("sensor-reads");
    const std::string cameraLog = scratch.file("camera-log");
    const std::string uploadLog = scratch.file("uploads");
    const std::string legacyLog = scratch.file("legacy-board");
    StreamReport report;
};

// The first stream: every depth sample with its map, the plane at its distance, capture times on the frame
// grid with every skipped frame counted as dropped where the driver stamps them; the colour picture and the
// tone as the camera sends them; on a bare plane, the floating-point Z. Under the sanitizers or on a loaded
// machine a context may drop samples, each of them counted.
TEST_P(EmulatedCameraEndToEnd, StreamsEveryNodeThenSurvivesItsReplugs)
{
    const CameraCase& c = GetParam();
    ASSERT_EQ(runProgram(), 0) << report.all();
    EXPECT_EQ(report.text("nodes"), c.nodes);
    if (c.model >= 0) {
        EXPECT_EQ(report.count("model"), c.model);
    }

    const long long nodeCount = static_cast<long long>(splitList(c.nodes).size());
    // Every function of the camera reports the camera's serial number.
    EXPECT_EQ(report.count("nodesWithTheCameraSerial"), nodeCount) << report.all();
    const long long samples = report.count("stream.samples");
    // The camera's rate, counted over the stream's time: generous bounds for the start. A loaded machine may
    // deliver fewer, but each frame it did not deliver is in a sample's dropped count.
    EXPECT_GE(samples, 5) << report.all();
    EXPECT_GE(samples + report.count("stream.droppedCounts"), c.seconds * c.framesPerSecond / 2)
            << report.all();
    EXPECT_LE(samples, c.seconds * c.framesPerSecond * 3 / 2 + 2) << report.all();
    EXPECT_EQ(report.count("stream.failedSamples"), 0) << report.text("lastSampleFailure");
    EXPECT_EQ(report.count("stream.samplesWithMap"), samples);
    EXPECT_EQ(report.count("stream.wrongSize"), 0) << report.text("stream.mapSizes");
    if (c.framesOnGrid) {
        EXPECT_EQ(report.count("stream.offGrid"), 0) << report.all();
        EXPECT_LE(report.count("stream.unaccounted"), unaccountedAllowed(samples, nodeCount)) << report.all();
        // The driver paces the frames at the rate asked for: no more samples than frames in the known time.
        EXPECT_LE(samples, c.framesPerSecond * report.count("stream.milliseconds") / 1000 + 3)
                << report.all();
    }
    // Every map shows one flat plane (within the scene's noise left in the medians), at its distance where
    // the case knows it.
    EXPECT_LE(report.count("stream.planeMaximum") - report.count("stream.planeMinimum"),
              2 * c.planeToleranceMillimetres + 1)
            << report.all();
    if (c.planeMillimetres >= 0) {
        for (const char* key : {"stream.planeMinimum", "stream.planeMedian", "stream.planeMaximum"})
            EXPECT_NEAR(report.count(key), c.planeMillimetres, c.planeToleranceMillimetres) << key;
    }
    if (c.accelerometer) {
        EXPECT_GE(report.count("stream.accelerations"), 2) << report.all();
    }
    if (c.imuMetadata) {
        EXPECT_EQ(report.count("stream.imuValid"), samples);
    }
    if (c.barePlane) {
        EXPECT_GE(report.count("stream.fewestPixelsOnPlanePerMille"), 950) << report.all();
    }
    if (std::string(c.streams).find("color") != std::string::npos) {
        const long long colorSamples = report.count("stream.color.samples");
        EXPECT_GE(colorSamples, 5) << report.all();
        EXPECT_GE(colorSamples + report.count("stream.color.droppedCounts"),
                  c.seconds * colorFramesPerSecond / 2)
                << report.all();
        EXPECT_EQ(report.count("stream.color.matching"), colorSamples);
        EXPECT_EQ(report.count("stream.color.offGrid"), 0);
        EXPECT_LE(report.count("stream.color.unaccounted"), unaccountedAllowed(colorSamples, 1));
        EXPECT_LE(colorSamples, colorFramesPerSecond * report.count("stream.milliseconds") / 1000 + 3);
    }
    if (std::string(c.streams).find("audio") != std::string::npos) {
        EXPECT_GE(report.count("stream.audio.samples"), c.seconds) << report.all();
        EXPECT_EQ(report.count("stream.audio.otherConfiguration"), 0);
        EXPECT_NEAR(report.count("stream.audio.toneHz"), toneHz, 5) << report.all();
        // Not clipped: the card's level through the node's gain.
        EXPECT_NEAR(static_cast<double>(report.count("stream.audio.peak")), audioPeakAt(audioLevel), 8.0)
                << report.all();
        EXPECT_EQ(report.count("stream.audio.fullScale"), 0) << report.all();
    }

    // The temperatures the periodic operations read move with the camera's.
    const std::vector<std::string> reads = logLines(sensorLog);
    EXPECT_GE(static_cast<long long>(reads.size()), c.temperatureReads);
    if (c.temperatureReads > 1) {
        EXPECT_GT(std::set<std::string>(reads.begin(), reads.end()).size(), 1U);
    }

    // Each video node kept streaming through its driver's faults (the program waited for that), and every
    // frame the driver flagged counted as dropped; a resume whose stream-ons failed was tried until one went.
    if (c.driverFaults) {
        for (const auto& [node, clock] : {std::pair{"0", "flagged0"}, {"1", "flagged1.color"}}) {
            const long long flagged = report.count(std::string("flagged") + node + ".flaggedFrames");
            EXPECT_GE(flagged, 30) << report.all();
            EXPECT_GE(report.count(std::string(clock) + ".droppedCounts"), flagged) << report.all();
        }
    }
    // Frames of another size than their format's never reach the program: each is a dropped frame.
    if (c.resizedFrames) {
        const long long resized = report.count("resized.resizedFrames");
        EXPECT_GE(resized, 30) << report.all();
        EXPECT_GE(report.count("resized.droppedCounts"), resized) << report.all();
        EXPECT_EQ(report.count("resized.wrongSize"), 0);
    }
    // Each configuration of the list streamed after the one before, in its own size (the program waited for
    // its samples).
    const std::vector<std::string> sizes = splitList(c.sizes);
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        const std::string step = "size" + std::to_string(index + 1);
        EXPECT_EQ(report.text(step + ".lastConfiguration"), sizes[index]) << report.all();
        EXPECT_EQ(report.count(step + ".wrongSize"), 0) << step << ": " << report.text(step + ".mapSizes");
    }
    if (c.resumeFailures > 0) {
        EXPECT_GE(report.count("resumedAfterFailures.samples"), 5) << report.all();
        EXPECT_EQ(report.count("resumedAfterFailures.streamOnFailuresLeft"), 0) << report.all();
    }

    // Suspended, the camera sends nothing; resumed, every node streams again (the program waited for that).
    if (c.suspend) {
        EXPECT_EQ(report.count("suspended.samples"), 0) << report.all();
        EXPECT_GE(report.count("resumed.samples"), 5);
        // Frames still due on the camera's schedule from before the suspension may arrive ahead of the stream
        // the node starts again on resume, whose schedule begins afresh: one step off the grid at most.
        EXPECT_LE(report.count("resumed.offGrid"), 1) << report.all();
        EXPECT_LE(report.count("resumed.unaccounted"),
                  unaccountedAllowed(report.count("resumed.samples"), nodeCount))
                << report.all();
    }

    // Every replug removes each node and then the device, brings them back and streams again, and the
    // camera's owner holds what it held before the first.
    const int cycles = cyclesOf(c);
    EXPECT_EQ(report.count("cycles"), cycles > 0 ? cycles : -1);
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const std::string unplugged = "cycle" + std::to_string(cycle) + ".unplugged.";
        EXPECT_EQ(report.count(unplugged + "nodesRemoved"), nodeCount) << cycle;
        EXPECT_EQ(report.count(unplugged + "nodesRemovedLate"), 0) << cycle;
        EXPECT_EQ(report.count(unplugged + "devicesRemoved"), 1) << cycle;
        const std::string plugged = "cycle" + std::to_string(cycle) + ".";
        EXPECT_EQ(report.count(plugged + "devicesAdded"), 1) << cycle;
        if (c.framesOnGrid) {
            EXPECT_EQ(report.count(plugged + "offGrid"), 0) << cycle;
            EXPECT_LE(report.count(plugged + "unaccounted"),
                      unaccountedAllowed(report.count(plugged + "samples"), nodeCount))
                    << cycle;
        }
    }
    if (cycles > 0) {
        EXPECT_GE(report.count("fewestSamplesAfterPlug"), 5);
    }
    // No stream starts with a sample older than itself, which would show as a gap no dropped count accounts
    // for among its first samples: a frame the driver drops on a loaded machine may, in a few starts.
    if (c.framesOnGrid && cycles >= 3) {
        long long staleStarts = report.count("stream.startUnaccounted") > 0 ? 1 : 0;
        for (int cycle = 1; cycle <= cycles; ++cycle)
            staleStarts += report.count("cycle" + std::to_string(cycle) + ".startUnaccounted") > 0 ? 1 : 0;
        EXPECT_LE(staleStarts, (cycles + 1) / 4) << report.all();
    }
    EXPECT_EQ(report.text("resourcesBefore").find("-1"), std::string::npos) << "the camera's owner was gone";
    EXPECT_EQ(report.text("resourcesAfter"), report.text("resourcesBefore"))
            << "descriptors gained and lost: " << report.text("resourcesChange");
    // Released, the context leaves the program's descriptors as they were before it was made.
    EXPECT_EQ(report.count("descriptorsAfter"), report.count("descriptorsBefore")) << report.all();
    EXPECT_EQ(report.count("ended"), 1);
    if (*c.switchTo || *c.ledColors)
        expectSwitchInPlaceAndLeds();
    if (c.configurationCount >= 0) {
        EXPECT_EQ(report.count("configurationCount"), c.configurationCount);
    }
    if (*c.defaultConfiguration) {
        EXPECT_EQ(report.text("defaultConfiguration"), c.defaultConfiguration);
    }
    // The spacing shows which processing a sample had only while the pipeline keeps up with the camera; a
    // sanitized build is too slow for that, and drops make the steps sums of both spacings.
    for (const std::string& periods : splitList(sanitizedBuild ? "" : c.sampleSteps)) {
        const std::string steps = "," + report.text("stream.sourceSteps");
        const auto found = steps.find("," + periods + ":");
        ASSERT_NE(found, std::string::npos) << periods << " periods: " << steps;
        EXPECT_GE(std::atoll(steps.c_str() + found + periods.size() + 2), 3)
                << periods << " periods: " << steps;
    }
    if (c.legacyStarts)
        expectLegacyStarts(cycles + 1);
    if (*c.modeDump)
        expectSensorOfMode(cycles + 1);

    // Each start, the first and one after every replug, uploaded the image once and whole.
    if (c.fpgaImage) {
        const CameraModel::FpgaImage* image = CameraModel::findFpgaImage(c.fpgaImage);
        ASSERT_NE(image, nullptr) << c.fpgaImage;
        std::vector<std::string> expected;
        for (int start = 1; start <= cycles + 1; ++start)
            expected.push_back(uploadLine(start, *image, c.announcesWords));
        EXPECT_EQ(logLines(uploadLog), expected) << "starts announced bytes hash";
    }
}

// A start the driver cannot serve in the configuration's format fails with the back end's reason as a
// StreamingException, and the program goes on to release its context.
using EmulatedCameraRefusal = EmulatedCameraEndToEnd;

TEST_P(EmulatedCameraRefusal, RefusesAStartInAFormatTheDriverDoesNotGrant)
{
    const CameraCase& c = GetParam();
    ASSERT_EQ(runProgram(), 0) << report.all();
    EXPECT_EQ(report.text("nodes"), c.nodes);
    EXPECT_EQ(report.text("refusal"), c.refusal);
    EXPECT_EQ(report.count("descriptorsAfter"), report.count("descriptorsBefore")) << report.all();
    EXPECT_EQ(report.count("ended"), 1);
}

// A camera with several cases in one mode numbers them.
std::string caseName(const std::vector<CameraCase>& all, const testing::TestParamInfo<CameraCase>& info)
{
    const auto sameMode = std::count_if(all.begin(), all.end(),
                                        [&](const CameraCase& c) { return c.mode == info.param.mode; });
    const std::string name = modeName(info.param.mode);
    return sameMode > 1 ? name + "_" + std::to_string(info.index) : name;
}

INSTANTIATE_TEST_SUITE_P(RigsCamera, EmulatedCameraEndToEnd, testing::ValuesIn(casesOfTheRigsCamera(cases)),
                         [](const testing::TestParamInfo<CameraCase>& info) {
                             return caseName(casesOfTheRigsCamera(cases), info);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EmulatedCameraEndToEnd);
INSTANTIATE_TEST_SUITE_P(RigsCamera, EmulatedCameraRefusal,
                         testing::ValuesIn(casesOfTheRigsCamera(refusedStarts)),
                         [](const testing::TestParamInfo<CameraCase>& info) {
                             return caseName(casesOfTheRigsCamera(refusedStarts), info);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EmulatedCameraRefusal);

} // namespace
} // namespace Kestravion::Test
