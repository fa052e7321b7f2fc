// The derived quantities of the legacy KV290 modes' programming: sensor counts from microsecond times, the
// sensor window of a frame format and the PLL settings of a modulation frequency.
#pragma once

#include "plugin-framework/configurations/FrameFormats.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacySequences.h"

#include <array>
#include <cstdint>

namespace Kestravion::Plugin::LegacyModes {

// The sensor's timing counters count 48 per microsecond. Both counts are taken in single precision and
// truncated to 32 bits, as the sensor's own tools compute them: 2083 us gives 99984 ticks,
// 1041.6669921875 us gives 50000 (rounded half up), a burst of 208 us ends its phase at 11187.
inline constexpr float ticksPerMicrosecond = 48.0F;
inline constexpr float phaseStart = 1203.0F;
// The read-out starts this many ticks after the phase ends.
inline constexpr uint32_t readoutDelay = 960;

uint32_t quadTicks(float quadLength);
uint32_t phaseEnd(float burstLength);

// The sensor's window of a QVGA or HQVGA picture inside the QVGA array, and its line length. The HQVGA
// window starts at column 24, not at the centred 20: the board's optics sit off the array's centre.
struct SensorWindow
{
    uint32_t firstRow;
    uint32_t lastRow;
    uint32_t firstColumn;
    uint32_t lastColumn;
    uint32_t lineLength;
};

// The width and height of a frame format (ArgumentPluginException for one outside the framework's table).
struct Resolution
{
    uint32_t width;
    uint32_t height;
};

Resolution resolutionOf(FrameFormat format);
SensorWindow sensorWindow(FrameFormat format);

// The settings of one sensor PLL for an exact modulation frequency in MHz; any other value (a NaN included)
// takes the row's fallback.
struct PllSetting
{
    uint32_t feedbackDivider;
    uint32_t decimation;
    uint32_t fraction;
};

PllSetting firstPllSetting(float modulationFrequency);
PllSetting secondPllSetting(float modulationFrequency);

// The values of one call, indexed by Quantity; Constant stays 0.
class DerivedQuantities
{
public:
    uint32_t& operator[](Quantity quantity) { return m_values[static_cast<std::size_t>(quantity)]; }
    uint32_t operator[](Quantity quantity) const { return m_values[static_cast<std::size_t>(quantity)]; }

    // The quantities every sensor timing derives from its picture, its micro-frames and its times.
    void setTiming(FrameFormat format, int microFrameCount, uint32_t quadTickCount, float burstLength,
                   int microFrameDeadTime = 0, int frameDeadTime = 0);
    // Width, height, pixels and the geometry words of a frame set-up; bytesPerPixel makes Bytes.
    void setGeometry(FrameFormat format, uint32_t bytesPerPixel);

    uint32_t valueOf(const FieldRow& row) const { return (*this)[row.quantity] + row.operand; }
    uint32_t valueOf(const ControllerRow& row) const;

private:
    std::array<uint32_t, static_cast<std::size_t>(Quantity::Count)> m_values{};
};

} // namespace Kestravion::Plugin::LegacyModes
