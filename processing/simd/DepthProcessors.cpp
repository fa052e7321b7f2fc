// The passes of the five depth processor classes: each hands its maps and the processor's settings to its
// level's kernels; the plain loops of the scalar passes and the laser handling are shared.
#include "processing/simd/DepthProcessors.h"

#include "processing/simd/DepthFilterStage.h"

#include <cmath>
#include <optional>

namespace Kestravion::Calc {

// Decodes, filters and converts depth frames with the kernels of one instruction-set level, which
// is the template argument. Both processRawFrame overloads lead to runMainPass: raw words become
// confidence and phase, interim codes are filtered, and a finishing stage gets the vertices and
// output maps to write. When no filter runs, decoding is handed to that finishing stage instead.
// The other public steps run one kernel or scalar loop each on the caller's buffers. The steps
// share the ray planes, gradient and cyclic-error tables and laser geometry held by the processor,
// so these have to be set up before the frames that need them.
static_assert(sizeof(Vertex) == 3 * sizeof(std::int16_t), "the kernels write Vertex as three int16");
static_assert(sizeof(FPVertex) == 3 * sizeof(float), "the kernels write FPVertex as three floats");
static_assert(sizeof(UV) == 2 * sizeof(float), "the kernels write UV as two floats");

namespace {

// Sign-extends the low 12 bits and drops whatever the upper nibble holds. 0x0FFF becomes 0xFFF0
// after the shift and -1 after the shift back; 0x17FF becomes 2047. Results lie in -2048 ... 2047.
int sext12(int word)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(word << 4)) >> 4;
}

// Keeps the low 16 bits without clamping, so 40000 becomes -25536. Going through the unsigned type
// makes the reduction modulo 65536 explicit.
std::int16_t wrap16(int value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

RawFormat rawFormatOf(std::uint32_t code)
{
    switch (code) {
    case Core::FOURCC_I8IQ:
    case Core::FOURCC_PIQ:
        return RawFormat::inPhaseQuadrature;
    case Core::FOURCC_M8IQ:
        return RawFormat::statusInPhaseQuadrature;
    case Core::FOURCC_I8CP:
        return RawFormat::confidencePhase;
    case Core::FOURCC_I8CD:
        return RawFormat::confidenceDepth;
    case Core::FOURCC_TI32:
        return RawFormat::tiConfidencePhase;
    case Core::FOURCC_STLR:
        return RawFormat::stereoCodes;
    default:
        // An unknown code is not an error: decodingOf turns it into an empty result and the
        // frame's words stay undecoded.
        return RawFormat::none;
    }
}

// The formats whose decoding leaves interim codes for the filter and output stages.
bool continuesToFilterStage(RawFormat format)
{
    return format == RawFormat::inPhaseQuadrature || format == RawFormat::statusInPhaseQuadrature ||
           format == RawFormat::confidencePhase;
}

const short* cyclicTableInUse(const CyclicErrorCorrectionTable& table)
{
    return table.data.algorithm == ROM::CYCLIC_ERROR_NONE ? nullptr : table.centre;
}

// The spheroid correction needs a record built from a laser position: an all-zero record (no laser, or
// one whose terms could not be formed) or any term that is not finite would turn every phase into garbage.
bool isUsable(const LaserGeometry& geometry)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative values;
    // "element[6] <= 0" would let NaN through.
    if (!(geometry.element[6] > 0.0F))
        return false;
    // Elements 0 ... 5 are not examined, so a record can pass with any values there.
    for (int i = 6; i < 22; ++i) {
        if (!std::isfinite(geometry.element[i]))
            return false;
    }
    return true;
}

} // namespace

// The low 32 bits of the flags go to the base class first, the high 32 bits second:
// 0x0000000200000001 is passed on as 1 and 2.
template <typename Level>
DepthProcessor<Level>::DepthProcessor(std::uint64_t flags)
    : Processor(static_cast<std::uint32_t>(flags), static_cast<std::uint32_t>(flags >> 32))
{}

template <typename Level>
DepthProcessor<Level>::~DepthProcessor() = default;

