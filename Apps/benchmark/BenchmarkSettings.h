// The settings of a benchmark run, as the command line gives them.
#pragma once

#include <Kestravion/EnumerationValues.h>

#include <cstdint>
#include <string>

namespace Benchmark {

// Filled by parseCommandLine and read by BenchmarkDeviceManager on the main thread. The audio fields take
// their defaults (48000 Hz, 2 channels, level 50) when the summary is printed with audio enabled.
struct BenchmarkSettings
{
    bool standalone = false;
    bool quiet = false;
    bool dryRun = false;
    bool clearScreen = false;
    std::int32_t powerLineFrequency = 0;
    // Samples of one node after which the run ends; 0 or less: no limit.
    std::int32_t maxSamples = 0;

    bool depthEnabled = false;
    bool computeConfidence = false;
    bool computePhase = false;
    bool computeDepth = false;
    bool computeDepthFP = false;
    bool computeVertices = false;
    bool computeVerticesFP = false;
    bool computeUv = false;
    bool showAccelerometer = false;
    bool depthAscii = false;
    bool longRange = false;
    bool closeMode = false;
    bool saturationYes = false;
    bool saturationNo = false;
    // Below 1 keeps the node's rate; FRAME_FORMAT_UNKNOWN keeps its format.
    std::int32_t depthFrameRate = 0;
    Kestravion::FrameFormat depthFrameFormat = Kestravion::FRAME_FORMAT_UNKNOWN;
    std::string depthConfigName;
    Kestravion::CoordinateSystemType coordinateSystem = Kestravion::COORDINATE_SYSTEM_TYPE_LEFT_HANDED;
    // Where the calibration YAML document goes; empty: not written.
    std::string yamlPath;

    bool colorEnabled = false;
    bool exposeCompressed = false;
    bool colorAscii = false;
    std::int32_t colorFrameRate = 0;
    Kestravion::FrameFormat colorFrameFormat = Kestravion::FRAME_FORMAT_UNKNOWN;
    // -1 keeps the node's compression type.
    std::int32_t compressionType = -1;

    bool audioEnabled = false;
    std::int32_t audioSampleRate = 0;
    std::int32_t audioChannels = 0;
    bool audioMute = false;
    // Percent; -1 leaves the node's input level alone.
    std::int32_t audioLevel = -1;

    // Whether the depth maps the eight computation flags name are all cleared or all set.
    void setDepthComputation(bool on);
};

} // namespace Benchmark
