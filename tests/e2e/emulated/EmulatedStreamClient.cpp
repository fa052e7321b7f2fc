// The program of the emulated-camera end-to-end suites: through the public API, in standalone mode or as a
// client of the server the library starts, it lists the rig's camera, streams its depth node with the depth
// map (and the accelerometer, its colour and audio nodes when asked), then unplugs and replugs the camera
// through the rig mid-stream, streaming again after each plug, and compares what the process that owns the
// camera holds (itself, or the server) before and after the cycles, and its own descriptors before its
// context and after the context's release. On request it also suspends and resumes the machine through the
// rig, switches the depth configuration while streaming and sets the IMU LEDs' colours. Everything it sees
// goes to its report (StreamReport.h), rewritten at every step so a suite reads how far it came.
//
//   emulated_stream_client standalone|client REPORT-FILE [KEY=VALUE...]
//
// nodes=KIND,KIND,...: the node kinds the camera is to have, as the report names them, waited for (10 s)
// before the first stream.
// seconds=N (10) and cycles=N (10): the first stream and the unplug-replug cycles; configuration=NAME: the
// depth configuration streamed (the camera's default when none is named); fps=N (60): the depth rate the
// camera sends; streams=depth[,color][,audio]: the nodes registered; accelerometer=1: the depth samples'
// acceleration on; suspend=1: a suspend and resume after the first stream; switch=NAME: the depth
// configuration switched to while streaming; sizes=NAME,NAME,...: depth configurations switched to in turn
// after the first stream, each waited for (samples of it) as its own step "size1", "size2", ...;
// leds=C,C,...: IMU LED colours (hexadecimal) set while streaming;
// mjpeg=1: the colour node streams MJPEG, its compressed frames kept beside the decoded picture;
// plane=MM (above 0): the floating-point depth map on as well, counting in every sample the pixels whose Z
// lies within 2 mm of a bare plane that far away; source-fps=N: the steps between depth samples counted in
// periods of the camera's own frames at that rate, for samples that take several; audio-level=L (0.1, at
// which the node passes the card's samples on unscaled): the audio node's input mixer level; color-fps=N
// (30): the colour rate asked for; faults=1: after the first stream, the driver's faults on each registered
// video node in turn (two failed QBUFs, misindexed answers, flagged frames), every node streaming on after
// each; resume-failures=N: a suspend and a resume whose first N VIDIOC_STREAMON of the depth node fail;
// resized=1: after the first stream, frames of another size than their format's on the depth node, each
// counted as dropped; color-default=1: the colour node keeps the configuration it starts with;
// refused=1: the start of the nodes must fail with a StreamingException (the report's "refusal" holds its
// message), and the program ends there.
//
// Every step counts the depth samples whose maps are not of the size of the configuration they name
// ("wrongSize").
//
// Status 0 when every step ran (the suite judges the report), 1 for a usage error, 3 when a step failed (the
// report's "failure" says which).
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>

#include "camera-model/frames/ColorFrames.h"
#include "e2e/emulated/CameraCase.h"
#include "e2e/emulated/ContextLoop.h"
#include "e2e/emulated/ProcessResources.h"
#include "e2e/emulated/StreamReport.h"
#include "emulation/ControlArea.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <linux/videodev2.h>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// Where the plane's depth is read: the middle column and its neighbours, over the rows of the second quarter
// above the box the emulated scene puts in the middle third; their median averages the noise of single
// pixels out.
constexpr int planePatchHalfWidth = 4;
// Samples a plugged-in (or resumed, or switched) camera must deliver before the next step.
constexpr long long samplesAfterPlug = 5;
constexpr int controlTimeoutMs = 5000;
// The colour stream asked for, and the emulated picture it must carry unchanged (tools/emulation); the audio
// rate.
constexpr int colorWidth = 640;
constexpr int colorHeight = 480;
constexpr int audioSampleRate = 44100;
// How far a capture time may lie off its frame grid: the stamps are whole microseconds.
constexpr double gridToleranceUs = 2.0;
// The samples at the start of a stream whose steps FrameClock counts apart.
constexpr long long startSamples = 5;
constexpr float planeToleranceMetres = 0.002F;

struct Options
{
    int seconds = 10;
    int cycles = 10;
    std::string configuration;
    // The camera's node kinds, sorted and separated by commas, as the report names them; empty: whichever
    // come first.
    std::string nodes;
    int framesPerSecond = 60;
    bool color = false;
    bool mjpeg = false;
    bool audio = false;
    float audioLevel = 0.1F;
    bool accelerometer = false;
    bool suspend = false;
    std::string switchTo;
    std::vector<unsigned int> ledColors;
    // The bare plane's distance, 0 for none.
    float planeMetres = 0.0F;
    // The rate the camera's own frames come at, when samples may take several of them: the steps between
    // depth samples are counted in its periods; 0 for none.
    double sourceFramesPerSecond = 0.0;
    int colorFramesPerSecond = 30;
    bool faults = false;
    int resumeFailures = 0;
    std::vector<std::string> sizes;
    bool resized = false;
    bool colorDefault = false;
    bool refused = false;
};

