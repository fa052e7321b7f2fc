// Calc::DepthNodeDataProcessor: turns a depth node's raw frames into the depth, vertex and UV maps of the
// contexts' output buffers.
#pragma once

#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "processing/DataProcessor.h"
#include "processing/DualFrequencyFrames.h"
#include "processing/PixelBinning.h"
#include "processing/ProcessorHost.h"
#include "processing/RawScratch.h"
#include "processing/simd/Processor.h"

#include <Kestravion/Values.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Kestravion::Calc {

// Two paths. The raw path (the usual one) decodes raw frames of the configured FourCC: sub-frames of phase
// steps are integrated, dual-frequency frames accumulated over runs and dealiased, I/Q samples binned, then
// the depth processor's main pass makes phase, confidence and the floating-point planes. The direct path
// (cameras whose descriptor sets depth flag 0x40000) gets finished phase-and-confidence frames. Both derive
// the vertex, depth and UV maps from there, into seven regions of the context's pool buffer (phase,
// confidence, UV, vertices, floating-point vertices, planar vertices, floating-point planar vertices; each
// at the previous one's start plus its capacity rounded up to 32 bytes).
//
// A frame is converted once with one configuration: m_mutex, then the depth processor's lock, are held
// across the whole conversion and across every configuration call. A configuration that the frame itself
// selects (its metadata's section UID, its mode bit) comes back into setProcessorData on the converting
// thread; it applies to that frame when the pixel count and the FourCC stay, and otherwise the frame is not
// ready and the new configuration starts with the next one. A frame that cannot be converted whole (too
// short, a FourCC no pass decodes, regions that do not fit, an exception from a pass or a callback) is
// marked not ready and names no buffer: no earlier frame's maps are ever delivered as new. A map the frame
// did not compute is reported with size 0.
//
// Threads: processFrame on a context's dispatch thread, the configuration calls on the node's property or
// configuration thread, each with the node's data-buffer lock held. Lock order: node's data-buffer lock,
// m_mutex, the depth processor's lock.
class DepthNodeDataProcessor : public DataProcessor
{
public:
    // Depth flag of the cameras that deliver finished phase-and-confidence frames.
    static constexpr std::uint64_t phaseFramesFlag = 0x40000;
    // Device capability of the cameras with an IMU board.
    static constexpr std::uint32_t imuBoardCapability = 0x10;
    // The longest accumulation run and sub-frame cycle: counters are single signed bytes.
    static constexpr int maxRunLength = 127;

    // Flags and capabilities of the node's descriptor: the depth processor of the machine's level.
    DepthNodeDataProcessor(ProcessorHost& host, std::uint64_t depthFlags, std::uint32_t deviceCapabilities);
    // For tests: a given depth processor, or none.
    DepthNodeDataProcessor(ProcessorHost& host, std::unique_ptr<Processor> processor,
                           std::uint64_t depthFlags, std::uint32_t deviceCapabilities);
    ~DepthNodeDataProcessor() override;

    // Applies a configuration. ConfigurationException, nothing changed, for an accumulation run above 127
    // frames, a sub-frame count outside 1 ... 127, dealiasing with a frequency that is not positive and
    // finite, or a size the depth processor refuses; ConfigurationException, frames not ready until the next
    // configuration that succeeds, without a depth processor or when scratch cannot be had.
    void setProcessorData(const DepthProcessorData& data) override;
    // Takes the wanted maps and adds the ones they are derived from.
    void updateProcessorData(const DepthProcessorData& data) override;
    // Kept for every output record; reaches the depth processor once configured, whose tables are rebuilt
    // for the laser selected.
    void setCameraParameters(StereoCameraParameters parameters) override;

    void skipFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) override;
    // Never throws.
    void processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) override;

    // The maps the next frames compute, after the closure.
    EnabledOutputMaps enabledMaps() const;
    Processor* processor() const { return m_processor.get(); }

