// Maps for the filter tests: 16-byte aligned (or deliberately misaligned) buffers, random depth and
// confidence maps with holes and saturated pixels, and the map sizes the system uses.
#pragma once

#include "ZQFilter/AlignedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Kestravion::Test {

struct MapSize
{
    std::uint32_t width;
    std::uint32_t height;

    std::size_t count() const { return std::size_t(width) * height; }
};

inline void PrintTo(const MapSize& size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

// QQVGA, the 320 × 120 sensors, QVGA and VGA.
inline const std::vector<MapSize> systemSizes{{160, 120}, {320, 120}, {320, 240}, {640, 480}};

inline std::string sizeName(const testing::TestParamInfo<MapSize>& info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Values the depth pipeline uses for a hole and for a saturated pixel.
constexpr std::int16_t holeValue = 32001;
constexpr std::int16_t saturatedValue = 32002;

// A map of `count` values starting `offset` values after a 16-byte boundary.
template <typename T>
class AlignedMap
{
public:
    explicit AlignedMap(std::size_t count, std::size_t offset = 0)
        : m_block(static_cast<T*>(ZQFilter_aligned_malloc((count + offset + 1) * sizeof(T))))
        , m_count(count)
        , m_offset(offset)
    {
        if (!m_block)
            throw std::bad_alloc();
    }
    AlignedMap(const std::vector<T>& values, std::size_t offset = 0)
        : AlignedMap(values.size(), offset)
    {
        assign(values);
    }

    T* data() { return m_block.get() + m_offset; }
    const T* data() const { return m_block.get() + m_offset; }
    std::size_t size() const { return m_count; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }

    std::vector<T> values() const { return std::vector<T>(data(), data() + m_count); }
    void assign(const std::vector<T>& values)
    {
        if (values.size() != m_count)
            throw std::invalid_argument("map size");
        std::copy(values.begin(), values.end(), data());
    }
    void fill(T value) { std::fill(data(), data() + m_count, value); }

private:
    struct Release
    {
        void operator()(T* block) const { ZQFilter_aligned_free(block); }
    };
    std::unique_ptr<T, Release> m_block;
    std::size_t m_count;
    std::size_t m_offset;
};

template <typename T>
std::vector<T> uniformValues(std::size_t count, std::uint32_t seed, T low, T high)
{
    std::mt19937 generator(seed);
    std::vector<T> values(count);
    if constexpr (std::is_floating_point_v<T>) {
        std::uniform_real_distribution<T> distribution(low, high);
        for (T& value : values)
            value = distribution(generator);
    } else {
        std::uniform_int_distribution<std::int32_t> distribution(low, high);
        for (T& value : values)
            value = T(distribution(generator));
    }
    return values;
}

// Depths in millimetres below `maxDepth`, with about 5 % holes, 2 % saturated pixels and 1 % zeros,
// partly in runs so that holes also meet along columns.
inline std::vector<std::int16_t> randomDepthMap(std::size_t count, std::uint32_t seed,
                                                std::int16_t maxDepth = 7999)
{
    std::mt19937 generator(seed);
    std::uniform_int_distribution<std::int32_t> depth(0, maxDepth);
    std::uniform_int_distribution<std::int32_t> kind(0, 99);
    std::uniform_int_distribution<std::int32_t> run(1, 6);
    std::vector<std::int16_t> values(count);
    for (std::size_t i = 0; i < count;) {
        const std::int32_t k = kind(generator);
        std::int16_t value = k < 5   ? holeValue
                             : k < 7 ? saturatedValue
                             : k < 8 ? 0
                                     : std::int16_t(depth(generator));
        for (std::int32_t n = k < 8 ? run(generator) : 1; n > 0 && i < count; --n)
            values[i++] = value;
    }
    return values;
}

} // namespace Kestravion::Test
