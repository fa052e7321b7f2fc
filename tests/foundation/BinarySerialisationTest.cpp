// Tests of the little-endian byte encoding: BinaryWriter, BinaryReader and ByteArray.
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Bytes = std::vector<unsigned char>;

// Copies the writer's output into a vector so that tests can compare it with a literal byte list.
// An empty array gives a null pointer and size 0, which still form a valid empty range.
Bytes bytesOf(const BinaryWriter& writer)
{
    const ByteArray array = writer.toByteArray();
    return Bytes(array.data(), array.data() + array.size());
}

// One row of the byte table: write runs against a fresh BinaryWriter, and bytes is the entire
// output expected from it. The name becomes part of the GoogleTest test name, so it has to be
// unique in its suite and made of letters, digits or underscores.
struct EncodingCase
{
    const char* name;
    std::function<void(BinaryWriter&)> write;
    Bytes bytes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of EncodingCase.
void PrintTo(const EncodingCase& c, std::ostream* out)
{
    *out << c.name;
}

class Encoding : public testing::TestWithParam<EncodingCase>
{};

TEST_P(Encoding, WritesTheDocumentedBytes)
{
    BinaryWriter writer;
    GetParam().write(writer);
    EXPECT_EQ(bytesOf(writer), GetParam().bytes);
}

// Text and lists start with a four-byte count, low byte first, and single values carry no tag or
// length: "abc" gives 3, 0, 0, 0 and its letters, while -2 is 0xFFFFFFFE and gives FE FF FF FF.
// The count comes from the string's size, so an embedded zero byte is kept as data. CText pins the
// overload for const char*: without one, a literal would convert to bool in preference to
// std::string and come out as a single byte.
INSTANTIATE_TEST_SUITE_P(
        Kinds, Encoding,
        testing::Values(
                EncodingCase{"EmptyText", [](BinaryWriter& w) { w.write(std::string()); }, {0, 0, 0, 0}},
                EncodingCase{"Text", [](BinaryWriter& w) { w.write(std::string("abc")); },
                             {3, 0, 0, 0, 'a', 'b', 'c'}},
                EncodingCase{"CText", [](BinaryWriter& w) { w.write("abc"); }, {3, 0, 0, 0, 'a', 'b', 'c'}},
                EncodingCase{"TextWithZeroByte", [](BinaryWriter& w) { w.write(std::string("a\0b", 3)); },
                             {3, 0, 0, 0, 'a', 0, 'b'}},
                EncodingCase{"Int", [](BinaryWriter& w) { w.write(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
                EncodingCase{"UInt", [](BinaryWriter& w) { w.write(0x12345678u); }, {0x78, 0x56, 0x34, 0x12}},
                EncodingCase{"Short", [](BinaryWriter& w) { w.write(static_cast<short>(-1)); }, {0xFF, 0xFF}},
                EncodingCase{"UShort", [](BinaryWriter& w) { w.write(static_cast<unsigned short>(0x1234)); },
                             {0x34, 0x12}},
                EncodingCase{"Long", [](BinaryWriter& w) { w.write(0x0102030405060708LL); },
                             {8, 7, 6, 5, 4, 3, 2, 1}},
                EncodingCase{"ULong", [](BinaryWriter& w) { w.write(0xF1F2F3F4F5F6F7F8ULL); },
                             {0xF8, 0xF7, 0xF6, 0xF5, 0xF4, 0xF3, 0xF2, 0xF1}},
                EncodingCase{"Float", [](BinaryWriter& w) { w.write(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
                EncodingCase{"Bools",
                             [](BinaryWriter& w) {
                                 w.write(true);
                                 w.write(false);
                             },
                             {1, 0}},
                EncodingCase{"SignedAndUnsignedBytes",
                             [](BinaryWriter& w) {
                                 // The casts pick the one-byte overloads; a plain literal is an
                                 // int and would take four bytes. -128 has the bit pattern 0x80.
                                 w.write(static_cast<signed char>(-128));
                                 w.write(static_cast<unsigned char>(200));
                             },
                             {0x80, 200}},
                EncodingCase{"BoolList", [](BinaryWriter& w) { w.write(std::vector<bool>{true, false, true}); },
                             {3, 0, 0, 0, 1, 0, 1}},
                EncodingCase{"IntList", [](BinaryWriter& w) { w.write(std::vector<int>{1, -1}); },
                             {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
                EncodingCase{"ShortList", [](BinaryWriter& w) { w.write(std::vector<short>{0x0102}); },
                             {1, 0, 0, 0, 2, 1}},
                EncodingCase{"FloatList", [](BinaryWriter& w) { w.write(std::vector<float>{1.0f, -2.0f}); },
                             {2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0}},
                EncodingCase{"StringList",
                             [](BinaryWriter& w) { w.write(std::vector<std::string>{"ab", "", "c"}); },
                             {3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 1, 0, 0, 0, 'c'}},
                EncodingCase{"CStringList", [](BinaryWriter& w) { w.write(std::vector<const char*>{"ab", "c"}); },
                             {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c'}},
                EncodingCase{"EmptyLists",
                             [](BinaryWriter& w) {
                                 // An empty list is still written as a count of zero, whatever its
                                 // element width, so three lists give 3 x 4 = 12 zero bytes.
                                 w.write(std::vector<bool>{});
                                 w.write(std::vector<unsigned long long>{});
                                 w.write(std::vector<std::string>{});
                             },
                             Bytes(12, 0)},
                EncodingCase{"RawBytesWithoutCount",
                             [](BinaryWriter& w) {
                                 const unsigned char raw[] = {9, 8, 7};
                                 w.write(raw, 3);
                             },
                             {9, 8, 7}}),
        [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// A record of every kind, written and read back in the same order.
TEST(BinarySerialisation, EveryKindSurvivesARoundTrip)
{
    // 1000 is 0x3E8, so the length prefix is E8 03 00 00; a reader that used just the first byte
    // would get 232.
    const std::string longText(1000, 'x');
    BinaryWriter writer;
    // The order of these writes is the contract for the reads below: the encoding stores no type
    // markers, so a read of another kind or out of turn would interpret foreign bytes as its
    // value.
    writer.write(true);
    writer.write(std::numeric_limits<signed char>::min());
    writer.write(std::numeric_limits<unsigned char>::max());
    writer.write(std::numeric_limits<short>::min());
    writer.write(std::numeric_limits<unsigned short>::max());
    writer.write(std::numeric_limits<int>::min());
    writer.write(std::numeric_limits<unsigned int>::max());
    writer.write(std::numeric_limits<long long>::min());
    writer.write(std::numeric_limits<unsigned long long>::max());
    writer.write(-0.15625f);
    writer.write(longText);
    writer.write(std::vector<bool>{false, true});
    writer.write(std::vector<signed char>{-1, 1});
    writer.write(std::vector<unsigned char>{0, 255});
    writer.write(std::vector<short>{-300, 300});
    writer.write(std::vector<unsigned short>{65535});
    writer.write(std::vector<int>{INT_MIN, 0, INT_MAX});
    writer.write(std::vector<unsigned int>{UINT_MAX});
    writer.write(std::vector<long long>{LLONG_MIN, LLONG_MAX});
    writer.write(std::vector<unsigned long long>{ULLONG_MAX, 1});
    writer.write(std::vector<float>{std::numeric_limits<float>::infinity(), -0.0f, 3.5f});
    writer.write(std::vector<std::string>{"one", "", longText});
    const ByteArray bytes = writer.toByteArray();

    BinaryReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(reader.readBool());
    EXPECT_EQ(reader.readByte(), std::numeric_limits<signed char>::min());
    EXPECT_EQ(reader.readUByte(), std::numeric_limits<unsigned char>::max());
    EXPECT_EQ(reader.readShort(), std::numeric_limits<short>::min());
    EXPECT_EQ(reader.readUShort(), std::numeric_limits<unsigned short>::max());
    EXPECT_EQ(reader.readInt(), std::numeric_limits<int>::min());
    EXPECT_EQ(reader.readUInt(), std::numeric_limits<unsigned int>::max());
    EXPECT_EQ(reader.readLong(), std::numeric_limits<long long>::min());
    EXPECT_EQ(reader.readULong(), std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(reader.readFloat(), -0.15625f);
    EXPECT_EQ(reader.readString(), longText);
    EXPECT_EQ(reader.readBools(), (std::vector<bool>{false, true}));
    EXPECT_EQ(reader.readBytes(), (std::vector<signed char>{-1, 1}));
    EXPECT_EQ(reader.readUBytes(), (std::vector<unsigned char>{0, 255}));
    EXPECT_EQ(reader.readShorts(), (std::vector<short>{-300, 300}));
    EXPECT_EQ(reader.readUShorts(), (std::vector<unsigned short>{65535}));
    EXPECT_EQ(reader.readInts(), (std::vector<int>{INT_MIN, 0, INT_MAX}));
    EXPECT_EQ(reader.readUInts(), (std::vector<unsigned int>{UINT_MAX}));
    EXPECT_EQ(reader.readLongs(), (std::vector<long long>{LLONG_MIN, LLONG_MAX}));
    EXPECT_EQ(reader.readULongs(), (std::vector<unsigned long long>{ULLONG_MAX, 1}));
    // -0.0f equals 0.0f under ==, so comparing whole vectors would not notice a lost sign; signbit
    // does. The size is asserted first because the indexing below would run past a shorter list.
    const std::vector<float> floats = reader.readFloats();
    ASSERT_EQ(floats.size(), 3u);
    EXPECT_TRUE(std::isinf(floats[0]));
    EXPECT_TRUE(std::signbit(floats[1]));
    EXPECT_EQ(floats[2], 3.5f);
    EXPECT_EQ(reader.readStrings(), (std::vector<std::string>{"one", "", longText}));
    // Ending at the exact size shows that the reads together took as many bytes as the writes
    // produced.
    EXPECT_EQ(reader.position(), bytes.size());
}

TEST(BinaryReader, AnyNonZeroByteIsTrue)
{
    // Three single bools, then a list with count 3 and the bytes 00, 80, 01. 0x02 has its lowest
    // bit clear, and 0x80 and 0xFF are negative as signed char, so a reader that tested for == 1,
    // for the lowest bit or for a signed value above 0 would fail here.
    const unsigned char bytes[] = {0x02, 0x00, 0xFF, 3, 0, 0, 0, 0x00, 0x80, 0x01};
    BinaryReader reader(bytes, sizeof bytes);
    EXPECT_TRUE(reader.readBool());
    EXPECT_FALSE(reader.readBool());
    EXPECT_TRUE(reader.readBool());
    EXPECT_EQ(reader.readBools(), (std::vector<bool>{false, true, true}));
}

// Each reader of a fixed-width value, given one byte too few.
struct ShortInputCase
{
    const char* name;
    // Number of bytes handed to the reader, one fewer than the read needs. It is not the width of
    // the value: a four-byte int has 3 here.
    int width;
    std::function<void(BinaryReader&)> read;
};

void PrintTo(const ShortInputCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShortInput : public testing::TestWithParam<ShortInputCase>
{};

// A failed read of a fixed-width value is all or nothing. If the position moved before the length
// check, the readUByte that follows would not find the first byte.
TEST_P(ShortInput, FailsWithoutMovingAndLaterReadsStillWork)
{
    const ShortInputCase& c = GetParam();
    // The array is longer than the widths in the table, so a read past the reader's limit would
    // yield a value and miss the expected exception. The distinct first byte, 0xAA, tells whether
    // the reader still stands at the start.
    const Bytes bytes = {0xAA, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    BinaryReader reader(bytes.data(), c.width);
    EXPECT_THAT([&] { c.read(reader); },
                testing::ThrowsMessage<UIOException>(testing::StrEq("unexpected end of stream")));
    EXPECT_EQ(reader.position(), 0);
    if (c.width > 0) {
        EXPECT_EQ(reader.readUByte(), 0xAA);
        EXPECT_EQ(reader.position(), 1);
    }
}

// TextLength and ListCount cut the four-byte prefix itself, so position 0 means that the prefix is
// not consumed in part either. BadLength covers the inputs whose prefix is complete.
INSTANTIATE_TEST_SUITE_P(
        Kinds, ShortInput,
        testing::Values(ShortInputCase{"Bool", 0, [](BinaryReader& r) { r.readBool(); }},
                        ShortInputCase{"Byte", 0, [](BinaryReader& r) { r.readByte(); }},
                        ShortInputCase{"Short", 1, [](BinaryReader& r) { r.readShort(); }},
                        ShortInputCase{"UShort", 1, [](BinaryReader& r) { r.readUShort(); }},
                        ShortInputCase{"Int", 3, [](BinaryReader& r) { r.readInt(); }},
                        ShortInputCase{"UInt", 3, [](BinaryReader& r) { r.readUInt(); }},
                        ShortInputCase{"Float", 3, [](BinaryReader& r) { r.readFloat(); }},
                        ShortInputCase{"Long", 7, [](BinaryReader& r) { r.readLong(); }},
                        ShortInputCase{"ULong", 7, [](BinaryReader& r) { r.readULong(); }},
                        ShortInputCase{"TextLength", 3, [](BinaryReader& r) { r.readString(); }},
                        ShortInputCase{"ListCount", 3, [](BinaryReader& r) { r.readInts(); }},
                        ShortInputCase{"Raw", 4,
                                       [](BinaryReader& r) {
                                           unsigned char out[5];
                                           r.read(out, 5);
                                       }}),
        [](const testing::TestParamInfo<ShortInputCase>& info) { return std::string(info.param.name); });

// Lengths and counts taken from the input: the cases that a peer can send to make a reader misbehave.
struct BadLengthCase
{
    const char* name;
    Bytes bytes;
    std::function<void(BinaryReader&)> read;
    int positionAfter; // where the reader stands after the failure
};

void PrintTo(const BadLengthCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadLength : public testing::TestWithParam<BadLengthCase>
{};

// A failure inside text or a list does not rewind to its start: the reader stays behind the last
// part it read completely. Text with length 4 and three letters ends at position 4, just after the
// prefix.
TEST_P(BadLength, FailsWithUIOExceptionAndKeepsItsPlace)
{
    const BadLengthCase& c = GetParam();
    BinaryReader reader(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_THAT([&] { c.read(reader); },
                testing::ThrowsMessage<UIOException>(testing::StrEq("unexpected end of stream")));
    EXPECT_EQ(reader.position(), c.positionAfter);
}

// The positions add up the parts read before the failure. The int list reads its count and two
// elements, 4 + 4 + 4 = 12, and fails on the two bytes left of the third. HugeStringListCount
// takes 4 for the count, 5 for "a" and 4 for the empty text, which makes 13. So a huge count has
// to fail when the input runs out, not when memory is reserved. 0x40000000 floats need 2^32 bytes,
// a product that wraps to 0 in 32 bits, so a check done in that width would let the count through.
INSTANTIATE_TEST_SUITE_P(Input, BadLength,
                         testing::Values(BadLengthCase{"TextLongerThanInput",
                                                       {4, 0, 0, 0, 'a', 'b', 'c'},
                                                       [](BinaryReader& r) { r.readString(); },
                                                       4},
                                         BadLengthCase{"NegativeTextLength",
                                                       {0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'},
                                                       [](BinaryReader& r) { r.readString(); },
                                                       4},
                                         BadLengthCase{"HugeTextLength",
                                                       {0xFF, 0xFF, 0xFF, 0x7F, 'a'},
                                                       [](BinaryReader& r) { r.readString(); },
                                                       4},
                                         BadLengthCase{"IntListCutInsideThirdElement",
                                                       {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0},
                                                       [](BinaryReader& r) { r.readInts(); },
                                                       12},
                                         BadLengthCase{"HugeLongListCount",
                                                       {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                       [](BinaryReader& r) { r.readULongs(); },
                                                       12},
                                         BadLengthCase{"HugeFloatListCount",
                                                       {0x00, 0x00, 0x00, 0x40},
                                                       [](BinaryReader& r) { r.readFloats(); },
                                                       4},
                                         BadLengthCase{"HugeBoolListCount",
                                                       {0xFF, 0xFF, 0xFF, 0x7F, 1, 0},
                                                       [](BinaryReader& r) { r.readBools(); },
                                                       6},
                                         BadLengthCase{"HugeStringListCount",
                                                       {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 'a', 0, 0, 0, 0},
                                                       [](BinaryReader& r) { r.readStrings(); },
                                                       13},
                                         BadLengthCase{"StringListWithNegativeLength",
                                                       {2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
                                                       [](BinaryReader& r) { r.readStrings(); },
                                                       12},
                                         BadLengthCase{"NegativeRawLength",
                                                       {1, 2, 3},
                                                       [](BinaryReader& r) {
                                                           // out holds one byte, so length -1 has to be refused
                                                           // before copying starts: converted to an unsigned
                                                           // size it would be enormous. Raw data has no prefix,
                                                           // so the position stays 0.
                                                           unsigned char out[1];
                                                           r.read(out, -1);
                                                       },
                                                       0}),
                         [](const testing::TestParamInfo<BadLengthCase>& info) {
                             return std::string(info.param.name);
                         });

// A negative count is not an error: it is consumed and gives an empty list, whatever the element kind.
TEST(BinaryReader, NegativeListCountReadsAsEmptyList)
{
    // Each lambda reduces its list to a size, which gives readers with different element types one
    // signature and lets one loop cover them.
    const std::vector<std::function<std::size_t(BinaryReader&)>> readers = {
            [](BinaryReader& r) { return r.readBools().size(); },
            [](BinaryReader& r) { return r.readBytes().size(); },
            [](BinaryReader& r) { return r.readUBytes().size(); },
            [](BinaryReader& r) { return r.readShorts().size(); },
            [](BinaryReader& r) { return r.readUShorts().size(); },
            [](BinaryReader& r) { return r.readInts().size(); },
            [](BinaryReader& r) { return r.readUInts().size(); },
            [](BinaryReader& r) { return r.readLongs().size(); },
            [](BinaryReader& r) { return r.readULongs().size(); },
            [](BinaryReader& r) { return r.readFloats().size(); },
            [](BinaryReader& r) { return r.readStrings().size(); },
    };
    // Two counts and a marker: FF FF FF FF is -1, and 00 00 00 80 is the smallest int,
    // -2147483648. The marker 2A is found if the two reads took their four count bytes each and
    // nothing more. Text differs from lists here, as a negative text length throws.
    const Bytes bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x2A};
    for (std::size_t i = 0; i < readers.size(); ++i) {
        SCOPED_TRACE(i);
        BinaryReader reader(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(readers[i](reader), 0u);
        EXPECT_EQ(readers[i](reader), 0u);
        EXPECT_EQ(reader.readUByte(), 0x2A);
    }
}

// The zero-length read comes first to show that it moves nothing; if it advanced, out would not
// begin with 1. A fourth byte follows, so position 3 reflects the length asked for and not the end
// of the input.
TEST(BinaryReader, RawReadCopiesAndAdvances)
{
    const unsigned char bytes[] = {1, 2, 3, 4};
    BinaryReader reader(bytes, sizeof bytes);
    unsigned char out[3] = {};
    reader.read(out, 0);
    reader.read(out, 3);
    EXPECT_THAT(out, testing::ElementsAre(1, 2, 3));
    EXPECT_EQ(reader.position(), 3);
}

// A negative size counts as empty. The data pointer is null, so both reads have to fail on the
// size before they touch it.
TEST(BinaryReader, EmptyOrNegativeSizedInputHasNothingToRead)
{
    for (const int size : {0, -5}) {
        BinaryReader reader(nullptr, size);
        EXPECT_THROW(reader.readUByte(), UIOException);
        EXPECT_THROW(reader.readString(), UIOException);
        EXPECT_EQ(reader.position(), 0);
    }
}

// toBuffer hands over a new array that the caller has to free with delete[], so each result goes
// straight into a unique_ptr of array type.
TEST(BinaryWriter, ToBufferGivesIndependentCopiesAndTheWriterGoesOn)
{
    BinaryWriter writer;
    int size = -1;
    std::unique_ptr<unsigned char[]> empty(writer.toBuffer(&size));
    // An empty writer still gives a non-null array here, unlike an empty ByteArray, whose data()
    // is null.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(writer.size(), 0u);

    writer.write(0x01020304);
    int firstSize = 0;
    int secondSize = 0;
    std::unique_ptr<unsigned char[]> first(writer.toBuffer(&firstSize));
    std::unique_ptr<unsigned char[]> second(writer.toBuffer(&secondSize));
    ASSERT_EQ(firstSize, 4);
    ASSERT_EQ(secondSize, 4);
    EXPECT_NE(first.get(), second.get());
    first[0] = 0xEE;
    EXPECT_EQ(second[0], 0x04);

    // Taking copies neither empties nor closes the writer: the bool lands as a fifth byte behind
    // the 4, 3, 2, 1 already there.
    writer.write(true);
    EXPECT_EQ(bytesOf(writer), (Bytes{4, 3, 2, 1, 1}));
}

// Enough values to make the buffer grow several times; every byte must survive the moves.
TEST(BinaryWriter, KeepsEveryByteWhileGrowing)
{
    BinaryWriter writer;
    // Round i writes 4 + 4 + i % 7 bytes; for i = 9 these are the int 9, the length 2 and "jj".
    // The 5000 rounds make 54995 bytes. The changing text length shifts later values to offsets
    // that are not multiples of four, so growth can fall due at varying points of a record.
    for (int i = 0; i < 5000; ++i) {
        writer.write(i);
        writer.write(std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
    }
    const ByteArray bytes = writer.toByteArray();
    // The writer's own view shows what the copy holds.
    ASSERT_EQ(writer.size(), static_cast<std::size_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(writer.data(), bytes.data(), writer.size()), 0);
    BinaryReader reader(bytes.data(), bytes.size());
    for (int i = 0; i < 5000; ++i) {
        // Stops at the first mismatch, since after one wrong length the later reads would be out
        // of step as well.
        ASSERT_EQ(reader.readInt(), i);
        ASSERT_EQ(reader.readString(),
                  std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26)));
    }
    EXPECT_EQ(reader.position(), bytes.size());
}

TEST(ByteArray, EmptyArrayHasNoBytes)
{
    const ByteArray empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.size(), 0);
    // The copy constructor has to accept a handle without bytes.
    const ByteArray copy(empty);
    EXPECT_EQ(copy.data(), nullptr);
}

// Copies share the bytes; they are freed with the last handle (AddressSanitizer reports a leak or a use
// after free otherwise).
TEST(ByteArray, CopiesShareTheBytesUntilTheLastHandleGoes)
{
    // ByteArray takes over the array, so the test has no delete[] of its own. raw is kept to
    // compare addresses, which proves sharing where equal contents would not.
    auto* raw = new unsigned char[3]{7, 8, 9};
    ByteArray first(raw, 3);
    ByteArray second;
    second = first;
    EXPECT_EQ(second.data(), raw);
    EXPECT_EQ(second.size(), 3);

    first = ByteArray();
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_EQ(second.data()[2], 9);

    // By now second is the sole handle, and alias names that same object, so this is a
    // self-assignment. An operator that released the old bytes before taking the new share would
    // free the array and leave second pointing at it.
    const ByteArray& alias = second;
    second = alias;
    EXPECT_EQ(second.data()[0], 7);

    // third takes its share before second lets go, so the bytes stay allocated until third goes
    // out of scope.
    ByteArray third(second);
    second = ByteArray();
    EXPECT_EQ(third.data(), raw);
    EXPECT_EQ(third.data()[1], 8);
}

// Four threads each make 20000 copies and as many assignments from one original, so the share
// count changes on several threads at once. A count without atomic updates could lose a step and
// then free the bytes early or leave them allocated.
TEST(ByteArray, CopiesMayBeMadeAndDroppedOnSeveralThreads)
{
    BinaryWriter writer;
    writer.write(std::string("shared"));
    const ByteArray original = writer.toByteArray();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Capturing by reference makes the threads share one handle, and it relies on the joins
        // below coming before original is destroyed.
        threads.emplace_back([&original] {
            for (int i = 0; i < 20000; ++i) {
                ByteArray copy(original);
                ByteArray other;
                other = copy;
            }
        });
    }
    // Destroying a thread that is still joinable calls std::terminate, so the joins have to come
    // before the vector goes. They also put the final read after all the copying.
    for (std::thread& thread : threads)
        thread.join();
    BinaryReader reader(original.data(), original.size());
    EXPECT_EQ(reader.readString(), "shared");
}

} // namespace
} // namespace Kestravion::Utils
