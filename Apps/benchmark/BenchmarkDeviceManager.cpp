// The benchmark's device manager: context creation, device and node arrival, node configuration from the
// settings, registration and streaming, and the shut-down.
#include "BenchmarkDeviceManager.h"

#include "CalibrationYaml.h"
#include "ColorConfigurationLine.h"
#include "CommandLine.h"
#include "FormatText.h"
#include "SampleOutput.h"

#include <Kestravion/EventHandler.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>
#include <Kestravion/Type.h>
#include <Kestravion/UnsupportedNode.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace Benchmark {

using namespace Kestravion;

namespace {

// Drives a benchmark run from context creation to shut-down. start connects the arrival events and
// passes devices already present through the same methods as later arrivals; onNodeAdded then
// configures a node by kind, registers it and starts streaming with the first one. run enters the
// library's event loop, which quitLoop ends. A failed setup sets m_failed, which keeps the loop
// from being entered and makes later arrivals return at once. stop undoes the connections and is
// also called by the destructor.
constexpr const char* separator = "---------------------------------------------------\n\n";

using Manager = BenchmarkDeviceManager;

// The event API takes ownership of the handler it is given.
template <typename Handler, typename Method>
Handler* handler(Manager* manager, Method method)
{
    // Each call builds a new handler. stop therefore gives disconnect a fresh one made from the
    // same manager and method as the one given to connect, so the two lists must be kept in step.
    return std::make_unique<Handler>(manager, method).release();
}

using DeviceAddedHandler = Context::DeviceAddedEvent::MethodHandler<Manager>;
using DeviceRemovedHandler = Context::DeviceRemovedEvent::MethodHandler<Manager>;
using NodeAddedHandler = Device::NodeAddedEvent::MethodHandler<Manager>;
using NodeRemovedHandler = Device::NodeRemovedEvent::MethodHandler<Manager>;
using DepthSampleHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceivedData, Manager>;
using ColorSampleHandler = MethodHandler<ColorNode, ColorNode::NewSampleReceivedData, Manager>;
using AudioSampleHandler = MethodHandler<AudioNode, AudioNode::NewSampleReceivedData, Manager>;
using ButtonPressedHandler = DepthNode::ButtonPressedEvent::MethodHandler<Manager>;
using ButtonReleasedHandler = DepthNode::ButtonReleasedEvent::MethodHandler<Manager>;

const char* enabledText(bool value)
{
    return value ? "enabled" : "disabled";
}

void printDepthConfiguration(const DepthNode::Configuration& c)
{
    std::printf("    %s - %d fps - %s - saturation %s", frameFormatName(c.frameFormat).c_str(), c.framerate,
                DepthNode::CameraMode_toString(c.mode).c_str(), enabledText(c.saturation));
    std::printf("\n");
}

// Builds the text that fail prints when the node refuses the combined configuration, showing the
// values asked for and not those the node still has.
std::string formatConfigurationFailure(const DepthNode::Configuration& c)
{
    return formatText("Incorrect configuration :\n - Frame format: %s\n - Frame rate: %d fps\n - Mode: %s\n"
                      " - Saturation: %s\n",
                      frameFormatName(c.frameFormat).c_str(), c.framerate,
                      DepthNode::CameraMode_toString(c.mode).c_str(), enabledText(c.saturation));
}

// Takes the library's code and not a frequency in hertz: 2 gives "60Hz", while 60 gives "unknown".
const char* powerLineName(std::int32_t code)
{
    switch (code) {
    case 0:
        return "disabled";
    case 1:
        return "50Hz";
    case 2:
        return "60Hz";
    default:
        return "unknown";
    }
}

// The node's current configuration; when it cannot be read the node does not stream (said when its kind
// is enabled).
template <typename NodeHandle, typename Configuration>
bool readConfiguration(NodeHandle& node, bool enabled, const char* kind, Configuration& configuration)
{
    // The configuration is read even for a disabled kind, but the result is then false all the
    // same. Other exception types pass through to onNodeAdded, which skips the node.
    try {
        configuration = node.getConfiguration();
        return enabled;
    } catch (const InvalidOperationException& e) {
        if (enabled) {
            std::printf("Unable to get current configuration: %s\n", e.getMessage().c_str());
            std::printf("streaming for the %s node will be disabled\n", kind);
        }
        return false;
    }
}

} // namespace

