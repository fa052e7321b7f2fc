// One case of the emulated-camera end-to-end suites: which camera of the rig, which nodes it must show, in
// which mode the program reaches it, and what its depth samples must see.
#pragma once

#include <ostream>
#include <string>

namespace Kestravion::Test {

// Standalone: the cameras live in the program's own process. Client: they live in the KestravionServer the
// library starts, and the program is its client.
enum class CameraMode
{
    Standalone,
    Client,
};

inline const char* modeName(CameraMode mode)
{
    return mode == CameraMode::Standalone ? "standalone" : "client";
}

constexpr const char* serverProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionServer";

struct CameraCase
{
    // The rig's camera (tools/emulation/Cameras.cpp): the suite of the case runs under it.
    const char* camera;
    CameraMode mode;
    // The kinds of the camera's nodes, sorted and comma-separated ("audio,color,depth").
    const char* nodes;
    // The depth configuration streamed, the one whose raw format the emulated camera sends; empty for the
    // node's default.
    const char* configuration;
    // The rate the camera sends that configuration at.
    long long framesPerSecond;
    // Millimetres of the emulated plane, and the tolerance of the depth plane tests for the camera's raw
    // format plus a millimetre of the scene's noise left in the median the program reads.
    long long planeMillimetres;
    long long planeToleranceMillimetres;
    // Reads of the temperature registers the camera's periodic operations make in a stream of
    // streamSeconds at the least: its temperature operation's period bounds them.
    long long temperatureReads;
    // The FPGA image every start uploads (camera-model/FpgaImages.h), and whether its size is announced in
    // 16-bit words; none for a camera without one.
    const char* fpgaImage = nullptr;
    bool announcesWords = false;
    // Whether the depth node reads an accelerometer, whose samples then move.
    bool accelerometer = true;
    // The camera shows a bare plane: every sample's floating-point Z lies within 2 mm of it on at least 95 %
    // of the pixels.
    bool barePlane = false;

    friend std::ostream& operator<<(std::ostream& out, const CameraCase& c)
    {
        return out << c.camera << " " << modeName(c.mode);
    }
};

} // namespace Kestravion::Test
