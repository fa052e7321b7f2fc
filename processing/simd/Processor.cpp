// The depth processor base: construction, the settings and buffer rebuilds, and the phase smoothing set-up.
#include "processing/simd/Processor.h"

#include "processing/projection/PixelRayTables.h"

#include <Kestravion/Exception.h>

#include "ZQFilter/ShampooFilter.h"
#include "ZQFilter/TapFilter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace Kestravion::Calc {

namespace {

// Keeps a depth processor's buffers, tables and filter handles in step with its stream settings
// and camera. configure comes first: it checks and stores the frame size, from which the filter
// buffers and, later in setCameraParameters, the ray planes and smoothing buffers are sized. Both
// run under the processor's recursive lock and drop the frame buffers when memory runs out.
// writeOutputMaps then turns a frame's vertex planes into the maps asked for, and the select
// methods switch the active calibration tables between frequencies.
void flipSignBits(float* values, std::size_t count, std::size_t stride)
{
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[k * stride], sizeof bits);
        // Negates a float by its IEEE sign bit alone, so 0.0 becomes -0.0 and a NaN stays a NaN;
        // memcpy reaches the bits without breaking the aliasing rules.
        bits ^= 0x80000000U;
        std::memcpy(&values[k * stride], &bits, sizeof bits);
    }
}

// The passes walk whole blocks of 16 pixels a map and of 8 or 4 a row (636 x 480 frames have rows of 79.5
// blocks of 8), and several places read the sizes as signed 16-bit values.
constexpr int s_maximumSide = 32767;

// Throws ConfigurationException with the first rule broken, or returns. 636 x 480 passes (305280
// pixels = 19080 x 16), while 4 x 2 fails on its 8 pixels.
void refuseFrameSize(int width, int height)
{
    std::string reason;
    if (width <= 0 || height <= 0)
        reason = "width and height must be positive";
    else if (width > s_maximumSide || height > s_maximumSide)
        reason = "width and height must not exceed 32767";
    else if (width % 4 != 0)
        reason = "the width must be a multiple of 4";
    else if ((static_cast<long long>(width) * height) % 16 != 0)
        reason = "the pixel count must be a multiple of 16";
    else
        return;
    ConfigurationException error;
    error.setMessage("Depth frame size " + std::to_string(width) + "x" + std::to_string(height) +
                     " refused: " + reason);
    throw error;
}

std::size_t entries(int count)
{
    return static_cast<std::size_t>(count);
}

} // namespace

// Returns uninitialised memory that must go back through free, or throws; it never returns null.
// The division tests for overflow before count * entrySize is formed. posix_memalign also refuses
// an alignment that is not a power of two and a multiple of the pointer size, which ends in
// bad_alloc too.
void* allocateAlignedBytes(std::size_t count, std::size_t entrySize, std::size_t alignment)
{
    if (entrySize != 0 && count > std::numeric_limits<std::size_t>::max() / entrySize)
        throw std::bad_alloc();
    void* block = nullptr;
    // posix_memalign may return null for a size of zero; a one-byte block keeps "null" meaning failure.
    const std::size_t bytes = count * entrySize == 0 ? 1 : count * entrySize;
    if (posix_memalign(&block, alignment, bytes) != 0 || !block)
        throw std::bad_alloc();
    return block;
}

Processor::Processor(std::uint32_t, std::uint32_t)
    : _activeCyclicErrorTable(&_cyclicErrorTable1)
{}

Processor::~Processor()
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    // The filter library's handles are raw and need their release calls; smart pointers alone
    // would leak them.
    releaseFilterBuffers();
}

// The size is checked before anything is stored, so a refused size leaves the previous
// configuration working.
void Processor::configure(const ProcessorSettings& settings)
{
    const DepthProcessorData& data = settings.stream;
    refuseFrameSize(data.width, data.height);
    Utils::Threading::RecursiveAutoLock guard(_lock);
    // Cannot overflow an int, because both sides are at most 32767 and 32767 x 32767 is
    // 1073676289.
    const int pixelCount = data.width * data.height;
    // The pixel count is compared as well because releaseFrameBuffers sets it to 0: after a failed
    // allocation even the same size counts as new.
    if (data.width != _processorData.width || data.height != _processorData.height ||
        pixelCount != _pixelCount) {
        // Tables of the old size must not outlive it, nor those of another shape of the same pixel count:
        // the passes that need them write nothing until the camera parameters arrive for the new size.
        _rayPlanes.reset();
        _colorRayPlanes.reset();
        _smoothingBuffer.reset();
        _smoothingBuffer16.reset();
    }
    _processorData = data;
    _mirrorOutput = settings.mirrorOutput;
    _pixelCount = pixelCount;
    _drift.frameCount = 0;
    _drift.calibrationPhaseOffset = data.calibration.m_phaseOffset1.value;
    _drift.phaseOffset = _drift.calibrationPhaseOffset;
    // The two smoothers exclude each other and the edge-preserving one wins; below, the confidence
    // tap filter wins over the plain one. Only the processor's own copy of the settings changes.
    if (_processorData.eparSmootherFilterArgs.enabled && _processorData.shampooFilterArgs.enabled)
        _processorData.shampooFilterArgs.enabled = false;
    if (_processorData.tapFilterArgs.enabled && _processorData.confidenceTapFilterArgs.enabled)
        _processorData.tapFilterArgs.enabled = false;
    try {
        allocateFilterBuffers();
        loadSystemCalibration();
        loadGradientCalibration();
    } catch (const std::bad_alloc&) {
        releaseFrameBuffers();
        throw;
    }
}