// Only stores the settings; the library is first called in start.
BenchmarkDeviceManager::BenchmarkDeviceManager(BenchmarkSettings settings)
    : m_settings(std::move(settings))
{}

BenchmarkDeviceManager::~BenchmarkDeviceManager()
{
    // Does nothing when start was not reached or stop has already run.
    stop();
}

void BenchmarkDeviceManager::start()
{
    // A second call changes nothing, so run may follow an explicit start.
    if (m_started)
        return;
    try {
        m_context = m_settings.standalone ? Context::createStandalone() : Context::create();
    } catch (const Kestravion::Exception& e) {
        std::fprintf(stderr, "Couldn't create Context : %s", e.what());
        // Thrown while m_started is still false, so a later stop does not touch a context that was
        // not created.
        throw RunAbort(255);
    }
    // Set before the events are connected, so that stop also cleans up after a start that fails
    // further down.
    m_started = true;
    m_context.deviceAddedEvent().connect(handler<DeviceAddedHandler>(this, &Manager::onDeviceAdded));
    m_context.deviceRemovedEvent().connect(handler<DeviceRemovedHandler>(this, &Manager::onDeviceRemoved));
    try {
        for (Device device : m_context.getDevices()) {
            // Comes before the device's nodes are listed because it connects the node events and
            // records the device for stop. After a failure both methods return at once, so the
            // loops simply run out.
            onDeviceAdded(m_context, device);
            for (Node node : device.getNodes())
                onNodeAdded(device, node);
        }
    } catch (const Kestravion::Exception& e) {
        std::fprintf(stderr, "Couldn't list the devices : %s\n", e.what());
        throw RunAbort(255);
    }
}

void BenchmarkDeviceManager::run()
{
    start();
    // A setup failure inside start came before the loop ran, so its quit had nothing to end; this
    // test is what keeps the loop from starting.
    if (m_failed)
        return;
    try {
        // Blocks until quitLoop is called from one of the handlers or the loop fails.
        m_context.run();
    } catch (const Kestravion::Exception& e) {
        // Flushed first so that buffered normal output appears before the error text when both go
        // to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        m_exitStatus = 255;
    }
}

void BenchmarkDeviceManager::stop()
{
    if (!m_started)
        return;
    // Cleared before the work, so the destructor's call after an explicit stop returns at once.
    m_started = false;
    // After a lost server every call fails; each step is reported and the rest still done.
    const auto attempt = [](const char* what, auto step) {
        try {
            step();
        } catch (const Kestravion::Exception& e) {
            std::fprintf(stderr, "Couldn't %s : %s\n", what, e.what());
        }
    };
    attempt("disconnect the nodes", [&] {
        // Covers the registered nodes, which are the ones whose configure method returned true and
        // so connected sample handlers. The events listed for each kind must match those connected
        // there.
        for (Node node : m_context.getRegisteredNodes()) {
            if (DepthNode depth = node.as<DepthNode>(); depth.isSet()) {
                depth.buttonReleasedEvent().disconnect(
                        handler<ButtonReleasedHandler>(this, &Manager::onButtonReleased));
                depth.buttonPressedEvent().disconnect(
                        handler<ButtonPressedHandler>(this, &Manager::onButtonPressed));
                depth.newSampleReceivedEvent().disconnect(
                        handler<DepthSampleHandler>(this, &Manager::onNewDepthSample));
            } else if (ColorNode color = node.as<ColorNode>(); color.isSet()) {
                color.newSampleReceivedEvent().disconnect(
                        handler<ColorSampleHandler>(this, &Manager::onNewColorSample));
            } else if (AudioNode audio = node.as<AudioNode>(); audio.isSet()) {
                audio.newSampleReceivedEvent().disconnect(
                        handler<AudioSampleHandler>(this, &Manager::onNewAudioSample));
            }
        }
    });
    // Streaming begins with the first registered node, so a run without one has nothing to stop.
    if (m_streaming)
        attempt("stop streaming", [&] { m_context.stopNodes(); });
    attempt("disconnect the devices", [&] {
        // m_devices holds only devices whose two node events were both connected and which have
        // not been removed since.
        for (Device& device : m_devices) {
            device.nodeRemovedEvent().disconnect(handler<NodeRemovedHandler>(this, &Manager::onNodeRemoved));
            device.nodeAddedEvent().disconnect(handler<NodeAddedHandler>(this, &Manager::onNodeAdded));
        }
        m_context.deviceRemovedEvent().disconnect(
                handler<DeviceRemovedHandler>(this, &Manager::onDeviceRemoved));
        m_context.deviceAddedEvent().disconnect(handler<DeviceAddedHandler>(this, &Manager::onDeviceAdded));
    });
    attempt("quit the event loop", [&] { quitLoop(); });
    // Frees the statistics last; pointers handed out by findNodeStats are invalid from here on.
    m_nodeStats.clear();
    m_devices.clear();
}