// The capture times of one node's samples against its frame grid: a step between two samples is a whole
// number of frame periods, and the frames it skips are the sample's dropped count.
class FrameClock
{
public:
    void sample(unsigned long long timeOfCapture, int dropped, double framesPerSecond)
    {
        ++m_samples;
        if (m_hasLast) {
            const double periodUs = 1e6 / framesPerSecond;
            const double step = static_cast<double>(timeOfCapture) - static_cast<double>(m_last);
            const long long periods = std::llround(step / periodUs);
            if (periods < 1 || std::abs(step - static_cast<double>(periods) * periodUs) > gridToleranceUs)
                ++m_offGrid;
            else if (periods - 1 != dropped && m_unaccounted++ == 0)
                m_firstUnaccounted = std::to_string(m_samples) + ": " + std::to_string(periods) +
                                     " periods, " + std::to_string(dropped) + " dropped";
            if (m_samples <= startSamples && periods - 1 != dropped)
                ++m_startUnaccounted;
            m_dropped += dropped;
        }
        m_droppedCounts += dropped;
        m_last = timeOfCapture;
        m_hasLast = true;
    }

    void write(StreamReport& report, const std::string& prefix) const
    {
        report.set(prefix + ".samples", m_samples);
        report.set(prefix + ".offGrid", m_offGrid);
        report.set(prefix + ".unaccounted", m_unaccounted);
        report.set(prefix + ".firstUnaccounted", m_firstUnaccounted);
        report.set(prefix + ".startUnaccounted", m_startUnaccounted);
        report.set(prefix + ".dropped", m_dropped);
        report.set(prefix + ".droppedCounts", m_droppedCounts);
    }

    long long samples() const { return m_samples; }

private:
    unsigned long long m_last = 0;
    bool m_hasLast = false;
    long long m_samples = 0;
    long long m_offGrid = 0;
    long long m_unaccounted = 0;
    std::string m_firstUnaccounted;
    // Of those, the steps between the first startSamples samples: a sample there older than its stream
    // shows as one.
    long long m_startUnaccounted = 0;
    long long m_dropped = 0;
    // The dropped counts of every sample, the first's included (it counts the frames since the step before).
    long long m_droppedCounts = 0;
};

// The counts of one step: everything the handlers saw between two closeStep calls.
struct StepCounts
{
    FrameClock depth;
    long long samplesWithMap = 0;
    long long failedSamples = 0;
    long long imuValid = 0;
    std::vector<long long> planeDepths;
    std::set<std::tuple<float, float, float>> accelerations;
    std::map<std::string, long long> configurations;
    std::string lastConfiguration;
    // Samples whose maps are not of the size of the configuration they name, and the sizes seen.
    long long wrongSize = 0;
    std::set<std::string> mapSizes;
    FrameClock color;
    long long colorMatching = 0;
    long long audioSamples = 0;
    long long audioFrames = 0;
    long long audioRisingCrossings = 0;
    long long audioPeak = 0;
    // Samples at either end of the 16-bit range: clipped.
    long long audioFullScale = 0;
    long long audioOtherConfiguration = 0;
    long long nodesRemoved = 0;
    long long devicesRemoved = 0;
    long long devicesAdded = 0;
    // NodeRemoved events that came after their device's DeviceRemoved.
    long long nodesRemovedLate = 0;
    // Of the samples of the step, the fewest pixels within the tolerance of the plane; -1 for none.
    long long fewestOnPlane = -1;
    // Steps between depth samples in source frame periods, and how often each came.
    std::map<long long, long long> sourceSteps;
    unsigned long long lastCapture = 0;
};

// The report and the samples' counts; the handlers run on the loop thread, the steps on the main one.
class Recorder
{
public:
    Recorder(std::string path, const Options& options)
        : m_path(std::move(path))
        , m_options(options)
        , m_bars(colorWidth, colorHeight)
        , m_picture(options.mjpeg ? withoutHuffmanTables(mjpegFrame(m_bars)) : yuy2Frame(m_bars))
    {}

