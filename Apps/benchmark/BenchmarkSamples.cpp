// The benchmark's sample and button handlers: counting, frame rates, console lines, character images, the
// CSV rows, the raw records and the WAV recording.
#include "BenchmarkDeviceManager.h"
#include "SampleOutput.h"

#include <Kestravion/Exception.h>
#include <Kestravion/Library.h>

#include "foundation/threads/Clock.h"

#include <cstdio>
#include <new>

namespace Benchmark {

using namespace Kestravion;

namespace {

template <typename T, typename U>
MapView<T> viewOf(const Pointer<U>& pointer, bool enabled)
{
    if (!enabled)
        return {};
    const U* data = pointer;
    return {reinterpret_cast<const T*>(data), data ? pointer.size() : 0};
}

void clearScreen()
{
    std::printf("%c[2J%c[0;0H", 27, 27);
}

} // namespace

void BenchmarkDeviceManager::measureRate(NodeStats& stats, std::int64_t time, const char* kind, bool print)
{
    if (const std::optional<FrameRate> rate = stats.measureRate(time, m_firstEventTime); rate && print) {
        std::printf("%s node frame rate: %d FPS (%d FPS avg)\n", kind, static_cast<int>(rate->rate),
                    static_cast<int>(rate->average));
        // Once a second, also when the output goes to a pipe or a file, as a watcher reads it.
        std::fflush(stdout);
    }
}

std::int32_t BenchmarkDeviceManager::countSample(NodeStats& stats, std::int64_t time, std::int32_t dropped,
                                                 std::int32_t cumulative)
{
    if (!m_settings.quiet)
        stats.totalDropped = cumulative;
    stats.count(time, m_firstEventTime);
    if (m_settings.clearScreen)
        clearScreen();
    return m_settings.quiet ? 0 : dropped;
}

bool BenchmarkDeviceManager::written(bool succeeded, Utils::RecordFile& file)
{
    if (!succeeded)
        writeFailed(file);
    return succeeded;
}

template <typename Fetch>
bool BenchmarkDeviceManager::fetched(const char* kind, Fetch fetch)
{
    if (m_frameNotMapped)
        return false;
    try {
        fetch();
        return true;
    } catch (const std::bad_alloc& e) {
        m_frameNotMapped = true;
        std::fflush(stdout);
        std::fprintf(stderr, "Couldn't map a frame of the %s node : %s\n", kind, e.what());
        m_exitStatus = 255;
        quitLoop();
        return false;
    }
}

void BenchmarkDeviceManager::endAtSampleLimit(const NodeStats& stats)
{
    if (m_settings.maxSamples > 0 && stats.frameCount >= m_settings.maxSamples)
        quitLoop();
}

void BenchmarkDeviceManager::onNewDepthSample(DepthNode node, DepthNode::NewSampleReceivedData data)
{
    const std::int64_t time = Utils::Clock::nowUs();
    NodeStats* stats = findNodeStats(node);
    if (!stats)
        return;
    const BenchmarkSettings& s = m_settings;
    DepthMaps maps;
    if (!fetched("depth", [&] {
            maps.confidence = viewOf<std::int16_t>(data.confidenceMap, s.computeConfidence);
            maps.phase = viewOf<std::int16_t>(data.phaseMap, s.computePhase);
            maps.depth = viewOf<std::int16_t>(data.depthMap, s.computeDepth);
            maps.depthFloatingPoint = viewOf<float>(data.depthMapFloatingPoint, s.computeDepthFP);
            maps.vertices = viewOf<Vertex>(data.vertices, s.computeVertices);
            maps.verticesFloatingPoint = viewOf<FPVertex>(data.verticesFloatingPoint, s.computeVerticesFP);
            maps.uv = viewOf<UV>(data.uvMap, s.computeUv);
        }))
        return;

    const std::int32_t dropped =
            countSample(*stats, time, data.droppedSampleCount, data.cumulativeDroppedSampleCount);
    if (!s.quiet)
        printDepthLine(stdout, s, *stats, maps, dropped, data.acceleration);
    measureRate(*stats, time, "Depth", true);

    const SampleTimes times{static_cast<std::int64_t>(data.timeOfCapture),
                            static_cast<std::int64_t>(data.timeOfArrival), time};
    if (depthCsv.isOpen() && !written(writeStatisticsRow(depthCsv, stats->frameCount, times, m_firstEventTime,
                                                         dropped, stats->totalDropped),
                                      depthCsv))
        return;
    if (depthRaw.isOpen() &&
        !written(writeDepthRawRecord(depthRaw, s, maps, stats->width, stats->height), depthRaw))
        return;
    endAtSampleLimit(*stats);
}

void BenchmarkDeviceManager::onNewColorSample(ColorNode node, ColorNode::NewSampleReceivedData data)
{
    const std::int64_t time = Utils::Clock::nowUs();
    NodeStats* stats = findNodeStats(node);
    if (!stats)
        return;
    const BenchmarkSettings& s = m_settings;
    int width = 0;
    int height = 0;
    try {
        FrameFormat_toResolution(data.captureConfiguration.frameFormat, &width, &height);
    } catch (const ArgumentException&) {
        // A sample of a format without a size: no pixels to show.
    }
    MapView<std::uint8_t> colorMap;
    MapView<std::uint8_t> compressed;
    if (!fetched("color", [&] {
            colorMap = viewOf<std::uint8_t>(data.colorMap, true);
            compressed = viewOf<std::uint8_t>(data.compressedData, true);
        }))
        return;
    const float ratio = static_cast<float>(colorMap.size) / static_cast<float>(compressed.size);

    const std::int32_t dropped =
            countSample(*stats, time, data.droppedSampleCount, data.cumulativeDroppedSampleCount);
    if (!s.quiet) {
        std::printf("#%3d ", stats->frameCount);
        std::printf("Color frame: data=%p, pixels=%u (dropped last=%d total=%d)",
                    static_cast<const void*>(colorMap.data), static_cast<unsigned>(width * height), dropped,
                    stats->totalDropped);
        if (s.exposeCompressed)
            std::printf(", compression ratio=%g", static_cast<double>(ratio));
        std::printf("\n");
    }
    const auto colorBytes = static_cast<std::size_t>(colorMap.size);
    // A record for every sample, an empty one too, so that the records count the CSV file's rows.
    if (colorRaw.isOpen() &&
        !written((colorBytes == 0 || colorRaw.append(colorMap.data, colorBytes)) && colorRaw.endRecord(),
                 colorRaw))
        return;
    if (s.colorAscii)
        printColorAscii(stdout, colorMap, data.captureConfiguration.compression, width, height);
    measureRate(*stats, time, "Color", !s.colorAscii);

    const SampleTimes times{static_cast<std::int64_t>(data.timeOfCapture),
                            static_cast<std::int64_t>(data.timeOfArrival), time};
    if (colorCsv.isOpen() &&
        !written(writeColorStatisticsRow(colorCsv, stats->frameCount, times, m_firstEventTime, dropped,
                                         stats->totalDropped, compressed.size, ratio),
                 colorCsv))
        return;
    endAtSampleLimit(*stats);
}

void BenchmarkDeviceManager::onNewAudioSample(AudioNode node, AudioNode::NewSampleReceivedData data)
{
    NodeStats* stats = findNodeStats(node);
    if (!stats)
        return;
    const std::int64_t time = Utils::Clock::nowUs();
    const BenchmarkSettings& s = m_settings;
    MapView<std::uint8_t> audio;
    if (!fetched("audio", [&] { audio = viewOf<std::uint8_t>(data.audioData, true); }))
        return;

    const std::int32_t dropped =
            countSample(*stats, time, data.droppedSampleCount, data.cumulativeDroppedSampleCount);
    if (!s.quiet)
        std::printf("Audio frame: data=%p, samples=%u size=%d (dropped last=%d total=%d)\n",
                    static_cast<const void*>(audio.data),
                    static_cast<unsigned>(data.captureConfiguration.sampleRate / 20), audio.size, dropped,
                    stats->totalDropped);
    measureRate(*stats, time, "Audio", true);

    const SampleTimes times{static_cast<std::int64_t>(data.timeOfCapture),
                            static_cast<std::int64_t>(data.timeOfArrival), time};
    if (audioCsv.isOpen() && !written(writeStatisticsRow(audioCsv, stats->frameCount, times, m_firstEventTime,
                                                         dropped, stats->totalDropped),
                                      audioCsv))
        return;
    if (waveWriter.isOpen() && waveWriter.write(audio.data, audio.size) != 0) {
        std::printf("Error writing to wave file!\n");
        // Its header gives the blocks that reached the file whole, which the CSV file's rows are cut back to.
        closeAudioFiles();
        if (m_exitStatus == 0)
            m_exitStatus = 1;
        quitLoop();
        return;
    }
    endAtSampleLimit(*stats);
}

void BenchmarkDeviceManager::onButtonPressed(DepthNode, Depth::ButtonEventData data)
{
    std::printf("BUTTON EVENT: Button %d ## PRESSED ## TOA %lld ##\n", static_cast<int>(data.getButtonID()),
                static_cast<long long>(data.getTimeOfArrival()));
}

void BenchmarkDeviceManager::onButtonReleased(DepthNode, Depth::ButtonEventData data)
{
    std::printf("BUTTON EVENT: Button %d ## RELEASED ## TOA %lld ##\n", static_cast<int>(data.getButtonID()),
                static_cast<long long>(data.getTimeOfArrival()));
}

} // namespace Benchmark
