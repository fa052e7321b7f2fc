// Writes uncompressed PCM audio to a RIFF/WAVE file.
#pragma once

#include "foundation/system/RecordFile.h"

#include <cstdint>

namespace Kestravion::Utils {

// A 44-byte RIFF/WAVE header, then the sample bytes exactly as handed over (nothing is converted). The
// header is written at open with the sizes still 0 and again, with the final sizes, at close; the format
// setters change only the header in memory, so a change while the file is open reaches it at close.
// Operations return a Status code that errorString() turns into a message.
//
// Each block of samples goes to the file as it is written. After a write that failed (a full disk) the file
// takes nothing more, and close() cuts it back to the blocks that reached it whole, whose size its header
// then gives: the header never counts a byte the file does not hold.
//
// Not thread-safe: one thread at a time.
class WaveWriter
{
public:
    enum Status : int
    {
        NoError = 0,
        AlreadyOpen = 1,
        CannotOpen = 2,
        CannotWrite = 3,
        CannotSeek = 4,
        CannotClose = 5,
    };

    // Closed; 2 channels, 48000 Hz, 16 bits per sample.
    WaveWriter();
    // Writes and closes through the calls given (a test's that fail at a chosen byte, or at the close).
    explicit WaveWriter(RecordFile::WriteCall write, RecordFile::CloseCall close = {});
    // Closes a file that is still open, dropping the status.
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // Creates or truncates path and writes the header. On CannotWrite the file stays open.
    int open(const char* path);
    // Appends length bytes of samples as one block; does nothing and returns NoError when no file is open.
    // CannotWrite when the block did not reach the file whole, and for every block after that. The data size
    // is a 32-bit field: a block that would take it past what the header can count is refused whole with
    // CannotWrite.
    int write(const void* data, int length);
    // Pads odd-sized data to an even length, rewrites the header with the sizes of the data in the file and
    // closes the file. On CannotWrite or CannotSeek the file stays open; CannotClose when the close itself
    // failed, whatever the writes did (a failed write was told by its own call), and the file is closed.
    int close();
    bool isOpen() const { return m_file.isOpen(); }

    // The blocks of samples the file holds whole, once what was written has gone to it; and the file cut
    // back to its first `blocks` of them (RecordFile::cutBackTo), for another file of the same samples.
    std::uint64_t wholeBlocks();
    bool cutBackTo(std::uint64_t blocks);

    int getBitsPerChannel() const { return m_header.bitsPerSample; }
    int getNumChannels() const { return m_header.channels; }
    int getSamplingRate() const { return static_cast<int>(m_header.samplingRate); }
    // Each also recomputes the byte rate and block alignment that depend on it.
    void setBitsPerChannel(int bits);
    void setNumChannels(int channels);
    void setSamplingRate(int rate);

    static const char* errorString(int code);

    // Writes the 44 header bytes over the start of the file, or as its first bytes when it has none yet: 0 on
    // success, 1 on failure.
    int writeHeader();

private:
    struct Header
    {
        std::uint32_t chunkSize = 36;
        std::uint16_t channels = 2;
        std::uint32_t samplingRate = 48000;
        std::uint32_t byteRate = 192000;
        std::uint16_t blockAlign = 4;
        std::uint16_t bitsPerSample = 16;
        std::uint32_t dataSize = 0;
    };

    void updateRates();

    RecordFile m_file;
    Header m_header;
};

} // namespace Kestravion::Utils