FramePass Processor::framePass() const
{
    return {_processorData.fourCC,
            _processorData.confidenceThreshold,
            _drift.phaseOffset,
            _processorData.range,
            true,
            _mirrorOutput};
}

// Needs an earlier configure, whose frame size and laser positions it uses. The lock has to be
// recursive, since computeRayPlanes takes it again.
void Processor::setCameraParameters(const StereoCameraParameters& parameters)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    try {
        computeRayPlanes(parameters);
        setupPhaseSmoothing(parameters.depthIntrinsics.fx);
        loadSystemCalibration();
        loadGradientCalibration();
        setLaserGeometry(&_processorData.laserPositions, &_processorData.pixelSize,
                         &parameters.depthIntrinsics);
    } catch (const std::bad_alloc&) {
        releaseFrameBuffers();
        throw;
    }
}

// The planes hold n values each of X, Y and Z in turn. Every map is made from the planes as they
// came and gets its own sign change, so the planes must be flipped last; flipping them earlier
// would turn Y twice.
void Processor::writeOutputMaps(const OutputMaps& maps)
{
    const auto n = static_cast<std::size_t>(_pixelCount);
    if (maps.fpVertices) {
        interleaveFPVertices(maps.planes, maps.fpVertices);
        if (maps.leftHanded)
            flipSignBits(&maps.fpVertices->y, n, 3);
    }
    if (maps.uv)
        computeUVMap(maps.planes, maps.uv, maps.camera);
    if (maps.millimetres) {
        convertVerticesToMillimetres(maps.planes, maps.millimetres);
        if (maps.leftHanded) {
            std::int16_t* y = maps.millimetres + n;
            // The negation is done in int and narrowed again, so -32768 stays -32768.
            for (std::size_t k = 0; k < n; ++k)
                y[k] = static_cast<std::int16_t>(-y[k]);
        }
        // Taken from the millimetre planes after their Y was negated, so these vertices need no
        // flip of their own.
        if (maps.vertices)
            interleaveVertices(maps.millimetres, maps.vertices);
    }
    if (maps.leftHanded)
        flipSignBits(maps.planes + n, n, 1);
}

void Processor::computeRayPlanes(const StereoCameraParameters& parameters)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    // The tables of the camera in use serve until its parameters or the frame size change: building them
    // takes a good part of a second at VGA, during which the stream would stall.
    if (_rayPlanes && _colorRayPlanes && parameters == _rayParameters)
        return;
    const std::size_t n = entries(_pixelCount);
    // Frees the old tables before allocating, which keeps two sets from existing at once. If the
    // second allocation throws, the null colour table keeps the early return above from accepting
    // half a set.
    _rayPlanes.reset();
    _colorRayPlanes.reset();
    _rayPlanes = allocateAligned<float>(3 * n);
    _colorRayPlanes = allocateAligned<float>(3 * n);
    float* rays = _rayPlanes.get();
    float* colorRays = _colorRayPlanes.get();
    compute_undistorted_ray_tables(rays, rays + n, rays + 2 * n, colorRays, colorRays + n, colorRays + 2 * n,
                                   _processorData.width, _processorData.height, parameters);
    _rayParameters = parameters;
}

void Processor::selectFrequency(float mhz)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    // An exact comparison: mhz has to be the very value of mf1_mhz, and any other value selects
    // the second tables.
    const bool first = mhz == _processorData.mf1_mhz;
    _activeGradientTable = first ? _gradientTable1.get() : _gradientTable2.get();
    _activeCyclicErrorTable = first ? &_cyclicErrorTable1 : &_cyclicErrorTable2;
}

// The third set stays active until another selection; nothing here restores the earlier one.
void Processor::selectCombinedCalibration()
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    _activeCyclicErrorTable = &_cyclicErrorTable3;
    _activeGradientTable = _gradientTable3.get();
}

