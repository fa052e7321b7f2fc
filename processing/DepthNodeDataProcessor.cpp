// Calc::DepthNodeDataProcessor: configuration, the raw and direct paths of a frame, and the output record.
#include "processing/DepthNodeDataProcessor.h"

#include "foundation/messages/ZQLogger.h"
#include "processing/ProcessedOutput.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <Kestravion/Exception.h>

#include <cmath>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace Kestravion::Calc {

namespace {

using Record = DepthDataBuffer;
using Map = DepthDataBuffer::Map;

// The temperature sensors whose readings drive the drift compensation, in registration order.
struct TemperatureSensor
{
    // The ids are the ones readFrameMetadata sets. It skips a reading whose id the sensor set does
    // not contain, so an id changed here alone would leave that temperature at its old value
    // without any message.
    std::uint32_t id;
    const char* name;
};
constexpr TemperatureSensor temperatureSensors[] = {
        {10, "Temperature Sensor A"}, {11, "Temperature Sensor B"},    {12, "Temperature Sensor C"},
        {13, "Temperature Sensor D"}, {274, "Temperature Sensor 112"}, {66, "Temperature Sensor IMU"},
};

// The regions of a pool buffer, in their order, with the record of the map each one holds and its bytes a
// pixel. The depth maps are the Z planes of the two planar regions.
struct RegionRow
{
    Map map;
    // Covers the whole region: three 2-byte planes make the 6 of planarVertices, three floats the
    // 12 of fpPlanarVertices. regionOffsets multiplies it by the pixel count to check that a
    // region holds its map, and reserveOutput to size the reservation.
    int bytesPerPixel;
};
constexpr RegionRow regionRows[] = {
        {Map::phaseMap, 2},          {Map::confidenceMap, 2}, {Map::uvMap, 8},
        {Map::vertices, 6},          {Map::fpVertices, 12},   {Map::planarVertices, 6},
        {Map::fpPlanarVertices, 12},
};

// Bytes a pixel of each map record, for the sizes reported.
constexpr int mapBytesPerPixel[Map::mapCount] = {2, 2, 2, 4, 6, 12, 6, 12, 8};

bool isFourCC(const FourCC& fourCC, Core::FourCCs code)
{
    return fourCC.code == code;
}

// Codes the main pass decodes from a raw frame of their own (dual-frequency frames only once dealiased,
// phase steps once integrated).
bool decodable(std::uint32_t code, bool dealiasing)
{
    switch (code) {
    case Core::FOURCC_PIQ:
    case Core::FOURCC_I8IQ:
    case Core::FOURCC_M8IQ:
    case Core::FOURCC_I8CP:
    case Core::FOURCC_I8CD:
    case Core::FOURCC_TI32:
    case Core::FOURCC_STLR:
    case Core::FOURCC_ABAB:
        return true;
    case Core::FOURCC_D8IQ:
        return dealiasing;
    default:
        return false;
    }
}

// Formats whose I/Q samples the binning walks take.
bool binnable(std::uint32_t code)
{
    return code == Core::FOURCC_PIQ || code == Core::FOURCC_I8IQ || code == Core::FOURCC_M8IQ ||
           code == Core::FOURCC_I8CP || code == Core::FOURCC_D8IQ;
}

void logError(const std::string& text)
{
    Utils::ScopedLogger logger;
    if (logger)
        logger->error(text);
}

} // namespace

// Where each map of one frame goes; null for a map whose region is not written this frame.
struct DepthNodeDataProcessor::Regions
{
    std::int16_t* phase = nullptr;
    std::int16_t* confidence = nullptr;
    UV* uv = nullptr;
    Vertex* vertices = nullptr;
    FPVertex* fpVertices = nullptr;
    // Three planes, one after the other, each of as many words as the frame has pixels. At 100
    // pixels the Z plane, which doubles as the depth map, starts at word 200.
    std::int16_t* planar = nullptr;
    float* fpPlanar = nullptr;
};

// Builds the depth processor from the flags and delegates. The pointer may be null:
// setProcessorData then throws, and convert gives up on the frame before using it.
DepthNodeDataProcessor::DepthNodeDataProcessor(ProcessorHost& host, std::uint64_t depthFlags,
                                               std::uint32_t deviceCapabilities)
    : DepthNodeDataProcessor(host, createProcessor(depthFlags), depthFlags, deviceCapabilities)
{}

DepthNodeDataProcessor::DepthNodeDataProcessor(ProcessorHost& host, std::unique_ptr<Processor> processor,
                                               std::uint64_t depthFlags, std::uint32_t deviceCapabilities)
    : DataProcessor(host)
    , m_processor(std::move(processor))
    , m_phaseFrames((depthFlags & phaseFramesFlag) != 0)
    , m_deviceCapabilities(deviceCapabilities)
    , m_binning(*this)
    , m_dualFrequency(*this)
{
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    // Registered with 0 so that readFrameMetadata finds the ids when the first metadata arrives.
    // Formats without a metadata block replace the whole set with the frame's own values.
    for (const TemperatureSensor& sensor : temperatureSensors)
        m_sensorValues.addSensor(SENSOR_TYPE_DEFAULT, sensor.id, sensor.name, 0.0F);
}

