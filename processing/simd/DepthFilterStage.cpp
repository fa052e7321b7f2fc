// The filter chain, the output codes and the mirroring of the main pass, shared by the five depth processor
// classes: the filter library's calls and the order of the steps are the same at every level; only the
// per-pixel kernels differ.
#include "processing/simd/DepthFilterStage.h"

#include "ZQFilter/AR1Smoothing.h"
#include "ZQFilter/ConfidenceFilter.h"
#include "ZQFilter/EPAR1Smoothing.h"
#include "ZQFilter/ImageGeometry.h"
#include "ZQFilter/ShampooFilter.h"
#include "ZQFilter/TapFilter.h"
#include "ZQFilter/src/TapFilterBinding.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace Kestravion::Calc {

const FilterKernels& filterKernelsOfLevel(int level)
{
    static const FilterKernels* const tables[] = {&Sse2Kernels::filterKernels, &Ssse3Kernels::filterKernels,
                                                  &Sse41Kernels::filterKernels, &Sse41Kernels::filterKernels,
                                                  &AvxKernels::filterKernels};
    return *tables[level];
}

namespace {

// What the filters write into pixels they remove, and what the output stage reads as "removed".
constexpr std::int16_t s_removed = 32001;
// Block size of the first flying-pixel filter on 2 x 2 binned frames.
constexpr unsigned s_binnedBlock = 2;

std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

} // namespace

// Made only by filterAndOutput, which holds the processor's lock: the constructor requires it, and the steps
// require it as the lock of the reference member.
class Processor::FilterChain
{
    // The maps of one call: the data moves between the caller's phase map and _auxPhaseBuffer as the filters
    // that cannot work in place write into the other one.
    struct PhaseMaps
    {
        std::int16_t* current;
        std::int16_t* other;
        bool inAux = false;

        void swap()
        {
            std::swap(current, other);
            inAux = !inAux;
        }
    };

public:
    FilterChain(Processor& processor, const FilterKernels& kernels, float range, std::int16_t* confidence,
                std::int16_t* phase) KESTRAVION_REQUIRES(processor._lock)
        : p(processor)
        , k(kernels)
        , range(range)
        , confidence(confidence)
        , phase(phase)
        , maps{phase, processor._auxPhaseBuffer.get()}
        , w(processor._processorData.width)
        , h(processor._processorData.height)
        , n(static_cast<std::size_t>(processor._pixelCount))
    {}

    // The constructor required the processor's lock, which the analysis cannot tie to the reference member.
    void run() KESTRAVION_NO_THREAD_SAFETY_ANALYSIS
    {
        const DepthProcessorData& data = p._processorData;
        if (data.confidenceFilterArgs.enabled) {
            const ConfidenceFilterArgs& args = data.confidenceFilterArgs;
            ZQFilter_confidenceFiltering_SIMD(maps.current, confidence, width(), height(), args.cy2Min,
                                              low16(args.yMax), low16(args.sureBadPix),
                                              low16(args.sureGoodPix), s_removed);
        }
        if (data.flyingPixelRemovalFilterArgs1.enabled)
            removeFlyingPixels(data.flyingPixelRemovalFilterArgs1.delta);
        if (data.pixelDensityFilterArgs.enabled) {
            k.filterPixelDensity(maps.current, maps.other, w, h,
                                 static_cast<std::uint32_t>(data.pixelDensityFilterArgs.maxBadNeighbors),
                                 s_removed, s_removed);
            maps.swap();
        }
        if (data.eparSmootherFilterArgs.enabled)
            smoothEdgePreserving();
        if (data.shampooFilterArgs.enabled)
            smoothShampoo();
        if (data.tapFilterArgs.enabled)
            blendTap();
        if (data.confidenceTapFilterArgs.enabled)
            blendConfidenceTap();
        if (data.flyingPixelRemovalFilterArgs2.enabled)
            removeFlyingPixels(data.flyingPixelRemovalFilterArgs2.delta);
        if (maps.inAux)
            std::memcpy(phase, maps.current, n * sizeof(std::int16_t));
    }

private:
    std::uint32_t width() const { return static_cast<std::uint32_t>(w); }
    std::uint32_t height() const { return static_cast<std::uint32_t>(h); }

    void removeFlyingPixels(std::int32_t delta) KESTRAVION_REQUIRES(p._lock)
    {
        if (p._processorData.binningArgs.mode == 1)
            k.removeFlyingPixelBlocks(maps.current, maps.other, w, h, delta, s_removed, s_binnedBlock);
        else
            k.removeFlyingPixels(maps.current, maps.other, w, h, delta, s_removed);
        maps.swap();
    }

