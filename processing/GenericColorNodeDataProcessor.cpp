// Calc::GenericColorNodeDataProcessor: MJPEG decoding and raw copies into the colour output buffers.
#include "processing/GenericColorNodeDataProcessor.h"

#include "foundation/messages/ZQLogger.h"
#include "processing/ProcessedOutput.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace Kestravion::Calc {

namespace {

// Blue-green-red order and the cheap upsampling of the chroma planes.
constexpr int decodeFlags = TJ_BGR | TJFLAG_FASTUPSAMPLE;
// Must agree with the pixel format in decodeFlags: it sets the size check, the row pitch and the
// pixel size given to the decoder.
constexpr int bytesPerPixel = 3;

} // namespace

GenericColorNodeDataProcessor::GenericColorNodeDataProcessor(ProcessorHost& host)
    : DataProcessor(host)
{}

GenericColorNodeDataProcessor::~GenericColorNodeDataProcessor()
{
    // The handle stays null until the first decode, so a node that never met an MJPEG frame has
    // nothing to release.
    if (m_decompressor)
        tjDestroy(m_decompressor);
}

void GenericColorNodeDataProcessor::setColorSettings(int compression, int width, int height, int flags)
{
    m_width = width;
    m_height = height;
    m_isMjpeg = compression == mjpegCompression;
    m_decodeEnabled = (flags & 0xff00) != 0;
    // Depends on m_isMjpeg from the line before last, so the order matters; for other compressions
    // the low byte of flags has no effect.
    m_keepCompressed = m_isMjpeg && (flags & 0xff) != 0;
}

void GenericColorNodeDataProcessor::skipFrame(DataBuffer*, RawFrame&, bool* processed)
{
    if (processed)
        *processed = false;
}

// Works in two passes over the same bytes: the header alone gives the image size, which is checked
// against the buffer and the configuration, and only then are pixels decoded. Failures leave by
// exception, which processFrame turns into the buffer's error verdict.
void GenericColorNodeDataProcessor::decodeMjpeg(const void* source, void* destination, int inputSize,
                                                int outputSize)
{
    if (!m_decompressor) {
        m_decompressor = tjInitDecompress();
        if (!m_decompressor)
            throw PStreamingException::create(std::string("tjInitDecompress(): ") + tjGetErrorStr());
    }
    if (!source || inputSize <= 0)
        throw PStreamingException::create("tjDecompressHeader2(): no frame");
    int width = 0;
    int height = 0;
    int subsampling = 0;
    // The library's signature takes a non-const pointer, though decompression only reads the data.
    auto* jpeg = static_cast<unsigned char*>(const_cast<void*>(source));
    if (tjDecompressHeader2(m_decompressor, jpeg, static_cast<unsigned long>(inputSize), &width, &height,
                            &subsampling) == -1)
        throw PStreamingException::create(std::string("tjDecompressHeader2(): ") + tjGetErrorStr());
    // Computed in 64 bits because the header's size comes from the frame: 40000 x 40000 x 3 is 4.8
    // billion, which would overflow an int and could slip under outputSize.
    const std::int64_t decodedSize = std::int64_t{width} * height * bytesPerPixel;
    if (width <= 0 || height <= 0 || decodedSize > outputSize)
        throw PStreamingException::create("decodeMjpeg: a " + std::to_string(width) + "x" +
                                          std::to_string(height) + " image does not fit " +
                                          std::to_string(outputSize) + " bytes");
    // A camera that sends another size than its configuration's would have the image read under the wrong
    // size: the image is the configuration's or none.
    if (m_width > 0 && m_height > 0 && (width != m_width || height != m_height))
        throw PStreamingException::create("decodeMjpeg: a " + std::to_string(width) + "x" +
                                          std::to_string(height) + " image where the configuration's is " +
                                          std::to_string(m_width) + "x" + std::to_string(m_height));
    // The pitch is exactly width * 3, so rows follow each other without padding: 1920 pixels take
    // 5760 bytes. An error at this point can leave part of the image already written.
    if (tjDecompress(m_decompressor, jpeg, static_cast<unsigned long>(inputSize),
                     static_cast<unsigned char*>(destination), width, width * bytesPerPixel, height,
                     bytesPerPixel, decodeFlags) == -1)
        throw PStreamingException::create(std::string("tjDecompress(): ") + tjGetErrorStr());
}

