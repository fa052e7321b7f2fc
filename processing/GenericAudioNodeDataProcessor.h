// Calc::GenericAudioNodeDataProcessor: copies an audio node's samples into the contexts' output buffers,
// muted, mixed down and scaled as the node is set.
#pragma once

#include "processing/DataProcessor.h"

namespace Kestravion::Calc {

// Audio data are signed 16-bit little-endian samples, stereo pairs (left, right) when mixed down to mono.
//
// Threads: as the base.
class GenericAudioNodeDataProcessor : public DataProcessor
{
public:
    struct Settings
    {
        float level = 0.2f;
        bool muted = false;
        bool mixDownToMono = false;
    };

    explicit GenericAudioNodeDataProcessor(ProcessorHost& host);

    // The low byte of flags mutes, the second byte mixes stereo down to mono.
    void setAudioSettings(float level, int flags) override;
    void skipFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) override;
    void processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) override;

    // Writes inputSize bytes of samples (at most capacity of them are read) into output, converted as
    // settings say, and returns the bytes written: whole samples, and whole pairs when mixing down.
    static int convert(const void* input, int inputSize, void* output, int capacity,
                       const Settings& settings);

protected:
    // The samples' bytes as they come, which the converted ones never exceed.
    void reserveOutput(int index, const DataBuffer* record, const RawFrame& frame) override;

private:
    Settings m_settings;
};

} // namespace Kestravion::Calc