    // The smoother works on values a quarter of the phase, so that its recursions stay within 16 bits, and
    // runs down the columns of the map and then down the columns of its transpose.
    void smoothEdgePreserving() KESTRAVION_REQUIRES(p._lock)
    {
        std::int16_t* m = maps.current;
        std::int16_t* temp = p._smoothingTemp.get();
        k.shiftValues(m, temp, static_cast<int>(n), -2, s_removed);
        if (!ensureSmoothingMaps())
            return;
        const EparSmootherFilterArgs& args = p._processorData.eparSmootherFilterArgs;
        std::int16_t numNew = 0, numPrev = 0, shift = 0, deltaNumNew = 0, deltaNumPrev = 0, deltaShift = 0;
        ZQFilter_AR1_ComputeNumAndShiftFloat(args.alpha, &numNew, &numPrev, &shift);
        ZQFilter_AR1_ComputeNumAndShiftFloat(args.beta, &deltaNumNew, &deltaNumPrev, &deltaShift);
        const std::int16_t threshold = low16(args.rangeThreshold);
        SmoothingWork& work = *p._smoothingWork;
        std::int16_t* a = work.buffer1.get();
        std::int16_t* b = work.buffer2.get();
        std::int16_t* c = work.buffer3.get();
        // The vector form refuses a width that is not a multiple of 8; the transposed pass has the height
        // as its width, so it may need the scalar form alone.
        auto pass = [&](bool vector, const std::int16_t* src, std::uint32_t passWidth,
                        std::uint32_t passHeight, std::int16_t* valueState, std::int16_t* dst) {
            if (vector && ZQFilter_EPAR1_VerticalSmoothing_SIMD(src, passWidth, passHeight, threshold, numNew,
                                                                numPrev, shift, deltaNumNew, deltaNumPrev,
                                                                deltaShift, valueState, b, dst) == 0)
                return true;
            ZQFilter_EPAR1_VerticalSmoothing_ALU(src, passWidth, passHeight, threshold, numNew, numPrev,
                                                 shift, deltaNumNew, deltaNumPrev, deltaShift, valueState, b,
                                                 dst);
            return false;
        };
        const bool vector = pass(true, temp, width(), height(), a, temp);
        // Where the library's vector form takes the transposed pass, the level's row pass gives its result
        // without the two transposes, and scales it back straight into the map; the column pass is done with
        // a and c, which hold the strips' forward results.
        if (vector && k.smoothRowsEdgePreserving({temp,
                                                  m,
                                                  w,
                                                  h,
                                                  threshold,
                                                  {numNew, numPrev, shift},
                                                  {deltaNumNew, deltaNumPrev, deltaShift},
                                                  s_removed,
                                                  a,
                                                  c}))
            return;
        ZQFilter_FlipImage(temp, width(), height(), a);
        pass(vector, a, height(), width(), a, c);
        ZQFilter_FlipImage(c, height(), width(), temp);
        k.shiftValues(temp, m, static_cast<int>(n), 2, s_removed);
    }

    // The smoother's three state maps, made once for each frame size. A failed allocation skips the smoother
    // for this frame (the map keeps its values) and is tried again with the next.
    bool ensureSmoothingMaps() KESTRAVION_REQUIRES(p._lock)
    {
        SmoothingWork& work = *p._smoothingWork;
        if (work.width == w && work.height == h && work.buffer1)
            return true;
        work.buffer1.reset();
        work.buffer2.reset();
        work.buffer3.reset();
        try {
            work.buffer1 = allocateAligned<std::int16_t>(n);
            work.buffer2 = allocateAligned<std::int16_t>(n);
            work.buffer3 = allocateAligned<std::int16_t>(n);
        } catch (const std::bad_alloc&) {
            work.buffer1.reset();
            work.buffer2.reset();
            work.width = 0;
            work.height = 0;
            return false;
        }
        work.width = w;
        work.height = h;
        return true;
    }

    void smoothShampoo() KESTRAVION_REQUIRES(p._lock)
    {
        const ShampooFilterArgs& args = p._processorData.shampooFilterArgs;
        std::int16_t* m = maps.current;
        // m x s is the distance in metres.
        const float s = 0x1p-15F * range;
        // Neighbours in pixel order: the last pixel of a row couples with the first of the next.
        k.fillShampooMaps({m, static_cast<int>(n), w, s, args.lambda, args.sigma, p._shampooBuffer3.get(),
                           p._shampooBuffer4.get(), p._shampooBuffer1.get(), p._shampooBuffer2.get()});
        // A refused call leaves the result map of an earlier frame: the map then keeps its values.
        if (ZQFilter_Shampoo_Filter_Adaptive_Sigma_SIMD(p._shampooHandle, args.tau,
                                                        static_cast<std::uint32_t>(args.iter)) != 0)
            return;
        k.shampooResultToPhase(p._shampooBuffer5.get(), m, static_cast<int>(n), 1.0F / s);
    }