void Processor::allocateFilterBuffers()
{
    // Without this, a second configure would overwrite the raw Shampoo handle and leak it.
    releaseFilterBuffers();
    const std::size_t n = entries(_pixelCount);
    _lowConfidenceMask = allocateAligned<std::int16_t>(n);
    _saturationMask = allocateAligned<std::int16_t>(n);
    _flagMaskA = allocateAligned<std::int16_t>(n);
    _flagMaskB = allocateAligned<std::int16_t>(n);
    _auxPhaseBuffer = allocateAligned<std::int16_t>(n);
    _smoothingTemp = allocateAligned<std::int16_t>(n);
    _smoothingWork = std::make_unique<SmoothingWork>();
    _tapFilter = std::make_unique<TapFilterState>();
    _confidenceTapFilter = std::make_unique<ConfidenceTapFilterState>();
    _shampooBuffer1 = allocateAligned<float>(n);
    _shampooBuffer2 = allocateAligned<float>(n);
    _shampooBuffer3 = allocateAligned<float>(n);
    _shampooBuffer4 = allocateAligned<float>(n);
    _shampooBuffer5 = allocateAligned<float>(n);
    ZQFilter_ShampooFillHoles2_Initialize(&_shampooHandle, static_cast<std::uint32_t>(_processorData.width),
                                          static_cast<std::uint32_t>(_processorData.height), nullptr, nullptr,
                                          _shampooBuffer1.get(), _shampooBuffer2.get(), _shampooBuffer3.get(),
                                          _shampooBuffer4.get(), _shampooBuffer5.get());
    // A null handle is treated like a failed allocation, so configure's handler cleans up after
    // it.
    if (!_shampooHandle)
        throw std::bad_alloc();
}

// Works from any state, including a half-finished allocateFilterBuffers, and may run twice in a
// row. Shampoo's handle goes before the five buffers it was given.
void Processor::releaseFilterBuffers()
{
    if (_tapFilter && _tapFilter->handle)
        ZQFilter_TapFilter_Release(_tapFilter->handle);
    _tapFilter.reset();
    if (_confidenceTapFilter && _confidenceTapFilter->handle)
        ZQFilter_ConfidenceTapFilter_Release(_confidenceTapFilter->handle);
    _confidenceTapFilter.reset();
    _smoothingWork.reset();
    _lowConfidenceMask.reset();
    _saturationMask.reset();
    _flagMaskA.reset();
    _flagMaskB.reset();
    _auxPhaseBuffer.reset();
    _smoothingTemp.reset();
    if (_shampooHandle)
        ZQFilter_ShampooFillHoles2_Release(_shampooHandle);
    // A handle left set would be released again by the next call, for example from the destructor.
    _shampooHandle = nullptr;
    _shampooBuffer1.reset();
    _shampooBuffer2.reset();
    _shampooBuffer3.reset();
    _shampooBuffer4.reset();
    _shampooBuffer5.reset();
}

void Processor::releaseFrameBuffers()
{
    releaseFilterBuffers();
    _rayPlanes.reset();
    _colorRayPlanes.reset();
    _smoothingBuffer.reset();
    _smoothingBuffer16.reset();
    _gradientTable1.reset();
    _gradientTable2.reset();
    _gradientTable3.reset();
    // This pointer only borrows one of the gradient tables just freed and would dangle.
    _activeGradientTable = nullptr;
    _pixelCount = 0;
}

void Processor::setupPhaseSmoothing(float fx)
{
    const int width = static_cast<std::int16_t>(_processorData.width);
    const int height = static_cast<std::int16_t>(_processorData.height);
    // Three extra rows and 16 extra values: 640 x 480 gives 483 x 640 + 16 = 309136 entries.
    const std::size_t n = static_cast<std::size_t>(height + 3) * static_cast<std::size_t>(width) + 16;
    _smoothingBuffer.reset();
    _smoothingBuffer16.reset();
    _smoothingBuffer = allocateAligned<std::int32_t>(n);
    _smoothingBuffer16 = allocateAligned<std::int16_t>(n);
    // Independent of frame size and camera, so it is built once and kept. Entry i is acos(sqrt(i /
    // 1024)) in 256ths of a turn, truncated: 64 at i = 0, 42 at i = 256 and 0 at i = 1024.
    if (!_acosTable) {
        _acosTable = allocateAligned<std::int16_t>(1026, 16);
        for (int i = 0; i <= 1024; ++i)
            _acosTable[i] =
                    static_cast<std::int16_t>(std::acos(std::sqrt(i / 1024.0)) / (2.0 * M_PI) * 256.0);
        _acosTable[1025] = 0;
    }
    // A focal length of zero, below zero, not a number or tiny would give a scale of 0 (a division by zero
    // in the pass) or beyond 16 bits; the nearest scale that the pass can use stands in.
    const float scale = 32768.0F / fx + 0.5F;
    // Written as a negation so that a NaN scale also lands here instead of reaching the integer
    // cast. An fx of 500 gives 66.036 and so 66; an fx of 0 gives infinity and so 32767; a
    // negative fx gives 1.
    if (!(scale >= 1.0F))
        _smoothingScale = 1;
    else if (scale >= 32767.0F)
        _smoothingScale = 32767;
    else
        _smoothingScale = static_cast<int>(static_cast<std::uint32_t>(scale));
}

} // namespace Kestravion::Calc
