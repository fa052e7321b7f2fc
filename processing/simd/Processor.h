// The depth processor base: the node's settings, every calibration table, the per-pixel work buffers and
// filter states that the passes share, the lock that serialises table rebuilds with frames, and the factory
// that picks an instruction-set level.
#pragma once

#include "foundation/threads/RecursiveMutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "processing/calibration/CyclicErrorCorrectionTable.h"
#include "processing/calibration/TemperatureDriftCompensation.h"
#include "processing/simd/FramePass.h"
#include "processing/simd/OutputMaps.h"
#include "processing/simd/ProcessorSettings.h"

#include <Kestravion/Values.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The filter library's states, which the processor holds by handle only.
class ShampooData;
struct TapFilterData;
struct ConfidenceTapFilterData;

namespace Kestravion::Calc {

struct FilterKernels;
struct ChunkDecoding;
struct OutputWalkCall;
class ProcessorInternals;

struct FreeDeleter
{
    void operator()(void* block) const { std::free(block); }
};

// A pixel buffer from posix_memalign, released with free.
template <typename T>
using AlignedBuffer = std::unique_ptr<T[], FreeDeleter>;

// count entries aligned to alignment bytes; throws std::bad_alloc when memory is short or the size
// overflows, so no pass is ever handed a null map.
void* allocateAlignedBytes(std::size_t count, std::size_t entrySize, std::size_t alignment);

template <typename T>
AlignedBuffer<T> allocateAligned(std::size_t count, std::size_t alignment = 32)
{
    return AlignedBuffer<T>(static_cast<T*>(allocateAlignedBytes(count, sizeof(T), alignment)));
}

// Work state of the EPAR1 smoothing stage of the main pass.
struct SmoothingWork
{
    int width = 0;
    int height = 0;
    AlignedBuffer<std::int16_t> buffer1;
    AlignedBuffer<std::int16_t> buffer2;
    AlignedBuffer<std::int16_t> buffer3;
};

struct TapFilterState
{
    TapFilterData* handle = nullptr;
    int width = 0;
    int height = 0;
};

struct ConfidenceTapFilterState
{
    ConfidenceTapFilterData* handle = nullptr;
    int width = 0;
    int height = 0;
    std::int16_t parameters[4] = {};
};

// Threads: the owner (the depth data processor) holds lock() across a whole frame, from its first pass to
// its last, so that no table is rebuilt under a frame in flight. Every rebuild (configure,
// setCameraParameters, selectFrequency, selectCombinedCalibration, selectLaser, drift compensation) takes
// the lock itself; it is recursive, so the owner may also rebuild from inside a frame (dealiasing and frame
// metadata do). The passes and the getters require the lock held. Lock order: node server's data-buffer
// lock, data processor, this lock.
//
// What holds across frames comes in through configure; what one frame or call chooses (the words' format,
// the phase offset, what dealiasing changes) is the FramePass argument of the decoding calls.
class Processor
{
public:
    Processor(std::uint32_t flagsLow, std::uint32_t flagsHigh);
    virtual ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    Utils::Threading::RecursiveMutex& lock() KESTRAVION_RETURN_CAPABILITY(_lock) { return _lock; }

    // Settings and tables. configure refuses, with ConfigurationException and nothing changed, a size that
    // is not positive, exceeds 32767 in width or height, a width not a multiple of 4 or a pixel count not a
    // multiple of 16. configure and setCameraParameters throw std::bad_alloc when a buffer cannot be had;
    // the processor then holds no frame-sized buffer and a pixel count of 0 (the passes write nothing)
    // until the next successful configure. Of two filters that cannot run together the settings keep one
    // (the edge-preserving smoother before Shampoo, the confidence-tap filter before the tap filter).
    void configure(const ProcessorSettings& settings);
    void setCameraParameters(const StereoCameraParameters& parameters);
    // Builds the ray tables of the parameters, unless they are those of the tables in use at this size.
    void computeRayPlanes(const StereoCameraParameters& parameters);
    void loadSystemCalibration();
    void loadGradientCalibration();
    bool loadGradientCalibrationFile();
    bool buildGradientTable(std::int16_t* table, const ROM::GradientDistortionCorrectionData& record);
    bool computeGradientTable(std::int16_t* table, int width, int height,
                              const ROM::GradientDistortionCorrectionData& coefficients, int columns);
    // The laser temperature of the readings, refined within a degree (the interpolator's state moves).
    float interpolateLaserTemperature(const SensorValueArray& readings);
    // Moves the phase offset of the next framePass() by the temperature drift of the frame's readings.
    void compensateDrift(const SensorValueArray& readings);
    void selectFrequency(float mhz);
    // The tables of the combined frame of two frequencies: the third cyclic-error table, no gradient.
    void selectCombinedCalibration();
    void allocateFilterBuffers() KESTRAVION_REQUIRES(_lock);
    void releaseFilterBuffers() KESTRAVION_REQUIRES(_lock);
    // fx the depth camera's focal length; the scale stays within 1 ... 32767 whatever fx is.
    void setupPhaseSmoothing(float fx) KESTRAVION_REQUIRES(_lock);

