// Frames rendered once and served round a ring, so a stream costs one copy a frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Kestravion::Test {

// Frame k of the stream is the rendered frame k mod count.
class FrameRing
{
public:
    // Renders frames 0 to count - 1 at once (timestamp 0). Throws std::invalid_argument for a count below 1
    // and what render throws.
    FrameRing(const std::function<std::vector<uint8_t>(int index, long long timestamp)>& render, int count);

    int count() const { return static_cast<int>(m_frames.size()); }
    std::size_t largestFrame() const;
    std::span<const uint8_t> frame(long long index) const;

private:
    std::vector<std::vector<uint8_t>> m_frames;
};

} // namespace Kestravion::Test
