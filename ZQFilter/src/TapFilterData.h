// The state records behind the tap and confidence-tap handles, and the blend step both filters share.
#pragma once

#include <array>
#include <cstdint>

// Behind a ZQFilter_TapFilter_Handle.
struct TapFilterData
{
    TapFilterData() = default;
    ~TapFilterData();
    TapFilterData(const TapFilterData&) = delete;
    TapFilterData& operator=(const TapFilterData&) = delete;

    // The previous output, width × height values, 16-byte aligned (owned).
    std::int16_t* previous = nullptr;
    // The new frame, rewritten by the caller before each call (borrowed).
    const std::int16_t* input = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Threshold of a confidence value, and 32768 / threshold truncated (a threshold of 1 gives −32768).
struct NoiseTableEntry
{
    std::int16_t maxDelta;
    std::int16_t gain;
};

// Behind a ZQFilter_ConfidenceTapFilter_Handle.
struct ConfidenceTapFilterData
{
    static constexpr std::int32_t tableSize = 32768;

    ConfidenceTapFilterData() = default;
    ~ConfidenceTapFilterData();
    ConfidenceTapFilterData(const ConfidenceTapFilterData&) = delete;
    ConfidenceTapFilterData& operator=(const ConfidenceTapFilterData&) = delete;

    // Indexed by confidence 0 … 32767; a negative confidence reads entry 0. Not zeroed first: the handle's
    // initialisation writes every entry.
    std::array<NoiseTableEntry, tableSize> noiseTable;
    std::int16_t* previous = nullptr;
    const std::int16_t* input = nullptr;
    const std::int16_t* confidence = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

namespace Kestravion::Calc::Tap {

// The table index of a confidence value. Confidence comparisons are signed, so a negative value (a
// wrapped-around camera value, say) is the lowest confidence rather than an index before the table.
inline std::int32_t tableIndex(std::int16_t confidence)
{
    return confidence < 0 ? 0 : confidence;
}

// A change below the threshold blends the previous output towards the new value with weight
// gain × change / 32768 (about change / threshold); any other change passes through.
inline std::int16_t blend(std::int32_t current, std::int32_t previous, std::int32_t maxDelta,
                          std::int32_t gain)
{
    const std::int32_t change = current > previous ? current - previous : previous - current;
    if (change >= maxDelta)
        return std::int16_t(current);
    const std::int32_t weight = gain * change;
    return std::int16_t((previous * (32768 - weight) + current * weight) >> 15);
}

} // namespace Kestravion::Calc::Tap