DepthNodeDataProcessor::~DepthNodeDataProcessor() = default;

EnabledOutputMaps DepthNodeDataProcessor::enabledMaps() const
{
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    return m_enabledMaps;
}

// Runs before setProcessorData changes anything, so settings refused here leave the earlier
// configuration in force. The limits apply per format: a long accumulation count passes for a
// format other than D8IQ, because passAccumulationGate gathers no runs for it. The sub-frame limit
// of 127 is also the largest count that the signed bytes of m_phaseStepCounts can hold.
void DepthNodeDataProcessor::checkSettings(const DepthProcessorData& data) const
{
    const std::uint32_t code = data.fourCC.code;
    if (code == Core::FOURCC_D8IQ && data.frameAccumulationCount > maxRunLength)
        throw PConfigurationException::create("an accumulation run of " +
                                              std::to_string(data.frameAccumulationCount) +
                                              " frames is longer than 127");
    if (code == Core::FOURCC_ABAB &&
        (data.microframeFilterArgs.maxCount < 1 || data.microframeFilterArgs.maxCount > maxRunLength))
        throw PConfigurationException::create("a cycle of " +
                                              std::to_string(data.microframeFilterArgs.maxCount) +
                                              " sub-frames is outside 1 ... 127");
    // dealias divides by both frequencies, so zero, a negative value, an infinity or NaN must not
    // get that far.
    const auto usable = [](float mhz) { return std::isfinite(mhz) && mhz > 0.0F; };
    if (code == Core::FOURCC_D8IQ && data.dealiasingMode != 0 &&
        (!usable(data.mf1_mhz) || !usable(data.mf2_mhz)))
        throw PConfigurationException::create("dealiasing needs two positive frequencies, not " +
                                              std::to_string(data.mf1_mhz) + " and " +
                                              std::to_string(data.mf2_mhz) + " MHz");
}

// Gives the mode that frames will really be binned with, 0 for none. An unsuitable mode is logged
// and switched off instead of failing the configuration, so the frames are then converted
// unbinned.
int DepthNodeDataProcessor::effectiveBinningMode(const DepthProcessorData& data)
{
    const BinningArgs& args = data.binningArgs;
    // Binning is a step of the raw path: finished phase frames are decoded as they come.
    if (args.mode == 0 || m_phaseFrames || !binnable(data.fourCC.code))
        return 0;
    Utils::ScopedLogger logger;
    if (args.mode != PixelBinning::fixedMode && args.mode != PixelBinning::adaptiveMode) {
        if (logger)
            logger->critical("UNSUPPORTED BINNING MODE SELECTED");
        return 0;
    }
    // A stream holds bytes a pixel / 4 samples a pixel: dual-frequency frames bin both frequencies as one
    // image of twice the height.
    const int rows = data.height * data.fourCC.bytesPerPixel / 4;
    // The blocks must tile the sample image, not the output image: a height of 172 gives 172 rows
    // at 4 bytes a pixel and 344 rows at 8.
    if (!PixelBinning::fits(args, data.width, rows)) {
        if (logger)
            logger->warning("binning mode % is off: its blocks do not tile %x% samples", args.mode,
                            data.width, rows);
        return 0;
    }
    return args.mode;
}

void DepthNodeDataProcessor::allocateScratch(const DepthProcessorData& data)
{
    const int pixels = m_pixelCount;
    const std::uint32_t code = data.fourCC.code;
    const auto count = static_cast<std::size_t>(pixels);
    bool ok = true;
    if (code == Core::FOURCC_D8IQ)
        ok = m_dualFrequency.prepare(pixels);
    // A cycle of sub-frames in progress survives a configuration of the same size.
    if (ok && code == Core::FOURCC_ABAB && m_phaseStepFrame.size() != 8 * count) {
        // The sums gathered so far belong to another frame size, so the cycle starts over along
        // with the new buffers.
        m_phaseStepCount = 0;
        // Sizes in bytes a pixel: 8 for the four 16-bit samples of a sub-frame and 8 for their
        // sums, 4 for the one-byte counts, and 4 for the I/Q pair, once interleaved and once as
        // planes.
        ok = m_phaseStepFrame.allocate(*this, 8 * count) && m_phaseStepSums.allocate(*this, 8 * count) &&
             m_phaseStepCounts.allocate(*this, 4 * count) && m_phaseStepPlanes.allocate(*this, 4 * count) &&
             m_phaseStepIQ.allocate(*this, 4 * count);
        // The size of m_phaseStepFrame alone tells whether the set is ready. If it stayed
        // allocated after a later buffer failed, the next configuration of the same size would
        // skip the allocation and use the incomplete set.
        if (!ok)
            m_phaseStepFrame.reset();
    }
    if (ok && m_binningMode != 0)
        ok = m_binning.prepare(pixels * data.fourCC.bytesPerPixel / 4);
    if (!ok)
        throw PConfigurationException::create("no scratch memory for frames of " + std::to_string(pixels) +
                                              " pixels");
}

