// Kestravion::PointerData: the counted record shared by the copies of one frame-buffer reference.
#pragma once

#include "foundation/counting/Refcounted.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace KVR {
class SegmentMapping;
}

namespace Kestravion {

class PointerData : public Utils::Refcounted
{
public:
    // The wire form's segment id of a reference without a map.
    static constexpr std::uint64_t absentSegmentId = ~std::uint64_t{0};

    PointerData(std::uint64_t segmentId, std::int32_t bufferIndex, std::int32_t offset, std::int32_t byteSize,
                std::int32_t bufferSize);
    ~PointerData() override;
    PointerData(const PointerData&) = delete;
    PointerData& operator=(const PointerData&) = delete;

    // Whether the map lies inside its buffer, at an offset aligned for its elements, in a buffer the
    // mapping rules accept (index 0 to 127, sizes not negative).
    bool isWellFormed(std::size_t alignment) const;
    // The address of the map's first element, mapping the buffer on the first call; null for segment id 0.
    // Raises std::bad_alloc when the reference is not well formed or the buffer cannot be mapped.
    const void* map(std::size_t alignment);

    const std::uint64_t segmentId; // 0: nothing to map
    const std::int32_t bufferIndex;
    const std::int32_t offset;
    const std::int32_t byteSize;
    const std::int32_t bufferSize;

private:
    // Set once by the first conversion that wins; the record then owns one reference on it.
    std::atomic<KVR::SegmentMapping*> m_mapping{nullptr};
};

} // namespace Kestravion
