// The text forms of the depth processing settings record and its parts.
#include "plugin-framework/configurations/DepthProcessorData.h"

#include <type_traits>

namespace Kestravion {
namespace {

// Turns a DepthProcessorData into diagnostic text, one labelled value per line, written straight
// to the given stream. The operator for the whole record writes its plain values through line and
// hands its nested parts to their own operators; those defined here write a header and then tabbed
// values through field. field leaves its line open and returns the stream, so the caller supplies
// the end of line, while line closes its own. Both send bools through flag, so they come out as 1
// or 0 even on a stream set to boolalpha.
int flag(bool value)
{
    return value ? 1 : 0;
}

// "\t<label>: <value>", without the end of line.
template <typename T>
std::ostream& field(std::ostream& stream, const char* label, const T& value)
{
    // T is deduced from the member passed in, so only a real bool takes this branch and an int32_t
    // such as mode keeps its number. A maxBlockSize of 4 gives a tab and then "maxBlockSize: 4".
    if constexpr (std::is_same_v<T, bool>)
        return stream << '\t' << label << ": " << flag(value);
    else
        return stream << '\t' << label << ": " << value;
}

// "<label>: <value>" and the end of line.
template <typename T>
void line(std::ostream& stream, const char* label, const T& value)
{
    // The choice has to be made at compile time: flag does not accept the std::string of
    // deviceSerialId, and an ordinary if would still have to compile that call.
    if constexpr (std::is_same_v<T, bool>)
        stream << label << ": " << flag(value) << std::endl;
    else
        stream << label << ": " << value << std::endl;
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const EnabledOutputMaps& maps)
{
    stream << "EnabledOutputMaps:" << std::endl;
    field(stream, "doPhasemap", maps.doPhasemap) << std::endl;
    field(stream, "doDepthmap", maps.doDepthmap) << std::endl;
    field(stream, "doConfidence", maps.doConfidence) << std::endl;
    field(stream, "doVertices", maps.doVertices) << std::endl;
    field(stream, "doVerticesFP", maps.doVerticesFP) << std::endl;
    field(stream, "doVerticesPlanar", maps.doVerticesPlanar) << std::endl;
    field(stream, "doVerticesPlanarFP", maps.doVerticesPlanarFP) << std::endl;
    field(stream, "doUVMap", maps.doUVMap) << std::endl;
    // The last line stays open here. The operator of the whole record closes it with its own
    // std::endl, so no empty line follows this block, unlike the filter blocks.
    return field(stream, "doDepthmapFP", maps.doDepthmapFP);
}

std::ostream& operator<<(std::ostream& stream, const ConfidenceFilterArgs& args)
{
    stream << "ConfidenceFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    field(stream, "yMax", args.yMax) << std::endl;
    field(stream, "cy2Min", args.cy2Min) << std::endl;
    field(stream, "sureBadPix", args.sureBadPix) << std::endl;
    return field(stream, "sureGoodPix", args.sureGoodPix) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const PixelDensityFilterArgs& args)
{
    stream << "PixelDensityFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    return field(stream, "maxBadNeighbors", args.maxBadNeighbors) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const EparSmootherFilterArgs& args)
{
    stream << "EparSmootherFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    // The floats follow the stream's settings: with the usual six digits the default alpha reads
    // 0.3, while a stream set to std::fixed shows 0.300000.
    field(stream, "alpha", args.alpha) << std::endl;
    field(stream, "beta", args.beta) << std::endl;
    return field(stream, "rangeThreshold", args.rangeThreshold) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const TapFilterArgs& args)
{
    stream << "TapFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    return field(stream, "maxDeltaDepth", args.maxDeltaDepth) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const ConfidenceTapFilterArgs& args)
{
    stream << "ConfidenceTapFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    field(stream, "minIR", args.minIR) << std::endl;
    field(stream, "maxIR", args.maxIR) << std::endl;
    field(stream, "minIRDeltaDepthNoise", args.minIRDeltaDepthNoise) << std::endl;
    return field(stream, "maxIRDeltaDepthNoise", args.maxIRDeltaDepthNoise) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const FlyingPixelRemovalFilterArgs& args)
{
    stream << "FlyingPixelRemovalFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    return field(stream, "delta", args.delta) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const ShampooFilterArgs& args)
{
    stream << "ShampooFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    field(stream, "iter", args.iter) << std::endl;
    field(stream, "lambda", args.lambda) << std::endl;
    field(stream, "sigma", args.sigma) << std::endl;
    return field(stream, "tau", args.tau) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const BinningArgs& args)
{
    stream << "BinningArgs:" << std::endl;
    // Binning has no enabled flag to print; a default record gives mode 0, threshold 0 and
    // maxBlockSize 4.
    field(stream, "mode", args.mode) << std::endl;
    field(stream, "threshold", args.threshold) << std::endl;
    return field(stream, "maxBlockSize", args.maxBlockSize) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const AccumulationUFrameFilterArgs_p& args)
{
    // The header drops the _p of the type's name, so search a dump for this text and not for the
    // type.
    stream << "AccumulationUFrameFilterArgs:" << std::endl;
    field(stream, "enabled", args.enabled) << std::endl;
    field(stream, "minThreshold", args.minThreshold) << std::endl;
    field(stream, "minConfidence", args.minConfidence) << std::endl;
    field(stream, "maxConfidence", args.maxConfidence) << std::endl;
    return field(stream, "midThreshold", args.midThreshold) << std::endl;
}

std::ostream& operator<<(std::ostream& stream, const MicroframeFilterArgsPrivate& args)
{
    stream << "MicroframeFilterArgs:" << std::endl;
    // This flag and the one of the accumulation filter start as true, so a default record shows 1
    // for them where the other filters show 0.
    field(stream, "enabled", args.enabled) << std::endl;
    field(stream, "K1", args.K1) << std::endl;
    field(stream, "K2", args.K2) << std::endl;
    field(stream, "K3", args.K3) << std::endl;
    // This label has a space and a capital, where the other labels repeat the member's name; a
    // search for maxCount does not find it.
    return field(stream, "Max count", args.maxCount) << std::endl;
}

// A member reaches the text only through a statement here, so a new one stays out of the dump
// until it gets its own.
std::ostream& operator<<(std::ostream& stream, const DepthProcessorData& data)
{
    line(stream, "deviceSerialId", data.deviceSerialId);
    line(stream, "deviceRevision", data.deviceRevision);
    line(stream, "deviceModel", data.deviceModel);
    line(stream, "width", data.width);
    line(stream, "height", data.height);
    // A uint16_t prints as a number, as maxRawDepthValue does below; a one-byte integer type would
    // come out as a character.
    line(stream, "sectionUID", data.sectionUID);
    line(stream, "range", data.range);
    line(stream, "illuminationLevel", data.illuminationLevel);
    line(stream, "enableAutoExposure", data.enableAutoExposure);
    line(stream, "_noFan", data._noFan);
    line(stream, "disableAutoConfiguration", data.disableAutoConfiguration);
    line(stream, "enableLowLatency", data.enableLowLatency);
    // The value goes through the FourCC operator, so a default record gives "fourCC: [ UNKNOWN, 0,
    // 0]".
    line(stream, "fourCC", data.fourCC);
    line(stream, "autoModeSwitchEnabled", data.autoModeSwitchEnabled);
    line(stream, "dealiasingMode", data.dealiasingMode);
    line(stream, "frameAccumulationCount", data.frameAccumulationCount);
    line(stream, "mf1_mhz", data.mf1_mhz);
    line(stream, "mf2_mhz", data.mf2_mhz);
    stream << data.enabledOutputMaps << std::endl;
    stream << data.calibration << std::endl;
    stream << data.accelerometerCalibration << std::endl;
    stream << "temperatureCompensation: [NOT IMPLEMENTED]" << std::endl;
    line(stream, "enableGradientCorrection", data.enableGradientCorrection);
    line(stream, "confidenceThreshold", data.confidenceThreshold);
    line(stream, "maxRawDepthValue", data.maxRawDepthValue);
    line(stream, "enableDenoising", data.enableDenoising);
    // This part and the ones after it have already ended their last line, so the std::endl added
    // here leaves an empty line between blocks.
    stream << data.confidenceFilterArgs << std::endl;
    stream << data.pixelDensityFilterArgs << std::endl;
    stream << data.eparSmootherFilterArgs << std::endl;
    stream << data.tapFilterArgs << std::endl;
    stream << data.confidenceTapFilterArgs << std::endl;
    // Both flying pixel blocks carry the same header, so only their order tells them apart: the
    // first starts with a delta of 1638, the second with 109.
    stream << data.flyingPixelRemovalFilterArgs1 << std::endl;
    stream << data.flyingPixelRemovalFilterArgs2 << std::endl;
    stream << data.shampooFilterArgs << std::endl;
    stream << data.binningArgs << std::endl;
    stream << data.accumulationUFrameFilterArgs << std::endl;
    return stream << data.microframeFilterArgs << std::endl;
}

} // namespace Kestravion