    // The configured stream's pass: its format, threshold and range, the drift-compensated phase offset,
    // filters on, mirroring as configured.
    FramePass framePass() const KESTRAVION_REQUIRES(_lock);
    // The settings record of the last configuration (with the filter conflicts resolved).
    const DepthProcessorData& settings() const KESTRAVION_REQUIRES(_lock) { return _processorData; }
    // The pixels each pass writes: 0 until a configuration succeeds.
    int pixelCount() const KESTRAVION_REQUIRES(_lock) { return _pixelCount; }
    // Whether the ray tables of the camera parameters are there: the vertex and UV passes need them.
    bool hasRayTables() const KESTRAVION_REQUIRES(_lock) { return _rayPlanes != nullptr; }

    // The passes (the instruction-set classes implement them). The caller holds lock().
    virtual void processRawFrame(const FramePass& pass, const std::uint16_t* raw,
                                 const std::uint16_t* secondRaw, std::int16_t* confidence,
                                 std::int16_t* phase, float* vertexPlanes) KESTRAVION_REQUIRES(_lock) = 0;
    // The main pass into outputs.planes and then every output map of outputs, in one walk over the maps: the
    // same maps as processRawFrame into outputs.planes followed by writeOutputMaps(outputs).
    virtual void processRawFrame(const FramePass& pass, const std::uint16_t* raw,
                                 const std::uint16_t* secondRaw, std::int16_t* confidence,
                                 std::int16_t* phase, const OutputMaps& outputs)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void extractUpperNibbles(const FramePass& pass, const std::uint16_t* raw, const void* ignored,
                                     std::uint16_t* out) KESTRAVION_REQUIRES(_lock) = 0;
    virtual void convertVerticesToMillimetres(const float* planes, std::int16_t* out)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void interleaveVertices(const std::int16_t* planes, Vertex* out) KESTRAVION_REQUIRES(_lock) = 0;
    virtual void interleaveFPVertices(const float* planes, FPVertex* out) KESTRAVION_REQUIRES(_lock) = 0;
    virtual void computeUVMap(const float* planes, UV* out, const StereoCameraParameters* parameters)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void smoothPhaseMap(std::int16_t* phase) KESTRAVION_REQUIRES(_lock) = 0;
    // Every output map of a frame; the level classes write them in one walk over the planes. This form runs
    // the single passes one after another (interleaveFPVertices, computeUVMap, convertVerticesToMillimetres,
    // interleaveVertices) with the flips between them, and is what the walk must equal bit for bit.
    virtual void writeOutputMaps(const OutputMaps& maps) KESTRAVION_REQUIRES(_lock);
    virtual void extractMetadataBits(const std::int16_t* raw, std::uint8_t* out, int wordOffset,
                                     unsigned count) KESTRAVION_REQUIRES(_lock) = 0;
    virtual void decodePhaseConfidenceFrame(const FramePass& pass, const std::uint16_t* raw,
                                            std::int16_t* confidence, std::int16_t* phase)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void computeFPVertexPlanes(const std::int16_t* phase, float* planes)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void computeDepthMap(const std::int16_t* phase, std::int16_t* depth)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void deinterleaveBlocks(const std::int16_t* source, std::int16_t* destination)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void deinterleaveBlocksScalar(const std::int16_t* source, std::int16_t* destination)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void accumulateSubFrame(const std::int16_t* raw, std::int16_t* accumulators, std::int8_t* counts)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual bool shouldRestartAccumulation(int rawWord, int accumulator, int count) = 0;
    virtual void computeIQ(const std::int16_t* accumulators, std::int16_t* iq) KESTRAVION_REQUIRES(_lock) = 0;
    virtual void computeIQScalar(const std::int16_t* accumulators, std::int16_t* iq)
            KESTRAVION_REQUIRES(_lock) = 0;
    virtual void setLaserGeometry(const std::vector<LaserPosition>* positions, const float* pixelSize,
                                  const IntrinsicParameters* depthIntrinsics) KESTRAVION_REQUIRES(_lock) = 0;
    // Takes the lock itself: the owner calls it when a configuration is applied and from frame metadata.
    virtual void selectLaser(int activeLaser) = 0;