template <typename Level>
void DepthProcessor<Level>::processRawFrame(const FramePass& pass, const std::uint16_t* firstWords,
                                            const std::uint16_t* secondWords, std::int16_t* confidence,
                                            std::int16_t* phase, float* vertexPlanes)
{
    runMainPass(pass, firstWords, secondWords, confidence, phase, vertexPlanes, nullptr);
}

// The vertex planes are taken from the maps themselves, so the output walk reads the same planes
// that this pass fills.
template <typename Level>
void DepthProcessor<Level>::processRawFrame(const FramePass& pass, const std::uint16_t* firstWords,
                                            const std::uint16_t* secondWords, std::int16_t* confidence,
                                            std::int16_t* phase, const OutputMaps& outputs)
{
    runMainPass(pass, firstWords, secondWords, confidence, phase, outputs.planes, &outputs);
}

// Chooses between two routes to the same end: decoding inside finishMainPass when no filter needs
// the whole frame, or decodeRawFrame, filterPhase and finishMainPass in turn.
template <typename Level>
void DepthProcessor<Level>::runMainPass(const FramePass& pass, const std::uint16_t* firstWords,
                                        const std::uint16_t* secondWords, std::int16_t* confidence,
                                        std::int16_t* phase, float* vertexPlanes, const OutputMaps* outputs)
{
    if (_pixelCount <= 0)
        return;
    // Vertices need the rays, which arrive with the camera parameters; so do the maps made from them.
    if (!_rayPlanes) {
        // Both are cleared together: maps written without fresh vertices would show whatever the
        // planes held before.
        vertexPlanes = nullptr;
        outputs = nullptr;
    }
    const FilterKernels& kernels = filterKernelsOfLevel(Level::level);
    // The walk is only described here; finishMainPass receives a pointer to this local, which
    // stays valid because the call returns before the method does.
    const OutputWalkCall walk{Level::kernels().writeOutputMaps,
                              outputs ? outputWalkOf(*outputs) : OutputWalk{}};
    const OutputWalkCall* walkCall = outputs ? &walk : nullptr;
    const bool phaseWordCodes = pass.format.code == Core::FOURCC_I8CP;
    // A frame that no filter runs on goes from its words to its final codes chunk by chunk, without the
    // interim codes and the masks that only the filter stage and the output codes read.
    const std::optional<RawFrameDecoding> decoding = decodingOf(pass);
    // Formats that decode straight to final codes never take this route. It also needs the
    // auxiliary phase buffer; without it the frame goes the staged way below.
    if (decoding && continuesToFilterStage(decoding->format) && _auxPhaseBuffer &&
        !filtersRun(_processorData, pass)) {
        // With the format's flag set, both streams share one buffer in alternating blocks of 8
        // words, so the second starts at firstWords + 8 and secondWords is ignored.
        ChunkDecoding decode{Level::kernels().decodeRawFrame, *decoding, firstWords,
                             pass.format.flag ? firstWords + 8 : secondWords};
        // Set on the copy held by decode, since decodingOf hands out descriptions with finalCodes
        // off. The finishing stage is accordingly told that no interim codes are left to convert.
        decode.decoding.finalCodes = true;
        finishMainPass(*this, kernels, pass, confidence, phase, vertexPlanes, false, phaseWordCodes, &decode,
                       walkCall);
        return;
    }
    // False covers two cases, a format that is already final and a frame that could not be
    // decoded. Filtering is skipped in both, yet finishMainPass still runs.
    const bool interimCodes = decodeRawFrame(pass, firstWords, secondWords, confidence, phase, vertexPlanes);
    if (interimCodes)
        filterPhase(*this, kernels, pass, confidence, phase);
    finishMainPass(*this, kernels, pass, confidence, phase, vertexPlanes, interimCodes, phaseWordCodes,
                   nullptr, walkCall);
}