    template <typename Change>
    void update(Change change)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        change(m_report);
        m_report.write(m_path);
    }

    // A sample of a camera that is being unplugged can fail its reads: counted, as a program would.
    void depthSample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        guarded([&] { recordDepth(data.sampleData); });
    }
    void colorSample(ColorNode, ColorNode::NewSampleReceived2Data data)
    {
        guarded([&] { recordColor(data.sampleData); });
    }
    void audioSample(AudioNode, AudioNode::NewSampleReceived2Data data)
    {
        guarded([&] { recordAudio(data.sampleData); });
    }

    void nodeRemoved(Device, Node)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.nodesRemoved;
        if (m_counts.devicesRemoved > 0)
            ++m_counts.nodesRemovedLate;
    }
    void deviceRemoved(Context, Device)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.devicesRemoved;
    }
    void deviceAdded(Context, Device)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.devicesAdded;
    }

    // Whether every registered node delivered at least count samples in this step.
    bool everyNodeDelivered(long long count)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_counts.depth.samples() >= count && (!m_options.color || m_counts.color.samples() >= count) &&
               (!m_options.audio || m_counts.audioSamples >= count);
    }
    long long depthSamples()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_counts.depth.samples();
    }
    long long depthSamplesOf(const std::string& configuration)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto found = m_counts.configurations.find(configuration);
        return found == m_counts.configurations.end() ? 0 : found->second;
    }
    long long devicesRemoved()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_counts.devicesRemoved;
    }

    // Writes the counts under the step's name, and starts counting again.
    void closeStep(const std::string& step)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        StepCounts& c = m_counts;
        c.depth.write(m_report, step);
        m_report.set(step + ".samplesWithMap", c.samplesWithMap);
        m_report.set(step + ".failedSamples", c.failedSamples);
        m_report.set(step + ".imuValid", c.imuValid);
        m_report.set(step + ".accelerations", static_cast<long long>(c.accelerations.size()));
        if (!c.planeDepths.empty()) {
            std::sort(c.planeDepths.begin(), c.planeDepths.end());
            m_report.set(step + ".planeMinimum", c.planeDepths.front());
            m_report.set(step + ".planeMedian", c.planeDepths[c.planeDepths.size() / 2]);
            m_report.set(step + ".planeMaximum", c.planeDepths.back());
        }
        if (c.fewestOnPlane >= 0)
            m_report.set(step + ".fewestPixelsOnPlanePerMille", c.fewestOnPlane);
        std::string names;
        for (const auto& [name, samples] : c.configurations)
            names += (names.empty() ? "" : ",") + name;
        m_report.set(step + ".configurations", names);
        m_report.set(step + ".lastConfiguration", c.lastConfiguration);
        m_report.set(step + ".wrongSize", c.wrongSize);
        std::string sizes;
        for (const std::string& size : c.mapSizes)
            sizes += (sizes.empty() ? "" : ",") + size;
        m_report.set(step + ".mapSizes", sizes);
        if (m_options.sourceFramesPerSecond > 0.0) {
            std::string steps;
            for (const auto& [periods, count] : c.sourceSteps)
                steps += (steps.empty() ? "" : ",") + std::to_string(periods) + ":" + std::to_string(count);
            m_report.set(step + ".sourceSteps", steps);
        }
        if (m_options.color) {
            c.color.write(m_report, step + ".color");
            m_report.set(step + ".color.matching", c.colorMatching);
        }
        if (m_options.audio) {
            m_report.set(step + ".audio.samples", c.audioSamples);
            m_report.set(step + ".audio.otherConfiguration", c.audioOtherConfiguration);
            m_report.set(step + ".audio.peak", c.audioPeak);
            m_report.set(step + ".audio.fullScale", c.audioFullScale);
            // The tone's frequency from its rising zero crossings, in hertz.
            m_report.set(step + ".audio.toneHz",
                         c.audioFrames > 0 ? c.audioRisingCrossings * audioSampleRate / c.audioFrames : -1);
        }
        m_report.set(step + ".nodesRemoved", c.nodesRemoved);
        m_report.set(step + ".nodesRemovedLate", c.nodesRemovedLate);
        m_report.set(step + ".devicesRemoved", c.devicesRemoved);
        m_report.set(step + ".devicesAdded", c.devicesAdded);
        m_report.write(m_path);
        c = StepCounts();
    }