// Applies a configuration in an order that matters: the checks, then the depth processor, then the
// members derived from both, then the scratch buffers that are sized from those members, and
// m_usable last. pixelCount is read after configure because it describes the new configuration.
void DepthNodeDataProcessor::setProcessorData(const DepthProcessorData& data)
{
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    checkSettings(data);
    if (!m_processor) {
        m_usable = false;
        throw PConfigurationException::create("no depth processor runs on this machine");
    }
    // Taken after m_mutex, the same order as in processFrame and convert. Both locks are recursive
    // because a frame being converted can lead the node to apply a new configuration on the same
    // thread, which arrives here with both already held.
    Utils::Threading::RecursiveAutoLock frameLock(m_processor->lock());
    // The depth processor gets the binning mode the frames are given, so that its filters take the walks
    // of binned frames only when the frames are binned.
    DepthProcessorData applied = data;
    applied.binningArgs.mode = effectiveBinningMode(data);
    // Decided from the stream's own format, even when binning later hands the main pass I/Q planes
    // instead.
    const bool mirrored = data.fourCC.code == Core::FOURCC_D8IQ || data.fourCC.code == Core::FOURCC_I8CP;
    try {
        m_processor->configure({applied, mirrored});
    } catch (const std::bad_alloc&) {
        m_usable = false;
        throw PConfigurationException::create("no memory for the depth processor's tables");
    }
    // Stays false until the last step has succeeded. If allocateScratch throws, the members below
    // already describe the new settings while their buffers are incomplete, and convert and
    // reserveOutput must refuse frames until a later configuration succeeds.
    m_usable = false;
    m_fourCC = data.fourCC;
    m_laser = data.activeLaser;
    m_coordinateSystemType = data.coordinateSystemType;
    m_sectionUID = data.sectionUID;
    m_processor->selectLaser(m_laser);
    m_pixelCount = m_processor->pixelCount();
    m_processorData = applied;
    m_thresholds = DualFrequencyFrames::thresholds(data.accumulationUFrameFilterArgs);
    // A run gathered under the earlier settings does not count towards the new one; the next
    // dual-frequency frame is the first of its run.
    m_accumulatedFrameCount = 0;
    m_binningMode = applied.binningArgs.mode;
    const std::uint32_t code = m_fourCC.code;
    // The format the main pass decodes, which can differ from the stream's m_fourCC. convertDirect
    // tests this one; binning is off for phase frames, so there the two are equal.
    m_processorFourCC = m_fourCC;
    // Binning hands the main pass I/Q planes.
    if (m_binningMode != 0 && (code == Core::FOURCC_I8CP || code == Core::FOURCC_D8IQ))
        m_processorFourCC = {Core::FOURCC_PIQ, false, 2};
    // Lets convert, convertDirect and convertRaw report an unsupported state once more under the
    // new configuration, after which they stay quiet again.
    m_loggedFormat = false;
    allocateScratch(data);
    updateProcessorData(data);
    // Remains true when a later configuration fails. It tells convert which message to log, and
    // setCameraParameters whether there is a configured processor to pass the parameters to.
    m_configured = true;
    m_usable = true;
    // Reached with m_inFrame set when the frame itself caused this configuration, through its mode
    // bit or its metadata. The conversion notices the change through frameOutdated once control
    // returns to it.
    if (m_inFrame && (m_pixelCount != m_framePixelCount || !(m_fourCC == m_frameFourCC)))
        logError("the frame being converted is dropped: its configuration changed the frame size or format");
}

// Completes the requested maps with the ones they are computed from, so that later code can test a
// single switch. Only enabledOutputMaps is read from data; other changed settings need
// setProcessorData.
void DepthNodeDataProcessor::updateProcessorData(const DepthProcessorData& data)
{
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    EnabledOutputMaps maps = data.enabledOutputMaps;
    // On the raw path the depth map is the Z plane of the planar vertices, so asking for it asks
    // for them. The direct path can compute that plane alone and needs no planar vertices for it.
    if (maps.doVertices || (!m_phaseFrames && maps.doDepthmap))
        maps.doVerticesPlanar = true;
    // Must follow the step above, whose doVerticesPlanar counts here. A raw-path request for
    // doDepthmap alone thus ends with doVerticesPlanar, doVerticesPlanarFP, doPhasemap and
    // doConfidence on; on the direct path the same request adds just the phase and confidence
    // maps.
    if (maps.doUVMap || maps.doDepthmapFP || maps.doVerticesFP || maps.doVerticesPlanar) {
        maps.doVerticesPlanarFP = true;
        maps.doPhasemap = true;
        maps.doConfidence = true;
    } else if (maps.doVerticesPlanarFP || maps.doConfidence || (m_phaseFrames && maps.doDepthmap)) {
        maps.doPhasemap = true;
        maps.doConfidence = true;
    } else if (maps.doPhasemap) {
        // One decode writes both maps, and writtenRegions reserves both regions from doPhasemap
        // alone.
        maps.doConfidence = true;
    }
    m_enabledMaps = maps;
}

// Stores the parameters first, so output records carry them even before a configuration exists.
// Afterwards the depth processor rebuilds its tables, and running out of memory there makes frames
// unusable until setProcessorData succeeds again.
void DepthNodeDataProcessor::setCameraParameters(StereoCameraParameters parameters)
{
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    m_cameraParameters = parameters;
    if (!m_configured || !m_processor)
        return;
    try {
        m_processor->setCameraParameters(m_cameraParameters);
    } catch (const std::bad_alloc&) {
        m_usable = false;
        throw PConfigurationException::create("no memory for the depth processor's ray tables");
    }
    // Rebuilding the tables makes the first laser's set active; the laser selected stays in force.
    m_processor->selectLaser(m_laser);
}

