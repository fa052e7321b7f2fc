// Tests of the text forms of the depth processing settings: the whole default record line by line, and
// the forms of its parts where their headers, labels and line ends differ from the plain pattern.
#include "plugin-framework/configurations/DepthProcessorData.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Kestravion {
namespace {

// Each call uses a new stream with default formatting, so the expected texts can rely on it:
// floats have up to six significant digits and no trailing zeros, which makes 1.0F print as "1"
// and 0.25F as "0.25".
template <typename T>
std::string text(const T& value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

TEST(DepthProcessorDataText, OutputMapsEndWithoutALineFeed)
{
    // The last line has no line feed, unlike the filter records below, so whoever prints the maps
    // inside a larger text has to add one, as the expected default record does.
    EXPECT_EQ(text(EnabledOutputMaps{}), "EnabledOutputMaps:\n"
                                         "\tdoPhasemap: 0\n"
                                         "\tdoDepthmap: 0\n"
                                         "\tdoConfidence: 0\n"
                                         "\tdoVertices: 0\n"
                                         "\tdoVerticesFP: 0\n"
                                         "\tdoVerticesPlanar: 0\n"
                                         "\tdoVerticesPlanarFP: 0\n"
                                         "\tdoUVMap: 0\n"
                                         "\tdoDepthmapFP: 0");
    EnabledOutputMaps maps;
    maps.doUVMap = true;
    maps.doDepthmapFP = true;
    // Searching for the last two lines together checks that each flag reaches its own label and
    // that the two stay adjacent; the other lines are covered by the comparison above.
    EXPECT_NE(text(maps).find("\tdoUVMap: 1\n\tdoDepthmapFP: 1"), std::string::npos);
}

TEST(DepthProcessorDataText, RecordsWithTheirOwnHeadersAndLabels)
{
    // The header leaves out the "Private" of the type name, and the last label is "Max count",
    // with a capital and a blank where other labels are written like identifiers.
    EXPECT_EQ(text(MicroframeFilterArgsPrivate{true, 1, 2, 3, 4}),
              "MicroframeFilterArgs:\n\tenabled: 1\n\tK1: 1\n\tK2: 2\n\tK3: 3\n\tMax count: 4\n");
    // The header drops the "_p" suffix. The four different floats tie each label to its position:
    // 0.5 comes first as minThreshold, while midThreshold, the last member, prints 0.25 after both
    // confidence limits.
    EXPECT_EQ(text(AccumulationUFrameFilterArgs_p{false, 0.5F, 1.0F, 2.0F, 0.25F}),
              "AccumulationUFrameFilterArgs:\n\tenabled: 0\n\tminThreshold: 0.5\n\tminConfidence: 1\n"
              "\tmaxConfidence: 2\n\tmidThreshold: 0.25\n");
    EXPECT_EQ(text(BinningArgs{2, 7, 4}), "BinningArgs:\n\tmode: 2\n\tthreshold: 7\n\tmaxBlockSize: 4\n");
}

TEST(DepthProcessorDataText, BoolsStayNumbersWhateverTheStreamSays)
{
    std::ostringstream stream;
    // The boolalpha flag stays set on the stream, so a bool inserted directly would come out as
    // "true"; the expected "enabled: 1" holds only if the operator does not depend on that flag.
    stream << std::boolalpha << TapFilterArgs{true, 12};
    EXPECT_EQ(stream.str(), "TapFilterArgs:\n\tenabled: 1\n\tmaxDeltaDepth: 12\n");
}

TEST(DepthProcessorDataText, DefaultRecordPrintsEveryItemInOrder)
{
    // Apart from the two members set below, the record keeps its defaults, so the expected text
    // also pins those default values, for example illuminationLevel 100 and confidenceThreshold
    // 50.
    DepthProcessorData data;
    data.deviceSerialId = "KV0001";
    data.fourCC = FourCC{Core::packFourCC("ZZZZ"), false, 2};
    // Filter records already end in a line feed and the record adds another, hence the blank line
    // after each. The maps and ROM parts are rendered by text(), so only their place and following
    // line feed are tested here. The two FlyingPixelRemovalFilterArgs blocks share a header and
    // differ only in delta, 1638 before 109, so their order matters.
    const std::string expected =
            "deviceSerialId: KV0001\n"
            "deviceRevision: 0\n"
            "deviceModel: 0\n"
            "width: 0\n"
            "height: 0\n"
            "sectionUID: 0\n"
            "range: 0\n"
            "illuminationLevel: 100\n"
            "enableAutoExposure: 0\n"
            "_noFan: 0\n"
            "disableAutoConfiguration: 0\n"
            "enableLowLatency: 1\n"
            "fourCC: [ , 0, 2]\n"
            "autoModeSwitchEnabled: 0\n"
            "dealiasingMode: 0\n"
            "frameAccumulationCount: 1\n"
            "mf1_mhz: 0\n"
            "mf2_mhz: 0\n" +
            text(EnabledOutputMaps{}) + "\n" + text(ROM::Configuration{}) + "\n" +
            text(ROM::AccelerometerData{0.0F, 0.0F, 0.0F}) + "\n" +
            "temperatureCompensation: [NOT IMPLEMENTED]\n"
            "enableGradientCorrection: 0\n"
            "confidenceThreshold: 50\n"
            "maxRawDepthValue: 0\n"
            "enableDenoising: 0\n"
            "ConfidenceFilterArgs:\n\tenabled: 0\n\tyMax: 16384\n\tcy2Min: 4000\n\tsureBadPix: 200\n"
            "\tsureGoodPix: 2000\n\n"
            "PixelDensityFilterArgs:\n\tenabled: 0\n\tmaxBadNeighbors: 6\n\n"
            "EparSmootherFilterArgs:\n\tenabled: 0\n\talpha: 0.3\n\tbeta: 0.8\n\trangeThreshold: 32000\n\n"
            "TapFilterArgs:\n\tenabled: 0\n\tmaxDeltaDepth: 3000\n\n"
            "ConfidenceTapFilterArgs:\n\tenabled: 0\n\tminIR: 1\n\tmaxIR: 1\n\tminIRDeltaDepthNoise: 1\n"
            "\tmaxIRDeltaDepthNoise: 1\n\n"
            "FlyingPixelRemovalFilterArgs:\n\tenabled: 0\n\tdelta: 1638\n\n"
            "FlyingPixelRemovalFilterArgs:\n\tenabled: 0\n\tdelta: 109\n\n"
            "ShampooFilterArgs:\n\tenabled: 0\n\titer: 10\n\tlambda: 100\n\tsigma: 15\n\ttau: 0.1\n\n"
            "BinningArgs:\n\tmode: 0\n\tthreshold: 0\n\tmaxBlockSize: 4\n\n"
            "AccumulationUFrameFilterArgs:\n\tenabled: 1\n\tminThreshold: 0.0438\n\tminConfidence: 500\n"
            "\tmaxConfidence: 4000\n\tmidThreshold: 0.1212\n\n"
            "MicroframeFilterArgs:\n\tenabled: 1\n\tK1: 1\n\tK2: 0\n\tK3: 0\n\tMax count: 4\n\n";
    EXPECT_EQ(text(data), expected);
}

} // namespace
} // namespace Kestravion