private:
    template <typename Record>
    void guarded(Record record)
    {
        try {
            record();
        } catch (const std::exception& failure) {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_counts.failedSamples;
            m_report.set("lastSampleFailure", failure.what());
        }
    }

    void recordDepth(Depth::SampleData& sample)
    {
        const Pointer<short> map = sample.getDepthMap();
        const IntrinsicParameters lens = sample.getStereoCameraParameters().depthIntrinsics;
        const Depth::Acceleration acceleration = sample.getAcceleration();
        const std::string configuration = sample.getCaptureConfigurationName();
        std::int32_t width = 0;
        std::int32_t height = 0;
        FrameFormat_toResolution(sample.getCaptureConfiguration().frameFormat, &width, &height);
        const bool imuValid = sample.getImuData().isValid();
        const unsigned long long timeOfCapture = sample.getTimeOfCapture();
        const int dropped = sample.getDroppedSampleCount();
        const long long onPlane = m_options.planeMetres > 0.0F ? perMilleOnPlane(sample) : -1;
        std::lock_guard<std::mutex> lock(m_lock);
        StepCounts& c = m_counts;
        if (onPlane >= 0)
            c.fewestOnPlane = c.fewestOnPlane < 0 ? onPlane : std::min(c.fewestOnPlane, onPlane);
        c.depth.sample(timeOfCapture, dropped, m_options.framesPerSecond);
        if (m_options.sourceFramesPerSecond > 0.0 && c.lastCapture > 0) {
            const double periodUs = 1e6 / m_options.sourceFramesPerSecond;
            ++c.sourceSteps[std::llround(static_cast<double>(timeOfCapture - c.lastCapture) / periodUs)];
        }
        c.lastCapture = timeOfCapture;
        const short* depth = map;
        if (depth && lens.width > 0 && lens.height > 0 && map.size() == lens.width * lens.height) {
            ++c.samplesWithMap;
            c.planeDepths.push_back(planeDepth(depth, lens));
        }
        if (depth) {
            c.wrongSize += lens.width != width || lens.height != height || map.size() != width * height;
            c.mapSizes.insert(std::to_string(lens.width) + "x" + std::to_string(lens.height));
        }
        c.accelerations.insert({acceleration.x, acceleration.y, acceleration.z});
        ++c.configurations[configuration];
        c.lastConfiguration = configuration;
        c.imuValid += imuValid ? 1 : 0;
    }

    // Per mille of the floating-point map's pixels whose Z lies within the tolerance of the bare plane.
    long long perMilleOnPlane(Depth::SampleData& sample) const
    {
        const Pointer<float> z = sample.getDepthMapFloatingPoint();
        const float* values = z;
        if (!values || z.size() <= 0)
            return 0;
        long long onPlane = 0;
        for (int i = 0; i < z.size(); ++i) {
            if (values[i] > 0.0F && std::fabs(values[i] - m_options.planeMetres) <= planeToleranceMetres)
                ++onPlane;
        }
        return onPlane * 1000 / z.size();
    }

    // The colour picture as the camera sends it: the YUY2 bytes unchanged, or the MJPEG frame unchanged
    // beside its decoded picture (B, G, R a pixel), whose every bar shows its colour in its middle.
    bool showsTheBars(Color::SampleData& sample)
    {
        const Pointer<unsigned char> sent =
                m_options.mjpeg ? sample.getCompressedData() : sample.getColorMap();
        const unsigned char* bytes = sent;
        if (!bytes || sent.size() != static_cast<int>(m_picture.size()) ||
            std::memcmp(bytes, m_picture.data(), m_picture.size()) != 0)
            return false;
        if (!m_options.mjpeg)
            return true;
        const Pointer<unsigned char> decoded = sample.getColorMap();
        const unsigned char* bgr = decoded;
        if (!bgr || decoded.size() != colorWidth * colorHeight * 3)
            return false;
        constexpr int bars = 8;
        constexpr int jpegTolerance = 12;
        for (int bar = 0; bar < bars; ++bar) {
            const int column = (2 * bar + 1) * colorWidth / (2 * bars);
            const unsigned char* pixel = bgr + 3 * (colorHeight / 2 * colorWidth + column);
            const uint32_t rgb = ColorBars::barColor(bar);
            const int expected[3] = {static_cast<int>(rgb & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                                     static_cast<int>(rgb >> 16)};
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(pixel[channel] - expected[channel]) > jpegTolerance)
                    return false;
            }
        }
        return true;
    }

    void recordColor(Color::SampleData& sample)
    {
        const unsigned long long timeOfCapture = sample.getTimeOfCapture();
        const int dropped = sample.getDroppedSampleCount();
        const bool matching = showsTheBars(sample);
        std::lock_guard<std::mutex> lock(m_lock);
        m_counts.color.sample(timeOfCapture, dropped, m_options.colorFramesPerSecond);
        m_counts.colorMatching += matching ? 1 : 0;
    }

    void recordAudio(Audio::SampleData& sample)
    {
        const Pointer<unsigned char> data = sample.getAudioData();
        const Audio::Configuration configuration = sample.getCaptureConfiguration();
        const unsigned char* bytes = data;
        std::lock_guard<std::mutex> lock(m_lock);
        StepCounts& c = m_counts;
        ++c.audioSamples;
        if (configuration.sampleRate != audioSampleRate || configuration.bitsPerSample != 16 ||
            configuration.channels < 1) {
            ++c.audioOtherConfiguration;
            return;
        }
        if (!bytes || data.size() <= 0)
            return;
        // The first channel of the interleaved 16-bit little-endian frames.
        const int frameBytes = 2 * configuration.channels;
        const int frames = data.size() / frameBytes;
        for (int frame = 0; frame < frames; ++frame) {
            const auto value =
                    static_cast<int16_t>(bytes[frame * frameBytes] | bytes[frame * frameBytes + 1] << 8);
            c.audioPeak = std::max<long long>(c.audioPeak, std::abs(value));
            c.audioFullScale += value == INT16_MAX || value == INT16_MIN ? 1 : 0;
            if (m_audioLast < 0 && value >= 0)
                ++c.audioRisingCrossings;
            m_audioLast = value;
        }
        c.audioFrames += frames;
    }

    // The median depth of the plane's patch in the sample, in millimetres.
    static long long planeDepth(const short* depth, const IntrinsicParameters& lens)
    {
        std::vector<short> patch;
        const int column = lens.width / 2;
        for (int row = lens.height / 4; row < lens.height / 3; ++row) {
            for (int offset = -planePatchHalfWidth; offset <= planePatchHalfWidth; ++offset)
                patch.push_back(depth[row * lens.width + column + offset]);
        }
        if (patch.empty())
            return -1;
        std::nth_element(patch.begin(), patch.begin() + patch.size() / 2, patch.end());
        return patch[patch.size() / 2];
    }

    std::mutex m_lock;
    StreamReport m_report;
    const std::string m_path;
    const Options m_options;
    const ColorBars m_bars;
    const std::vector<uint8_t> m_picture;
    StepCounts m_counts;
    int16_t m_audioLast = 0;
};

std::string kindOf(const Node& node)
{
    if (node.is<DepthNode>())
        return "depth";
    if (node.is<ColorNode>())
        return "color";
    if (node.is<AudioNode>())
        return "audio";
    return "unsupported";
}

// The camera's nodes as kinds, sorted, once every node it will have has come (the node list grows as its
// node servers start); empty unless exactly one camera is there.
std::string nodeKinds(Context& context)
{
    const std::vector<Device> devices = context.getDevices();
    if (devices.size() != 1)
        return {};
    std::vector<std::string> kinds;
    for (const Node& node : Device(devices[0]).getNodes())
        kinds.push_back(kindOf(node));
    std::sort(kinds.begin(), kinds.end());
    std::string text;
    for (const std::string& kind : kinds)
        text += (text.empty() ? "" : ",") + kind;
    return text;
}

// The nodes of the one camera that report its serial number, a camera's identity, as their own.
long long nodesWithTheCameraSerial(Context& context)
{
    Device device = context.getDevices().at(0);
    const std::string serial = device.getSerialNumber();
    long long count = 0;
    for (Node node : device.getNodes())
        count += !serial.empty() && node.getSerialNumber() == serial;
    return count;
}

