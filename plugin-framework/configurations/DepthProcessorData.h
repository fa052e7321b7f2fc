// The settings record of one depth stream: what the camera is, how it is driven, which maps are wanted, its
// calibration and the arguments of every depth filter; with the text form of each part.
#pragma once

#include "plugin-framework/configurations/FourCC.h"
#include "rom/calibration/AccelerometerData.h"
#include "rom/calibration/Configuration.h"
#include "rom/sensors/TemperatureCompensation.h"

#include "include/Kestravion/EnumerationValues.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion {

struct EnabledOutputMaps
{
    bool doPhasemap = false;
    bool doDepthmap = false;
    bool doConfidence = false;
    bool doVertices = false;
    bool doVerticesFP = false;
    bool doVerticesPlanar = false;
    bool doVerticesPlanarFP = false;
    bool doUVMap = false;
    bool doDepthmapFP = false;
};

struct ConfidenceFilterArgs
{
    bool enabled = false;
    int32_t yMax = 16384;
    int32_t cy2Min = 4000;
    int32_t sureBadPix = 200;
    int32_t sureGoodPix = 2000;
};

struct PixelDensityFilterArgs
{
    bool enabled = false;
    int32_t maxBadNeighbors = 6;
};

struct EparSmootherFilterArgs
{
    bool enabled = false;
    float alpha = 0.3F;
    float beta = 0.8F;
    int32_t rangeThreshold = 32000;
};

struct TapFilterArgs
{
    bool enabled = false;
    int32_t maxDeltaDepth = 3000;
};

struct ConfidenceTapFilterArgs
{
    bool enabled = false;
    int32_t minIR = 1;
    int32_t maxIR = 1;
    int32_t minIRDeltaDepthNoise = 1;
    int32_t maxIRDeltaDepthNoise = 1;
};

// The settings record holds two, with different default deltas.
struct FlyingPixelRemovalFilterArgs
{
    bool enabled = false;
    int32_t delta = 0;
};

struct ShampooFilterArgs
{
    bool enabled = false;
    int32_t iter = 10;
    float lambda = 100.0F;
    float sigma = 15.0F;
    float tau = 0.1F;
};

struct BinningArgs
{
    int32_t mode = 0;
    int32_t threshold = 0;
    int32_t maxBlockSize = 4;
};

struct AccumulationUFrameFilterArgs_p
{
    bool enabled = true;
    float minThreshold = 0.0438F;
    float minConfidence = 500.0F;
    float maxConfidence = 4000.0F;
    float midThreshold = 0.1212F;
};

struct MicroframeFilterArgsPrivate
{
    bool enabled = true;
    int32_t K1 = 1;
    int32_t K2 = 0;
    int32_t K3 = 0;
    int32_t maxCount = 4;
};

// A laser position in the camera's coordinates.
struct LaserPosition
{
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
};

// The depth node server owns one per depth node, keeps it filled with the node's settings and hands a
// pointer to it to the node plug-in at initialisation; the plug-in reads the fields it needs. A plain value:
// copies copy every member. No lock of its own: its owner serialises writers and readers.
struct DepthProcessorData
{
    std::string deviceSerialId;
    int32_t deviceRevision = 0;
    int32_t deviceModel = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t sectionUID = 0; // of the current configuration
    float range = 0.0F;      // metres that one full turn of phase stands for
    int32_t illuminationLevel = 100;
    bool enableAutoExposure = false;
    bool _noFan = false;
    bool disableAutoConfiguration = false;
    bool enableLowLatency = true;
    FourCC fourCC; // of the raw stream
    bool autoModeSwitchEnabled = false;
    int32_t dealiasingMode = 0;
    int32_t frameAccumulationCount = 1;
    float mf1_mhz = 0.0F;
    float mf2_mhz = 0.0F;
    EnabledOutputMaps enabledOutputMaps;
    ROM::Configuration calibration;
    ROM::AccelerometerData accelerometerCalibration{0.0F, 0.0F, 0.0F};
    bool enableGradientCorrection = false;
    TemperatureCompensation temperatureCompensation;
    int32_t confidenceThreshold = 50;
    uint16_t maxRawDepthValue = 0;
    bool enableDenoising = false;
    ConfidenceFilterArgs confidenceFilterArgs;
    PixelDensityFilterArgs pixelDensityFilterArgs;
    EparSmootherFilterArgs eparSmootherFilterArgs;
    TapFilterArgs tapFilterArgs;
    ConfidenceTapFilterArgs confidenceTapFilterArgs;
    FlyingPixelRemovalFilterArgs flyingPixelRemovalFilterArgs1{false, 1638};
    FlyingPixelRemovalFilterArgs flyingPixelRemovalFilterArgs2{false, 109};
    ShampooFilterArgs shampooFilterArgs;
    BinningArgs binningArgs;
    AccumulationUFrameFilterArgs_p accumulationUFrameFilterArgs;
    MicroframeFilterArgsPrivate microframeFilterArgs;
    // Settings of the depth processing that the text form leaves out.
    float outputScale = 1.0F;
    float pixelSize = 0.0F;
    std::vector<LaserPosition> laserPositions;
    bool laserGeometryEnabled = false;
    int32_t coordinateSystemType = COORDINATE_SYSTEM_TYPE_LEFT_HANDED;
    int32_t activeLaser = 0;
};

// Text forms: bools as 1 or 0, numbers in decimal, floats in the stream's current format. A record form is
// a header line, then "\t<label>: <value>" lines; every line ends with std::endl, except the last one of
// EnabledOutputMaps, whose end of line comes from its caller. Only for diagnostics.
std::ostream& operator<<(std::ostream& stream, const EnabledOutputMaps& maps);
std::ostream& operator<<(std::ostream& stream, const ConfidenceFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const PixelDensityFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const EparSmootherFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const TapFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const ConfidenceTapFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const FlyingPixelRemovalFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const ShampooFilterArgs& args);
std::ostream& operator<<(std::ostream& stream, const BinningArgs& args);
std::ostream& operator<<(std::ostream& stream, const AccumulationUFrameFilterArgs_p& args);
std::ostream& operator<<(std::ostream& stream, const MicroframeFilterArgsPrivate& args);
std::ostream& operator<<(std::ostream& stream, const DepthProcessorData& data);

} // namespace Kestravion