bool BenchmarkDeviceManager::writeCsvHeaders()
{
    const std::pair<Utils::RecordFile*, const char*> files[] = {
            {&depthCsv, depthCsvHeader}, {&colorCsv, colorCsvHeader}, {&audioCsv, audioCsvHeader}};
    for (const auto& [file, header] : files) {
        // Files that are not open are passed over. The flush is part of the test, so a header that
        // stays in a buffer and then cannot be written counts as a failure here and not at some
        // later sample.
        if (file->isOpen() && !(writeCsvLine(*file, header) && file->flush())) {
            // Closes the file's pair and sets the exit status; the remaining files get no header.
            writeFailed(*file);
            return false;
        }
    }
    return true;
}

void BenchmarkDeviceManager::quitLoop()
{
    try {
        m_context.quit();
    } catch (const InvalidOperationException&) {
        // The loop does not run (yet): a failure before it starts keeps it from being entered.
    }
}

// Asks for control of the node before a setting is changed. A refusal has already been reported
// through fail, so callers just return false; after success the caller releases control once its
// changes are made.
bool BenchmarkDeviceManager::takeControl(const Node& node)
{
    try {
        m_context.requestControl(node, 0);
        return true;
    } catch (const Kestravion::Exception&) {
        fail("Error : Could not take control\n");
        return false;
    }
}

// Ends the run for a setup error. Both effects are needed: m_failed stops a loop that has not
// begun and silences further arrivals, while quitLoop ends one that is already running.
void BenchmarkDeviceManager::fail(const std::string& message)
{
    std::printf("%s%s", separator, message.c_str());
    m_failed = true;
    // A run that could not be set up as asked is a failure for the script that started it, as a start that
    // failed is.
    m_exitStatus = 255;
    quitLoop();
}

void BenchmarkDeviceManager::writeFailed(Utils::RecordFile& file)
{
    std::printf("Error writing to '%s'\n", file.path().c_str());
    // Closed at once with the other file of its kind, cut back to the samples both hold whole: the samples
    // still queued write nothing more to either, and the failure is told once.
    if (&file == &depthCsv || &file == &depthRaw)
        closeKind(depthCsv, depthRaw);
    else if (&file == &colorCsv || &file == &colorRaw)
        closeKind(colorCsv, colorRaw);
    else
        closeAudioFiles();
    // Keeps an earlier status: 255 from a failed setup is not lowered to 1.
    if (m_exitStatus == 0)
        m_exitStatus = 1;
    quitLoop();
}

void BenchmarkDeviceManager::closeKind(Utils::RecordFile& statistics, Utils::RecordFile& recording)
{
    // The qualified name is required, since the member function of the same name takes no
    // arguments and would hide the namespace one. The pair is cut to its common samples before
    // either file is closed.
    Benchmark::keepCommonSamples(statistics, recording);
    statistics.close();
    recording.close();
}

// Audio has its own version because its recording is a wave file, whose close reports a code that
// has to be checked.
void BenchmarkDeviceManager::closeAudioFiles()
{
    Benchmark::keepCommonSamples(audioCsv, waveWriter);
    audioCsv.close();
    closeWaveFile();
}

// Trims the three pairs of statistics and recording without closing them itself, unlike closeKind
// and closeAudioFiles.
void BenchmarkDeviceManager::keepCommonSamples()
{
    Benchmark::keepCommonSamples(depthCsv, depthRaw);
    Benchmark::keepCommonSamples(colorCsv, colorRaw);
    Benchmark::keepCommonSamples(audioCsv, waveWriter);
}