template <typename Kind>
Kind nodeOf(Device& device, const std::string& kind)
{
    for (const Node& node : device.getNodes()) {
        if (node.is<Kind>())
            return node.as<Kind>();
    }
    throw std::runtime_error("the camera has no " + kind + " node");
}

// The camera's nodes as this program registered them.
struct CameraNodes
{
    DepthNode depth;
    ColorNode color;
    AudioNode audio;
};

void require(bool holds, const std::string& step)
{
    if (!holds)
        throw std::runtime_error(step);
}

// Sets a node's configuration under its control.
template <typename Kind, typename Set>
void withControl(Context& context, Kind& node, Set set)
{
    context.requestControl(node, controlTimeoutMs);
    try {
        set();
    } catch (...) {
        context.releaseControl(node);
        throw;
    }
    context.releaseControl(node);
}

// Registers the camera's nodes (the depth node with its maps and the accelerometer on, the colour node at
// VGA YUY2 30 fps with its map, the audio node at 44.1 kHz and unity level), connects their samples and its
// NodeRemoved, and starts them.
CameraNodes startNodes(Context& context, Recorder& recorder, const Options& options)
{
    const std::vector<Device> devices = context.getDevices();
    if (devices.size() != 1)
        throw std::runtime_error("not one camera");
    Device device = devices[0];
    device.nodeRemovedEvent().connect(
            new Device::NodeRemovedEvent::MethodHandler<Recorder>(&recorder, &Recorder::nodeRemoved));
    CameraNodes nodes;
    nodes.depth = nodeOf<DepthNode>(device, "depth");
    const long long offered = static_cast<long long>(nodes.depth.getConfigurationList().size());
    const std::string defaultName = nodes.depth.getConfigurationName();
    recorder.update([&](StreamReport& report) {
        report.set("configurationCount", offered);
        report.set("defaultConfiguration", defaultName);
    });
    if (!options.configuration.empty())
        withControl(context, nodes.depth,
                    [&] { nodes.depth.setConfigurationByName(options.configuration.c_str()); });
    nodes.depth.setEnableDepthMap(true);
    if (options.planeMetres > 0.0F)
        nodes.depth.setEnableDepthMapFloatingPoint(true);
    if (options.accelerometer)
        nodes.depth.setEnableAccelerometer(true);
    nodes.depth.newSampleReceived2Event().connect(
            new MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, Recorder>(
                    &recorder, &Recorder::depthSample));
    context.registerNode(nodes.depth);
    if (options.color) {
        nodes.color = nodeOf<ColorNode>(device, "color");
        const ColorNode::Configuration wanted(FRAME_FORMAT_VGA, options.colorFramesPerSecond,
                                              nodes.color.getConfiguration().powerLineFrequency,
                                              options.mjpeg ? COMPRESSION_TYPE_MJPEG : COMPRESSION_TYPE_YUY2);
        if (!options.colorDefault)
            withControl(context, nodes.color, [&] { nodes.color.setConfiguration(wanted); });
        nodes.color.setEnableColorMap(true);
        nodes.color.setEnableCompressedData(options.mjpeg);
        nodes.color.newSampleReceived2Event().connect(
                new MethodHandler<ColorNode, ColorNode::NewSampleReceived2Data, Recorder>(
                        &recorder, &Recorder::colorSample));
        context.registerNode(nodes.color);
    }
    if (options.audio) {
        nodes.audio = nodeOf<AudioNode>(device, "audio");
        const std::vector<AudioNode::Configuration> offered = nodes.audio.getConfigurations();
        const auto wanted =
                std::find_if(offered.begin(), offered.end(), [](const AudioNode::Configuration& c) {
                    return c.sampleRate == audioSampleRate && c.bitsPerSample == 16;
                });
        require(wanted != offered.end(), "the audio node offers no 16-bit configuration at 44.1 kHz");
        withControl(context, nodes.audio, [&] {
            nodes.audio.setConfiguration(*wanted);
            nodes.audio.setInputMixerLevel(options.audioLevel);
        });
        nodes.audio.newSampleReceived2Event().connect(
                new MethodHandler<AudioNode, AudioNode::NewSampleReceived2Data, Recorder>(
                        &recorder, &Recorder::audioSample));
        context.registerNode(nodes.audio);
    }
    if (!options.refused) {
        context.startNodes();
        return nodes;
    }
    try {
        context.startNodes();
    } catch (const StreamingException& refusal) {
        recorder.update([&](StreamReport& report) { report.set("refusal", refusal.getMessage()); });
        return nodes;
    }
    throw std::runtime_error("the start was not refused");
}

// Whether the process that owns the camera has read each notification of a change of the power state file:
// every inotify descriptor of it that watches the file has nothing left to read (false while none does).
bool powerNotificationsRead(pid_t owner)
{
    struct stat state = {};
    require(::stat("/sys/power/state", &state) == 0, "no power state file");
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, owner, 0));
    require(process >= 0, "cannot open the process that owns the camera");
    int watchers = 0;
    bool read = true;
    std::error_code failure;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(owner) + "/fdinfo", failure)) {
        std::ifstream info(entry.path());
        bool watches = false;
        for (std::string line; std::getline(info, line);) {
            unsigned long long inode = 0;
            watches = watches || (std::sscanf(line.c_str(), "inotify wd:%*x ino:%llx", &inode) == 1 &&
                                  inode == state.st_ino);
        }
        if (!watches)
            continue;
        const int watch = static_cast<int>(
                ::syscall(SYS_pidfd_getfd, process, std::stoi(entry.path().filename().string()), 0));
        int waiting = -1;
        if (watch >= 0) {
            ::ioctl(watch, FIONREAD, &waiting);
            ::close(watch);
        }
        ++watchers;
        read = read && waiting == 0;
    }
    ::close(process);
    return watchers > 0 && read;
}

