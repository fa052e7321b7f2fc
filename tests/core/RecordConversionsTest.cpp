// Tests of the plug-in record conversions and of plug-in failures turned into public exceptions.
#include <Kestravion/Exception.h>

#include "core/RecordConversions.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace Kestravion::Core {
namespace {

// Checks the core's conversions by comparing whole results with expected values. The exception
// test runs one table of CodeCase rows through two throwing paths, so a code must give the same
// class, message and warning whichever path raised it. The configuration test sends records out
// and back and expects equality. The last test converts in one direction only and relies on
// distinct numbers to expose swapped fields.
struct CodeCase
{
    std::uint32_t code;
    // A type_info cannot be copied, so the row refers to it; the object that typeid names lives
    // until the program ends.
    const std::type_info& thrown;
    std::string message;
    std::string parameterName; // ArgumentException only
    std::string warning;
};

// Codes 0 to 8 and some outside the range, each thrown by code and as a plug-in failure of that kind:
// the public class, its message and the factory's WARNING line.
TEST(ExceptionMapping, EachCodeBecomesItsPublicExceptionWithItsWarning)
{
    const std::string text = "sensor lost";
    // Not every row passes the text through unchanged: code 2 drops it for a fixed "timeout", code
    // 3 puts the argument's name before it, and code 6 words its warning differently. Codes 9, 42
    // and 0xFFFFFFFF expect the same result as code 7.
    const std::vector<CodeCase> cases = {
            {0, typeid(StreamingException), text, "",
             "\"Kestravion::StreamingException\" thrown: sensor lost"},
            {1, typeid(ConfigurationException), text, "",
             "\"Kestravion::ConfigurationException\" thrown: sensor lost"},
            {2, typeid(TimeoutException), "timeout", "", "\"Kestravion::TimeoutException\" thrown"},
            {3, typeid(ArgumentException), "argument \"argument\": sensor lost", "argument",
             "\"Kestravion::ArgumentException\" thrown: argument, sensor lost"},
            {4, typeid(IOException), text, "", "\"Kestravion::IOException\" thrown: sensor lost"},
            {5, typeid(NotSupportedException), text, "",
             "\"Kestravion::NotSupportedException\" thrown: sensor lost"},
            {6, typeid(InitializationException), text, "", "Initialization Exception: sensor lost"},
            {7, typeid(InvalidOperationException), text, "",
             "\"Kestravion::InvalidOperationException\" thrown: sensor lost"},
            {8, typeid(UnauthorizedAccessException), text, "",
             "\"Kestravion::UnauthorizedAccessException\" thrown: sensor lost"},
            {9, typeid(InvalidOperationException), text, "",
             "\"Kestravion::InvalidOperationException\" thrown: sensor lost"},
            {42, typeid(InvalidOperationException), text, "",
             "\"Kestravion::InvalidOperationException\" thrown: sensor lost"},
            {0xFFFFFFFFU, typeid(InvalidOperationException), text, "",
             "\"Kestravion::InvalidOperationException\" thrown: sensor lost"},
    };
    const std::vector<std::pair<const char*, std::function<void(std::uint32_t)>>> throwers = {
            {"by code", [&](std::uint32_t code) { throwExceptionByCode(code, text); }},
            {"plug-in failure",
             [&](std::uint32_t code) {
                 // The cast carries codes such as 42 into the plug-in's exception type, so this
                 // path meets out-of-range values too.
                 rethrowPluginException(
                         Plugin::PluginException(static_cast<Plugin::PluginExceptionType>(code), text));
             }},
    };
    // Twelve rows by two ways make 24 throws; the trace below tells which one failed.
    for (const auto& [way, raise] : throwers) {
        for (const CodeCase& c : cases) {
            SCOPED_TRACE(std::string(way) + ", code " + std::to_string(c.code));
            // A new log for each throw, made before it, so that the comparison at the end sees
            // this case's warnings alone.
            Kestravion::Test::WarningLog log;
            try {
                raise(c.code);
                ADD_FAILURE() << "nothing thrown";
            } catch (const Exception& thrown) {
                // Caught by reference, the exception gives its dynamic type here, so a class
                // merely derived from the expected one fails.
                EXPECT_EQ(typeid(thrown), c.thrown);
                EXPECT_EQ(thrown.getMessage(), c.message);
                // The pointer form of the cast gives null for other classes, so their empty
                // parameterName is not compared.
                if (const auto* argument = dynamic_cast<const ArgumentException*>(&thrown)) {
                    EXPECT_EQ(argument->getParameterName(), c.parameterName);
                }
            }
            // Equality with a one-element list also fails on a repeated or additional warning.
            EXPECT_EQ(log.warnings(), std::vector<std::string>{c.warning});
        }
    }
}

TEST(RecordConversions, ConfigurationsComeBackEqual)
{
    // The rows cover a default-made record and a negative frame rate, which must come back as -1
    // and not be clamped.
    const std::vector<ColorNodeValues::Configuration> colors = {
            {},
            {FRAME_FORMAT_WXGA_H, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG},
            {FRAME_FORMAT_QVGA, -1, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_YUY2}};
    for (const ColorNodeValues::Configuration& color : colors) {
        const Utils::SmartPtr<ColorConfiguration> made = fromColorConfiguration(color);
        // Read directly, since a round trip alone would not notice two conversions whose mistakes
        // cancel out.
        EXPECT_EQ(made->getFramerate(), color.framerate);
        EXPECT_EQ(toColorConfiguration(made), color);
    }
    const std::vector<AudioNodeValues::Configuration> audios = {{}, {2, 16, 48000}, {1, 8, -44100}};
    for (const AudioNodeValues::Configuration& audio : audios) {
        const Utils::SmartPtr<AudioConfiguration> made = fromAudioConfiguration(audio);
        EXPECT_EQ(made->getSampleRate(), audio.sampleRate);
        EXPECT_EQ(toAudioConfiguration(made), audio);
    }
}

TEST(RecordConversions, ValuesAreCopiedInTheirOrder)
{
    // Set by name, with a different number in each field: were k3 and p1 exchanged, 8 and 7 would
    // arrive where 7 and 8 are expected.
    IntrinsicParametersInternal intrinsics;
    intrinsics.width = 320;
    intrinsics.height = 240;
    intrinsics.fx = 1;
    intrinsics.fy = 2;
    intrinsics.cx = 3;
    intrinsics.cy = 4;
    intrinsics.k1 = 5;
    intrinsics.k2 = 6;
    intrinsics.k3 = 7;
    intrinsics.p1 = 8;
    intrinsics.p2 = 9;
    EXPECT_EQ(toIntrinsicParameters(intrinsics), IntrinsicParameters(320, 240, 1, 2, 3, 4, 5, 6, 7, 8, 9));

    const ExtrinsicParametersInternal extrinsics{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(toExtrinsicParameters(extrinsics), ExtrinsicParameters(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));

    // These values are exact in binary floating point, so comparing for equality needs no
    // tolerance.
    EXPECT_EQ(toAcceleration(ROM::AccelerometerData(0.5F, -1.0F, 9.75F)),
              DepthNodeValues::Acceleration(0.5F, -1.0F, 9.75F));

    // The last three arguments have no counterpart in the expected record, which is built from the
    // first four.
    const DepthConfiguration depth(FRAME_FORMAT_QVGA, 60, DepthConfiguration::CameraMode(3), true, FourCC{},
                                   0, 0);
    EXPECT_EQ(toDepthConfiguration(depth),
              DepthNodeValues::Configuration(FRAME_FORMAT_QVGA, 60, DepthConfiguration::CameraMode(3), true));
}

} // namespace
} // namespace Kestravion::Core
