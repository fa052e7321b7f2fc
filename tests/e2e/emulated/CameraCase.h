// One case of the emulated-camera end-to-end suites: which camera of the rig, which nodes it must show and
// stream, in which mode the program reaches it, what its samples must see and which steps it takes.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Test {

// Standalone: the cameras live in the program's own process. Client: they live in the KestravionServer the
// library starts, and the program is its client.
enum class CameraMode
{
    Standalone,
    Client,
};

// The modes a row runs in.
inline constexpr CameraMode bothModes[] = {CameraMode::Standalone, CameraMode::Client};
inline constexpr CameraMode standaloneOnly[] = {CameraMode::Standalone};
inline constexpr CameraMode clientOnly[] = {CameraMode::Client};

inline const char* modeName(CameraMode mode)
{
    return mode == CameraMode::Standalone ? "standalone" : "client";
}

constexpr const char* serverProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionServer";

// The items of a comma-separated list, the form of the case's lists and of the program's options.
inline std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

struct CameraCase
{
    // The rig's camera (tools/emulation/Cameras.cpp): the suite of the case runs under it.
    const char* camera;
    CameraMode mode = CameraMode::Standalone;
    // The kinds of the camera's nodes, sorted and comma-separated ("audio,color,depth").
    const char* nodes;
    // The device's model as the public enumeration numbers it; -1 when the case does not look.
    int model = -1;
    // The nodes the program registers: "depth", or "depth,color,audio" for the colour picture and the
    // microphones' tone as well.
    const char* streams = "depth";
    // The colour node streams MJPEG (else YUY2): the frames as the camera sent them, beside their decoded
    // picture.
    bool mjpeg = false;
    // The depth configuration streamed, the one whose raw format the emulated camera sends; empty for the
    // node's default.
    const char* configuration = "";
    // The rate the camera sends that configuration at.
    long long framesPerSecond = 60;
    // Millimetres of the emulated plane, and the tolerance of the depth plane tests for the camera's raw
    // format plus a millimetre of the scene's noise left in the median the program reads.
    long long planeMillimetres = 1200;
    long long planeToleranceMillimetres = 2;
    // Whether the depth samples carry the camera's accelerometer (it moves with the emulated camera's).
    bool accelerometer = false;
    // Reads of the temperature registers the camera's periodic operations make in a stream of
    // streamSeconds at the least: its temperature operation's period bounds them.
    long long temperatureReads = 0;
    // Unplug-replug cycles after the stream.
    int cycles = 10;
    // A suspend and resume of the machine through the power file after the stream.
    bool suspend = false;
    // The depth configuration switched to while streaming, without a restart; empty for none.
    const char* switchTo = "";
    // Depth configurations switched to in turn after the first stream (comma-separated), each delivering
    // samples of its own size; empty for none.
    const char* sizes = "";
    // IMU LED colours set while streaming (hexadecimal, comma-separated), and the controller register
    // writes they must make, "<register> <value>" comma-separated, in their order; empty for none.
    const char* ledColors = "";
    const char* ledWrites = "";
    // Depth samples whose metadata carries a valid IMU report: all of them, or the case does not look.
    bool imuMetadata = false;
    // The FPGA image every start uploads (camera-model/FpgaImages.h), and whether its size is announced in
    // 16-bit words; none for a camera without one.
    const char* fpgaImage = nullptr;
    bool announcesWords = false;
    // The camera shows a bare plane: every sample's floating-point Z lies within 2 mm of it on at least 95 %
    // of the pixels.
    bool barePlane = false;
    // Seconds of the first stream.
    int seconds = 10;
    // The depth configurations the node offers and the name of its default; -1 and empty when the case does
    // not look.
    int configurationCount = -1;
    const char* defaultConfiguration = "";
    // Steps between depth samples, in periods of the camera's own frames at sourceFramesPerSecond, that must
    // each come several times (comma-separated): the frame accumulation counts of the configurations the
    // frames themselves select; empty for none.
    const char* sampleSteps = "";
    long long sourceFramesPerSecond = 0;
    // An older KV290 board: every start keeps its power-on wait and the sensor PLL's reset pause at their
    // lengths, in real time.
    bool legacyStarts = false;
    // The mode dump's description of an older board (tools/kv290-legacy-modes): after each start the
    // sensor's registers hold the streamed mode's field records folded over the QVGA-D table's defaults;
    // empty when the case does not look.
    const char* modeDump = "";
    // Whether the capture times lie on the frame grid with every skipped frame counted: the driver stamps
    // them; a back end that stamps a frame when it reads it (the FX2's) leaves them off it.
    bool framesOnGrid = true;
    // After the first stream: the driver's faults on each video node streamed (two failed QBUFs, misindexed
    // answers, flagged frames), and a resume whose first stream-ons of the depth node fail that often (0 for
    // none).
    bool driverFaults = false;
    int resumeFailures = 0;
    // After the first stream: frames of half their format's size on the depth node, each counted as
    // dropped.
    bool resizedFrames = false;
    // The colour node keeps the configuration it starts with (else VGA at 30 frames a second).
    bool colorDefault = false;
    // The start of the nodes fails with a StreamingException of this message; empty when they stream.
    const char* refusal = "";

    friend std::ostream& operator<<(std::ostream& out, const CameraCase& c)
    {
        return out << c.camera << " " << modeName(c.mode);
    }
};

} // namespace Kestravion::Test