// The rig suspends the machine, and the owner of the camera reads the notification: only then may the
// machine resume. Two changes of the power state that come before the first is read reach the owner as one
// notification, a suspend it would never resume from.
void suspendSeen(pid_t owner)
{
    require(rigCommand("suspend") == "ok", "the rig did not suspend");
    require(within(10s, [&] { return powerNotificationsRead(owner); }), "the suspend was not noticed");
}

// The machine suspends while the camera streams and resumes: the frames stop and every node streams again.
void suspendAndResume(Recorder& recorder, pid_t owner)
{
    suspendSeen(owner);
    // Wall time the suspend lasts: the report counts the samples of each second.
    std::this_thread::sleep_for(1s);
    recorder.closeStep("suspending");
    std::this_thread::sleep_for(1s);
    recorder.closeStep("suspended");
    require(rigCommand("resume") == "ok", "the rig did not resume");
    require(within(10s, [&] { return recorder.everyNodeDelivered(samplesAfterPlug); }),
            "no samples after resume");
    recorder.closeStep("resumed");
}

// The machine suspends and resumes while the depth node's first stream-ons after the resume fail: the node
// tries again until one goes, and every node streams again.
void resumeThroughFailedStarts(Recorder& recorder, const Options& options, pid_t owner)
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    require(control != nullptr, "no control area");
    suspendSeen(owner);
    require(rigCommand("fail-ioctl 0 " + std::to_string(VIDIOC_STREAMON) + " 5 " +
                       std::to_string(options.resumeFailures)) == "ok",
            "the rig did not fail the stream-ons");
    require(rigCommand("resume") == "ok", "the rig did not resume");
    // Only the samples of the streams started again count from here.
    recorder.closeStep("suspendedThroughFailures");
    require(within(10s, [&] { return recorder.everyNodeDelivered(samplesAfterPlug); }),
            "no samples after a resume whose stream-ons failed");
    recorder.closeStep("resumedAfterFailures");
    recorder.update([&](StreamReport& report) {
        report.set("resumedAfterFailures.streamOnFailuresLeft",
                   static_cast<long long>(control->ioctlFailuresLeft(0, VIDIOC_STREAMON)));
    });
}

// Frames of a faulty mode on a video node of the camera (its index in the rig's description) until the node
// has met count of them, then normal frames again, every node streaming on as the step: the frames it met.
long long meetsFaultyFrames(Recorder& recorder, std::size_t node, const std::string& mode, uint32_t count,
                            const std::string& step)
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    require(control != nullptr, "no control area");
    const std::string index = std::to_string(node);
    const uint32_t before = control->faultyFrames(node);
    require(rigCommand("frames " + index + " " + mode) == "ok", "the rig did not make " + mode + " frames");
    const bool met = within(10s, [&] { return control->faultyFrames(node) >= before + count; });
    require(rigCommand("frames " + index + " normal") == "ok", "the rig did not end the " + mode + " frames");
    require(met, "the node met no " + mode + " frames");
    require(within(10s, [&] { return recorder.everyNodeDelivered(samplesAfterPlug); }),
            "no samples after " + step);
    recorder.closeStep(step);
    return static_cast<long long>(control->faultyFrames(node) - before);
}

// The driver's faults on one video node of the camera (its index in the rig's description) while every node
// streams: two QBUFs that fail, misindexed answers, then flagged frames; every node streams on after each,
// and the frames flagged are reported beside the step's counts.
void survivesDriverFaults(Recorder& recorder, std::size_t node)
{
    const auto control = Emulation::ControlArea::fromEnvironment();
    require(control != nullptr, "no control area");
    const std::string index = std::to_string(node);
    const auto streamsOn = [&](const std::string& step) {
        require(within(10s, [&] { return recorder.everyNodeDelivered(samplesAfterPlug); }),
                "no samples after " + step);
        recorder.closeStep(step);
    };
    recorder.closeStep("beforeFaults" + index);
    require(rigCommand("fail-ioctl " + index + " " + std::to_string(VIDIOC_QBUF) + " 5 2") == "ok",
            "the rig did not fail QBUF");
    require(within(10s, [&] { return control->ioctlFailuresLeft(node, VIDIOC_QBUF) == 0; }),
            "the node made no QBUF of the two that fail");
    streamsOn("lostQbuf" + index);
    // Two misindexed answers cost the node both its buffers unless they go back.
    meetsFaultyFrames(recorder, node, "misindexed", 2, "misindexed" + index);
    const long long flagged = meetsFaultyFrames(recorder, node, "oversized", 30, "flagged" + index);
    recorder.update([&](StreamReport& report) { report.set("flagged" + index + ".flaggedFrames", flagged); });
}