void GenericColorNodeDataProcessor::decompressNone(const void* source, void* destination, int inputSize,
                                                   int outputSize)
{
    // The sizes must be equal, not merely fit: processFrame passes the usable capacity as
    // outputSize, so a shorter frame is refused as well.
    if (inputSize != outputSize)
        throw PStreamingException::create("decompressNone: inSize=" + std::to_string(inputSize) +
                                          " <> outSize=" + std::to_string(outputSize));
    std::memcpy(destination, source, static_cast<std::size_t>(inputSize));
}

void GenericColorNodeDataProcessor::convert(const void* source, void* destination, int inputSize,
                                            int outputSize)
{
    if (m_isMjpeg)
        decodeMjpeg(source, destination, inputSize, outputSize);
    else
        decompressNone(source, destination, inputSize, outputSize);
}

void GenericColorNodeDataProcessor::reserveOutput(int index, const DataBuffer* record, const RawFrame& frame)
{
    // A record of another type, or none, leaves nothing reserved.
    const auto* buffer = dynamic_cast<const ColorDataBuffer*>(record);
    if (!buffer)
        return;
    if (m_decodeEnabled)
        reserveRange(index, 0, buffer->colorMapCapacity);
    // The offset must stay the one that processFrame copies to. With a capacity of 100 the
    // received frame starts at 128, whether or not the image itself is asked for.
    if (m_keepCompressed)
        reserveRange(index, ProcessedOutput::roundUpTo32(buffer->colorMapCapacity),
                     std::min(frame.getDataSize(), frame.getRawDataSize()));
}

void GenericColorNodeDataProcessor::processFrame(DataBuffer* dataBuffer, RawFrame& frame, bool* processed)
{
    auto* buffer = ProcessedOutput::bind<ColorDataBuffer>(*this, dataBuffer, frame, processed);
    if (!buffer)
        return;
    const bool firstConversion = frame.getRawData() != nullptr;
    const int index = getCurrentBufferIndex();
    auto* out = static_cast<unsigned char*>(getCurrentBuffer());
    // The node's last-sample record has no raw buffer but keeps the size of the frame it stands for.
    const int rawSize =
            firstConversion ? std::min(frame.getDataSize(), frame.getRawDataSize()) : frame.getDataSize();
    if (firstConversion) {
        bool frameError = false;
        // The context's capacity and the pool buffer's size both bound the image, so the smaller
        // one is handed on.
        const int capacity = std::min(buffer->colorMapCapacity, getBufferSize());
        // A failed decode must not end the call: the frame as received may still be kept, and the
        // record still has to be delivered with its error flag.
        try {
            if (m_decodeEnabled)
                convert(frame.getRawData(), out, rawSize, capacity);
        } catch (const StreamingException& exception) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "Got exception: %", exception.getMessage());
            frameError = true;
        }
        if (m_keepCompressed) {
            const std::int64_t offset = ProcessedOutput::roundUpTo32(buffer->colorMapCapacity);
            // The sum is taken in 64 bits, so a large size cannot wrap past the test. With offset
            // 128, a 50-byte frame needs a buffer of at least 178 bytes.
            if (rawSize < 0 || offset + rawSize > getBufferSize()) {
                Utils::writeLog(Utils::ZQ_LOG_ERROR,
                                "Got exception: the %-byte frame does not fit behind the image", rawSize);
                frameError = true;
            } else {
                std::memcpy(out + offset, frame.getRawData(), static_cast<std::size_t>(rawSize));
            }
        }
        setFrameError(frameError);
        // Stored by buffer index because a later context on the same buffer skips the conversion
        // and has only this entry to learn its outcome from.
        m_bufferErrors[static_cast<std::size_t>(index)] = frameError;
    }
    buffer->notReady = m_bufferErrors[static_cast<std::size_t>(index)];
    // Set whether or not the compressed frame was kept; a negative size is reported as 0.
    buffer->compressedDataSize = std::max(rawSize, 0);
    ProcessedOutput::deliver(*buffer, frame, processed, sharedMemoryId(), index, getBufferSize());
}

} // namespace Kestravion::Calc