void DepthNodeDataProcessor::skipFrame(DataBuffer*, RawFrame& frame, bool* processed)
{
    if (processed)
        *processed = false;
    frame.setProcessed(false);
}

// Tells whether a configuration applied during the conversion has invalidated the frame, by
// comparing with what convert noted at its start. A new configuration of the same size and format
// lets the frame go on under the new settings, while a failed one is caught by m_usable.
bool DepthNodeDataProcessor::frameOutdated() const
{
    return m_pixelCount != m_framePixelCount || !(m_fourCC == m_frameFourCC) || !m_usable;
}

void DepthNodeDataProcessor::processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed)
{
    auto* record = ProcessedOutput::bind<Record>(*this, dataBuffer, frame, processed);
    if (!record)
        return;
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    const int index = getCurrentBufferIndex();
    // One result is kept for each pool buffer. A frame without raw data was converted earlier into
    // this buffer, so the conversion below is skipped and the stored verdict and sizes are
    // reported to this context as they were to the first.
    Result& result = m_bufferResults[static_cast<std::size_t>(index)];
    if (frame.getRawData()) {
        try {
            result = convert(*record, frame);
        } catch (const Exception& exception) {
            logError("depth frame not converted: " + exception.getMessage());
            // When convert throws, its assignment does not happen. Without this reset the entry
            // would still hold the verdict and sizes of the frame converted into this buffer
            // before, and they would be delivered for the failed one.
            result = Result{};
        } catch (const std::exception& exception) {
            logError(std::string("depth frame not converted: ") + exception.what());
            result = Result{};
        }
        // Kept per buffer rather than on the sample, whose not-ready flag tells the dispatch to pass it by:
        // the contexts sharing the buffer get this verdict.
        setFrameError(result.verdict == Verdict::notReady);
        // The frame went into an accumulation run or a phase-step cycle that is not finished. Its
        // completeness has to be changed before recordLastSample, which copies the frame as it
        // stands.
        if (result.verdict == Verdict::noData) {
            frame.setComplete(false);
            recordLastSample(frame);
        }
    }
    for (int map = 0; map < Map::mapCount; ++map)
        record->maps[static_cast<std::size_t>(map)].size = result.sizes[static_cast<std::size_t>(map)];
    // These fields are filled whatever the verdict, so a context also gets current settings and
    // metadata with a record that names no buffer.
    record->stereoCameraParameters = m_cameraParameters;
    record->acceleration = frame.getAccelerometerData();
    record->coordinateSystemType = m_coordinateSystemType;
    record->activeLasers = m_laser;
    record->width = m_processorData.width;
    record->height = m_processorData.height;
    record->metadata = frame.getMetadata();
    record->notReady = result.verdict == Verdict::notReady;
    if (result.verdict != Verdict::maps) {
        // The context sees no new data: a buffer still holding an earlier frame's maps is not named.
        record->timeOfArrival = frame.getTimeOfArrival();
        record->timeOfCapture = frame.getTimeOfCapture();
        record->clearBufferReference();
        // A frame without maps still counts as processed, and the caller is told so, although
        // nothing was delivered.
        frame.setProcessed(true);
        if (processed)
            *processed = true;
        return;
    }
    ProcessedOutput::deliver(*record, frame, processed, sharedMemoryId(), index, getBufferSize());
}

DepthNodeDataProcessor::Result DepthNodeDataProcessor::convert(Record& record, RawFrame& frame)
{
    if (!m_processor || !m_usable) {
        if (!m_loggedFormat)
            logError(m_configured ? "depth frames are not converted: the configuration failed"
                                  : "depth frames are not converted before a configuration");
        m_loggedFormat = true;
        return {};
    }
    Utils::Threading::RecursiveAutoLock frameLock(m_processor->lock());
    std::string failure;
    // The same function gave reserveOutput its ranges, so the addresses written here are the ones
    // that were reserved.
    const std::optional<RegionOffsets> offsets = regionOffsets(record, &failure);
    if (!offsets) {
        logError("depth frame not converted: " + failure);
        return {};
    }
    // Only the regions reserved for the frame (reserveOutput) are handed to the passes.
    const RegionFlags written = writtenRegions();
    auto* base = static_cast<std::uint8_t*>(getCurrentBuffer());
    // A region that was not reserved becomes null instead of an address, because the first write
    // to an unreserved page could raise SIGBUS when /dev/shm is full.
    const auto start = [&](Map map) { return written[map] ? base + (*offsets)[map] : nullptr; };
    Regions regions;
    regions.phase = reinterpret_cast<std::int16_t*>(start(Map::phaseMap));
    regions.confidence = reinterpret_cast<std::int16_t*>(start(Map::confidenceMap));
    regions.uv = reinterpret_cast<UV*>(start(Map::uvMap));
    regions.vertices = reinterpret_cast<Vertex*>(start(Map::vertices));
    regions.fpVertices = reinterpret_cast<FPVertex*>(start(Map::fpVertices));
    regions.planar = reinterpret_cast<std::int16_t*>(start(Map::planarVertices));
    regions.fpPlanar = reinterpret_cast<float*>(start(Map::fpPlanarVertices));

    m_inFrame = true;
    m_framePixelCount = m_pixelCount;
    m_frameFourCC = m_fourCC;
    // Clears m_inFrame on every way out, including an exception. Left set, it would make a later
    // configuration report a dropped frame when none is being converted.
    struct FrameEnd
    {
        bool& inFrame;
        ~FrameEnd() { inFrame = false; }
    } frameEnd{m_inFrame};
    return m_phaseFrames ? convertDirect(frame, regions) : convertRaw(frame, regions);
}