// Describes the decoding of the whole frame, or returns nothing when the format is unknown, the
// frame is empty or a needed gradient table is missing. Formats that skip the filter stage are
// described even without that table.
template <typename Level>
std::optional<RawFrameDecoding> DepthProcessor<Level>::decodingOf(const FramePass& pass) const
{
    const RawFormat format = rawFormatOf(pass.format.code);
    if (format == RawFormat::none || _pixelCount <= 0)
        return std::nullopt;
    // Phases are corrected with the gradient table; without one (no configuration yet) nothing is decoded.
    if (continuesToFilterStage(format) && !_activeGradientTable)
        return std::nullopt;
    // The values are matched to RawFrameDecoding by position. The four mask pointers have one type
    // and so do the two floats, so a swapped pair would still compile; keep the order in step with
    // the struct. The pointers refer to the processor's own buffers and last only as long as those
    // do.
    return RawFrameDecoding{
            format,
            pass.format.flag,
            _pixelCount,
            wrap16(pass.confidenceThreshold),
            pass.phaseOffset,
            _activeGradientTable,
            cyclicTableInUse(*_activeCyclicErrorTable),
            format == RawFormat::statusInPhaseQuadrature && _processorData.laserGeometryEnabled &&
                            _rayPlanes && isUsable(_activeLaserGeometry)
                    ? _activeLaserGeometry.element
                    : nullptr,
            _rayPlanes.get(),
            pass.range,
            _processorData.maxRawDepthValue,
            _processorData.outputScale,
            _lowConfidenceMask.get(),
            _saturationMask.get(),
            _flagMaskA.get(),
            _flagMaskB.get(),
            0,
            _pixelCount,
            false,
            0,
    };
}

// Returns true only when the phase holds interim codes that still need the filter and output
// stages. When nothing can be decoded, it returns false and writes nothing.
template <typename Level>
bool DepthProcessor<Level>::decodeRawFrame(const FramePass& pass, const std::uint16_t* firstWords,
                                           const std::uint16_t* secondWords, std::int16_t* confidence,
                                           std::int16_t* phase, float* vertexPlanes)
{
    const std::optional<RawFrameDecoding> decoding = decodingOf(pass);
    if (!decoding)
        return false;
    Level::kernels().decodeRawFrame(*decoding, firstWords, pass.format.flag ? firstWords + 8 : secondWords,
                                    confidence, phase, vertexPlanes);
    return continuesToFilterStage(decoding->format);
}

template <typename Level>
void DepthProcessor<Level>::extractUpperNibbles(const FramePass& pass, const std::uint16_t* raw, const void*,
                                                std::uint16_t* out)
{
    // Any other format leaves out untouched, so the caller must not read it as fresh data.
    if (pass.format.code != Core::FOURCC_TI32)
        return;
    Level::kernels().extractUpperNibbles(raw, out, _pixelCount, pass.format.flag);
}

template <typename Level>
void DepthProcessor<Level>::convertVerticesToMillimetres(const float* planes, std::int16_t* out)
{
    Level::kernels().convertVerticesToMillimetres(planes, out, _pixelCount);
}

template <typename Level>
void DepthProcessor<Level>::interleaveVertices(const std::int16_t* planes, Vertex* out)
{
    // The records are passed as one flat run of int16 starting at the first x, which holds only
    // while Vertex has no padding and x comes first; the size check at the top guards the padding.
    Level::kernels().interleaveVertices(planes, &out->x, _pixelCount);
}

template <typename Level>
void DepthProcessor<Level>::interleaveFPVertices(const float* planes, FPVertex* out)
{
    Level::kernels().interleaveFPVertices(planes, &out->x, _pixelCount);
}

namespace {

// The colour camera's projection as the UV kernels take it.
ColorProjection colorProjectionOf(const StereoCameraParameters& parameters)
{
    const IntrinsicParameters& color = parameters.colorIntrinsics;
    const ExtrinsicParameters& extrinsics = parameters.extrinsics;
    // Filled by position with values that are all floats, so the order must follow ColorProjection
    // exactly. Width and height must not be zero, as the reciprocals would be infinite; a width of
    // 640 gives a = 0.0015625.
    return {extrinsics.t1,
            extrinsics.t2,
            extrinsics.t3,
            color.fx,
            color.fy,
            color.cx,
            color.cy,
            color.k1,
            color.k2,
            color.k3,
            color.p1,
            color.p2,
            1.0F / static_cast<float>(color.width),
            1.0F / static_cast<float>(color.height)};
}

} // namespace

