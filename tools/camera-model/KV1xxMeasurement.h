// How the KV1xx cameras measure: the modulation their controller's clock register sets, and the phase-delay
// table they keep in their memories, the delay they add in each camera mode at each frame rate.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace Kestravion::CameraModel {

// MHz: a controller modulates at the 1.2 GHz clock divided by the counts of its clock register's low and
// high byte (0x0A0A: 60 MHz, 0x1E1E: 20 MHz). A clock of no counts modulates nothing (0: every phase reads
// 0).
inline constexpr uint32_t powerOnModulationClock = 0x0A0A;
inline float modulationMHz(uint32_t clockRegister)
{
    const uint32_t counts = (clockRegister & 0xFF) + ((clockRegister >> 8) & 0xFF);
    return counts > 0 ? 1200.0F / static_cast<float>(counts) : 0.0F;
}

// The layouts their frames come in (Core::FourCCs).
inline constexpr uint32_t i8iqFourCC = 'I' | '8' << 8 | 'I' << 16 | static_cast<uint32_t>('Q') << 24;
inline constexpr uint32_t m8iqFourCC = 'M' | '8' << 8 | 'I' << 16 | static_cast<uint32_t>('Q') << 24;

// Close mode, then long range, at 25, 30, 50 and 60 frames a second, in units of 1/32768 of a turn.
using PhaseDelayTable = std::array<int16_t, 8>;

// A frame every numerator / denominator seconds, as the host asked the video node.
struct StreamInterval
{
    uint32_t numerator = 1;
    uint32_t denominator = 30;
};

// The delay a camera adds in a mode while it sends a frame every interval: the table's at the rate nearest
// that, since its timing, and so its delay, follows the rate it streams at. A zero interval counts as 30
// frames a second.
inline int16_t phaseDelayAt(const PhaseDelayTable& table, bool longRange, StreamInterval interval)
{
    constexpr std::array<double, 4> rates{25.0, 30.0, 50.0, 60.0};
    const double rate = interval.numerator != 0 && interval.denominator != 0
                                ? static_cast<double>(interval.denominator) / interval.numerator
                                : 30.0;
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < rates.size(); ++i)
        if (std::fabs(rates[i] - rate) < std::fabs(rates[nearest] - rate))
            nearest = i;
    return table[(longRange ? rates.size() : 0) + nearest];
}

} // namespace Kestravion::CameraModel
