// Tests of the big-endian loads and stores, beside their little-endian counterparts.
#include "foundation/serialisation/BigEndian.h"
#include "foundation/serialisation/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

namespace Kestravion::Test {
namespace {

namespace BigEndian = Utils::BigEndian;
namespace LittleEndian = Utils::LittleEndian;

template <typename T>
struct Case
{
    T value;
    std::array<unsigned char, sizeof(T)> bigEndianBytes;
};

// Stores the value into a buffer one byte wider on each side, so that a stray write shows.
template <typename T>
void expectRoundTrip(const Case<T>& c)
{
    std::array<unsigned char, sizeof(T) + 2> buffer;
    buffer.fill(0xEE);
    BigEndian::store(c.value, buffer.data() + 1);
    EXPECT_EQ(buffer.front(), 0xEE);
    EXPECT_EQ(buffer.back(), 0xEE);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        EXPECT_EQ(buffer[i + 1], c.bigEndianBytes[i]) << "byte " << i;
    EXPECT_EQ(BigEndian::load<T>(c.bigEndianBytes.data()), c.value);

    // The same bytes reversed are the little-endian form.
    std::array<unsigned char, sizeof(T)> reversed;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        reversed[i] = c.bigEndianBytes[sizeof(T) - 1 - i];
    EXPECT_EQ(LittleEndian::load<T>(reversed.data()), c.value);
}

TEST(BigEndianTest, HighByteComesFirst)
{
    for (const auto& c : {Case<std::uint8_t>{0xA5, {0xA5}}, Case<std::uint8_t>{0xFF, {0xFF}}})
        expectRoundTrip(c);
    for (const auto& c :
         {Case<std::uint16_t>{0x1234, {0x12, 0x34}}, Case<std::uint16_t>{0xFF00, {0xFF, 0x00}},
          Case<std::uint16_t>{0x00FF, {0x00, 0xFF}}})
        expectRoundTrip(c);
    for (const auto& c : {Case<std::uint32_t>{0x12345678, {0x12, 0x34, 0x56, 0x78}},
                          Case<std::uint32_t>{0x80000001, {0x80, 0x00, 0x00, 0x01}}})
        expectRoundTrip(c);
    // Signed values keep their two's-complement bits; no sign spreads into the other bytes.
    for (const auto& c : {Case<std::int16_t>{-2, {0xFF, 0xFE}}, Case<std::int16_t>{-32768, {0x80, 0x00}}})
        expectRoundTrip(c);
    expectRoundTrip(Case<std::int32_t>{std::numeric_limits<std::int32_t>::min(), {0x80, 0x00, 0x00, 0x00}});
    expectRoundTrip(Case<std::uint64_t>{0x0102030405060708, {1, 2, 3, 4, 5, 6, 7, 8}});
    // A float is its IEEE-754 single-precision bit pattern.
    for (const auto& c :
         {Case<float>{1.0f, {0x3F, 0x80, 0x00, 0x00}}, Case<float>{-2.5f, {0xC0, 0x20, 0x00, 0x00}}})
        expectRoundTrip(c);
}

} // namespace
} // namespace Kestravion::Test