std::optional<DepthNodeDataProcessor::RegionOffsets>
DepthNodeDataProcessor::regionOffsets(const Record& record, std::string* failure) const
{
    // The capacities say where each region starts, whatever the frame computes; a region that does not hold
    // its map, or lies beyond the pool buffer, fails the frame before anything is written.
    const std::int64_t pixels = m_pixelCount;
    const std::int64_t bufferSize = getBufferSize();
    RegionOffsets offsets{};
    std::int64_t offset = 0;
    for (const RegionRow& row : regionRows) {
        const std::int64_t capacity = record.maps[static_cast<std::size_t>(row.map)].capacity;
        const std::int64_t needed = pixels * row.bytesPerPixel;
        // The test is made in 64 bits and covers regions whose maps are switched off as well,
        // since a region's start depends on the capacities of those before it.
        if (capacity < needed || offset + needed > bufferSize) {
            if (failure)
                *failure = "region of map " + std::to_string(row.map) + " holds " + std::to_string(capacity) +
                           " bytes at " + std::to_string(offset) + " of a " + std::to_string(bufferSize) +
                           "-byte buffer, " + std::to_string(needed) + " needed";
            return std::nullopt;
        }
        offsets[row.map] = offset;
        // Advances by the capacity, not by the bytes needed, so the layout does not move with the
        // frame. A capacity of 200 bytes puts the next region 224 bytes further on.
        offset += ProcessedOutput::roundUpTo32(capacity);
    }
    return offsets;
}

DepthNodeDataProcessor::RegionFlags DepthNodeDataProcessor::writtenRegions() const
{
    // As the paths below hand the regions to the passes: the raw path's main pass also writes the
    // floating-point planes whenever it runs, and the direct path's depth map is the Z plane of the planar
    // region.
    const EnabledOutputMaps& maps = m_enabledMaps;
    RegionFlags written{};
    written[Map::phaseMap] = written[Map::confidenceMap] = maps.doPhasemap;
    written[Map::uvMap] = maps.doUVMap;
    written[Map::vertices] = maps.doVertices;
    written[Map::fpVertices] = maps.doVerticesFP;
    // The direct path's depth map alone fills just the Z plane, but the whole planar region is
    // reserved for it.
    written[Map::planarVertices] = maps.doVerticesPlanar || maps.doDepthmap;
    // convertRaw hands the main pass this region even when no output map needs the planes, as with
    // doPhasemap alone. Dropping the second condition would turn that pointer into null.
    written[Map::fpPlanarVertices] = maps.doVerticesPlanarFP || (!m_phaseFrames && maps.doPhasemap);
    return written;
}

void DepthNodeDataProcessor::reserveOutput(int index, const DataBuffer* dataBuffer, const RawFrame&)
{
    const auto* record = dynamic_cast<const Record*>(dataBuffer);
    Utils::Threading::RecursiveAutoLock guard(m_mutex);
    // Without a record, a usable configuration or regions that fit, convert writes nothing.
    if (!record || !m_processor || !m_usable)
        return;
    const std::optional<RegionOffsets> offsets = regionOffsets(*record, nullptr);
    if (!offsets)
        return;
    const RegionFlags written = writtenRegions();
    // Reserves what the map takes, not the region's capacity. For 100 pixels the phase map's 200
    // bytes become 224 and the floating-point planes' 1200 become 1216.
    for (const RegionRow& row : regionRows) {
        if (written[row.map])
            reserveRange(index, (*offsets)[row.map],
                         ProcessedOutput::roundUpTo32(std::int64_t{m_pixelCount} * row.bytesPerPixel));
    }
}

