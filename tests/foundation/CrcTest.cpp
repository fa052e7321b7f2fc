// Tests of the 8-, 16- and 32-bit checksums against catalogue values, a bitwise reference and Python's zlib.
#include "foundation/serialisation/Crc.h"

#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace Kestravion::Utils {
namespace {

const unsigned char* bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned int length(const std::string& text)
{
    return static_cast<unsigned int>(text.size());
}

std::vector<unsigned char> randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::vector<unsigned char> data(count);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(generator());
    return data;
}

const std::string check = "123456789";

TEST(Crc, GivesTheCatalogueCheckValues)
{
    EXPECT_EQ(Crc16::compute(bytes(check), length(check), 0), 0xBB3D);                // CRC-16/ARC
    EXPECT_EQ(~Crc32::compute(bytes(check), length(check), 0xFFFFFFFF), 0xCBF43926u); // CRC-32
    EXPECT_EQ(Crc8::compute(bytes(check), length(check), 0), 0xC1);
    EXPECT_EQ(Crc8::compute(bytes("abc"), 3, 0), 0x47);
}

// Every checksum as one function of (data, length, start value), so that the properties below are checked
// for all three.
struct Checksum
{
    const char* name;
    std::function<unsigned long(const unsigned char*, unsigned int, unsigned long)> compute;
    unsigned long start;
};

void PrintTo(const Checksum& c, std::ostream* out)
{
    *out << c.name;
}

class AnyChecksum : public testing::TestWithParam<Checksum>
{};

TEST_P(AnyChecksum, ContinuesOverAFurtherBuffer)
{
    const Checksum& c = GetParam();
    const std::vector<unsigned char> data = randomBytes(1000, 7);
    const unsigned long whole = c.compute(data.data(), 1000, c.start);
    for (const unsigned int split : {0u, 1u, 3u, 500u, 999u, 1000u}) {
        const unsigned long first = c.compute(data.data(), split, c.start);
        EXPECT_EQ(c.compute(data.data() + split, 1000 - split, first), whole) << "split at " << split;
    }
    const unsigned long head = c.compute(bytes(check), 3, c.start);
    EXPECT_EQ(c.compute(bytes(check) + 3, 6, head), c.compute(bytes(check), 9, c.start));
}

TEST_P(AnyChecksum, OverZeroBytesGivesTheStartValue)
{
    const Checksum& c = GetParam();
    for (const unsigned long start : {0ul, 0x5Aul, c.start})
        EXPECT_EQ(c.compute(bytes(check), 0, start), start);
}

INSTANTIATE_TEST_SUITE_P(
        All, AnyChecksum,
        testing::Values(Checksum{"Crc8",
                                 [](const unsigned char* d, unsigned int n, unsigned long s) {
                                     return static_cast<unsigned long>(
                                             Crc8::compute(d, n, static_cast<unsigned char>(s)));
                                 },
                                 0xFF},
                        Checksum{"Crc16",
                                 [](const unsigned char* d, unsigned int n, unsigned long s) {
                                     return static_cast<unsigned long>(
                                             Crc16::compute(d, n, static_cast<unsigned short>(s)));
                                 },
                                 0xFFFF},
                        Checksum{"Crc32",
                                 [](const unsigned char* d, unsigned int n, unsigned long s) {
                                     return static_cast<unsigned long>(
                                             Crc32::compute(d, n, static_cast<unsigned int>(s)));
                                 },
                                 0xFFFFFFFF}),
        [](const testing::TestParamInfo<Checksum>& info) { return std::string(info.param.name); });

// The 8-bit table tests bit 3, not the top bit: its first entries, 0x80 and 0xFF are fixed values.
TEST(Crc8, TableTestsBitThree)
{
    const unsigned char first[] = {0x00, 0x04, 0x08, 0x0C, 0xC5, 0xC1, 0xCD, 0xC9};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Crc8::s_table[static_cast<std::size_t>(i)], first[i]) << "entry " << i;
    EXPECT_EQ(Crc8::s_table[0x80], 0x00);
    EXPECT_EQ(Crc8::s_table[0xFF], 0x43);
}

// CRC-16/ARC computed one bit at a time, with no table: catches a wrong entry anywhere in the table.
unsigned short bitwiseArc(const unsigned char* data, std::size_t count, unsigned short crc)
{
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<unsigned short>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

TEST(Crc16, AgreesWithABitwiseComputationOverEveryByteValue)
{
    std::vector<unsigned char> data = randomBytes(4096, 11);
    for (int value = 0; value < 256; ++value)
        data.push_back(static_cast<unsigned char>(value));
    for (const unsigned short start : {0x0000, 0xFFFF, 0x1234}) {
        EXPECT_EQ(Crc16::compute(data.data(), static_cast<unsigned int>(data.size()), start),
                  bitwiseArc(data.data(), data.size(), start));
    }
}

// The standard output of a Python script given one argument.
std::string runPython(const std::string& script, const std::string& argument)
{
    const std::string command = "python3 -c '" + script + "' '" + argument + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// zlib's crc32(data, previous) is the standard CRC-32 continued from a previous result: the register
// started at the complement of that result, and the final register complemented.
TEST(Crc32, AgreesWithPythonZlib)
{
    if (std::system("command -v python3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    Kestravion::Test::ScratchDirectory scratch;
    const std::vector<unsigned char> data = randomBytes(100000, 3);
    const std::string path = scratch.file("data.bin");
    std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));

    const std::string output = runPython("import sys, zlib\n"
                                         "d = open(sys.argv[1], \"rb\").read()\n"
                                         "print(zlib.crc32(d), zlib.crc32(d[777:], zlib.crc32(d[:777])), "
                                         "zlib.crc32(b\"\"))",
                                         path);
    std::istringstream values(output);
    unsigned long whole = 0, continued = 0, empty = 1;
    ASSERT_TRUE(values >> whole >> continued >> empty) << output;

    const unsigned int size = static_cast<unsigned int>(data.size());
    EXPECT_EQ(~Crc32::compute(data.data(), size, 0xFFFFFFFF), whole);
    const unsigned int head = ~Crc32::compute(data.data(), 777, 0xFFFFFFFF);
    EXPECT_EQ(~Crc32::compute(data.data() + 777, size - 777, ~head), continued);
    EXPECT_EQ(~Crc32::compute(data.data(), 0, 0xFFFFFFFF), empty);
}

} // namespace
} // namespace Kestravion::Utils
