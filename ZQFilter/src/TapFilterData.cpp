// Creation and release of the tap and confidence-tap handles, with the confidence-tap noise table.
#include "TapFilterData.h"
#include "TapFilterBinding.h"

#include "ZQFilter/AlignedMemory.h"
#include "ZQFilter/TapFilter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// A record with a zeroed `previous` map (its other members as their initialisers set them, the noise table
// left for its filling to write), or null when the size does not fit the record's signed fields or
// memory is short; the null handle is how the library reports that, since it neither throws nor logs.
template <typename Record>
std::unique_ptr<Record> createRecord(std::uint32_t width, std::uint32_t height)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::int32_t>::max();
    if (width > largest || height > largest || std::uint64_t(width) * height > largest)
        return nullptr;
    std::unique_ptr<Record> record;
    try {
        record = std::make_unique_for_overwrite<Record>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const std::size_t bytes = sizeof(std::int16_t) * std::size_t(width) * height;
    record->previous = static_cast<std::int16_t*>(ZQFilter_aligned_malloc(bytes));
    if (!record->previous)
        return nullptr;
    std::memset(record->previous, 0, bytes);
    record->width = std::int32_t(width);
    record->height = std::int32_t(height);
    return record;
}

NoiseTableEntry entryOf(std::int16_t maxDelta)
{
    // Single precision as the table always had; 32768 / 0 would not be a number, and 0 never blends.
    const std::int32_t gain = maxDelta == 0 ? 0 : std::int32_t(32768.0f / float(maxDelta));
    return {maxDelta, std::int16_t(gain)};
}

// The same bytes as std::fill, in a few block copies that double each time: faster than the entry-by-entry
// loop (under the sanitizers, which check every store, most of all), and the table is refilled whenever a
// processor is configured.
void fillEntries(NoiseTableEntry* first, NoiseTableEntry* last, NoiseTableEntry value)
{
    if (first == last)
        return;
    *first = value;
    const std::size_t count = std::size_t(last - first);
    for (std::size_t done = 1; done < count;) {
        const std::size_t step = std::min(done, count - done);
        std::memcpy(first + done, first, step * sizeof value);
        done += step;
    }
}

// Later ranges overwrite earlier ones, so with minIR > maxIR the entries from maxIR on take the
// high-confidence pair. Ranges are clipped to the table, whatever the arguments.
void fillNoiseTable(ConfidenceTapFilterData& record, std::int32_t minIR, std::int32_t maxIR,
                    std::int16_t minIRDeltaDepthNoise, std::int16_t maxIRDeltaDepthNoise)
{
    auto& table = record.noiseTable;
    const std::int32_t size = ConfidenceTapFilterData::tableSize;
    const std::int32_t lowEnd = std::clamp(minIR, 0, size);
    const std::int32_t highStart = std::clamp(maxIR, 0, size);
    fillEntries(table.data(), table.data() + lowEnd, entryOf(minIRDeltaDepthNoise));
    if (minIR < maxIR) {
        const float reciprocal = 1.0f / float(maxIR - minIR);
        for (std::int32_t c = lowEnd; c < highStart; ++c) {
            const float offset = float(c - minIR) * reciprocal;
            const float maxDelta =
                    (1.0f - offset) * float(minIRDeltaDepthNoise) + offset * float(maxIRDeltaDepthNoise);
            table[c] = entryOf(std::int16_t(std::int32_t(maxDelta)));
        }
    }
    fillEntries(table.data() + highStart, table.data() + size, entryOf(maxIRDeltaDepthNoise));
}

} // namespace

TapFilterData::~TapFilterData()
{
    ZQFilter_aligned_free(previous);
}

ConfidenceTapFilterData::~ConfidenceTapFilterData()
{
    ZQFilter_aligned_free(previous);
}

void ZQFilter_TapFilter_Initialize(ZQFilter_TapFilter_Handle* handleOut, const std::int16_t* input,
                                   std::uint32_t width, std::uint32_t height)
{
    std::unique_ptr<TapFilterData> record = createRecord<TapFilterData>(width, height);
    if (record)
        record->input = input;
    *handleOut = record.release();
}

void ZQFilter_TapFilter_Release(ZQFilter_TapFilter_Handle handle)
{
    std::unique_ptr<TapFilterData> released(handle);
}

void ZQFilter_ConfidenceTapFilter_Initialize(ZQFilter_ConfidenceTapFilter_Handle* handleOut,
                                             const std::int16_t* input, const std::int16_t* confidence,
                                             std::uint32_t width, std::uint32_t height, std::int16_t minIR,
                                             std::int16_t maxIR, std::int16_t minIRDeltaDepthNoise,
                                             std::int16_t maxIRDeltaDepthNoise)
{
    std::unique_ptr<ConfidenceTapFilterData> record = createRecord<ConfidenceTapFilterData>(width, height);
    if (record) {
        record->input = input;
        record->confidence = confidence;
        fillNoiseTable(*record, minIR, maxIR, minIRDeltaDepthNoise, maxIRDeltaDepthNoise);
    }
    *handleOut = record.release();
}

void ZQFilter_ConfidenceTapFilter_Release(ZQFilter_ConfidenceTapFilter_Handle handle)
{
    std::unique_ptr<ConfidenceTapFilterData> released(handle);
}

void Kestravion::Calc::Tap::bindMaps(ZQFilter_TapFilter_Handle handle, const std::int16_t* input)
{
    if (handle)
        handle->input = input;
}

void Kestravion::Calc::Tap::bindMaps(ZQFilter_ConfidenceTapFilter_Handle handle, const std::int16_t* input,
                                     const std::int16_t* confidence)
{
    if (handle) {
        handle->input = input;
        handle->confidence = confidence;
    }
}