// The parameters are dereferenced only once the colour ray planes exist; until then the call
// leaves out unchanged.
template <typename Level>
void DepthProcessor<Level>::computeUVMap(const float* planes, UV* out,
                                         const StereoCameraParameters* parameters)
{
    if (!_colorRayPlanes)
        return;
    const std::size_t n = static_cast<std::size_t>(_pixelCount);
    // The planes lie one after another, so Z starts at twice the pixel count: at offset 153600 for
    // 76800 pixels.
    Level::kernels().computeUVMap(planes + 2 * n, _colorRayPlanes.get(), &out->u, _pixelCount,
                                  colorProjectionOf(*parameters));
}

template <typename Level>
OutputWalk DepthProcessor<Level>::outputWalkOf(const OutputMaps& maps) const
{
    // A UV map needs both a destination and the colour rays. The camera parameters are read only
    // when both are there, so they may be absent otherwise.
    const bool uv = maps.uv && _colorRayPlanes;
    // Vertex records are dropped when no millimetre buffer is given, because the walk interleaves
    // them from the millimetre values.
    return {_pixelCount,
            maps.leftHanded,
            maps.planes,
            maps.fpVertices ? &maps.fpVertices->x : nullptr,
            uv ? &maps.uv->u : nullptr,
            uv ? _colorRayPlanes.get() : nullptr,
            uv ? colorProjectionOf(*maps.camera) : ColorProjection{},
            maps.millimetres,
            maps.millimetres && maps.vertices ? &maps.vertices->x : nullptr};
}

// Walks the whole frame in one range. With leftHanded set, the walk also flips Y in the planes, so
// a second call on the same planes would flip it back.
template <typename Level>
void DepthProcessor<Level>::writeOutputMaps(const OutputMaps& maps)
{
    Level::kernels().writeOutputMaps(outputWalkOf(maps), 0, _pixelCount);
}

template <typename Level>
void DepthProcessor<Level>::smoothPhaseMap(std::int16_t* phase)
{
    // Without its buffers or weight table the pass does nothing, and the phase map, which is
    // smoothed in place, keeps its values.
    if (_pixelCount == 0 || !_smoothingBuffer || !_smoothingBuffer16 || !_acosTable)
        return;
    // Width and height are narrowed to 16 bits, so they must not exceed 32767.
    const PhaseSmoothing smoothing{static_cast<std::int16_t>(_processorData.width),
                                   static_cast<std::int16_t>(_processorData.height),
                                   _pixelCount,
                                   _smoothingScale,
                                   _acosTable.get(),
                                   _smoothingBuffer16.get(),
                                   _smoothingBuffer.get()};
    Level::kernels().smoothPhaseMap(smoothing, phase);
}

template <typename Level>
void DepthProcessor<Level>::extractMetadataBits(const std::int16_t* raw, std::uint8_t* out, int wordOffset,
                                                unsigned count)
{
    Level::kernels().extractMetadataBits(raw, out, wordOffset, count);
}

template <typename Level>
void DepthProcessor<Level>::decodePhaseConfidenceFrame(const FramePass& pass, const std::uint16_t* raw,
                                                       std::int16_t* confidence, std::int16_t* phase)
{
    // Serves a single format and needs the gradient table of the selected laser; otherwise
    // confidence and phase keep their old contents.
    if (pass.format.code != Core::FOURCC_I8CP || !_activeGradientTable)
        return;
    const PhaseDecodeSettings settings{_pixelCount, wrap16(pass.confidenceThreshold), pass.phaseOffset,
                                       _activeGradientTable};
    Level::kernels().decodePhaseConfidenceFrame(settings, raw, confidence, phase);
}

template <typename Level>
void DepthProcessor<Level>::computeFPVertexPlanes(const std::int16_t* phase, float* planes)
{
    if (!_rayPlanes)
        return;
    // The range comes from the processor's settings, whereas the main pass uses the one in its
    // FramePass; the two agree only if the caller keeps them equal.
    Level::kernels().computeFPVertexPlanes(phase, planes, _rayPlanes.get(), _pixelCount,
                                           _processorData.range);
}

template <typename Level>
void DepthProcessor<Level>::computeDepthMap(const std::int16_t* phase, std::int16_t* depth)
{
    if (!_rayPlanes)
        return;
    const std::size_t n = static_cast<std::size_t>(_pixelCount);
    // Depth needs only the third ray plane, which begins after two planes of pixelCount values.
    Level::kernels().computeDepthMap(phase, depth, _rayPlanes.get() + 2 * n, _pixelCount,
                                     _processorData.range);
}

