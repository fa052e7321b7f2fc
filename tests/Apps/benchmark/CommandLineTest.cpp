// The benchmark's command line: options to settings as one table, the help text against its golden file,
// the summary with the audio defaults and the frame format names.
#include "CommandLine.h"
#include "GoldenHelp.h"

#include <Kestravion/Exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Benchmark;
using namespace Kestravion;

// Runs argument lists through the benchmark's parser and checks the settings, flags and messages
// that come back, then the help and summary texts and the frame format names. Most parsing cases
// are rows of one table, which a parameterised test runs one by one through this helper. The
// summary tests use the same helper to obtain their settings, pass these to the summary and look
// at them again afterwards, since the audio defaults must end up there too. The help tests compare
// with a golden file and also check the column layout by themselves.
CommandLine parse(std::vector<std::string> arguments)
{
    // The program path takes the place of argv[0], so the rows list only the options that follow
    // it.
    arguments.insert(arguments.begin(), "/opt/kit/bin/benchmark");
    // These pointers refer to the strings in arguments, which must not change until the parser
    // returns. No null pointer closes the array, so the count passed along is its only end mark.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// One row of the option table: the arguments, and what must hold once they are parsed.
struct OptionCase
{
    // Also becomes the test's name, with each character other than a letter or digit turned into
    // an underscore.
    const char* name;
    std::vector<std::string> arguments;
    // Whether the help is to be shown. It is true for an empty command line and for -h, neither of
    // which is an error.
    bool usage;
    // Whether an argument was at fault. In the table a refused line has usage set as well, but not
    // the other way round: -h alone gives usage without refusal, -h with -x gives both.
    bool refused;
    // The complete expected message text. Most refused rows leave it empty; the table expects an
    // error text only for a wrong power line frequency, and YES or NO as the echo of an accepted
    // saturation value.
    std::string messages;
    // A check of the parsed result, run for refused rows too. Rows with nothing more to check
    // return true.
    std::function<bool(const CommandLine&)> holds;
};

// With on false this demands that every one of the flags is off, not merely that some are. The
// accelerometer counts among them although it is not a map.
bool allDepthMaps(const BenchmarkSettings& s, bool on)
{
    return s.computeConfidence == on && s.computePhase == on && s.computeDepth == on &&
           s.computeDepthFP == on && s.computeVertices == on && s.computeVerticesFP == on &&
           s.computeUv == on && s.showAccelerometer == on;
}

// Options take effect in the order given: "-a -n" ends as a dry run with all maps off, "-n -a" as
// no dry run with all maps on. A refused value leaves its setting alone, so 99999999999, too large
// for 32 bits, keeps the audio level at -1. A leading dash does not decide by itself whether a
// value is taken: -5 passes as a sample limit, while -q is refused as a configuration name and
// does not switch on quiet mode either.
const std::vector<OptionCase> optionCases{
        {"no options print the help", {}, true, false, "", [](auto&) { return true; }},
        {"help alone", {"-h"}, true, false, "", [](auto&) { return true; }},
        {"the long help is unknown", {"--help"}, true, true, "", [](auto&) { return true; }},
        {"help beside an unknown option", {"-h", "-x"}, true, true, "", [](auto&) { return true; }},
        {"an unknown option before a missing value",
         {"--bogus", "--max-samples"},
         true,
         true,
         "",
         [](auto&) { return true; }},
        {"faults of every kind, the power line one said",
         {"--max-samples", "x", "bogus", "--color-plf", "55", "-z", "--depth-config"},
         true,
         true,
         "Error: Invalid power line frequency!\n\n",
         [](auto&) { return true; }},
        {"an argument without a dash is unknown",
         {"depth", "--depth"},
         true,
         true,
         "",
         [](const CommandLine& c) { return c.settings.depthEnabled; }},
        {"help anywhere",
         {"--depth", "-h", "--color"},
         true,
         false,
         "",
         [](const CommandLine& c) { return c.settings.depthEnabled && c.settings.colorEnabled; }},
        {"unknown option", {"-x"}, true, true, "", [](auto&) { return true; }},
        {"remote connect is not an option",
         {"-rc", "--remote-connect"},
         true,
         true,
         "",
         [](auto&) { return true; }},
        {"validation",
         {"--validation-test", "--standalone"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.validation && c.settings.standalone; }},
        {"accepted without effect",
         {"--disable-auto-configuration"},
         false,
         false,
         "",
         [](const CommandLine& c) { return !c.settings.depthEnabled && !c.validation; }},
        {"dry run clears the maps",
         {"-a", "-n"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.dryRun && allDepthMaps(c.settings, false); }},
        {"-a computes everything",
         {"-n", "-a"},
         false,
         false,
         "",
         [](const CommandLine& c) { return !c.settings.dryRun && allDepthMaps(c.settings, true); }},
        {"-A enables every stream",
         {"-A"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             const BenchmarkSettings& s = c.settings;
             // -A covers all that -a does and enables the three streams on top.
             return s.depthEnabled && s.colorEnabled && s.audioEnabled && allDepthMaps(s, true);
         }},
        {"single maps",
         {"-n", "-c", "-V", "-l"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             const BenchmarkSettings& s = c.settings;
             // The negated flags matter as much as the others: a single-letter option must switch
             // on its own map and leave the rest off.
             return !s.dryRun && s.computeConfidence && s.computeVerticesFP && s.showAccelerometer &&
                    !s.computePhase && !s.computeDepth && !s.computeUv;
         }},
        {"negative sample limit passes",
         {"--max-samples", "-5"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.maxSamples == -5; }},
        {"number with trailing text", {"--max-samples", "10x"}, true, true, "", [](auto&) { return true; }},
        {"empty number", {"--depth-framerate", ""}, true, true, "", [](auto&) { return true; }},
        {"number beyond 32 bits",
         {"--audio-level", "99999999999"},
         true,
         true,
         "",
         [](const CommandLine& c) { return c.settings.audioLevel == -1; }},
        {"missing value", {"--audio-samplerate"}, true, true, "", [](auto&) { return true; }},
        {"leading blanks pass",
         {"--depth-framerate", " 30"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.depthFrameRate == 30; }},
        {"coordinate system",
         {"--depth-coordinate-system", "RIGHT_HANDED"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             return c.settings.coordinateSystem == COORDINATE_SYSTEM_TYPE_RIGHT_HANDED;
         }},
        {"unknown coordinate system",
         {"--depth-coordinate-system", "right_handed"},
         true,
         true,
         "",
         [](auto&) { return true; }},
        {"configuration name",
         {"--depth-config", "MODE_A"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.depthConfigName == "MODE_A"; }},
        {"configuration name like an option",
         {"--depth-config", "-q"},
         true,
         true,
         "",
         [](const CommandLine& c) { return c.settings.depthConfigName.empty() && !c.settings.quiet; }},
        {"frame format with a hyphen",
         {"--depth-frameformat", "WXGA-H"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.depthFrameFormat == FRAME_FORMAT_WXGA_H; }},
        {"frame format names are case-sensitive",
         {"--depth-frameformat", "wxga-h"},
         true,
         true,
         "",
         [](const CommandLine& c) { return c.settings.depthFrameFormat == FRAME_FORMAT_UNKNOWN; }},
        {"library name of the format is refused",
         {"--color-frameformat", "WXGA_H"},
         true,
         true,
         "",
         [](auto&) { return true; }},
        {"saturation yes in any case",
         {"--depth-saturation", "Yes"},
         false,
         false,
         "YES\n",
         [](const CommandLine& c) { return c.settings.saturationYes && !c.settings.saturationNo; }},
        {"saturation no after yes",
         {"--depth-saturation", "yes", "--depth-saturation", "NO"},
         false,
         false,
         "YES\nNO\n",
         [](const CommandLine& c) { return !c.settings.saturationYes && c.settings.saturationNo; }},
        {"saturation maybe", {"--depth-saturation", "maybe"}, true, true, "", [](auto&) { return true; }},
        {"modes",
         {"--depth-longrange", "--depth-closemode", "--depth-ascii"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             return c.settings.longRange && c.settings.closeMode && c.settings.depthAscii;
         }},
        {"compression type",
         {"--color-compressiontype", "MJPEG"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.compressionType == COMPRESSION_TYPE_MJPEG; }},
        {"compression type is case-sensitive",
         {"--color-compressiontype", "mjpeg"},
         true,
         true,
         "",
         [](const CommandLine& c) { return c.settings.compressionType == -1; }},
        {"power line frequency 50",
         {"--color-plf", "50"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.powerLineFrequency == 50; }},
        {"power line frequency 55",
         {"--color-plf", "55"},
         true,
         true,
         "Error: Invalid power line frequency!\n\n",
         [](const CommandLine& c) { return c.settings.powerLineFrequency == 0; }},
        {"colour switches",
         {"--color", "--color-ascii", "-C", "--color-framerate", "15"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             const BenchmarkSettings& s = c.settings;
             return s.colorEnabled && s.colorAscii && s.exposeCompressed && s.colorFrameRate == 15;
         }},
        {"audio settings",
         {"--audio", "--audio-samplerate", "44100", "--audio-channels", "1", "--audio-mute", "--audio-level",
          "80"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             const BenchmarkSettings& s = c.settings;
             return s.audioEnabled && s.audioSampleRate == 44100 && s.audioChannels == 1 && s.audioMute &&
                    s.audioLevel == 80;
         }},
        {"quiet, clear screen",
         {"-q", "--clear-screen"},
         false,
         false,
         "",
         [](const CommandLine& c) { return c.settings.quiet && c.settings.clearScreen; }},
        {"file options remember paths",
         {"--depth-export", "d.csv", "--depth-record-raw", "d.raw", "--color-export", "c.csv",
          "--color-record-raw", "c.raw", "--audio-export", "a.csv", "--audio-record", "a.wav",
          "--depth-export-rom", "cal.yaml"},
         false,
         false,
         "",
         [](const CommandLine& c) {
             // The YAML path is kept inside the settings, the six other paths beside them in the
             // command line result.
             return c.depthCsvPath == "d.csv" && c.depthRawPath == "d.raw" && c.colorCsvPath == "c.csv" &&
                    c.colorRawPath == "c.raw" && c.audioCsvPath == "a.csv" && c.audioRecordPath == "a.wav" &&
                    c.settings.yamlPath == "cal.yaml";
         }},
        {"a file option last",
         {"--depth-export"},
         true,
         true,
         "",
         [](const CommandLine& c) { return !c.depthCsvPath; }},
};

// Adds nothing to the base class; it gives the parameterised test its name and row type.
class Options : public testing::TestWithParam<OptionCase>
{};

TEST_P(Options, GiveTheirSettingsAndUsage)
{
    const OptionCase& expected = GetParam();
    const CommandLine result = parse(expected.arguments);
    EXPECT_EQ(result.usage, expected.usage);
    EXPECT_EQ(result.refused, expected.refused);
    // Compared as a whole, so an unexpected message fails the rows that expect none.
    EXPECT_EQ(result.messages, expected.messages);
    // Also reached after a refusal, which shows that parsing goes on past a fault: "depth --depth"
    // is refused, yet depth ends up enabled.
    EXPECT_TRUE(expected.holds(result));
}

INSTANTIATE_TEST_SUITE_P(, Options, testing::ValuesIn(optionCases),
                         [](const testing::TestParamInfo<OptionCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name once. "-a computes everything" becomes
                             // "_a_computes_everything"; two row names that differ only in
                             // punctuation would collide.
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(HelpText, MatchesTheGoldenFileWithTheProgramNameFromItsPath)
{
    const std::string expected = goldenHelp();
    // A missing golden file reads as empty text. Stopping here reports that directly instead of as
    // a difference in the whole help.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(helpText("/opt/kit/bin/benchmark"), expected);
    // Backslashes count as separators on every platform, so both paths shorten to "benchmark" and
    // give the same text.
    EXPECT_EQ(helpText("C:\\kit\\benchmark"), expected);
}

TEST(HelpText, HasOptionFieldsOf34AndContinuationsOf36Blanks)
{
    std::istringstream lines(helpText("benchmark"));
    int entries = 0;
    int mapLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind("  -", 0) == 0) {
            ++entries;
            // Must stop the test rather than just record a failure, because the checks below read
            // the character at index 36.
            ASSERT_GT(line.size(), 36u) << line;
            // Two blanks and a field of 34 fill indices 0 to 35, so the description starts exactly
            // at 36. An option name that fills its whole field would fail here.
            EXPECT_EQ(line[35], ' ') << line;
            EXPECT_NE(line[36], ' ') << line;
        } else if (line.rfind(std::string(37, ' ') + "- ", 0) == 0) {
            // The bulleted lines are indented by 37 blanks, one more than the descriptions above
            // them.
            ++mapLines;
        }
    }
    // Adding or removing an option line changes this count, so it has to be updated together with
    // the golden file.
    EXPECT_EQ(entries, 46);
    EXPECT_EQ(mapLines, 7);
}

TEST(Summary, WritesTheAudioDefaultsAsItNamesThem)
{
    BenchmarkSettings settings = parse({"--audio", "--max-samples", "-5"}).settings;
    // Only two of the output flags are named; the others keep their defaults. The settings object
    // is a named variable because it is examined again after the call.
    const std::string text = summaryText(settings, {.audioCsv = true, .audioRecording = true});
    // Depth and colour are not enabled, so none of their lines appear and only blank lines remain
    // in their place.
    EXPECT_EQ(text, "Dry run:              no\n"
                    "Quiet mode:           no\n"
                    "Maximum samples:      -5\n"
                    "\n"
                    "Power line frequency: default\n"
                    "\n"
                    "\n"
                    "\n"
                    "Audio sample rate:    default (48000)\n"
                    "Audio channels:    default (2)\n"
                    "Audio level:    default (0.500000)\n"
                    "Audio mute:    default (disabled)\n"
                    "Exporting data:       yes\n"
                    "Recording data:       yes\n");
    // The defaults must be in the settings after the summary, not just in its text. The level is
    // held in percent and printed as a fraction: 50 appears as 0.500000.
    EXPECT_EQ(settings.audioSampleRate, 48000);
    EXPECT_EQ(settings.audioChannels, 2);
    EXPECT_EQ(settings.audioLevel, 50);
}

TEST(Summary, NamesTheGivenSettings)
{
    BenchmarkSettings settings =
            parse({"-A", "-q", "--depth-framerate", "30", "--color-plf", "60", "--audio-samplerate", "44100",
                   "--audio-channels", "1", "--audio-level", "25", "--audio-mute"})
                    .settings;
    const std::string text = summaryText(settings, {.depthCsv = true});
    // Without --max-samples the limit reads Unlimited, whereas the -5 of the previous test is
    // printed as given.
    EXPECT_NE(text.find("Quiet mode:           yes\nMaximum samples:      Unlimited\n\n"
                        "Power line frequency: 60\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("Depth streaming:      enabled\nDepth frame rate:     30 fps\n"), std::string::npos);
    // The depth CSV flag alone turns the export line to yes; recording has a flag of its own and
    // stays at no.
    EXPECT_NE(text.find("UV map:               yes\nExporting data:       yes\nRecording:            no\n\n"),
              std::string::npos);
    EXPECT_NE(text.find("Color streaming:      enabled\nColor frame rate:     default\n"), std::string::npos);
    // The given level 25 is printed as 0.250000.
    EXPECT_NE(text.find("Audio sample rate:    44100 Hz\nAudio channels :    1\nAudio level :    0.250000\n"
                        "Audio mute :    enabled\n"),
              std::string::npos);
    // A level given by the user must survive the summary and not be replaced by the default 50.
    EXPECT_EQ(settings.audioLevel, 25);
}

TEST(Summary, AudioRecordingWithoutAudioPrintsNoAudioLines)
{
    CommandLine commandLine = parse({"--audio-record", "record.wav"});
    const std::string text = summaryText(commandLine.settings, {.audioRecording = true});
    EXPECT_EQ(text.find("Audio"), std::string::npos);
    // Without the audio stream no default is filled in, even though a recording was asked for: the
    // rate stays 0 instead of 48000.
    EXPECT_EQ(commandLine.settings.audioSampleRate, 0);
}

TEST(FrameFormatNames, AreTheBenchmarksOwnWithTheirSizes)
{
    struct Row
    {
        const char* name;
        FrameFormat format;
        int width;
        int height;
    };
    // Rows with the unknown format are names the parser must reject: one that is no format, one in
    // lower case and the empty string.
    for (const Row& row :
         {Row{"QQVGA", FRAME_FORMAT_QQVGA, 160, 120}, Row{"QVGA", FRAME_FORMAT_QVGA, 320, 240},
          Row{"WXGA-H", FRAME_FORMAT_WXGA_H, 1280, 720}, Row{"NHD", FRAME_FORMAT_NHD, 640, 360},
          Row{"SVGA", FRAME_FORMAT_SVGA, 800, 600}, Row{"KV150", FRAME_FORMAT_UNKNOWN, 0, 0},
          Row{"qvga", FRAME_FORMAT_UNKNOWN, 0, 0}, Row{"", FRAME_FORMAT_UNKNOWN, 0, 0}}) {
        // The outputs start with values that no row expects, so the checks below pass only if the
        // parser writes all three, on failure too, where they become unknown, 0 and 0.
        FrameFormat format = FRAME_FORMAT_VGA;
        int width = -1;
        int height = -1;
        EXPECT_EQ(parseFrameFormat(row.name, &format, &width, &height), row.format != FRAME_FORMAT_UNKNOWN)
                << row.name;
        EXPECT_EQ(format, row.format) << row.name;
        EXPECT_EQ(width, row.width) << row.name;
        EXPECT_EQ(height, row.height) << row.name;
    }
    // This name has an underscore while the parser takes WXGA-H, so a printed format name cannot
    // always be passed back as an option value.
    EXPECT_EQ(frameFormatName(FRAME_FORMAT_WXGA_H), "WXGA_H");
}

} // namespace
