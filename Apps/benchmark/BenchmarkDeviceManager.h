// The benchmark's working object: the context, the devices and nodes it configures and streams, the
// per-node statistics and the output files.
#pragma once

#include "BenchmarkSettings.h"
#include "NodeStats.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include "foundation/serialisation/WaveWriter.h"
#include "foundation/system/RecordFile.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Benchmark {

// Thrown to end the program with a status once its message is printed, for the failures that end the
// process (a context that cannot be created, a node that cannot be registered or started). main() catches it
// after the manager's own shut-down.
class RunAbort : public std::runtime_error
{
public:
    explicit RunAbort(int status)
        : std::runtime_error("benchmark run aborted")
        , status(status)
    {}
    int status;
};

// Everything here runs on the main thread: start, run and stop are called by main(), and every event
// handler runs on the thread of Context::run, which run() enters on the same thread. Nothing is locked.
// The keyboard thread only gets a copy of the context (getContext).
class BenchmarkDeviceManager
{
public:
    explicit BenchmarkDeviceManager(BenchmarkSettings settings);
    virtual ~BenchmarkDeviceManager();
    BenchmarkDeviceManager(const BenchmarkDeviceManager&) = delete;
    BenchmarkDeviceManager& operator=(const BenchmarkDeviceManager&) = delete;

    // Creates the context, announces the devices and nodes present and starts streaming the enabled ones.
    // A context that cannot be created: "Couldn't create Context : ..." on standard error and RunAbort(255).
    void start();
    // start(), then, unless a node's configuration failed, the event loop until a key, the sample limit, a
    // failure or a write error ends it; stop() is the caller's, once it has seen the loop end. An exception
    // out of the loop (the server gone) is printed on standard error and makes the status 255.
    void run();
    // Undoes start and the handlers; a second call does nothing.
    void stop();

    Kestravion::Context getContext() const { return m_context; }
    BenchmarkSettings& settings() { return m_settings; }
    // 0, or the status the run ended with: 1 after a write error, 255 after a failed configuration, a frame
    // that could not be mapped or a failed loop.
    int exitStatus() const { return m_exitStatus; }

    // The output files, opened by main() once the command line is known to be good.
    Kestravion::Utils::RecordFile depthCsv;
    Kestravion::Utils::RecordFile depthRaw;
    Kestravion::Utils::RecordFile colorRaw;
    Kestravion::Utils::RecordFile colorCsv;
    Kestravion::Utils::RecordFile audioCsv;
    Kestravion::Utils::WaveWriter waveWriter;

    // The CSV header lines of the files that are open, each on the disk at once; false when one could not be
    // written.
    bool writeCsvHeaders();
    // Each node kind's CSV file and recording cut back to the samples both hold whole (once the samples have
    // stopped, before the files close).
    void keepCommonSamples();
    // Closes the WAV file, "Warning : error closing wave file (...)" when the close fails.
    void closeWaveFile();

    // Event handlers, connected by start and onNodeAdded, disconnected by stop.
    void onDeviceAdded(Kestravion::Context context, Kestravion::Device device);
    void onDeviceRemoved(Kestravion::Context context, Kestravion::Device device);
    void onNodeAdded(Kestravion::Device device, Kestravion::Node node);
    void onNodeRemoved(Kestravion::Device device, Kestravion::Node node);
    void onNewDepthSample(Kestravion::DepthNode node, Kestravion::DepthNode::NewSampleReceivedData data);
    void onNewColorSample(Kestravion::ColorNode node, Kestravion::ColorNode::NewSampleReceivedData data);
    void onNewAudioSample(Kestravion::AudioNode node, Kestravion::AudioNode::NewSampleReceivedData data);
    void onButtonPressed(Kestravion::DepthNode node, Kestravion::Depth::ButtonEventData data);
    void onButtonReleased(Kestravion::DepthNode node, Kestravion::Depth::ButtonEventData data);

    // Writes the calibration YAML document of the device to the settings' path.
    void exportCalibrationYaml(Kestravion::Device device, Kestravion::DepthNode node);

private:
    // The node kinds' configuration steps; each returns whether the node streams. A failure that ends the
    // run has set m_failed.
    bool configureDepthNode(Kestravion::DepthNode node, NodeStats& stats);
    bool configureColorNode(Kestravion::Device device, Kestravion::ColorNode node, NodeStats& stats);
    bool configureAudioNode(Kestravion::AudioNode node);
    // Control of the node for a change of its settings; false (the run failed) when refused.
    bool takeControl(const Kestravion::Node& node);
    // The separator and the message, then m_failed, status 255 and the end of the loop.
    void fail(const std::string& message);
    void quitLoop();
    // The rate line of a kind, when a period has ended.
    void measureRate(NodeStats& stats, std::int64_t now, const char* kind, bool print);
    // The end of the run after a write error: the message, the file and the other file of its node kind cut
    // back to the samples both hold and closed, status 1.
    void writeFailed(Kestravion::Utils::RecordFile& file);
    // The end of a node kind's files after a write error: both cut back to the samples they hold and closed.
    void closeKind(Kestravion::Utils::RecordFile& statistics, Kestravion::Utils::RecordFile& recording);
    void closeAudioFiles();
    // The end of the run after a sample whose maps could not be mapped (fetch raised std::bad_alloc, which
    // the API raises for a frame's shared memory it cannot map): the message on standard error, status 255.
    // False then; the samples that follow are passed over.
    template <typename Fetch>
    bool fetched(const char* kind, Fetch fetch);
    void endAtSampleLimit(const NodeStats& stats);
    // The dropped-sample and counting steps common to every kind, and the clear screen; the sample's
    // dropped value as the files and lines show it (0 in quiet mode).
    std::int32_t countSample(NodeStats& stats, std::int64_t now, std::int32_t dropped,
                             std::int32_t cumulative);
    // A statistics row or record written, or the run ended by its failure.
    bool written(bool succeeded, Kestravion::Utils::RecordFile& file);
    NodeStats* findNodeStats(const Kestravion::Node& node);

    BenchmarkSettings m_settings;
    Kestravion::Context m_context;
    std::vector<Kestravion::Device> m_devices;
    std::vector<std::unique_ptr<NodeStats>> m_nodeStats;
    bool m_started = false;
    bool m_streaming = false;
    bool m_failed = false;
    bool m_frameNotMapped = false;
    std::int64_t m_firstEventTime = -1;
    int m_exitStatus = 0;
};

} // namespace Benchmark