private:
    // What a pool buffer holds: maps of the frame (with each map's size), no data (a frame that only fed an
    // accumulation) or nothing valid.
    enum class Verdict
    {
        maps,
        noData,
        notReady,
    };
    struct Result
    {
        Verdict verdict = Verdict::notReady;
        std::array<std::int32_t, DepthDataBuffer::mapCount> sizes{};
    };
    struct Regions;
    using RegionOffsets = std::array<std::int64_t, DepthDataBuffer::mapCount>;
    using RegionFlags = std::array<bool, DepthDataBuffer::mapCount>;

    // The regions the configuration's frames write, reserved in the context's buffer before each frame.
    void reserveOutput(int index, const DataBuffer* dataBuffer, const RawFrame& frame) override;
    Result convert(DepthDataBuffer& record, RawFrame& frame) KESTRAVION_REQUIRES(m_mutex);
    // Where each region of the record's pool buffer starts, by map; none, with why in failure when given,
    // when a region cannot hold its map at the configuration's size or lies beyond the pool buffer.
    std::optional<RegionOffsets> regionOffsets(const DepthDataBuffer& record, std::string* failure) const
            KESTRAVION_REQUIRES(m_mutex);
    // Which maps' regions the configuration's frames write.
    RegionFlags writtenRegions() const KESTRAVION_REQUIRES(m_mutex);
    Result convertRaw(RawFrame& frame, const Regions& regions) KESTRAVION_REQUIRES(m_mutex)
            KESTRAVION_REQUIRES(m_processor->lock());
    Result convertDirect(RawFrame& frame, const Regions& regions) KESTRAVION_REQUIRES(m_mutex)
            KESTRAVION_REQUIRES(m_processor->lock());
    // The maps made after phase and confidence (vertices, UV map, the flips into left-handed coordinates),
    // with their sizes recorded in result; none when the frame makes none (no planes asked for, or no ray
    // tables for this size yet).
    std::optional<OutputMaps> outputMapsOf(const Regions& regions, Result& result)
            KESTRAVION_REQUIRES(m_mutex) KESTRAVION_REQUIRES(m_processor->lock());
    // Sub-frames of phase steps: false until a whole cycle is gathered, then first and second are its planes.
    bool integratePhaseSteps(const std::uint8_t* raw, std::uint16_t*& first, std::uint16_t*& second)
            KESTRAVION_REQUIRES(m_mutex) KESTRAVION_REQUIRES(m_processor->lock());
    // False when the frame only fed an accumulation run.
    bool passAccumulationGate(RawFrame& frame, std::int16_t* words) KESTRAVION_REQUIRES(m_mutex);
    // Decodes both frequencies and leaves the combined frame in first and second, and its pass in pass.
    void dealias(std::uint16_t*& first, std::uint16_t*& second, FramePass& pass) KESTRAVION_REQUIRES(m_mutex)
            KESTRAVION_REQUIRES(m_processor->lock());
    // The frame's metadata block: IMU board, buttons, configuration and laser changes, temperatures.
    void readFrameMetadata(RawFrame& frame, const std::uint8_t* raw, int rawSize) KESTRAVION_REQUIRES(m_mutex)
            KESTRAVION_REQUIRES(m_processor->lock());
    // Whether a configuration call made from inside this frame changed its pixel count or FourCC.
    bool frameOutdated() const KESTRAVION_REQUIRES(m_mutex);
    void checkSettings(const DepthProcessorData& data) const;
    void allocateScratch(const DepthProcessorData& data) KESTRAVION_REQUIRES(m_mutex);
    // The binning mode that the path, the size and the FourCC allow (the depth processor is configured with
    // it too), logging once why another one was refused.
    int effectiveBinningMode(const DepthProcessorData& data) KESTRAVION_REQUIRES(m_mutex);

    const std::unique_ptr<Processor> m_processor;
    const bool m_phaseFrames;
    const std::uint32_t m_deviceCapabilities;

    mutable Utils::Threading::RecursiveMutex m_mutex;
    DepthProcessorData m_processorData KESTRAVION_GUARDED_BY(m_mutex);
    EnabledOutputMaps m_enabledMaps KESTRAVION_GUARDED_BY(m_mutex);
    FourCC m_fourCC KESTRAVION_GUARDED_BY(m_mutex);
    // What the main pass reads for the configuration's frames, before a frame's own steps change it.
    FourCC m_processorFourCC KESTRAVION_GUARDED_BY(m_mutex);
    int m_pixelCount KESTRAVION_GUARDED_BY(m_mutex) = 0;
    StereoCameraParameters m_cameraParameters KESTRAVION_GUARDED_BY(m_mutex);
    DualFrequencyFrames::Thresholds m_thresholds KESTRAVION_GUARDED_BY(m_mutex){};
    int m_binningMode KESTRAVION_GUARDED_BY(m_mutex) = 0;
    int m_accumulatedFrameCount KESTRAVION_GUARDED_BY(m_mutex) = 0;
    int m_lastModeBit KESTRAVION_GUARDED_BY(m_mutex) = 0;
    int m_phaseStepCount KESTRAVION_GUARDED_BY(m_mutex) = 0;
    bool m_configured KESTRAVION_GUARDED_BY(m_mutex) = false;
    // A configuration applied whole (depth processor and scratch); frames are not ready without one.
    bool m_usable KESTRAVION_GUARDED_BY(m_mutex) = false;
    bool m_loggedFormat KESTRAVION_GUARDED_BY(m_mutex) = false;
    SensorValueArray m_sensorValues KESTRAVION_GUARDED_BY(m_mutex);
    std::uint16_t m_sectionUID KESTRAVION_GUARDED_BY(m_mutex) = 0;
    int m_laser KESTRAVION_GUARDED_BY(m_mutex) = 0;
    int m_coordinateSystemType KESTRAVION_GUARDED_BY(m_mutex) = 0;
    // The pixel count and FourCC of the frame being converted, while one is.
    bool m_inFrame KESTRAVION_GUARDED_BY(m_mutex) = false;
    int m_framePixelCount KESTRAVION_GUARDED_BY(m_mutex) = 0;
    FourCC m_frameFourCC KESTRAVION_GUARDED_BY(m_mutex);
    std::array<Result, maxBuffers> m_bufferResults KESTRAVION_GUARDED_BY(m_mutex){};

    PixelBinning m_binning KESTRAVION_GUARDED_BY(m_mutex);
    DualFrequencyFrames m_dualFrequency KESTRAVION_GUARDED_BY(m_mutex);
    RawScratch m_phaseStepFrame KESTRAVION_GUARDED_BY(m_mutex);
    RawScratch m_phaseStepSums KESTRAVION_GUARDED_BY(m_mutex);
    RawScratch m_phaseStepCounts KESTRAVION_GUARDED_BY(m_mutex);
    RawScratch m_phaseStepPlanes KESTRAVION_GUARDED_BY(m_mutex);
    RawScratch m_phaseStepIQ KESTRAVION_GUARDED_BY(m_mutex);
};

} // namespace Kestravion::Calc