// The depth configuration switched while the nodes stream, then the IMU LEDs set.
void switchAndSetLeds(Context& context, Recorder& recorder, CameraNodes& nodes, const Options& options)
{
    if (!options.switchTo.empty()) {
        withControl(context, nodes.depth,
                    [&] { nodes.depth.setConfigurationByName(options.switchTo.c_str()); });
        require(within(10s, [&] { return recorder.depthSamplesOf(options.switchTo) >= samplesAfterPlug; }),
                "no samples of " + options.switchTo);
        recorder.closeStep("switched");
    }
    if (!options.ledColors.empty()) {
        withControl(context, nodes.depth, [&] { nodes.depth.setImuLedsColor(options.ledColors); });
        std::string colors;
        for (const unsigned int color : nodes.depth.getImuLedsColor())
            colors += (colors.empty() ? "" : ",") + std::to_string(color);
        recorder.update([&](StreamReport& report) { report.set("ledColors", colors); });
        require(within(10s, [&] { return recorder.depthSamples() >= samplesAfterPlug; }),
                "no samples after the LEDs");
        recorder.closeStep("leds");
    }
}

// Each configuration of the list in turn while the nodes stream: samples of each, a step each.
void switchSizes(Context& context, Recorder& recorder, CameraNodes& nodes, const Options& options)
{
    for (std::size_t index = 0; index < options.sizes.size(); ++index) {
        const std::string& name = options.sizes[index];
        withControl(context, nodes.depth, [&] { nodes.depth.setConfigurationByName(name.c_str()); });
        require(within(10s, [&] { return recorder.depthSamplesOf(name) >= samplesAfterPlug; }),
                "no samples of " + name);
        recorder.closeStep("size" + std::to_string(index + 1));
    }
}

// The steps on a context whose loop runs; throws where one fails.
void streamAndReplug(Context& context, pid_t owner, Recorder& recorder, const Options& options)
{
    // The nodes come one after another as their servers start: the list is whole once it holds the kinds
    // the camera is to have.
    std::string kinds;
    within(10s, [&] {
        kinds = nodeKinds(context);
        return options.nodes.empty() ? !kinds.empty() : kinds == options.nodes;
    });
    recorder.update([&](StreamReport& report) { report.set("nodes", kinds); });
    require(!kinds.empty(), "no camera came");
    recorder.update([&](StreamReport& report) {
        report.set("model", static_cast<long long>(Device(context.getDevices()[0]).getModel()));
        report.set("nodesWithTheCameraSerial", nodesWithTheCameraSerial(context));
    });

    context.deviceRemovedEvent().connect(
            new Context::DeviceRemovedEvent::MethodHandler<Recorder>(&recorder, &Recorder::deviceRemoved));
    context.deviceAddedEvent().connect(
            new Context::DeviceAddedEvent::MethodHandler<Recorder>(&recorder, &Recorder::deviceAdded));
    // The known time of the first stream: from before the start, so that every sample of the step lies in it.
    const auto streaming = std::chrono::steady_clock::now();
    CameraNodes nodes = startNodes(context, recorder, options);
    if (options.refused)
        return;
    // Wall time the first stream lasts.
    std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
    recorder.closeStep("stream");
    const auto streamed = std::chrono::steady_clock::now() - streaming;
    recorder.update([&](StreamReport& report) {
        report.set("stream.milliseconds",
                   static_cast<long long>(
                           std::chrono::duration_cast<std::chrono::milliseconds>(streamed).count()));
    });
    if (options.suspend)
        suspendAndResume(recorder, owner);
    if (options.resumeFailures > 0)
        resumeThroughFailedStarts(recorder, options, owner);
    if (options.faults) {
        survivesDriverFaults(recorder, 0);
        if (options.color)
            survivesDriverFaults(recorder, 1);
    }
    if (options.resized) {
        const long long resized = meetsFaultyFrames(recorder, 0, "resized", 30, "resized");
        recorder.update([&](StreamReport& report) { report.set("resized.resizedFrames", resized); });
    }
    switchAndSetLeds(context, recorder, nodes, options);
    switchSizes(context, recorder, nodes, options);
    const ProcessResources before = ProcessResources::of(owner);
    recorder.update([&](StreamReport& report) { report.set("resourcesBefore", before.text()); });

    long long fewestSamples = -1;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        const std::string step = "cycle" + std::to_string(cycle);
        // Where a cycle spends its time: the camera's going, its coming back and its nodes streaming again.
        const auto unplugged = std::chrono::steady_clock::now();
        require(rigCommand("unplug") == "ok", step + ": the rig did not unplug the camera");
        require(within(10s, [&] { return context.getDevices().empty() && recorder.devicesRemoved() > 0; }),
                step + ": the camera did not go");
        recorder.closeStep(step + ".unplugged");
        const auto plugged = std::chrono::steady_clock::now();
        require(rigCommand("plug") == "ok", step + ": the rig did not plug the camera");
        require(within(10s, [&] { return nodeKinds(context) == kinds; }), step + ": the camera did not come");
        const auto came = std::chrono::steady_clock::now();
        nodes = startNodes(context, recorder, options);
        require(within(10s, [&] { return recorder.everyNodeDelivered(samplesAfterPlug); }),
                step + ": no samples");
        const auto streaming = std::chrono::steady_clock::now();
        recorder.update([&](StreamReport& report) {
            const auto milliseconds = [](auto duration) {
                return static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
            };
            report.set(step + ".goneMs", milliseconds(plugged - unplugged));
            report.set(step + ".cameMs", milliseconds(came - plugged));
            report.set(step + ".streamingMs", milliseconds(streaming - came));
        });
        const long long samples = recorder.depthSamples();
        fewestSamples = fewestSamples < 0 ? samples : std::min(fewestSamples, samples);
        recorder.closeStep(step);
        recorder.update([&](StreamReport& report) { report.set("cycles", cycle); });
    }
    recorder.update([&](StreamReport& report) { report.set("fewestSamplesAfterPlug", fewestSamples); });

    // Threads and descriptors of the last nodes' start settle within moments.
    ProcessResources after;
    within(5s, [&] { return (after = ProcessResources::of(owner)) == before; });
    recorder.update([&](StreamReport& report) {
        report.set("resourcesAfter", after.text());
        report.set("resourcesChange", ProcessResources::fileChange(before, after));
    });
    context.stopNodes();
    context.unregisterNode(nodes.depth);
    if (options.color)
        context.unregisterNode(nodes.color);
    if (options.audio)
        context.unregisterNode(nodes.audio);
}