template <typename Level>
void DepthProcessor<Level>::deinterleaveBlocks(const std::int16_t* source, std::int16_t* destination)
{
    Level::kernels().deinterleaveBlocks(source, destination, _pixelCount);
}

// Splits each block of 16 words into its 8 even-positioned words followed by its 8 odd-positioned
// ones. The buffers must not overlap: out[1] takes in[2], and in place that would destroy in[1]
// before out[8] reads it.
template <typename Level>
void DepthProcessor<Level>::deinterleaveBlocksScalar(const std::int16_t* source, std::int16_t* destination)
{
    const int words = 2 * _pixelCount;
    for (int block = 0; block * 16 < words; ++block) {
        const std::int16_t* in = source + 16 * block;
        std::int16_t* out = destination + 16 * block;
        // A last partial block keeps the same positions; words past the end are neither read nor written.
        for (int i = 0; i < 16; ++i) {
            // Position 3 takes word 6, position 10 takes word 5.
            const int from = i < 8 ? 2 * i : 2 * (i - 8) + 1;
            // Both ends of the copy are checked. With 10 pixels, or 20 words, the second block
            // writes only words 16 and 17, from words 16 and 18.
            if (16 * block + i < words && 16 * block + from < words)
                out[i] = in[from];
        }
    }
}

// Adds one sub-frame to four accumulator planes of pixelCount values each, with a count for every
// element. Accumulators and counts carry over between calls, so the caller has to reset them
// before a new frame.
template <typename Level>
void DepthProcessor<Level>::accumulateSubFrame(const std::int16_t* raw, std::int16_t* accumulators,
                                               std::int8_t* counts)
{
    const int elements = 4 * _pixelCount;
    for (int i = 0; i < elements; ++i) {
        // Counted before the frozen test, so the count advances even for a frozen element; after
        // 127 it wraps to -128.
        counts[i] = static_cast<std::int8_t>(static_cast<std::uint8_t>(counts[i] + 1));
        // 0x7FFF marks a frozen accumulator. It must stay as it is, since computeIQScalar
        // recognises the marker by this exact value.
        if (accumulators[i] == 0x7FFF)
            continue;
        if (shouldRestartAccumulation(raw[i], accumulators[i], counts[i])) {
            // The new sample stands in for all samples counted so far: at count 3, a sample of 100
            // gives 300. The count has to be cleared after the product, not before, or the result
            // would be zero.
            accumulators[i] = wrap16(counts[i] * sext12(raw[i]));
            counts[i] = 0;
        } else {
            // The sum wraps instead of clamping. Starting from zero, 16 samples always fit, as 16
            // * 2047 = 32752 and 16 * -2048 = -32768; a 17th can wrap or land on the marker.
            accumulators[i] = wrap16(accumulators[i] + sext12(raw[i]));
        }
    }
}

// This definition never asks for a restart, so with it accumulateSubFrame purely adds.
template <typename Level>
bool DepthProcessor<Level>::shouldRestartAccumulation(int, int, int)
{
    return false;
}

template <typename Level>
void DepthProcessor<Level>::computeIQ(const std::int16_t* accumulators, std::int16_t* iq)
{
    Level::kernels().computeIQ(accumulators, iq, _pixelCount);
}

// Forms two output planes from the differences of opposite accumulators. Each pixel's four inputs
// are read before its two outputs are written, so iq may be the accumulator buffer itself.
template <typename Level>
void DepthProcessor<Level>::computeIQScalar(const std::int16_t* accumulators, std::int16_t* iq)
{
    const std::size_t n = static_cast<std::size_t>(_pixelCount);
    for (std::size_t i = 0; i < n; ++i) {
        const int a0 = accumulators[i];
        const int a1 = accumulators[n + i];
        const int a2 = accumulators[2 * n + i];
        const int a3 = accumulators[3 * n + i];
        // One frozen accumulator spoils both outputs, even the one whose difference does not use
        // it.
        const bool frozen = a0 == 0x7FFF || a1 == 0x7FFF || a2 == 0x7FFF || a3 == 0x7FFF;
        // Ordinary results are even, also after wrapping, so they can never equal the odd marker
        // 0x7FFF. For a0 = 500 and a2 = 100 the result is 800.
        iq[i] = frozen ? std::int16_t{0x7FFF} : wrap16(2 * (a0 - a2));
        iq[n + i] = frozen ? std::int16_t{0x7FFF} : wrap16(2 * (a1 - a3));
    }
}

