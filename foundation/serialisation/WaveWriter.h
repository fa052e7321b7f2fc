// Writes uncompressed PCM audio to a RIFF/WAVE file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace Kestravion::Utils {

// A 44-byte RIFF/WAVE header, then the sample bytes exactly as handed over (nothing is converted). The
// header is written at open with the sizes still 0 and again, with the final sizes, at close; the format
// setters change only the header in memory, so a change while the file is open reaches it at close.
// Operations return a Status code that errorString() turns into a message.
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
    // Closes a file that is still open, dropping the status.
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // Creates or truncates path and writes the header. On CannotWrite the file stays open.
    int open(const char* path);
    // Appends length bytes of samples; does nothing and returns NoError when no file is open. The data
    // size is a 32-bit field: a block that would take it past what the header can count is refused whole
    // with CannotWrite.
    int write(const void* data, int length);
    // Pads odd-sized data to an even length, rewrites the header with the final sizes and closes the file.
    // On CannotWrite or CannotSeek the file stays open; after CannotClose it is closed.
    int close();
    bool isOpen() const { return m_file != nullptr; }

    int getBitsPerChannel() const { return m_header.bitsPerSample; }
    int getNumChannels() const { return m_header.channels; }
    int getSamplingRate() const { return static_cast<int>(m_header.samplingRate); }
    // Each also recomputes the byte rate and block alignment that depend on it.
    void setBitsPerChannel(int bits);
    void setNumChannels(int channels);
    void setSamplingRate(int rate);

    static const char* errorString(int code);

    // Writes the 44 header bytes at the current file position: 0 on success, 1 on failure.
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

    struct FileCloser
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    void updateRates();

    std::unique_ptr<std::FILE, FileCloser> m_file;
    Header m_header;
};

} // namespace Kestravion::Utils
