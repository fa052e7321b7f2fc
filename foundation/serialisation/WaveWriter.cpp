// The RIFF/WAVE header layout and the writer's file handling.
#include "foundation/serialisation/WaveWriter.h"

#include <array>
#include <cstring>
#include <limits>
#include <string_view>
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

WaveWriter::WaveWriter(RecordFile::WriteCall write, RecordFile::CloseCall close)
    : m_file(std::move(write), std::move(close))
{}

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
    if (!m_file.open(path, 1))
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
    if (!m_file.append(data, static_cast<std::size_t>(length)) || !m_file.endRecord())
        return CannotWrite;
    m_header.dataSize += static_cast<std::uint32_t>(length);
    return NoError;
}

int WaveWriter::close()
{
    if (!isOpen())
        return NoError;
    // After a failed write the file is cut back to its last whole block; the header counts what it holds.
    m_file.complete();
    m_header.dataSize =
            m_file.size() > headerSize ? static_cast<std::uint32_t>(m_file.size() - headerSize) : 0;
    // RIFF chunks have even lengths: odd data is followed by a pad byte that the data size does not count.
    // It goes at its absolute place, so that a close retried after a failure does not add a second one.
    const std::uint32_t pad = m_header.dataSize % 2;
    const unsigned char padByte = 0;
    if (pad != 0 && !m_file.writeAt(headerSize + m_header.dataSize, &padByte, 1))
        return CannotWrite;
    m_header.chunkSize = riffOverhead + m_header.dataSize + pad;
    if (writeHeader() != 0)
        return CannotSeek;
    // A failed write was told when it happened; the close tells only its own failure.
    return m_file.close().closed ? NoError : CannotClose;
}

std::uint64_t WaveWriter::wholeBlocks()
{
    m_file.complete();
    // The header is the file's first record.
    return m_file.wholeRecords() > 0 ? m_file.wholeRecords() - 1 : 0;
}

bool WaveWriter::cutBackTo(std::uint64_t blocks)
{
    return m_file.cutBackTo(blocks + 1);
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

    if (m_file.size() == 0 && !m_file.failed())
        return m_file.append(bytes.data(), bytes.size()) && m_file.endRecord() ? 0 : 1;
    return m_file.writeAt(0, bytes.data(), bytes.size()) ? 0 : 1;
}

} // namespace Kestravion::Utils
