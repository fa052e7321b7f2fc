// The ring of pre-rendered frames.
#include "camera-model/frames/FrameRing.h"

#include <algorithm>
#include <stdexcept>

namespace Kestravion::Test {

FrameRing::FrameRing(const std::function<std::vector<uint8_t>(int index, long long timestamp)>& render,
                     int count)
{
    // An empty ring would make frame() take a remainder by zero.
    if (count < 1)
        throw std::invalid_argument("a frame ring holds at least one frame");
    m_frames.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
        m_frames.push_back(render(index, 0));
}

std::size_t FrameRing::largestFrame() const
{
    std::size_t largest = 0;
    for (const auto& frame : m_frames)
        largest = std::max(largest, frame.size());
    return largest;
}

std::span<const uint8_t> FrameRing::frame(long long index) const
{
    const long long count = static_cast<long long>(m_frames.size());
    // The remainder of a negative index is negative in C++, so count is added before the second
    // one: index -1 of 4 frames gives -1, then 3. The span views the ring's own storage and must
    // not outlive it.
    return m_frames[static_cast<std::size_t>(((index % count) + count) % count)];
}

} // namespace Kestravion::Test
