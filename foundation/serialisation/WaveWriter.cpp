// The RIFF/WAVE header layout and the writer's file handling.
#include "foundation/serialisation/WaveWriter.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <sys/types.h>
#include <utility>

namespace Kestravion::Utils {

namespace {

constexpr std::uint32_t headerSize = 44;
// Bytes of the RIFF chunk ahead of the sample data: "WAVE", the format chunk and the data chunk's header.
constexpr std::uint32_t riffOverhead = 36;
// The RIFF size (overhead, data and the pad byte of odd data) must fit in 32 bits.
constexpr std::uint32_t maxDataSize = std::numeric_limits<std::uint32_t>::max() - riffOverhead - 1;

constexpr std::array<const char*, 6> statusTexts = {
        "no error",         "file already open", "cannot open file", "cannot write to file",
        "cannot seek file", "cannot close file",
};

void put16(unsigned char* at, std::uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void putTag(unsigned char* at, std::string_view tag)
{
    std::memcpy(at, tag.data(), 4);
}

} // namespace

WaveWriter::WaveWriter() = default;

WaveWriter::~WaveWriter()
{
    if (isOpen())
        close();
}

void WaveWriter::updateRates()
{
    const std::uint32_t bytesPerSample = (m_header.bitsPerSample + 7u) / 8u;
    m_header.byteRate = m_header.channels * m_header.samplingRate * bytesPerSample;
    m_header.blockAlign = static_cast<std::uint16_t>(m_header.channels * bytesPerSample);
}

void WaveWriter::setBitsPerChannel(int bits)
{
    m_header.bitsPerSample = static_cast<std::uint16_t>(bits);
    updateRates();
}

void WaveWriter::setNumChannels(int channels)
{
    m_header.channels = static_cast<std::uint16_t>(channels);
    updateRates();
}

void WaveWriter::setSamplingRate(int rate)
{
    m_header.samplingRate = static_cast<std::uint32_t>(rate);
    updateRates();
}

const char* WaveWriter::errorString(int code)
{
    if (code < 0 || code >= static_cast<int>(statusTexts.size()))
        return "unknown error";
    return statusTexts[static_cast<std::size_t>(code)];
}

int WaveWriter::open(const char* path)
{
    if (isOpen())
        return AlreadyOpen;
    m_file.reset(std::fopen(path, "wb"));
    if (!m_file)
        return CannotOpen;
    m_header.dataSize = 0;
    m_header.chunkSize = riffOverhead;
    if (writeHeader() != 0)
        return CannotWrite;
    return NoError;
}

int WaveWriter::write(const void* data, int length)
{
    if (!isOpen())
        return NoError;
    if (length < 0 || static_cast<std::uint32_t>(length) > maxDataSize - m_header.dataSize)
        return CannotWrite;
    if (length == 0)
        return NoError;
    // Count what reached the file, so that the header never claims bytes that are not there.
    const std::size_t written = std::fwrite(data, 1, static_cast<std::size_t>(length), m_file.get());
    m_header.dataSize += static_cast<std::uint32_t>(written);
    return written == static_cast<std::size_t>(length) ? NoError : CannotWrite;
}

int WaveWriter::close()
{
    if (!isOpen())
        return NoError;
    // RIFF chunks have even lengths: odd data is followed by a pad byte that the data size does not count.
    // It goes at its absolute place, so that a close retried after a failure does not add a second one.
    const std::uint32_t pad = m_header.dataSize % 2;
    if (pad != 0) {
        if (fseeko(m_file.get(), static_cast<off_t>(headerSize) + m_header.dataSize, SEEK_SET) != 0)
            return CannotSeek;
        if (std::fputc(0, m_file.get()) == EOF)
            return CannotWrite;
    }
    m_header.chunkSize = riffOverhead + m_header.dataSize + pad;
    if (std::fseek(m_file.get(), 0, SEEK_SET) != 0 || writeHeader() != 0)
        return CannotSeek;
    return std::fclose(m_file.release()) == 0 ? NoError : CannotClose;
}

int WaveWriter::writeHeader()
{
    if (!isOpen())
        return 1;
    std::array<unsigned char, headerSize> bytes{};
    unsigned char* at = bytes.data();
    putTag(at, "RIFF");
    put32(at + 4, m_header.chunkSize);
    putTag(at + 8, "WAVE");
    putTag(at + 12, "fmt ");
    put32(at + 16, 16);
    put16(at + 20, 1); // PCM
    put16(at + 22, m_header.channels);
    put32(at + 24, m_header.samplingRate);
    put32(at + 28, m_header.byteRate);
    put16(at + 32, m_header.blockAlign);
    put16(at + 34, m_header.bitsPerSample);
    putTag(at + 36, "data");
    put32(at + 40, m_header.dataSize);

    // The RIFF preamble, the format chunk and the data chunk's header, each as one write.
    constexpr std::array<std::pair<std::size_t, std::size_t>, 3> pieces = {{{0, 12}, {12, 24}, {36, 8}}};
    for (const auto& [offset, length] : pieces) {
        if (std::fwrite(at + offset, 1, length, m_file.get()) != length)
            return 1;
    }
    return 0;
}

} // namespace Kestravion::Utils
