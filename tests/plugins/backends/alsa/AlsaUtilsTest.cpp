// The emulated sound card as programs nobody here wrote see it: arecord lists it and records the tone for its
// time, sox finds its frequency and level, amixer lists "Mic", reads back the capture volume it set in steps
// and dB, and arecord hears the tone at that gain.
#include "emulation/sound/MicCaptureVolume.h"
#include "support/ScratchDirectory.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Kestravion::Test {
namespace {

// The number after label in text, -1 when absent.
double valueAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

using AlsaUtils = EmulatedCameraTest;

TEST_F(AlsaUtils, ArecordRecordsTheToneForTwoSeconds)
{
    const ScratchDirectory scratch;
    const std::string wave = scratch.file("recorded.wav");
    const ProgramOutput recorded =
            runProgram("arecord -q -D hw:1,0 -f S16_LE -c 2 -r 48000 -d 2 " + wave, 30);
    ASSERT_EQ(recorded.status, 0) << recorded.text;
    // One channel: sox's rough frequency counts the crossings of all samples in a row.
    const ProgramOutput stat = runProgram("sox " + wave + " -n remix 1 stat");
    ASSERT_EQ(stat.status, 0) << stat.text;
    EXPECT_NEAR(valueAfter(stat.text, "Length (seconds):"), 2.0, 0.05) << stat.text;
    EXPECT_NEAR(valueAfter(stat.text, "Rough   frequency:"), 1000.0, 20.0) << stat.text;
    EXPECT_NEAR(valueAfter(stat.text, "Maximum amplitude:"), 8000.0 / 32768.0, 0.01) << stat.text;
}

// Listing scans every card number's control node, which must not wear out umockdev's table of descriptors.
TEST_F(AlsaUtils, ArecordListsTheCardAndItsCaptureDevice)
{
    const ProgramOutput devices = runProgram("arecord -l");
    ASSERT_EQ(devices.status, 0) << devices.text;
    EXPECT_NE(devices.text.find("card 1: KV150 [KV150], device 0: USB Audio [USB Audio]\n"
                                "  Subdevices: 1/1\n"
                                "  Subdevice #0: subdevice #0\n"),
              std::string::npos)
            << devices.text;
    const ProgramOutput names = runProgram("arecord -L");
    ASSERT_EQ(names.status, 0) << names.text;
    EXPECT_NE(names.text.find("hw:CARD=KV150,DEV=0\n"), std::string::npos) << names.text;
}

TEST_F(AlsaUtils, AmixerListsMicAndReadsBackItsCaptureVolume)
{
    const ProgramOutput controls = runProgram("amixer -D hw:1 scontrols");
    ASSERT_EQ(controls.status, 0) << controls.text;
    EXPECT_NE(controls.text.find("Simple mixer control 'Mic',0"), std::string::npos) << controls.text;

    ASSERT_EQ(runProgram("amixer -q -D hw:1 sset Mic 37 nocap").status, 0);
    const ProgramOutput read = runProgram("amixer -D hw:1 sget Mic");
    EXPECT_NE(read.text.find("Capture 37 [29%] [-15.75dB] [off]"), std::string::npos) << read.text;
    ASSERT_EQ(runProgram("amixer -q -D hw:1 sset Mic 100 cap").status, 0);
}

// Each step of "Mic" is 0.25 dB of the microphone's gain, 0 dB at the card's power-on step 100; the capture
// switch off silences it.
TEST_F(AlsaUtils, ArecordHearsTheToneAtMicsGain)
{
    using Emulation::MicCaptureVolume;
    const ScratchDirectory scratch;
    const std::string wave = scratch.file("recorded.wav");
    struct Case
    {
        const char* setting;
        const char* shown;
        double peak;
    };
    for (const Case& c : {
                 Case{"100 cap", "Capture 100 [79%] [0.00dB] [on]", 8000.0},
                 Case{"64 cap", "Capture 64 [50%] [-9.00dB] [on]",
                      std::round(8000.0 * MicCaptureVolume::gain(64))},
                 Case{"127 cap", "Capture 127 [100%] [6.75dB] [on]",
                      std::round(8000.0 * MicCaptureVolume::gain(127))},
                 Case{"0 cap", "Capture 0 [0%] [-25.00dB] [on]",
                      std::round(8000.0 * MicCaptureVolume::gain(0))},
                 Case{"100 nocap", "Capture 100 [79%] [0.00dB] [off]", 0.0},
         }) {
        ASSERT_EQ(runProgram(std::string("amixer -q -D hw:1 sset Mic ") + c.setting).status, 0) << c.setting;
        const ProgramOutput read = runProgram("amixer -D hw:1 sget Mic");
        EXPECT_NE(read.text.find(c.shown), std::string::npos) << read.text;
        ASSERT_EQ(runProgram("arecord -q -D hw:1,0 -f S16_LE -c 2 -r 48000 -d 1 " + wave, 30).status, 0);
        const ProgramOutput stat = runProgram("sox " + wave + " -n stat");
        EXPECT_NEAR(valueAfter(stat.text, "Maximum amplitude:"), c.peak / 32768.0, 0.5 / 32768.0)
                << c.setting << "\n"
                << stat.text;
    }
    ASSERT_EQ(runProgram("amixer -q -D hw:1 sset Mic 100 cap").status, 0);
}

} // namespace
} // namespace Kestravion::Test