// Reports a failure of a step; the program's status for it.
int reportFailure(Recorder& recorder, const std::exception& failure)
{
    const std::string what = failure.what();
    recorder.update([&](StreamReport& report) { report.set("failure", what.empty() ? "exception" : what); });
    return 3;
}

// The steps on a context of the program's own, released at the end; the program's status.
int streamOnContext(CameraMode mode, Recorder& recorder, const Options& options)
{
    Context context = mode == CameraMode::Standalone ? Context::createStandalone() : Context::create();
    const ContextLoop loop(context);
    try {
        // The process the cameras live in: this one, or the server the library started.
        const pid_t owner = mode == CameraMode::Standalone ? ::getpid() : processRunning(serverProgram);
        require(owner > 0, "no server runs");
        streamAndReplug(context, owner, recorder, options);
    } catch (const std::exception& failure) {
        // Reported before the context goes, and its nodes stopped first.
        const int status = reportFailure(recorder, failure);
        context.stopNodes();
        return status;
    }
    return 0;
}

int run(CameraMode mode, const std::string& reportPath, const Options& options)
{
    Recorder recorder(reportPath, options);
    // What the program holds without a context, and again once its context is released: the cameras of a
    // standalone context lived in this process.
    const ProcessResources withoutContext = ProcessResources::of(::getpid());
    recorder.update(
            [&](StreamReport& report) { report.set("descriptorsBefore", withoutContext.descriptors); });
    try {
        if (const int status = streamOnContext(mode, recorder, options); status != 0)
            return status;
    } catch (const std::exception& failure) {
        return reportFailure(recorder, failure);
    }
    ProcessResources released;
    within(5s, [&] {
        return (released = ProcessResources::of(::getpid())).descriptors == withoutContext.descriptors;
    });
    recorder.update([&](StreamReport& report) {
        report.set("descriptorsAfter", released.descriptors);
        report.set("descriptorsChange", ProcessResources::fileChange(withoutContext, released));
        report.set("ended", 1);
    });
    return 0;
}

// False for an unknown key or a value that does not parse.
bool parseOption(const std::string& argument, Options& options)
{
    const auto equals = argument.find('=');
    if (equals == std::string::npos)
        return false;
    const std::string key = argument.substr(0, equals);
    const std::string value = argument.substr(equals + 1);
    try {
        if (key == "seconds")
            options.seconds = std::stoi(value);
        else if (key == "cycles")
            options.cycles = std::stoi(value);
        else if (key == "fps")
            options.framesPerSecond = std::stoi(value);
        else if (key == "source-fps")
            options.sourceFramesPerSecond = std::stoi(value);
        else if (key == "color-fps")
            options.colorFramesPerSecond = std::stoi(value);
        else if (key == "faults")
            options.faults = value == "1";
        else if (key == "resume-failures")
            options.resumeFailures = std::stoi(value);
        else if (key == "configuration")
            options.configuration = value;
        else if (key == "nodes")
            options.nodes = value;
        else if (key == "switch")
            options.switchTo = value;
        else if (key == "sizes")
            options.sizes = splitList(value);
        else if (key == "resized")
            options.resized = value == "1";
        else if (key == "color-default")
            options.colorDefault = value == "1";
        else if (key == "refused")
            options.refused = value == "1";
        else if (key == "suspend")
            options.suspend = value == "1";
        else if (key == "accelerometer")
            options.accelerometer = value == "1";
        else if (key == "audio-level")
            options.audioLevel = std::stof(value);
        else if (key == "mjpeg")
            options.mjpeg = value == "1";
        else if (key == "plane")
            options.planeMetres = static_cast<float>(std::stoi(value)) / 1000.0F;
        else if (key == "streams") {
            options.color = value.find("color") != std::string::npos;
            options.audio = value.find("audio") != std::string::npos;
        } else if (key == "leds") {
            for (const std::string& color : splitList(value))
                options.ledColors.push_back(static_cast<unsigned int>(std::stoul(color, nullptr, 16)));
        } else
            return false;
    } catch (const std::exception&) {
        return false;
    }
    return options.framesPerSecond > 0 && options.colorFramesPerSecond > 0;
}

} // namespace
} // namespace Kestravion::Test

int main(int argc, char** argv)
{
    using Kestravion::Test::CameraMode;
    const std::string mode = argc >= 3 ? argv[1] : "";
    Kestravion::Test::Options options;
    bool valid = mode == "standalone" || mode == "client";
    for (int i = 3; valid && i < argc; ++i)
        valid = Kestravion::Test::parseOption(argv[i], options);
    if (!valid) {
        std::fprintf(stderr, "usage: %s standalone|client REPORT-FILE [KEY=VALUE...]\n", argv[0]);
        return 1;
    }
    return Kestravion::Test::run(mode == "standalone" ? CameraMode::Standalone : CameraMode::Client, argv[2],
                                 options);
}