DepthNodeDataProcessor::Result DepthNodeDataProcessor::convertDirect(RawFrame& frame, const Regions& regions)
{
    // The direct path decodes phase-and-confidence words only: a frame of another format would leave an
    // earlier frame's maps in the buffer.
    if (m_processorFourCC.code != Core::FOURCC_I8CP) {
        if (!m_loggedFormat)
            logError("depth frames of FourCC " +
                     Core::FourCCs_toString(static_cast<Core::FourCCs>(m_processorFourCC.code)) +
                     " are not decoded as phase frames");
        m_loggedFormat = true;
        return {};
    }
    const std::int64_t bytesPerPixel = m_fourCC.bytesPerPixel > 0 ? m_fourCC.bytesPerPixel : 4;
    // Both sizes bound what may be read, so the smaller one counts. At 100 pixels and 4 bytes a
    // pixel, a frame of 399 bytes is refused.
    const int rawSize = std::min(frame.getDataSize(), frame.getRawDataSize());
    if (rawSize < m_pixelCount * bytesPerPixel) {
        logError("depth frame not converted: " + std::to_string(rawSize) + " bytes, " +
                 std::to_string(m_pixelCount * bytesPerPixel) + " expected");
        return {};
    }
    const auto* raw = static_cast<const std::uint16_t*>(frame.getRawData());
    m_sensorValues = frame.getSensorValues();
    // Comes before the decode, so that the frame is corrected with its own temperatures.
    setTemperatureDriftCompensation(m_processor.get(), m_sensorValues);
    Result result{Verdict::maps, {}};
    const std::int32_t pixels = m_pixelCount;
    const bool rays = m_processor->hasRayTables();
    if (m_enabledMaps.doPhasemap) {
        m_processor->decodePhaseConfidenceFrame(m_processor->framePass(), raw, regions.confidence,
                                                regions.phase);
        result.sizes[Map::phaseMap] = 2 * pixels;
        result.sizes[Map::confidenceMap] = 2 * pixels;
    }
    // computeDepthMap reads the phase map decoded just above. updateProcessorData turns doPhasemap
    // on with doDepthmap, so that map is there. Without ray tables the depth map keeps the size it
    // has in the result, and no plane is written.
    if (m_enabledMaps.doDepthmap && rays) {
        m_processor->computeDepthMap(regions.phase, regions.planar + 2 * static_cast<std::ptrdiff_t>(pixels));
        result.sizes[Map::depthMap] = 2 * pixels;
    }
    if (m_enabledMaps.doVerticesPlanarFP && rays)
        m_processor->computeFPVertexPlanes(regions.phase, regions.fpPlanar);
    if (const std::optional<OutputMaps> outputs = outputMapsOf(regions, result))
        m_processor->writeOutputMaps(*outputs);
    return result;
}

// Collects the destinations of the enabled maps and enters their sizes in result in the same step.
// A caller that gets outputs must therefore run the pass that fills them, or the record would
// report maps nobody wrote. With no value returned, result is untouched.
std::optional<OutputMaps> DepthNodeDataProcessor::outputMapsOf(const Regions& regions, Result& result)
{
    const EnabledOutputMaps& maps = m_enabledMaps;
    // Without ray tables (no camera parameters for this size yet) the planes are not computed.
    if (!maps.doVerticesPlanarFP || !m_processor->hasRayTables())
        return std::nullopt;
    const auto pixels = static_cast<std::size_t>(m_pixelCount);
    const auto sizeOf = [pixels](Map map) {
        return static_cast<std::int32_t>(pixels) * mapBytesPerPixel[map];
    };
    OutputMaps outputs;
    outputs.planes = regions.fpPlanar;
    outputs.leftHanded = m_coordinateSystemType == COORDINATE_SYSTEM_TYPE_LEFT_HANDED;
    if (maps.doVerticesFP) {
        outputs.fpVertices = regions.fpVertices;
        result.sizes[Map::fpVertices] = sizeOf(Map::fpVertices);
    }
    if (maps.doUVMap) {
        outputs.uv = regions.uv;
        // Points at the member itself; m_mutex, held by processFrame for the whole conversion,
        // keeps the parameters from changing while the pass reads them.
        outputs.camera = &m_cameraParameters;
        result.sizes[Map::uvMap] = sizeOf(Map::uvMap);
    }
    if (maps.doVerticesPlanar) {
        outputs.millimetres = regions.planar;
        result.sizes[Map::planarVertices] = sizeOf(Map::planarVertices);
        result.sizes[Map::depthMap] = sizeOf(Map::depthMap);
        // Nesting this test loses no request, because updateProcessorData turns doVerticesPlanar
        // on whenever doVertices is set.
        if (maps.doVertices) {
            outputs.vertices = regions.vertices;
            result.sizes[Map::vertices] = sizeOf(Map::vertices);
        }
    }
    result.sizes[Map::fpPlanarVertices] = sizeOf(Map::fpPlanarVertices);
    // Has no region of its own: it is the Z plane of the floating-point planes, so it is reported
    // along with them.
    result.sizes[Map::fpDepthMap] = sizeOf(Map::fpDepthMap);
    return outputs;
}

// Adds one sub-frame to the cycle and returns false until the cycle is full; first and second are
// set only on true. They point into scratch memory that the next full cycle overwrites, so they
// serve the current frame alone.
bool DepthNodeDataProcessor::integratePhaseSteps(const std::uint8_t* raw, std::uint16_t*& first,
                                                 std::uint16_t*& second)
{
    const auto pixels = static_cast<std::size_t>(m_pixelCount);
    std::memcpy(m_phaseStepFrame.as<void>(), raw, 8 * pixels);
    m_processor->accumulateSubFrame(m_phaseStepFrame.as<std::int16_t>(), m_phaseStepSums.as<std::int16_t>(),
                                    m_phaseStepCounts.as<std::int8_t>());
    // Counts the sub-frame just added. With a maxCount of 4, the first three calls return false
    // and the fourth goes on to compute I/Q from the sums.
    if (++m_phaseStepCount < m_processorData.microframeFilterArgs.maxCount)
        return false;
    m_processor->computeIQ(m_phaseStepSums.as<std::int16_t>(), m_phaseStepIQ.as<std::int16_t>());
    m_processor->deinterleaveBlocks(m_phaseStepIQ.as<std::int16_t>(), m_phaseStepPlanes.as<std::int16_t>());
    // Cleared once computeIQ has read the sums, so that the next cycle starts from nothing.
    m_phaseStepSums.zero();
    m_phaseStepCounts.zero();
    m_phaseStepCount = 0;
    first = m_phaseStepPlanes.as<std::uint16_t>();
    second = first + pixels;
    return true;
}

