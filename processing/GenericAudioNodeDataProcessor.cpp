// Calc::GenericAudioNodeDataProcessor: mute, mix-down and gain of the audio output buffers.
#include "processing/GenericAudioNodeDataProcessor.h"

#include "processing/ProcessedOutput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Kestravion::Calc {

namespace {

// The level leaves the samples as they are at this value; elsewhere it is a gain of about 10 x level.
constexpr float unityLevel = 0.1f;

std::int16_t loadSample(const unsigned char* bytes)
{
    // The high byte carries the sign, so the pair is joined as unsigned 16 bits before the cast:
    // bytes FF FF give -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// Expects a value that already fits 16 bits, since the cast would wrap a larger one; the mean of
// two samples fits, and applyGain saturates.
void storeSample(unsigned char* bytes, std::int32_t value)
{
    const auto sample = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    bytes[0] = static_cast<unsigned char>(sample & 0xff);
    bytes[1] = static_cast<unsigned char>(sample >> 8);
}

// The factor is a fixed-point gain with 12 fraction bits: level 0.2 gives 8200, about 2.002, so a
// sample of 1000 becomes 2001 and one of 20000 saturates at 32767.
std::int32_t applyGain(std::int32_t sample, std::int32_t factor)
{
    // Arithmetic shift of the 32-bit product, then saturation to 16 bits.
    const std::int64_t scaled = (std::int64_t{sample} * factor) >> 12;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, INT16_MIN, INT16_MAX));
}

} // namespace

GenericAudioNodeDataProcessor::GenericAudioNodeDataProcessor(ProcessorHost& host)
    : DataProcessor(host)
{}

void GenericAudioNodeDataProcessor::setAudioSettings(float level, int flags)
{
    m_settings.level = level;
    m_settings.muted = (flags & 0xff) != 0;
    m_settings.mixDownToMono = (flags & 0xff00) != 0;
}

void GenericAudioNodeDataProcessor::skipFrame(DataBuffer*, RawFrame&, bool* processed)
{
    if (processed)
        *processed = false;
}

int GenericAudioNodeDataProcessor::convert(const void* input, int inputSize, void* output, int capacity,
                                           const Settings& settings)
{
    const int sampleBytes = settings.mixDownToMono ? 4 : 2;
    // Cuts the size to whole samples or pairs, and a negative size to 0: 10 bytes of input with a
    // capacity of 7 mix down from 4 bytes to 2.
    const int read = std::max(0, std::min(inputSize, capacity)) / sampleBytes * sampleBytes;
    const auto* in = static_cast<const unsigned char*>(input);
    auto* out = static_cast<unsigned char*>(output);
    const bool silent = settings.muted || settings.level == 0.0f;
    const bool scaled = settings.level != unityLevel;
    // Level counts in whole thousandths here, so 0.0005 gives factor 0 and silence. At level 0.1
    // the factor would be 4100, not 4096; skipping the gain there keeps the samples exact.
    const std::int32_t factor = static_cast<std::int32_t>(settings.level * 1000.0f) * 41;
    int written = 0;
    // Output never overtakes input, so this also works in place.
    for (int offset = 0; offset < read; offset += sampleBytes, written += 2) {
        std::int32_t value = loadSample(in + offset);
        if (settings.mixDownToMono)
            value = (value + loadSample(in + offset + 2)) >> 1;
        // Silence is still written out as zeros, so a muted buffer has the same length as an
        // audible one.
        if (silent)
            value = 0;
        else if (scaled)
            value = applyGain(value, factor);
        storeSample(out + written, value);
    }
    return written;
}

void GenericAudioNodeDataProcessor::reserveOutput(int index, const DataBuffer*, const RawFrame& frame)
{
    reserveRange(index, 0, std::min(frame.getDataSize(), frame.getRawDataSize()));
}

void GenericAudioNodeDataProcessor::processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed)
{
    auto* buffer = ProcessedOutput::bind<AudioDataBuffer>(*this, dataBuffer, frame, processed);
    if (!buffer)
        return;
    // Raw data present means that the buffer is still to be filled; without it the samples are not
    // converted again.
    const bool firstConversion = frame.getRawData() != nullptr;
    const int index = getCurrentBufferIndex();
    void* out = getCurrentBuffer();
    if (firstConversion) {
        const int rawSize = std::min(frame.getDataSize(), frame.getRawDataSize());
        const int written = convert(frame.getRawData(), rawSize, out, getBufferSize(), m_settings);
        // The shared record carries the size to the contexts that read this buffer later.
        frame.setDataSize(written);
        recordLastSample(frame);
    }
    buffer->notReady = false;
    // Read after setDataSize, so the first context gets the converted size too: a 400-byte stereo
    // frame mixed down reports 200.
    buffer->audioDataSize = frame.getDataSize();
    ProcessedOutput::deliver(*buffer, frame, processed, sharedMemoryId(), index, getBufferSize());
}

} // namespace Kestravion::Calc
