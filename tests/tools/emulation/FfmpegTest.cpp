// The colour node as ffmpeg's capture device reads it: YUYV and MJPEG frames decode to the kit's picture.
#include "camera-model/frames/ColorFrames.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace Kestravion::Test {
namespace {

struct Capture
{
    const char* inputFormat;
    int width;
    int height;
};

class FfmpegTest : public EmulatedCameraTest, public testing::WithParamInterface<Capture>
{};

// The picture the camera shows, as a PNG ImageMagick made from the generator's RGB.
std::string referencePicture(const std::string& folder, int width, int height)
{
    const ColorBars bars(width, height);
    const std::string raw = folder + "/reference.rgb";
    std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(bars.rgb.data()),
                   static_cast<std::streamsize>(bars.rgb.size()));
    const std::string png = folder + "/reference.png";
    const ProgramOutput made = runProgram("convert -size " + std::to_string(width) + "x" +
                                          std::to_string(height) + " -depth 8 rgb:" + raw + " " + png);
    EXPECT_EQ(made.status, 0) << made.text;
    return png;
}

TEST_P(FfmpegTest, ThirtyFramesDecodeToTheKitPicture)
{
    const Capture capture = GetParam();
    const ScratchDirectory scratch;
    const std::string size = std::to_string(capture.width) + "x" + std::to_string(capture.height);
    const ProgramOutput captured =
            runProgram(std::string("ffmpeg -hide_banner -loglevel error -f v4l2 -input_format ") +
                       capture.inputFormat + " -video_size " + size +
                       " -framerate 30 -i /dev/video1 -frames:v 30 -y " + scratch.path() + "/frame%02d.png");
    ASSERT_EQ(captured.status, 0) << captured.text;
    const std::string reference = referencePicture(scratch.path(), capture.width, capture.height);
    // Colour conversion and JPEG coding move values a little; only the bars' edges may differ by more.
    const long allowed = capture.width * capture.height / 50;
    // Every frame is compared; a file the same as one compared already has its count.
    std::map<std::string, long> differing;
    for (int frame = 1; frame <= 30; ++frame) {
        char name[16];
        std::snprintf(name, sizeof name, "/frame%02d.png", frame);
        std::ifstream file(scratch.path() + name, std::ios::binary);
        const std::string contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(contents.empty()) << "frame " << frame;
        const auto [entry, unseen] = differing.try_emplace(contents, 0);
        if (unseen) {
            const ProgramOutput compared = runProgram("compare -metric AE -fuzz 8% " + scratch.path() + name +
                                                      " " + reference + " null:");
            ASSERT_LE(compared.status, 1) << compared.text;
            entry->second = std::stol(compared.text);
        }
        EXPECT_LE(entry->second, allowed) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(ColorNode, FfmpegTest,
                         testing::Values(Capture{"yuyv422", 640, 480}, Capture{"mjpeg", 320, 240},
                                         Capture{"mjpeg", 1280, 720}),
                         [](const testing::TestParamInfo<Capture>& info) {
                             return std::string(info.param.inputFormat) + std::to_string(info.param.width);
                         });

} // namespace
} // namespace Kestravion::Test
