// Calc::GenericColorNodeDataProcessor: decodes or copies a colour node's frames into the contexts' output
// buffers.
#pragma once

#include "processing/DataProcessor.h"

#include <array>

namespace Kestravion::Calc {

// Each frame a context receives is decoded from MJPEG into a 24-bit image (blue, green, red; rows of
// 3 x width bytes, top to bottom) or copied unchanged, at offset 0 of the pool buffer; the frame as received
// may be kept behind the image's capacity rounded up to 32 bytes. Nothing is written past the context's
// capacities or the pool buffer: a frame that does not fit sets the record's "not ready" flag.
//
// Threads: as the base; the decompressor is made once and used under the node's data-buffer lock.
class GenericColorNodeDataProcessor : public DataProcessor
{
public:
    static constexpr int mjpegCompression = 1;

    explicit GenericColorNodeDataProcessor(ProcessorHost& host);
    ~GenericColorNodeDataProcessor() override;

    // compression 1 is MJPEG; the second byte of flags asks for the image, the low byte (MJPEG only) for
    // the frame as received. Width and height are the configuration's: above 0, an MJPEG frame whose image
    // is of another size is refused.
    void setColorSettings(int compression, int width, int height, int flags) override;
    void skipFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) override;
    void processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed) override;

    // Decodes one MJPEG frame of inputSize bytes into at most outputSize bytes of destination;
    // StreamingException when the frame is not one, or its image is larger than outputSize or not of the
    // configuration's size (before anything is written).
    void decodeMjpeg(const void* source, void* destination, int inputSize, int outputSize);
    // Copies an uncompressed frame; StreamingException unless its size is outputSize.
    static void decompressNone(const void* source, void* destination, int inputSize, int outputSize);

protected:
    // The image's capacity when the image is asked for, and the frame as received behind it when kept.
    void reserveOutput(int index, const DataBuffer* record, const RawFrame& frame) override;

private:
    void convert(const void* source, void* destination, int inputSize, int outputSize);

    // Whether each buffer's latest conversion failed: the contexts sharing a buffer get its verdict. Kept
    // here rather than on the samples, whose not-ready flag tells the dispatch to pass them by.
    std::array<bool, maxBuffers> m_bufferErrors{};
    void* m_decompressor = nullptr; // made on the first MJPEG frame, kept for the next ones
    bool m_decodeEnabled = false;
    bool m_keepCompressed = false;
    bool m_isMjpeg = false;
    // The configuration's image size; 0 when none was given.
    int m_width = 0;
    int m_height = 0;
};

} // namespace Kestravion::Calc