void BenchmarkDeviceManager::closeWaveFile()
{
    if (!waveWriter.isOpen())
        return;
    // A close error is only a warning and leaves the exit status as it was.
    if (const int code = waveWriter.close(); code != Utils::WaveWriter::NoError)
        std::printf("Warning : error closing wave file (%s)\n", Utils::WaveWriter::errorString(code));
}

// Searches linearly by node handle. The result stays owned by m_nodeStats and is valid until the
// node is removed or stop runs; it is null for a node that was skipped or is of an unsupported
// type.
NodeStats* BenchmarkDeviceManager::findNodeStats(const Node& node)
{
    for (const std::unique_ptr<NodeStats>& stats : m_nodeStats) {
        if (stats->node == node)
            return stats.get();
    }
    return nullptr;
}

void BenchmarkDeviceManager::onDeviceAdded(Context, Device device)
{
    if (m_failed)
        return;
    try {
        // All three texts are read before anything is printed, so a device that cannot be read
        // leaves no half-written block.
        const std::string model = Device::Model_toString(device.getModel());
        const std::string capabilities = Device::Capabilities_toString(device.getCapabilities());
        const std::string serial = device.getSerialNumber();
        std::printf("--- Device added ----------------------------------\n");
        std::printf(" Model:        %s\n Capabilities: %s\n Serial:       %s\n", model.c_str(),
                    capabilities.c_str(), serial.c_str());
        std::printf("%s", separator);
        device.nodeAddedEvent().connect(handler<NodeAddedHandler>(this, &Manager::onNodeAdded));
        device.nodeRemovedEvent().connect(handler<NodeRemovedHandler>(this, &Manager::onNodeRemoved));
        // Recorded only after both connections succeeded, since stop disconnects both events of
        // each device in the list.
        m_devices.push_back(device);
    } catch (const Kestravion::Exception& e) {
        std::printf("Could not read the device, which is skipped : %s\n", e.what());
    }
}

void BenchmarkDeviceManager::onDeviceRemoved(Context, Device device)
{
    std::printf("Device removed\n");
    // Taken out of the list so that stop does not call a device that has gone.
    std::erase(m_devices, device);
}

void BenchmarkDeviceManager::onNodeRemoved(Device, Node node)
{
    // Destroys the statistics, so a pointer obtained earlier from findNodeStats must not be kept
    // across a node's removal.
    std::erase_if(m_nodeStats, [&](const std::unique_ptr<NodeStats>& stats) { return stats->node == node; });
}

void BenchmarkDeviceManager::onNodeAdded(Device device, Node node)
{
    if (m_failed)
        return;
    // Owned locally until the end; each early return drops it, and the node then has no entry.
    auto stats = std::make_unique<NodeStats>();
    stats->node = node;
    bool streamed = false;
    try {
        const std::string typeName = node.getType().name();
        const std::int32_t vid = node.getVID();
        const std::int32_t pid = node.getPID();
        const std::int32_t revision = node.getRevision();
        std::printf("--- Node added ------------------------------------\n");
        std::printf(" Node type: %s\n VID:       %04x\n PID:       %04x\n Revision:  %04d\n",
                    typeName.c_str(), vid, pid, revision);
        if (DepthNode depth = node.as<DepthNode>(); depth.isSet()) {
            streamed = configureDepthNode(depth, *stats);
            // The export follows the depth setup but does not depend on streaming: a disabled
            // depth node still produces the file, while a failed setup does not.
            if (!m_failed && !m_settings.yamlPath.empty())
                exportCalibrationYaml(device, depth);
        } else if (ColorNode color = node.as<ColorNode>(); color.isSet()) {
            streamed = configureColorNode(device, color, *stats);
        } else if (AudioNode audio = node.as<AudioNode>(); audio.isSet()) {
            streamed = configureAudioNode(audio);
        }
    } catch (const Kestravion::Exception& e) {
        // Costs only this node; m_failed stays unset and the run goes on with the others.
        std::printf("\n Could not set up the node, which is skipped : %s\n", e.what());
        return;
    }
    // The configure methods return false both for a disabled node and for a failed setup. Only the
    // flag tells them apart, and only the failure ends here.
    if (m_failed)
        return;
    std::printf("%s", separator);
    if (streamed) {
        try {
            m_context.registerNode(node);
        } catch (const Kestravion::Exception& e) {
            std::fprintf(stderr, "Could not register node : %s", e.what());
            throw RunAbort(255);
        }
        // The first streamed node starts the context's streaming; later ones are only registered.
        if (!m_streaming) {
            try {
                m_context.startNodes();
            } catch (const Kestravion::Exception& e) {
                std::fprintf(stderr, "Couldn't start streaming : %s", e.what());
                throw RunAbort(255);
            }
            m_streaming = true;
        }
    }
    // Nodes that do not stream are recorded too, with whatever the configure method filled in.
    if (!node.is<UnsupportedNode>())
        m_nodeStats.push_back(std::move(stats));
}

