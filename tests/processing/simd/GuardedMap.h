// A 32-byte aligned map with a guard zone of a known pattern on each side, to show that a pass writes
// nothing outside the map it is given.
#pragma once

#include "processing/simd/Processor.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Kestravion::Test {

template <typename T>
class GuardedMap
{
public:
    static constexpr std::size_t s_guardBytes = 64;
    static constexpr unsigned char s_pattern = 0xA5;

    explicit GuardedMap(std::size_t count)
        : _count(count)
        , _block(Calc::allocateAligned<unsigned char>(count * sizeof(T) + 2 * s_guardBytes))
    {
        std::memset(_block.get(), s_pattern, count * sizeof(T) + 2 * s_guardBytes);
    }

    T* get() { return reinterpret_cast<T*>(_block.get() + s_guardBytes); }
    const T* get() const { return reinterpret_cast<const T*>(_block.get() + s_guardBytes); }
    std::size_t size() const { return _count; }

    std::vector<T> values() const { return std::vector<T>(get(), get() + _count); }

    // True while no byte of either guard zone has changed.
    bool guardsIntact() const
    {
        const unsigned char* after = _block.get() + s_guardBytes + _count * sizeof(T);
        for (std::size_t i = 0; i < s_guardBytes; ++i) {
            if (_block[i] != s_pattern || after[i] != s_pattern)
                return false;
        }
        return true;
    }

    // True while every byte of the map itself still holds the guard pattern: the pass left it alone.
    bool untouched() const
    {
        const unsigned char* bytes = _block.get() + s_guardBytes;
        for (std::size_t i = 0; i < _count * sizeof(T); ++i) {
            if (bytes[i] != s_pattern)
                return false;
        }
        return true;
    }

    // Every byte of the map back to the guard pattern, for the next pass.
    void refill() { std::memset(_block.get() + s_guardBytes, s_pattern, _count * sizeof(T)); }

private:
    std::size_t _count;
    Calc::AlignedBuffer<unsigned char> _block;
};

} // namespace Kestravion::Test