    // Feature queries, for callers other than the factory.
    static void getCpuIdRegisters(int& eax, int& ebx, int& ecx, int& edx);
    static bool isAvxStateEnabled();
    // SSE, SSE2, SSSE3, SSE4.1, SSE4.2 and AVX usable, in this order.
    static void queryCpuFeatures(bool* features);

private:
    // The level classes run their passes over these tables and buffers, and the filter stage over the
    // work buffers; white-box tests and fuzz targets read them and plant tables of their own making through
    // ProcessorInternals, which lives beside them and never in the library.
    template <typename Level>
    friend class DepthProcessor;
    class FilterChain;
    friend void filterAndOutput(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                                std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes,
                                bool phaseWordCodes) KESTRAVION_REQUIRES(p._lock);
    friend void filterPhase(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                            std::int16_t* confidence, std::int16_t* phase) KESTRAVION_REQUIRES(p._lock);
    friend void finishMainPass(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                               std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes,
                               bool interimCodes, bool phaseWordCodes, const ChunkDecoding* decode,
                               const OutputWalkCall* walk) KESTRAVION_REQUIRES(p._lock);
    friend class ProcessorInternals;

    void releaseFrameBuffers() KESTRAVION_REQUIRES(_lock);

    Utils::Threading::RecursiveMutex _lock;

    DepthProcessorData _processorData KESTRAVION_GUARDED_BY(_lock);
    bool _mirrorOutput KESTRAVION_GUARDED_BY(_lock) = false;
    int _pixelCount KESTRAVION_GUARDED_BY(_lock) = 0;
    // The phase offsets and run counter of the drift compensation, and the laser temperature interpolator.
    DriftCompensationState _drift KESTRAVION_GUARDED_BY(_lock);
    LaserTemperatureState _laserTemperature KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<float> _rayPlanes KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<float> _colorRayPlanes KESTRAVION_GUARDED_BY(_lock);
    // The camera parameters the ray tables were built from, for the frame size of the settings; the tables
    // are dropped whenever the size changes.
    StereoCameraParameters _rayParameters KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _gradientTable1 KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _gradientTable2 KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _gradientTable3 KESTRAVION_GUARDED_BY(_lock);
    std::int16_t* _activeGradientTable KESTRAVION_GUARDED_BY(_lock) = nullptr;
    CyclicErrorCorrectionTable _cyclicErrorTable1 KESTRAVION_GUARDED_BY(_lock);
    CyclicErrorCorrectionTable _cyclicErrorTable2 KESTRAVION_GUARDED_BY(_lock);
    CyclicErrorCorrectionTable _cyclicErrorTable3 KESTRAVION_GUARDED_BY(_lock);
    CyclicErrorCorrectionTable* _activeCyclicErrorTable KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _flagMaskA KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _lowConfidenceMask KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _saturationMask KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _flagMaskB KESTRAVION_GUARDED_BY(_lock);
    std::unique_ptr<SmoothingWork> _smoothingWork KESTRAVION_GUARDED_BY(_lock);
    ShampooData* _shampooHandle KESTRAVION_GUARDED_BY(_lock) = nullptr;
    AlignedBuffer<float> _shampooBuffer1 KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<float> _shampooBuffer2 KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<float> _shampooBuffer3 KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<float> _shampooBuffer4 KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<float> _shampooBuffer5 KESTRAVION_GUARDED_BY(_lock);
    std::unique_ptr<TapFilterState> _tapFilter KESTRAVION_GUARDED_BY(_lock);
    std::unique_ptr<ConfidenceTapFilterState> _confidenceTapFilter KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _auxPhaseBuffer KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _smoothingTemp KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _acosTable KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int32_t> _smoothingBuffer KESTRAVION_GUARDED_BY(_lock);
    AlignedBuffer<std::int16_t> _smoothingBuffer16 KESTRAVION_GUARDED_BY(_lock);
    int _smoothingScale KESTRAVION_GUARDED_BY(_lock) = 0;
};

// The processor's compensateDrift, called before the frame's passes; a null processor is ignored.
void setTemperatureDriftCompensation(Processor* processor, const SensorValueArray& readings);

// The depth processor of the best level that the processor, the operating system and
// "KESTRAVION_SIMD_MAX_LEVEL" (read at every call) allow; null when none applies. flags are handed on to the
// class and not used.
std::unique_ptr<Processor> createProcessor(std::uint64_t flags);

} // namespace Kestravion::Calc