// Decides whether the frame goes on to the main pass. For D8IQ and a run length of 3, the first
// two frames are accumulated, marked incomplete and held back; the third is accumulated too,
// finishRun gets its words, and the frame passes. convertRaw then reads those same words as the
// stream.
bool DepthNodeDataProcessor::passAccumulationGate(RawFrame& frame, std::int16_t* words)
{
    const int runLength = m_processorData.frameAccumulationCount;
    const bool dualFrequency = isFourCC(m_fourCC, Core::FOURCC_D8IQ);
    if (runLength > 1) {
        const int gathered = ++m_accumulatedFrameCount;
        if (gathered <= runLength) {
            // Other formats are not accumulated: each frame passes and the counter returns to 0,
            // whatever the run length.
            if (!dualFrequency) {
                m_accumulatedFrameCount = 0;
                return true;
            }
            m_dualFrequency.accumulate(words, m_thresholds,
                                       m_processorData.accumulationUFrameFilterArgs.enabled);
            if (gathered == runLength) {
                m_dualFrequency.finishRun(words, runLength);
                m_accumulatedFrameCount = 0;
                return true;
            }
            frame.setComplete(false);
            return false;
        }
    }
    // With a run length of 1 or less there is no run to finish, so a dual-frequency frame is
    // normalised by itself.
    if (dualFrequency)
        m_dualFrequency.normalise(words);
    m_accumulatedFrameCount = 0;
    return true;
}

// Turns the I/Q planes of two frequencies into one phase-and-confidence stream, and changes first,
// second and pass so that the caller's main pass reads that stream instead. The planes must lie
// one behind the other from first, since second is not read before it is replaced.
void DepthNodeDataProcessor::dealias(std::uint16_t*& first, std::uint16_t*& second, FramePass& pass)
{
    const float frequency1 = m_processorData.mf1_mhz;
    const float frequency2 = m_processorData.mf2_mhz;
    // The range shrinks as the frequency grows: 100 MHz gives about 1.499 and 75 MHz about 1.999.
    // The larger of the two, here that of 75 MHz, becomes the range of the main pass.
    const float range1 = 149896224.0F / (frequency1 * 1000000.0F);
    const float range2 = 149896224.0F / (frequency2 * 1000000.0F);
    Processor& processor = *m_processor;
    processor.lock().assertHeld();
    const auto pixels = static_cast<std::ptrdiff_t>(m_pixelCount);
    auto* planeA = reinterpret_cast<const std::uint16_t*>(first);
    // Each frequency decoded alone, without threshold or filters: their phases are compared pixel by pixel.
    FramePass single = pass;
    single.format = Core::createFourCC(Core::FOURCC_PIQ);
    single.mirror = false;
    single.confidenceThreshold = 0;
    single.filters = false;
    const std::int16_t offsets[2] = {m_processorData.calibration.m_phaseOffset1.value,
                                     m_processorData.calibration.m_phaseOffset2.value};
    const float frequencies[2] = {frequency1, frequency2};
    for (int k = 0; k < 2; ++k) {
        single.phaseOffset = offsets[k];
        processor.selectFrequency(frequencies[k]);
        // The planes are ordered by component, then by frequency. At 100 pixels the first
        // frequency reads from words 0 and 200, the second from words 100 and 300. Both decodes
        // must be done before combine, which works on their phase and confidence results.
        processor.processRawFrame(single, planeA + k * pixels, planeA + (2 + k) * pixels,
                                  m_dualFrequency.confidence(k), m_dualFrequency.phase(k), nullptr);
    }
    m_dualFrequency.combine(frequency1, frequency2);
    first = reinterpret_cast<std::uint16_t*>(m_dualFrequency.plane(0));
    // The combined stream is read in alternating blocks of eight words, so the second pointer lies
    // 8 words on and not a whole plane.
    second = first + 8;
    pass.format = Core::createFourCC(Core::FOURCC_I8CP);
    // The offset of each frequency was applied in its own decode above; applying one again would
    // shift the combined phase.
    pass.phaseOffset = 0;
    // Must come after the loop, which leaves the second frequency selected in the depth processor.
    processor.selectCombinedCalibration();
    pass.range = std::max(range1, range2);
    pass.mirror = true;
}