    // The temporal filters blend the frame with their previous output, which their handles keep. Each call
    // binds a handle to the frame's own maps (the data where it lies, and the frame's confidence), so no map
    // is copied. The filter may write in place (it reads each pixel before it writes it) or into the other
    // map; it takes the one from which the second flying-pixel filter, the only move after it, brings the
    // data back to the caller's map, so that no copy is needed at the end. Afterwards the handle is bound
    // to the processor's own map, which lives as long as the handle, so that it never keeps a pointer to the
    // caller's maps past the call.
    std::int16_t* temporalOutput() KESTRAVION_REQUIRES(p._lock)
    {
        const bool movesAfter = p._processorData.flyingPixelRemovalFilterArgs2.enabled;
        return maps.inAux != movesAfter ? maps.other : maps.current;
    }

    // After a temporal filter wrote into output.
    void settle(const std::int16_t* output)
    {
        if (output == maps.other)
            maps.swap();
    }

    void blendTap() KESTRAVION_REQUIRES(p._lock)
    {
        // A threshold of 0 or less makes the filter write nothing: the frame passes unchanged.
        const std::int16_t maxDeltaDepth = low16(p._processorData.tapFilterArgs.maxDeltaDepth);
        if (maxDeltaDepth <= 0)
            return;
        TapFilterState& tap = *p._tapFilter;
        if (!tap.handle || tap.width != w || tap.height != h) {
            if (tap.handle)
                ZQFilter_TapFilter_Release(tap.handle);
            tap.handle = nullptr;
            ZQFilter_TapFilter_Initialize(&tap.handle, p._auxPhaseBuffer.get(), width(), height());
            tap.width = w;
            tap.height = h;
        }
        if (!tap.handle)
            return;
        std::int16_t* output = temporalOutput();
        Tap::bindMaps(tap.handle, maps.current);
        // The vector form refuses what the scalar one takes; neither may leave the output unwritten.
        if (ZQFilter_TapFilter_SIMD(tap.handle, maxDeltaDepth, output) != 0)
            ZQFilter_TapFilter_ALU(tap.handle, maxDeltaDepth, output);
        Tap::bindMaps(tap.handle, p._auxPhaseBuffer.get());
        settle(output);
    }

    void blendConfidenceTap() KESTRAVION_REQUIRES(p._lock)
    {
        const ConfidenceTapFilterArgs& args = p._processorData.confidenceTapFilterArgs;
        const std::int16_t parameters[4] = {low16(args.minIR), low16(args.maxIR),
                                            low16(args.minIRDeltaDepthNoise),
                                            low16(args.maxIRDeltaDepthNoise)};
        ConfidenceTapFilterState& tap = *p._confidenceTapFilter;
        std::int16_t* own = p._auxPhaseBuffer.get();
        if (!tap.handle || tap.width != w || tap.height != h ||
            std::memcmp(tap.parameters, parameters, sizeof parameters) != 0) {
            if (tap.handle)
                ZQFilter_ConfidenceTapFilter_Release(tap.handle);
            tap.handle = nullptr;
            ZQFilter_ConfidenceTapFilter_Initialize(&tap.handle, own, own, width(), height(), parameters[0],
                                                    parameters[1], parameters[2], parameters[3]);
            tap.width = w;
            tap.height = h;
            std::memcpy(tap.parameters, parameters, sizeof parameters);
        }
        if (!tap.handle)
            return;
        std::int16_t* output = temporalOutput();
        Tap::bindMaps(tap.handle, maps.current, confidence);
        if (ZQFilter_ConfidenceTapFilter_SIMD(tap.handle, output) != 0)
            ZQFilter_ConfidenceTapFilter_ALU(tap.handle, output);
        Tap::bindMaps(tap.handle, own, own);
        settle(output);
    }

    Processor& p;
    const FilterKernels& k;
    const float range;
    const std::int16_t* confidence;
    std::int16_t* phase;
    PhaseMaps maps;
    int w;
    int h;
    std::size_t n;
};

bool filtersRun(const DepthProcessorData& s, const FramePass& pass)
{
    return pass.filters && (s.confidenceFilterArgs.enabled || s.flyingPixelRemovalFilterArgs1.enabled ||
                            s.pixelDensityFilterArgs.enabled || s.eparSmootherFilterArgs.enabled ||
                            s.shampooFilterArgs.enabled || s.tapFilterArgs.enabled ||
                            s.confidenceTapFilterArgs.enabled || s.flyingPixelRemovalFilterArgs2.enabled);
}