bool BenchmarkDeviceManager::configureDepthNode(DepthNode node, NodeStats& stats)
{
    const BenchmarkSettings& s = m_settings;
    DepthNode::Configuration configuration;
    // With a named configuration the current one is not read here; it is read back after the name
    // has been applied.
    const bool streamed = s.depthConfigName.empty()
                                  ? readConfiguration(node, s.depthEnabled, "depth", configuration)
                                  : s.depthEnabled;
    if (!streamed) {
        std::printf("\n Depth node streaming disabled\n");
        return false;
    }

    std::printf("\n Available configurations:\n");
    if (!s.depthConfigName.empty()) {
        for (const std::string& name : node.getConfigurationList())
            std::printf("    %s\n", name.c_str());
    } else {
        for (const DepthNode::Configuration& c : node.getConfigurations())
            printDepthConfiguration(c);
    }
    std::printf("\n");

    // Each switch is written whether on or off, so what the node had enabled before does not carry
    // over.
    node.setEnableConfidenceMap(s.computeConfidence);
    node.setEnablePhaseMap(s.computePhase);
    node.setEnableDepthMap(s.computeDepth);
    node.setEnableDepthMapFloatingPoint(s.computeDepthFP);
    node.setEnableVertices(s.computeVertices);
    node.setEnableVerticesFloatingPoint(s.computeVerticesFP);
    if (!node.enableUvMapIsReadOnly())
        node.setEnableUvMap(s.computeUv);
    // An unsupported accelerometer is only reported and the setup continues; another exception
    // would make onNodeAdded skip the node.
    try {
        node.setEnableAccelerometer(s.showAccelerometer);
    } catch (const NotSupportedException&) {
        std::printf("\n setEnableAccelerometer not supported on this Camera \n");
    }

    if (!s.depthConfigName.empty()) {
        if (!takeControl(node))
            return false;
        try {
            node.setConfigurationByName(s.depthConfigName.c_str());
            // Read back because only the name is known here, and the frame size stored below comes
            // from the frame format.
            configuration = node.getConfiguration();
        } catch (const std::exception&) {
            fail("Incorrect configuration : " + s.depthConfigName + "\n");
            return false;
        }
        m_context.releaseControl(Node(node));
        std::printf("\n Depth node streaming enabled - current configuration: %s\n",
                    s.depthConfigName.c_str());
    } else {
        // A frame rate of 0 and an unknown frame format mean "keep the node's value". If nothing
        // is asked for, control is not requested and the configuration is not written.
        const bool change = s.depthFrameRate > 0 || s.depthFrameFormat != FRAME_FORMAT_UNKNOWN ||
                            s.longRange || s.closeMode || s.saturationYes || s.saturationNo;
        if (s.depthFrameRate > 0)
            configuration.framerate = s.depthFrameRate;
        if (s.depthFrameFormat != FRAME_FORMAT_UNKNOWN)
            configuration.frameFormat = s.depthFrameFormat;
        if (s.longRange)
            configuration.mode = static_cast<DepthNode::CameraMode>(1);
        // The later test wins: with both modes set the result is 0, and with both saturation
        // settings it ends up false.
        if (s.closeMode)
            configuration.mode = static_cast<DepthNode::CameraMode>(0);
        if (s.saturationYes)
            configuration.saturation = true;
        if (s.saturationNo)
            configuration.saturation = false;
        if (change) {
            if (!takeControl(node))
                return false;
            try {
                node.setConfiguration(configuration);
            } catch (const std::exception&) {
                fail(formatConfigurationFailure(configuration));
                return false;
            }
            // Released after each change, so the coordinate system below has to ask for control
            // again.
            m_context.releaseControl(Node(node));
        }
        std::printf("\n Depth node streaming enabled - current configuration:\n");
        printDepthConfiguration(configuration);
    }

    std::printf("\n");
    // Written only when it differs, which spares the control request when the node already
    // matches.
    if (node.getCoordinateSystemType() != s.coordinateSystem) {
        if (!takeControl(node))
            return false;
        try {
            node.setCoordinateSystemType(s.coordinateSystem);
        } catch (const Kestravion::Exception&) {
            fail("Error : Could not set coordinate system\n");
            return false;
        }
        m_context.releaseControl(Node(node));
    }
    // Connected after the settings, so a refused setting returns without leaving handlers
    // attached. stop disconnects the same three.
    node.newSampleReceivedEvent().connect(handler<DepthSampleHandler>(this, &Manager::onNewDepthSample));
    node.buttonPressedEvent().connect(handler<ButtonPressedHandler>(this, &Manager::onButtonPressed));
    node.buttonReleasedEvent().connect(handler<ButtonReleasedHandler>(this, &Manager::onButtonReleased));
    // The frame size and range are stored with the node's statistics, using the configuration as
    // it was finally applied.
    FrameFormat_toResolution(configuration.frameFormat, &stats.width, &stats.height);
    stats.range = node.getRange();
    return true;
}