DepthNodeDataProcessor::Result DepthNodeDataProcessor::convertRaw(RawFrame& frame, const Regions& regions)
{
    const std::uint32_t code = m_fourCC.code;
    // A function rather than a stored value, because a configuration applied in the middle of the
    // frame can change the dealiasing mode.
    const auto dealiasing = [this, code] {
        m_mutex.assertHeld();
        return code == Core::FOURCC_D8IQ && m_processorData.dealiasingMode != 0;
    };
    if (!decodable(code, dealiasing())) {
        if (!m_loggedFormat)
            logError("depth frames of FourCC " + Core::FourCCs_toString(static_cast<Core::FourCCs>(code)) +
                     (code == Core::FOURCC_D8IQ ? " without dealiasing" : "") + " are not decoded");
        m_loggedFormat = true;
        return {};
    }
    const std::int64_t frameBytes = std::int64_t{m_pixelCount} * m_fourCC.bytesPerPixel;
    const int rawSize = std::min(frame.getDataSize(), frame.getRawDataSize());
    if (rawSize < frameBytes) {
        logError("depth frame not converted: " + std::to_string(rawSize) + " bytes, " +
                 std::to_string(frameBytes) + " expected");
        return {};
    }
    auto* raw = static_cast<std::uint8_t*>(frame.getRawData());
    if (code == Core::FOURCC_D8IQ && m_processorData.autoModeSwitchEnabled) {
        const int modeBit = raw[0] & 1;
        if (modeBit != m_lastModeBit) {
            // Noted before the host is called, so that one change of the bit leads to one request,
            // even if this frame is then dropped.
            m_lastModeBit = modeBit;
            host().applyOnTheFlyConfiguration(static_cast<std::uint8_t>(modeBit));
            // frameOutdated alone is not enough: the new configuration may keep size and format
            // but switch dealiasing off, and D8IQ frames cannot be decoded without it.
            if (frameOutdated() || !decodable(code, dealiasing()))
                return {};
        }
    }
    std::uint16_t* first = nullptr;
    std::uint16_t* second = nullptr;
    if (code == Core::FOURCC_ABAB) {
        if (!integratePhaseSteps(raw, first, second))
            return {Verdict::noData, {}};
    } else {
        // Comes after the mode switch, since a new configuration sets the run counter to 0: the
        // frame that brought the new mode is then counted as the first of the new run.
        if (!passAccumulationGate(frame, reinterpret_cast<std::int16_t*>(raw)))
            return {Verdict::noData, {}};
        first = reinterpret_cast<std::uint16_t*>(raw);
        // Half of the frame, kept on a 16-bit boundary by multiplying last: 400 bytes give an
        // offset of 200.
        second = reinterpret_cast<std::uint16_t*>(raw + frameBytes / 4 * 2);
    }
    if (code == Core::FOURCC_M8IQ) {
        // Fills m_sensorValues from the metadata block, so it must come before the drift
        // compensation below. It can also bring a new configuration through the section id, hence
        // the check that follows.
        readFrameMetadata(frame, raw, rawSize);
        if (frameOutdated())
            return {};
    } else {
        m_sensorValues = frame.getSensorValues();
    }
    setTemperatureDriftCompensation(m_processor.get(), m_sensorValues);

    Result result{Verdict::maps, {}};
    // updateProcessorData turns doPhasemap on with any map it handles, so when it is off there is
    // nothing to compute and the frame passes without map sizes.
    if (m_enabledMaps.doPhasemap) {
        // The main pass is handed the stream's words, or the I/Q planes that phase steps and binning make.
        FramePass pass = m_processor->framePass();
        pass.format = code == Core::FOURCC_ABAB ? Core::createFourCC(Core::FOURCC_PIQ) : m_processorFourCC;
        if (dealiasing()) {
            m_dualFrequency.split(reinterpret_cast<const std::int16_t*>(first));
            first = reinterpret_cast<std::uint16_t*>(m_dualFrequency.plane(0));
            second = reinterpret_cast<std::uint16_t*>(m_dualFrequency.plane(2));
        }
        // binFrame replaces first and second with its own planes when it succeeds, so the format
        // has to change with them. Binning works on I/Q samples and therefore precedes dealias,
        // which leaves phase and confidence words.
        if (m_binningMode != 0 && code != Core::FOURCC_ABAB &&
            m_binning.binFrame(m_processorData.binningArgs, m_fourCC, m_processorData.width, first, second))
            pass.format = {Core::FOURCC_PIQ, false, 2};
        if (dealiasing())
            dealias(first, second, pass);
        // The output maps are made from the float planes in the main pass's own walk over them; the phase
        // smoothing below changes the phase map alone.
        if (const std::optional<OutputMaps> outputs = outputMapsOf(regions, result))
            m_processor->processRawFrame(pass, first, second, regions.confidence, regions.phase, *outputs);
        else
            m_processor->processRawFrame(pass, first, second, regions.confidence, regions.phase,
                                         m_processor->hasRayTables() ? regions.fpPlanar : nullptr);
        if (m_processorData.enableDenoising)
            m_processor->smoothPhaseMap(regions.phase);
        // Depth-table frames carry no phase: their phase and confidence regions stay empty.
        if (code != Core::FOURCC_STLR) {
            result.sizes[Map::phaseMap] = 2 * m_pixelCount;
            result.sizes[Map::confidenceMap] = 2 * m_pixelCount;
        }
    }
    return result;
}

} // namespace Kestravion::Calc