void filterPhase(Processor& p, const FilterKernels& kernels, const FramePass& pass, std::int16_t* confidence,
                 std::int16_t* phase)
{
    if (p._pixelCount > 0 && p._auxPhaseBuffer && pass.filters)
        Processor::FilterChain(p, kernels, pass.range, confidence, phase).run();
}

void filterAndOutput(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                     std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, bool phaseWordCodes)
{
    filterPhase(p, kernels, pass, confidence, phase);
    FramePass unmirrored = pass;
    unmirrored.mirror = false;
    finishMainPass(p, kernels, unmirrored, confidence, phase, vertexPlanes, true, phaseWordCodes, nullptr,
                   nullptr);
}

namespace {

// Rows of a chunk of the output stage: at least this many pixels, so that each step's loop runs long enough,
// and few enough that the chunk's maps stay in the first-level caches from one step to the next.
constexpr int s_chunkPixels = 512;

// Frames up to this many pixels are written mirrored as the decoding or the codes go, from both ends of each
// row at once: their words, masks and rays come from the caches. A larger frame comes from memory, whose
// read streams that walk breaks into half rows; its chunks are mirrored once written, still in the caches.
constexpr int s_mirroredStepPixels = 1 << 17;

} // namespace

void finishMainPass(Processor& p, const FilterKernels& kernels, const FramePass& pass,
                    std::int16_t* confidence, std::int16_t* phase, float* vertexPlanes, bool interimCodes,
                    bool phaseWordCodes, const ChunkDecoding* decode, const OutputWalkCall* walk)
{
    const int n = p._pixelCount;
    if (n <= 0)
        return;
    // Vertices need the rays, which the camera parameters bring; until then only the codes are written.
    float* vertices = p._rayPlanes ? vertexPlanes : nullptr;
    const bool codes = interimCodes && p._auxPhaseBuffer;
    const OutputCodes outputCodes{n,
                                  phaseWordCodes,
                                  p._lowConfidenceMask.get(),
                                  p._saturationMask.get(),
                                  phaseWordCodes ? p._flagMaskB.get() : p._flagMaskA.get(),
                                  p._rayPlanes.get(),
                                  pass.range};
    // The sizes as the frame's records carry them: their low 16 bits, signed. The mirroring takes whole rows,
    // and every step whole groups of 8 pixels: a chunk of rows whose pixels are not a multiple of 8 takes
    // one row more.
    const int width = low16(p._processorData.width);
    const int height = low16(p._processorData.height);
    const bool wholeRows = width > 0 && height > 0 && width * height == n;
    int rows = wholeRows && width < s_chunkPixels ? (s_chunkPixels + width - 1) / width : 1;
    if (wholeRows && rows * width % 8 != 0)
        ++rows;
    const int chunk = wholeRows ? rows * width : n;
    // Rows of whole blocks of 8 take the codes and the mirroring in one step; so does the decoding, but not
    // with the laser geometry, whose stages write the frame unmirrored.
    const bool mirrorInStep = pass.mirror && wholeRows && width % 8 == 0 && n <= s_mirroredStepPixels &&
                              !(decode && decode->decoding.laserGeometry);
    const bool mirroredCodes = codes && mirrorInStep;
    for (int begin = 0; begin < n; begin += chunk) {
        const int end = begin + chunk < n ? begin + chunk : n;
        if (decode) {
            RawFrameDecoding decoding = decode->decoding;
            decoding.begin = begin;
            decoding.end = end;
            decoding.mirrorWidth = mirrorInStep ? width : 0;
            decode->run(decoding, decode->firstWords, decode->secondWords, confidence, phase, vertices);
            if (pass.mirror && !mirrorInStep)
                kernels.mirrorRows(confidence + begin, phase + begin,
                                   vertexPlanes ? vertexPlanes + begin : nullptr, width,
                                   wholeRows ? (end - begin) / width : height, n);
        } else if (mirroredCodes) {
            kernels.applyMirroredCodes(outputCodes, confidence, phase, vertices, width, begin, end);
        } else {
            if (codes)
                kernels.applyOutputCodes(outputCodes, phase, vertices, begin, end);
            if (pass.mirror)
                kernels.mirrorRows(confidence + begin, phase + begin,
                                   vertexPlanes ? vertexPlanes + begin : nullptr, width,
                                   wholeRows ? (end - begin) / width : height, n);
        }
        if (walk)
            walk->run(walk->walk, begin, end);
    }
}

} // namespace Kestravion::Calc