bool BenchmarkDeviceManager::configureColorNode(Device device, ColorNode node, NodeStats& stats)
{
    const BenchmarkSettings& s = m_settings;
    ColorNode::Configuration configuration;
    if (!readConfiguration(node, s.colorEnabled, "color", configuration)) {
        std::printf("\n Color Node streaming disabled\n");
        return false;
    }
    std::printf("\n Available configurations:\n");
    for (const ColorNode::Configuration& c : node.getConfigurations())
        std::printf("    %s [%s], %d fps, Power Line Frequency: %s\n", frameFormatName(c.frameFormat).c_str(),
                    CompressionType_toString(c.compression).c_str(), c.framerate,
                    PowerLineFrequency_toString(c.powerLineFrequency).c_str());
    node.setEnableColorMap(true);

    // A compression setting of -1 means none was given, so 0 counts as a real choice and must not
    // be tested like the frame rate.
    const bool change = s.colorFrameRate > 0 || s.colorFrameFormat != FRAME_FORMAT_UNKNOWN ||
                        s.compressionType != -1 || s.powerLineFrequency > 0;
    if (s.colorFrameRate > 0)
        configuration.framerate = s.colorFrameRate;
    if (s.colorFrameFormat != FRAME_FORMAT_UNKNOWN)
        configuration.frameFormat = s.colorFrameFormat;
    if (s.compressionType != -1)
        configuration.compression = static_cast<CompressionType>(s.compressionType);
    // The setting is in hertz and is mapped to the library's code: 50 selects the 50 Hz value and
    // any other positive number the 60 Hz one.
    if (s.powerLineFrequency > 0)
        configuration.powerLineFrequency =
                s.powerLineFrequency == 50 ? POWER_LINE_FREQUENCY_50HZ : POWER_LINE_FREQUENCY_60HZ;
    if (change) {
        if (!takeControl(node))
            return false;
        try {
            node.setConfiguration(configuration);
        } catch (const std::exception&) {
            fail(formatText("Incorrect configuration :\n - Frame format: %s\n - Frame rate: %d fps\n"
                            " - Compression: %s\n - Power line frequency: %s\n",
                            frameFormatName(configuration.frameFormat).c_str(), configuration.framerate,
                            CompressionType_toString(configuration.compression).c_str(),
                            powerLineName(configuration.powerLineFrequency)));
            return false;
        }
        m_context.releaseControl(Node(node));
    }
    const Device::Model model = device.getModel();
    // The compressed-data switch is touched only on these models and only when the final
    // configuration is MJPEG, so this has to come after the overrides.
    const bool compressingModel = model == Device::MODEL_KV160 || model == Device::MODEL_KV170 ||
                                  model == Device::MODEL_VR4410 || model == Device::MODEL_KV175;
    if (compressingModel && configuration.compression == COMPRESSION_TYPE_MJPEG)
        node.setEnableCompressedData(s.exposeCompressed);
    std::printf("\n Color node streaming enabled - current configuration:\n");
    std::fputs(colorConfigurationLine(configuration).c_str(), stdout);
    // Connected once the configuration has been accepted; a refused one has already returned.
    node.newSampleReceivedEvent().connect(handler<ColorSampleHandler>(this, &Manager::onNewColorSample));
    FrameFormat_toResolution(configuration.frameFormat, &stats.width, &stats.height);
    return true;
}

