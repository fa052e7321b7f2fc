// The derived quantities of the legacy KV290 modes: counts, windows and PLL settings.
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyTiming.h"

namespace Kestravion::Plugin::LegacyModes {
namespace {

// The sensor array is QVGA: the windows of the smaller formats sit inside its rows.
constexpr uint32_t arrayHeight = 240;
// In sensor columns, each of which covers two pixels of the picture width.
constexpr uint32_t hqvgaFirstColumn = 24;

struct PllRow
{
    float frequency;
    PllSetting setting;
};

constexpr std::array<PllRow, 2> firstPllRows{{
        {24.0F, {4, 20, 0}},
        {25.0F, {4, 20, 0xD555}},
}};
// Taken for each frequency without a row, so an unexpected value yields this setting and no error.
constexpr PllSetting firstPllFallback{2, 18, 0xC000};

constexpr std::array<PllRow, 3> secondPllRows{{
        {25.0F, {4, 20, 0xD555}},
        {15.0F, {7, 20, 0}},
        {18.0F, {5, 18, 0}},
}};
constexpr PllSetting secondPllFallback{4, 18, 0};

// The size is a parameter so that the two-row and the three-row table share one lookup.
template <std::size_t Size>
PllSetting pllSetting(const std::array<PllRow, Size>& rows, const PllSetting& fallback, float frequency)
{
    for (const PllRow& row : rows) {
        // Exact comparison is enough because the listed whole numbers are exact in a float. A
        // computed frequency that is off by one bit misses its row and gets the fallback.
        if (row.frequency == frequency)
            return row.setting;
    }
    return fallback;
}

} // namespace

uint32_t quadTicks(float quadLength)
{
    // Kept as two single-precision steps: one fused or widened operation would round differently.
    const float ticks = ticksPerMicrosecond * quadLength;
    // Adding 0.5 before truncation rounds to the nearest tick: 10.02 us is 480.96 ticks and gives
    // 481. The length must not be negative, as converting an out-of-range float is undefined.
    return static_cast<uint32_t>(ticks + 0.5F);
}

uint32_t phaseEnd(float burstLength)
{
    const float ticks = ticksPerMicrosecond * burstLength;
    // Truncates without the rounding of quadTicks: 10.02 us gives 480.96 + 1203 and ends at 1683,
    // not 1684.
    return static_cast<uint32_t>(ticks + phaseStart);
}

Resolution resolutionOf(FrameFormat format)
{
    int width = 0;
    int height = 0;
    FrameFormat_toResolution(format, &width, &height);
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

SensorWindow sensorWindow(FrameFormat format)
{
    const Resolution size = resolutionOf(format);
    // Centres the rows: HQVGA's 160 give (240 - 160) / 2 = 40, so the window runs from 40 to 199.
    // A height above 240 would wrap in unsigned arithmetic.
    const uint32_t firstRow = (arrayHeight - size.height) / 2;
    const uint32_t firstColumn = format == FRAME_FORMAT_HQVGA ? hqvgaFirstColumn : 0;
    // Columns count pixel pairs, hence the halved width: QVGA covers 0 to 159, HQVGA 24 to 143.
    // Both ends are inclusive.
    return {firstRow, size.height - 1 + firstRow, firstColumn, size.width / 2 - 1 + firstColumn,
            size.width / 2 + 1};
}

PllSetting firstPllSetting(float modulationFrequency)
{
    return pllSetting(firstPllRows, firstPllFallback, modulationFrequency);
}

PllSetting secondPllSetting(float modulationFrequency)
{
    return pllSetting(secondPllRows, secondPllFallback, modulationFrequency);
}

// Leaves the geometry slots alone, so it can share an object with setGeometry in either order. On
// a reused object, a QQVGA call keeps the window of the call before.
void DerivedQuantities::setTiming(FrameFormat format, int microFrameCount, uint32_t quadTickCount,
                                  float burstLength, int microFrameDeadTime, int frameDeadTime)
{
    (*this)[Quantity::MicroFrameCount] = static_cast<uint32_t>(microFrameCount);
    (*this)[Quantity::MicroFrameDeadTime] = static_cast<uint32_t>(microFrameDeadTime);
    (*this)[Quantity::FrameDeadTime] = static_cast<uint32_t>(frameDeadTime);
    const Resolution size = resolutionOf(format);
    const uint32_t lineLength = size.width / 2 + 1;
    const uint32_t end = phaseEnd(burstLength);
    (*this)[Quantity::LineLength] = lineLength;
    (*this)[Quantity::QuadTicks] = quadTickCount;
    (*this)[Quantity::PhaseEnd] = end;
    (*this)[Quantity::ReadoutStart] = end + readoutDelay;
    (*this)[Quantity::ReadoutEnd] = lineLength * (size.height + 1) + end + readoutDelay;
    // QQVGA has no window row of its own: its window comes from the lens type.
    if (format == FRAME_FORMAT_QQVGA)
        return;
    const SensorWindow window = sensorWindow(format);
    (*this)[Quantity::FirstRow] = window.firstRow;
    (*this)[Quantity::LastRow] = window.lastRow;
    (*this)[Quantity::FirstColumn] = window.firstColumn;
    (*this)[Quantity::LastColumn] = window.lastColumn;
}

void DerivedQuantities::setGeometry(FrameFormat format, uint32_t bytesPerPixel)
{
    const Resolution size = resolutionOf(format);
    const uint32_t pixels = size.width * size.height;
    (*this)[Quantity::Width] = size.width;
    (*this)[Quantity::Height] = size.height;
    (*this)[Quantity::DoubleHeight] = 2 * size.height;
    (*this)[Quantity::FourWidth] = 4 * size.width;
    (*this)[Quantity::Pixels] = pixels;
    (*this)[Quantity::Bytes] = bytesPerPixel * pixels;
}

uint32_t DerivedQuantities::valueOf(const ControllerRow& row) const
{
    // Summed before the split below, so the carry of an operand reaches the high word.
    const uint32_t value = (*this)[row.quantity] + row.operand;
    switch (row.half) {
    case Half::Low:
        return value & 0xFFFF;
    case Half::High:
        return (value >> 16) + row.highFlag;
    case Half::Whole:
        break;
    }
    return value;
}

} // namespace Kestravion::Plugin::LegacyModes