template <typename Level>
void DepthProcessor<Level>::setLaserGeometry(const std::vector<LaserPosition>* positions,
                                             const float* pixelSize,
                                             const IntrinsicParameters* depthIntrinsics)
{
    if (positions->empty()) {
        // Keeps the list non-empty, so front() below is valid; the blank record is then turned
        // down by isUsable.
        _laserGeometry.assign(1, LaserGeometry{});
    } else {
        _laserGeometry.resize(positions->size());
        // With the correction off, records are sized but not computed, and pixelSize and
        // depthIntrinsics are not read. decodingOf checks the same setting before it uses a
        // record.
        if (_processorData.laserGeometryEnabled) {
            for (std::size_t i = 0; i < positions->size(); ++i)
                _laserGeometry[i] = computeLaserGeometry((*positions)[i], *pixelSize, *depthIntrinsics,
                                                         _processorData.range);
        }
    }
    // Makes the first laser's record active whatever was selected before, so a selection of laser
    // 2 has to be made after this call.
    _activeLaserGeometry = _laserGeometry.front();
}

// Switches geometry, cyclic-error table and gradient table as one set under the lock, since phases
// decoded with a mixture would be corrected for the wrong laser. Only 2 selects the second set;
// every other number gives the first.
template <typename Level>
void DepthProcessor<Level>::selectLaser(int activeLaser)
{
    Utils::Threading::RecursiveAutoLock guard(_lock);
    if (activeLaser == 2) {
        // A camera with one laser record keeps no second geometry: the second set's tables apply without
        // the spheroid correction.
        _activeLaserGeometry = _laserGeometry.size() >= 2 ? _laserGeometry[1] : LaserGeometry{};
        _activeCyclicErrorTable = &_cyclicErrorTable2;
        // May be null when the second table was never built; decodingOf then declines the formats
        // that need it.
        _activeGradientTable = _gradientTable2.get();
    } else {
        _activeLaserGeometry = _laserGeometry.empty() ? LaserGeometry{} : _laserGeometry.front();
        _activeCyclicErrorTable = &_cyclicErrorTable1;
        _activeGradientTable = _gradientTable1.get();
    }
}

// The dimensions come from the caller, not from the processor's pixel count, and the kernels from
// the filter table of this level rather than from Level::kernels().
template <typename Level>
void DepthProcessor<Level>::removeFlyingPixels(const std::int16_t* source, std::int16_t* destination,
                                               int width, int height, std::int32_t delta,
                                               std::int16_t invalidValue)
{
    filterKernelsOfLevel(Level::level)
            .removeFlyingPixels(source, destination, width, height, delta, invalidValue);
}

template <typename Level>
void DepthProcessor<Level>::removeFlyingPixelBlocks(const std::int16_t* source, std::int16_t* destination,
                                                    int width, int height, std::int32_t delta,
                                                    std::int16_t invalidValue, unsigned blockSize)
{
    filterKernelsOfLevel(Level::level)
            .removeFlyingPixelBlocks(source, destination, width, height, delta, invalidValue, blockSize);
}

template <typename Level>
void DepthProcessor<Level>::filterPixelDensity(const std::int16_t* source, std::int16_t* destination,
                                               int width, int height, std::uint32_t maxBadNeighbors,
                                               std::int16_t invalidFrom, std::int16_t replacement)
{
    filterKernelsOfLevel(Level::level)
            .filterPixelDensity(source, destination, width, height, maxBadNeighbors, invalidFrom,
                                replacement);
}

// The member templates are defined in this source file, so a level can be linked from elsewhere
// only if it is instantiated here; a new level needs its own line.
template class DepthProcessor<Sse2Level>;
template class DepthProcessor<Ssse3Level>;
template class DepthProcessor<Sse41Level>;
template class DepthProcessor<Sse42Level>;
template class DepthProcessor<AvxLevel>;

} // namespace Kestravion::Calc