bool BenchmarkDeviceManager::configureAudioNode(AudioNode node)
{
    const BenchmarkSettings& s = m_settings;
    AudioNode::Configuration configuration;
    if (!readConfiguration(node, s.audioEnabled, "audio", configuration)) {
        std::printf("\n Audio Node streaming disabled\n");
        return false;
    }
    std::printf("\n Available configurations:\n");
    for (const AudioNode::Configuration& c : node.getConfigurations())
        std::printf("    %d bits/sample, %d channels, Sample rate: %d Hz\n", c.bitsPerSample, c.channels,
                    c.sampleRate);

    const bool change = s.audioSampleRate > 0 || s.audioChannels != 0;
    if (s.audioSampleRate > 0)
        configuration.sampleRate = s.audioSampleRate;
    if (s.audioChannels != 0)
        configuration.channels = s.audioChannels;
    // A level or mute request alone also enters here; the configuration is then written back
    // unchanged. One control request covers the configuration, the level and the mute.
    if (change || s.audioLevel != -1 || s.audioMute) {
        if (!takeControl(node))
            return false;
        try {
            node.setConfiguration(configuration);
        } catch (const Kestravion::Exception&) {
            fail(formatText("Incorrect configuration :\n - Sample rate: %dHz\n - Bits per sample: %d\n"
                            " - Channels: %d\n",
                            configuration.sampleRate, configuration.bitsPerSample, configuration.channels));
            return false;
        }
        if (s.audioLevel != -1) {
            try {
                // The setting is a percentage and the mixer takes a fraction: 75 becomes 0.75.
                // Zero is a valid level, hence -1 for "not given".
                node.setInputMixerLevel(static_cast<float>(s.audioLevel) / 100.0F);
            } catch (const Kestravion::Exception& e) {
                fail(formatText("Could not set input mixer level : %s (%f%%)\n", e.what(),
                                static_cast<double>(s.audioLevel)));
                return false;
            }
        }
        if (s.audioMute) {
            try {
                node.setMute(true);
            } catch (const Kestravion::Exception& e) {
                fail(formatText("Could not mute audio node : %s\n", e.what()));
                return false;
            }
        }
        m_context.releaseControl(Node(node));
    }
    std::printf("\n Audio node streaming enabled - current configuration:\n");
    std::printf("    %d bits/sample, %d channels, Sample rate: %d Hz\n", configuration.bitsPerSample,
                configuration.channels, configuration.sampleRate);
    node.newSampleReceivedEvent().connect(handler<AudioSampleHandler>(this, &Manager::onNewAudioSample));
    return true;
}

void BenchmarkDeviceManager::exportCalibrationYaml(Device device, DepthNode)
{
    // Built in memory first, so a calibration that cannot be read leaves an existing file
    // untouched. Problems in this method are only printed; they change neither the exit status nor
    // the streaming.
    std::ostringstream document;
    try {
        writeCalibrationYaml(document, device);
    } catch (const Kestravion::Exception& e) {
        std::printf("\n Could not generate YAML file for this node: %s\n", e.getMessage().c_str());
        return;
    }
    // Truncates, so with several depth nodes the last one exported is what remains.
    std::ofstream file(m_settings.yamlPath, std::ios::out | std::ios::trunc);
    if (!file) {
        std::printf("\n Could not create file %s\n", m_settings.yamlPath.c_str());
        return;
    }
    file << document.str();
    // Closed explicitly before the test, because buffered text may reach the disk only now and the
    // destructor would hide an error.
    file.close();
    if (!file) {
        std::printf("\n Could not create file %s\n", m_settings.yamlPath.c_str());
        return;
    }
    std::printf("\n \"%s\" successfully written\n", m_settings.yamlPath.c_str());
}

} // namespace Benchmark
