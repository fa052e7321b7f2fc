// The confidence filter, scalar twin: the product is formed exactly in 64 bits.
#include "ZQFilter/ConfidenceFilter.h"

#include <cstddef>

// Depth is overwritten in place, each pixel judged alone. Confidence from sureGoodPix up escapes
// the product test, but not the yMax limit.
std::uint32_t ZQFilter_confidenceFiltering_ALU(std::int16_t* depth, const std::int16_t* confidence,
                                               std::uint32_t width, std::uint32_t height, std::int32_t cy2Min,
                                               std::int16_t yMax, std::int16_t sureBadPix,
                                               std::int16_t sureGoodPix, std::int16_t invalidValue)
{
    const std::size_t count = std::size_t(width) * height;
    const std::int64_t limit = std::int64_t(cy2Min) * 1000000;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t d = depth[i];
        const std::int16_t c = confidence[i];
        // For a confidence between the two thresholds and cy2Min 500, depth 2000 with confidence
        // 100 gives 4 × 10^8, below 5 × 10^8, and is rejected.
        if (d > yMax || c < sureBadPix)
            depth[i] = invalidValue;
        else if (d != invalidValue && c < sureGoodPix && std::int64_t(c) * d * d < limit)
            depth[i] = invalidValue;
    }
    return 0;
}
