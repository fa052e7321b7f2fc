// The benchmark's command line: the option table, the value rules, the help text and the summary.
#include "CommandLine.h"

#include "FormatText.h"

#include <Kestravion/Enumerations.h>
#include <Kestravion/Library.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace Benchmark {

using namespace Kestravion;

// Overwrites all eight flags, so the position of -n, -a and -A among the single-map options
// matters: "-n -d" leaves the fixed-point depth map on, while "-d -n" leaves every map off.
void BenchmarkSettings::setDepthComputation(bool on)
{
    for (bool* flag : {&computeConfidence, &computePhase, &computeDepth, &computeDepthFP, &computeVertices,
                       &computeVerticesFP, &computeUv, &showAccelerometer})
        *flag = on;
}

namespace {

// One accepted spelling and the library's code for it. The spelling is compared exactly, so "vga"
// does not match "VGA".
struct NamedFrameFormat
{
    const char* name;
    FrameFormat format;
};

// The names the options accept, in the order the help lists them.
constexpr std::array<NamedFrameFormat, 10> frameFormatTable{{
        {"QQVGA", FRAME_FORMAT_QQVGA},
        {"QCIF", FRAME_FORMAT_QCIF},
        {"QVGA", FRAME_FORMAT_QVGA},
        {"CIF", FRAME_FORMAT_CIF},
        {"VGA", FRAME_FORMAT_VGA},
        {"WXGA-H", FRAME_FORMAT_WXGA_H},
        {"HQVGA", FRAME_FORMAT_HQVGA},
        {"NHD", FRAME_FORMAT_NHD},
        {"XGA", FRAME_FORMAT_XGA},
        {"SVGA", FRAME_FORMAT_SVGA},
}};

// The position is the value stored in BenchmarkSettings::compressionType: YUY2 gives 0 and MJPEG
// gives 1. Reordering the names changes what the option selects, and helpText prints these two
// entries by index.
constexpr std::array<const char*, 2> compressionTypeTable{"YUY2", "MJPEG"};

// The single-map options and the flag each sets.
constexpr std::array<std::pair<std::string_view, bool BenchmarkSettings::*>, 8> depthMapFlags{{
        {"-c", &BenchmarkSettings::computeConfidence},
        {"-p", &BenchmarkSettings::computePhase},
        {"-d", &BenchmarkSettings::computeDepth},
        {"-D", &BenchmarkSettings::computeDepthFP},
        {"-v", &BenchmarkSettings::computeVertices},
        {"-V", &BenchmarkSettings::computeVerticesFP},
        {"-u", &BenchmarkSettings::computeUv},
        {"-l", &BenchmarkSettings::showAccelerometer},
}};

// A whole base-10 number that fits 32 bits; leading blanks and a sign pass, as strtol takes them.
std::optional<std::int32_t> parseNumber(const char* text)
{
    // strtol would report 0 for an empty string with the end pointer on the terminator, which the
    // check below could not tell from a real zero.
    if (*text == '\0')
        return std::nullopt;
    char* end = nullptr;
    // strtol sets errno only on failure, so an ERANGE left by an earlier call would otherwise
    // refuse a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The end pointer must have reached the terminator: "12x" stops at the x and is refused.
    // "3000000000" fits a 64-bit long and fails the INT32_MAX test; where long has 32 bits, ERANGE
    // catches it instead.
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// Walks the arguments; each option that takes a value reads it through value() or number().
class Parser
{
public:
    Parser(int argc, const char* const* argv)
        : m_argc(argc)
        , m_argv(argv)
    {
        // A call without arguments asks for the help but is not a refusal, so refused stays false.
        m_result.usage = argc <= 1;
    }

    // Good for one call per Parser, since the result is moved out at the end. A refusal does not
    // stop the walk: later arguments are still applied, and nothing clears the refused flag again.
    CommandLine parse()
    {
        // Starts at 1 to pass over the program's path. value() also advances m_index, which keeps
        // an option's value from being taken as the next option.
        for (m_index = 1; m_index < m_argc; ++m_index)
            option(m_argv[m_index]);
        return std::move(m_result);
    }

private:
    // An unknown option, or a value missing or refused: the help follows, with a failure status.
    void refuse()
    {
        // -h sets usage alone; refused is what tells a bad command line from a request for help.
        m_result.usage = true;
        m_result.refused = true;
    }

    // The next argument as the option's value; none (and the refusal) when the option is last.
    const char* value()
    {
        if (m_index + 1 >= m_argc) {
            refuse();
            return nullptr;
        }
        // The next argument is taken whatever it looks like: in "--depth-export --color" the path
        // becomes "--color" and the color node is not enabled. Options that need a stricter rule
        // check the text themselves.
        return m_argv[++m_index];
    }

    // An empty result means the refusal is already recorded, by value() for a missing argument or
    // here for a bad one, so callers only have to return.
    std::optional<std::int32_t> number()
    {
        const char* text = value();
        if (!text)
            return std::nullopt;
        std::optional<std::int32_t> parsed = parseNumber(text);
        if (!parsed)
            refuse();
        return parsed;
    }

    // A missing or bad number leaves the field as it was, with its default or the value of an
    // earlier occurrence. The range is not checked here beyond 32 bits.
    void numberInto(std::int32_t& field)
    {
        if (const std::optional<std::int32_t> parsed = number())
            field = *parsed;
    }

    void pathInto(std::optional<std::string>& path)
    {
        // Assigning to the optional string copies the text, so the result does not depend on argv
        // afterwards.
        if (const char* text = value())
            path = text;
    }

    // A missing value leaves the field alone, but an unknown name resets it to
    // FRAME_FORMAT_UNKNOWN, because parseFrameFormat writes its output on failure too. The size is
    // needed only to satisfy that call.
    void frameFormatInto(FrameFormat& field)
    {
        const char* text = value();
        if (!text)
            return;
        int width = 0;
        int height = 0;
        if (!parseFrameFormat(text, &field, &width, &height))
            refuse();
    }

    // Applies one argument to the result at once, so options act from left to right and a repeated
    // one overrides its earlier value. An option with a value must fetch it within its branch, or
    // the main loop would treat that value as an option.
    void option(std::string_view name)
    {
        BenchmarkSettings& s = m_result.settings;
        // Every option starts with a dash: any other argument is unknown without a walk through the names.
        if (!name.starts_with('-')) {
            refuse();
        } else if (name == "-h") {
            m_result.usage = true;
        } else if (name == "--validation-test") {
            m_result.validation = true;
        } else if (name == "--standalone") {
            s.standalone = true;
        } else if (name == "--disable-auto-configuration") {
        } else if (name == "-q") {
            s.quiet = true;
        } else if (name == "-n") {
            s.dryRun = true;
            // Drops the maps chosen so far; a map option or -a after this one turns computation on
            // again.
            s.setDepthComputation(false);
        } else if (name == "-a") {
            s.dryRun = false;
            // Selects the maps without enabling a stream: "-a" alone leaves depthEnabled false,
            // where -A below enables all three nodes as well.
            s.setDepthComputation(true);
        } else if (name == "-A") {
            s.dryRun = false;
            s.depthEnabled = true;
            s.setDepthComputation(true);
            s.colorEnabled = true;
            s.audioEnabled = true;
        } else if (name == "--max-samples") {
            numberInto(s.maxSamples);
        } else if (name == "--clear-screen") {
            s.clearScreen = true;
        } else if (name == "--depth") {
            s.depthEnabled = true;
        } else if (bool* map = depthMapFlag(name)) {
            // Asking for a map cancels an earlier -n. The pointer declared in the condition leads
            // straight into the settings, so the write through it sets the matching flag.
            s.dryRun = false;
            *map = true;
        } else if (name == "--depth-framerate") {
            numberInto(s.depthFrameRate);
        } else if (name == "--depth-coordinate-system") {
            coordinateSystem();
        } else if (name == "--depth-config") {
            if (const char* text = value()) {
                // Unlike the paths, a configuration name may not begin with a dash, so a forgotten
                // name followed by another option is refused. That option has been consumed by
                // then and is not applied.
                if (text[0] == '-')
                    refuse();
                else
                    s.depthConfigName = text;
            }
        } else if (name == "--depth-frameformat") {
            frameFormatInto(s.depthFrameFormat);
        } else if (name == "--depth-longrange") {
            s.longRange = true;
        } else if (name == "--depth-closemode") {
            s.closeMode = true;
        } else if (name == "--depth-saturation") {
            saturation();
        } else if (name == "--depth-ascii") {
            s.depthAscii = true;
        } else if (name == "--depth-export") {
            pathInto(m_result.depthCsvPath);
        } else if (name == "--depth-export-rom") {
            if (const char* text = value())
                s.yamlPath = text;
        } else if (name == "--depth-record-raw") {
            pathInto(m_result.depthRawPath);
        } else if (name == "--color") {
            s.colorEnabled = true;
        } else if (name == "--color-framerate") {
            numberInto(s.colorFrameRate);
        } else if (name == "--color-frameformat") {
            frameFormatInto(s.colorFrameFormat);
        } else if (name == "--color-compressiontype") {
            compressionType();
        } else if (name == "--color-plf") {
            powerLineFrequency();
        } else if (name == "--color-ascii") {
            s.colorAscii = true;
        } else if (name == "--color-export") {
            pathInto(m_result.colorCsvPath);
        } else if (name == "--color-record-raw") {
            pathInto(m_result.colorRawPath);
        } else if (name == "-C") {
            s.exposeCompressed = true;
        } else if (name == "--audio") {
            s.audioEnabled = true;
        } else if (name == "--audio-samplerate") {
            numberInto(s.audioSampleRate);
        } else if (name == "--audio-channels") {
            numberInto(s.audioChannels);
        } else if (name == "--audio-mute") {
            s.audioMute = true;
        } else if (name == "--audio-level") {
            numberInto(s.audioLevel);
        } else if (name == "--audio-export") {
            pathInto(m_result.audioCsvPath);
        } else if (name == "--audio-record") {
            pathInto(m_result.audioRecordPath);
        } else {
            refuse();
        }
    }

    // The flag of a single-map option ("-c" ... "-l"), or null.
    bool* depthMapFlag(std::string_view name)
    {
        // Applies the table's member pointer to the settings being filled, so the returned address
        // is valid only while m_result stays in place. Options outside the table give null, which
        // lets the chain in option() go on to its next test.
        for (const auto& [option, flag] : depthMapFlags) {
            if (option == name)
                return &(m_result.settings.*flag);
        }
        return nullptr;
    }

    void coordinateSystem()
    {
        const char* text = value();
        if (!text)
            return;
        // The comparison is exact: "left_handed" is refused, and the setting keeps its previous
        // value.
        if (std::strcmp(text, "LEFT_HANDED") == 0)
            m_result.settings.coordinateSystem = COORDINATE_SYSTEM_TYPE_LEFT_HANDED;
        else if (std::strcmp(text, "RIGHT_HANDED") == 0)
            m_result.settings.coordinateSystem = COORDINATE_SYSTEM_TYPE_RIGHT_HANDED;
        else
            refuse();
    }

    void saturation()
    {
        const char* text = value();
        if (!text)
            return;
        std::string lowered(text);
        // tolower is undefined for negative values other than EOF, so the character passes through
        // unsigned char first. Lowering makes "Yes", "YES" and "yes" equal.
        for (char& c : lowered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        BenchmarkSettings& s = m_result.settings;
        if (lowered == "yes") {
            // The echo is collected in the result instead of printed, which keeps the parser free
            // of console output. A repeated option adds a line each time.
            m_result.messages += "YES\n";
            // Both flags are written so that they are never true together and the last occurrence
            // wins. Without the option both stay false, a third state that asks for neither
            // setting.
            s.saturationYes = true;
            s.saturationNo = false;
        } else if (lowered == "no") {
            m_result.messages += "NO\n";
            s.saturationYes = false;
            s.saturationNo = true;
        } else {
            refuse();
        }
    }

    void compressionType()
    {
        const char* text = value();
        if (!text)
            return;
        for (std::size_t i = 0; i < compressionTypeTable.size(); ++i) {
            if (std::strcmp(text, compressionTypeTable[i]) == 0) {
                // The index itself is the stored value, so "MJPEG" gives 1. The field's default of
                // -1 lies outside the table and therefore still means that no type was chosen.
                m_result.settings.compressionType = static_cast<std::int32_t>(i);
                return;
            }
        }
        refuse();
    }

    // Stores hertz, not the library's PowerLineFrequency code. A value such as 55 parses as a
    // number but is refused here with a message of its own; a missing or malformed number is
    // refused without that message.
    void powerLineFrequency()
    {
        const std::optional<std::int32_t> frequency = number();
        if (!frequency)
            return;
        if (*frequency == 0 || *frequency == 50 || *frequency == 60) {
            m_result.settings.powerLineFrequency = *frequency;
        } else {
            m_result.messages += "Error: Invalid power line frequency!\n\n";
            refuse();
        }
    }

    int m_argc;
    // Borrowed from the caller, so the array and its strings must outlive the parse.
    const char* const* m_argv;
    // Index of the argument last consumed, whether option or value. Both parse() and value()
    // advance it.
    int m_index = 0;
    CommandLine m_result;
};

// One help item: the first line shares its row with the option, and the others follow below it. An
// initializer_list does not own its strings' array, so entries belong in static tables like the
// ones below, not in objects built at run time.
struct HelpEntry
{
    const char* option;
    std::initializer_list<const char*> lines;
};

// Takes the place of the option column on follow-on rows. It has to match the "  %-34s" format in
// appendSection, or the descriptions no longer line up.
constexpr const char* continuation = "                                    ";

// These tables only feed the help text; the parser does not read them. A new option needs a branch
// in Parser::option as well as an entry here, and the array size has to grow with it or the
// initializer does not compile.
const std::array<HelpEntry, 10> generalEntries{{
        {"-h", {"print this help and exit"}},
        {"-n", {"dry run (do not compute anything)"}},
        {"-q", {"quiet (suppress most messages)"}},
        {"-a", {"compute everything for all enabled streams"}},
        {"-A", {"enable all streams and compute everything"}},
        {"--max-samples MAX_SAMPLES",
         {"run until MAX_SAMPLES has been received", "from any of the nodes (numerical value)"}},
        {"--clear-screen", {"clear screen on each received frame"}},
        {"--standalone", {"direct access to the hardware", "(no client/server sharing)"}},
        {"--disable-auto-configuration", {"disable auto configuration of all nodes"}},
        // Listed, though no such option is accepted.
        {"-rc, --remote-connect",
         {"Connect to a remote server using TCP/IP",
          "The server address must be written in a file called ipaddr.txt",
          "and the file must be placed in the same directory than the viewer"}},
}};

// The eight single-map options at the end also appear in depthMapFlags, which is what makes them
// work. A map added there needs its help line here.
const std::array<HelpEntry, 20> depthEntries{{
        {"--depth", {"enable streaming on the depth node", "(default: off)"}},
        {"--depth-config CONFIG_NAME", {"use the specified configuration name", "for the depth node"}},
        {"--depth-framerate FRAMERATE",
         {"use the specified frame rate for the", "depth node (25, 30, 50 or 60)"}},
        {"--depth-frameformat FORMAT", {"use the specified frame format for the", "depth node"}},
        {"--depth-longrange", {"set the depth node to long range"}},
        {"--depth-closemode", {"set the depth node to close mode"}},
        {"--depth-saturation YES/NO", {"enable/disable saturation on the depth node"}},
        {"--depth-ascii", {"print an ascii representation of the depth", "node"}},
        {"--depth-export FILENAME", {"create a csv file and store depth streaming", "info"}},
        {"--depth-export-rom FILENAME",
         {"create a yaml file and store the content of the ROM.",
          "This is not recommended if multiple cameras are plugged in."}},
        {"--depth-coordinate-system TYPE", {"specifies the type of coordinate system to be used"}},
        {"--depth-record-raw FILENAME",
         {"create a binary file and store selected", "depth buffers. Only the selected maps",
          "will be recorded in the following order:", " - Confidence", " - Phase", " - Depth",
          " - Depth floating point", " - Vertices", " - Vertices floating point", " - UV"}},
        {"-c", {"compute the confidence map"}},
        {"-p", {"compute the phase map"}},
        {"-d", {"compute the fixed-point depth map"}},
        {"-D", {"compute the floating-point depth map"}},
        {"-v", {"compute the fixed-point vertices"}},
        {"-V", {"compute the floating-point vertices"}},
        {"-u", {"compute the UV map"}},
        {"-l", {"display accelerometer data"}},
}};

// The value ranges in these descriptions are text only. Of the numeric options here, --color-plf
// has its values checked during parsing, while --color-framerate accepts any 32-bit number.
const std::array<HelpEntry, 9> colorEntries{{
        {"--color", {"enable streaming on the color node", "(default: off)"}},
        {"--color-framerate FRAMERATE",
         {"use the specified frame rate for the", "color node (25, 30, 50 or 60)"}},
        {"--color-frameformat FORMAT", {"use the specified frame format for the", "color node"}},
        {"--color-compressiontype TYPE", {"use the specified compression type for the", "color node"}},
        {"--color-plf FREQUENCY",
         {"use the specified power line frequency for", "the color node (0 (disabled), 50 or 60)"}},
        {"--color-ascii", {"print an ascii representation of the color", "node"}},
        {"--color-export FILENAME", {"create a csv file and store color streaming", "info"}},
        {"-C", {"expose the compressed data"}},
        {"--color-record-raw FILENAME", {"create a binary file and store the", "color buffer."}},
}};

// Parsing takes any 32-bit number for the rate, channels and level. When left out, they are filled
// in by summaryText.
const std::array<HelpEntry, 7> audioEntries{{
        {"--audio", {"enable streaming on the audio node", "(default: off)"}},
        {"--audio-samplerate SAMPLERATE",
         {"use the specified sample rate for the audio", "node (44100 or 48000)"}},
        {"--audio-channels CHANNELS",
         {"use the specified number of channels for", "the audio node (1 or 2) "}},
        {"--audio-mute", {"enable mute for the audio node"}},
        {"--audio-level LEVEL", {"use the specified level (in percent) for", "the audio node"}},
        {"--audio-export FILENAME", {"create a csv file and store audio streaming", "info"}},
        {"--audio-record FILENAME", {"record the audio input and save it in .wav", "file"}},
}};

// A template because the tables differ in length, and the length is part of a std::array's type.
template <std::size_t N>
void appendSection(std::string& text, const char* title, const std::array<HelpEntry, N>& entries)
{
    text += title;
    for (const HelpEntry& entry : entries) {
        bool first = true;
        for (const char* line : entry.lines) {
            // The first line pads the option to 34 characters, so "-h" is followed by 32 blanks
            // before its description. A longer option would not be cut but would push its
            // description to the right.
            text += first ? formatText("  %-34s%s\n", entry.option, line)
                          : formatText("%s%s\n", continuation, line);
            first = false;
        }
    }
    text += "\n";
}

// Cuts after the last slash, then after the last backslash, so mixed separators work:
// "C:\bin/tools\bench.exe" becomes "tools\bench.exe" and then "bench.exe". A null path gives an
// empty name.
std::string programName(const char* path)
{
    std::string name = path ? path : "";
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const std::size_t backslash = name.rfind('\\'); backslash != std::string::npos)
        name.erase(0, backslash + 1);
    return name;
}

// Returns string literals, so the pointer can go to a %s format without any ownership concern.
const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

} // namespace

// The parser is a temporary; the returned CommandLine has been moved out of it and owns its
// strings.
CommandLine parseCommandLine(int argc, const char* const* argv)
{
    return Parser(argc, argv).parse();
}

// Fills all three outputs whether or not the name is found, so each pointer must be valid. Success
// takes the size from the library; failure gives FRAME_FORMAT_UNKNOWN and 0 by 0, so the caller
// must look at the return value before it uses them.
bool parseFrameFormat(const char* name, FrameFormat* format, int* width, int* height)
{
    for (const NamedFrameFormat& entry : frameFormatTable) {
        if (std::strcmp(name, entry.name) == 0) {
            *format = entry.format;
            // The table holds no sizes, so a new entry needs only its name and code.
            FrameFormat_toResolution(entry.format, width, height);
            return true;
        }
    }
    *format = FRAME_FORMAT_UNKNOWN;
    *width = 0;
    *height = 0;
    return false;
}

// The text comes from the library and not from frameFormatTable, so editing the accepted option
// names does not change it.
std::string frameFormatName(FrameFormat format)
{
    return FrameFormat_toString(format);
}

// Builds the whole text without printing it. The program's bare name goes into the usage line and
// the examples, so they match the name it was started under.
std::string helpText(const char* programPath)
{
    const std::string name = programName(programPath);
    std::string text = formatText("Usage: %s OPTIONS...\n", name.c_str());
    text += "Run the Quillomatic Kestravion camera Benchmark application.\n\n";
    appendSection(text, "General options:\n", generalEntries);
    appendSection(text, "Depth node options:\n", depthEntries);
    appendSection(text, "Color node options:\n", colorEntries);
    appendSection(text, "Audio node options:\n", audioEntries);
    // The first name is written apart from the loop so that a comma precedes only the later ones.
    // Both lists come from the tables the parser searches, which keeps the names shown and the
    // names accepted the same.
    text += formatText("Valid frame formats: %s", frameFormatTable[0].name);
    for (std::size_t i = 1; i < frameFormatTable.size(); ++i)
        text += formatText(", %s", frameFormatTable[i].name);
    text += "\n";
    text += formatText("Valid compression types: %s, %s\n", compressionTypeTable[0], compressionTypeTable[1]);
    text += "Valid coordinate system types: LEFT_HANDED, RIGHT_HANDED\n\n";
    text += "Note: depth and color nodes do not support all frame format and compression\n"
            "      type combinations.\n\n\n";
    text += "Examples:\n\n";
    text += " - Record the audio in record.wav until a key is pressed\n";
    text += formatText("    %s --audio --audio-record record.wav\n", name.c_str());
    text += " - Stream the depth and compute everything at the default resolution\n";
    text += formatText("    %s --depth -a\n", name.c_str());
    text += " - Stream the color with a 50Hz power line frequency for 100 frames\n";
    text += formatText("    %s --color --max-samples 100 --color-plf 50\n", name.c_str());
    return text;
}

std::string summaryText(BenchmarkSettings& s, const OpenOutputs& outputs)
{
    std::string text;
    text += formatText("Dry run:              %s\n", yesNo(s.dryRun));
    text += formatText("Quiet mode:           %s\n", yesNo(s.quiet));
    text += "Maximum samples:      ";
    text += s.maxSamples != 0 ? formatText("%i\n", s.maxSamples) : "Unlimited\n";
    text += "\n";
    // The field holds hertz, so 50 is printed as 50; 0 stands for both an option left out and an
    // explicit "--color-plf 0".
    text += s.powerLineFrequency != 0 ? formatText("Power line frequency: %d\n", s.powerLineFrequency)
                                      : "Power line frequency: default\n";
    text += "\n";
    if (s.depthEnabled) {
        text += formatText("Depth streaming:      %s\n", "enabled");
        // A named configuration takes the place of the frame rate line, even when
        // --depth-framerate was given too.
        if (!s.depthConfigName.empty())
            text += formatText("Depth configuration:  %s\n", s.depthConfigName.c_str());
        else if (s.depthFrameRate < 1)
            text += "Depth frame rate:     default\n";
        else
            text += formatText("Depth frame rate:     %d fps\n", s.depthFrameRate);
        text += formatText("Confidence map:       %s\n", yesNo(s.computeConfidence));
        text += formatText("Phase map:            %s\n", yesNo(s.computePhase));
        text += formatText("Depth map:            %s\n", yesNo(s.computeDepth));
        text += formatText("Depth map FP:         %s\n", yesNo(s.computeDepthFP));
        text += formatText("Vertices:             %s\n", yesNo(s.computeVertices));
        text += formatText("Vertices FP:          %s\n", yesNo(s.computeVerticesFP));
        text += formatText("UV map:               %s\n", yesNo(s.computeUv));
        // The export and recording rows follow the flags in outputs, not the paths on the command
        // line, so the caller must have filled outputs before asking for the summary.
        text += formatText("Exporting data:       %s\n", yesNo(outputs.depthCsv));
        text += formatText("Recording:            %s\n", yesNo(outputs.depthRaw));
    }
    text += "\n";
    if (s.colorEnabled) {
        text += formatText("Color streaming:      %s\n", "enabled");
        // The same limit as for depth: 0 and negative rates both count as not given.
        if (s.colorFrameRate < 1)
            text += "Color frame rate:     default\n";
        else
            text += formatText("Color frame rate:     %d fps\n", s.colorFrameRate);
        text += formatText("Exporting data:       %s\n", yesNo(outputs.colorCsv));
    }
    text += "\n";
    if (s.audioEnabled) {
        if (s.audioSampleRate < 1) {
            // The default is stored before it is formatted, so the number printed is the one later
            // readers of the settings find.
            s.audioSampleRate = 48000;
            text += formatText("Audio sample rate:    default (%d)\n", s.audioSampleRate);
        } else {
            text += formatText("Audio sample rate:    %d Hz\n", s.audioSampleRate);
        }
        // Resolved separately from the rate: "--audio-channels 1" alone keeps one channel, and the
        // rate still becomes 48000.
        if (s.audioChannels < 1) {
            s.audioChannels = 2;
            text += formatText("Audio channels:    default (%d)\n", s.audioChannels);
        } else {
            text += formatText("Audio channels :    %d\n", s.audioChannels);
        }
        // Only -1 means unset here, because 0 is a real level and must not be replaced by 50.
        if (s.audioLevel == -1) {
            s.audioLevel = 50;
            text += formatText("Audio level:    default (%f)\n", 0.5);
        } else {
            // Settings keep whole percents while the summary shows a fraction: a level of 75 is
            // printed as 0.750000, and the default of 50 matches the 0.5 above.
            text += formatText("Audio level :    %f\n", static_cast<double>(s.audioLevel) / 100);
        }
        text += s.audioMute ? "Audio mute :    enabled\n" : "Audio mute:    default (disabled)\n";
        text += formatText("Exporting data:       %s\n", yesNo(outputs.audioCsv));
        text += formatText("Recording data:       %s\n", yesNo(outputs.audioRecording));
    }
    return text;
}

} // namespace Benchmark
