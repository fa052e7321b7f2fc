// The tap and confidence-tap filters, scalar twins: one pixel at a time, output and previous together.
#include "ZQFilter/TapFilter.h"

#include "TapFilterData.h"

#include <cstddef>

using namespace Kestravion::Calc::Tap;

// A threshold of 0 or less returns before anything is written, so neither the output nor the
// history changes on such a call.
void ZQFilter_TapFilter_ALU(ZQFilter_TapFilter_Handle handle, std::int16_t maxDeltaDepth,
                            std::int16_t* output)
{
    if (maxDeltaDepth <= 0)
        return;
    // For a threshold of 100 the gain is 327: previous 1000 and input 1050 differ by 50, the
    // weight is 16350 and the result 1024.
    const std::int32_t gain = 32768 / maxDeltaDepth;
    const std::size_t count = std::size_t(handle->width) * std::size_t(handle->height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t out = blend(handle->input[i], handle->previous[i], maxDeltaDepth, gain);
        output[i] = out;
        // The filtered value, not the raw input, becomes the history the next frame is blended
        // with.
        handle->previous[i] = out;
    }
}

void ZQFilter_ConfidenceTapFilter_ALU(ZQFilter_ConfidenceTapFilter_Handle handle, std::int16_t* output)
{
    const std::size_t count = std::size_t(handle->width) * std::size_t(handle->height);
    for (std::size_t i = 0; i < count; ++i) {
        // The table has 32768 entries, so no index from tableIndex can pass its end.
        const NoiseTableEntry& entry = handle->noiseTable[tableIndex(handle->confidence[i])];
        const std::int16_t out = blend(handle->input[i], handle->previous[i], entry.maxDelta, entry.gain);
        output[i] = out;
        handle->previous[i] = out;
    }
}
