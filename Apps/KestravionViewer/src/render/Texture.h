// The CPU-side image of one buffer slot at power-of-two texture size, and the conversions that fill it.
#pragma once

#include <cstdint>
#include <memory>

class DepthPalette;

// Rows of exactly imageWidth pixels from the start of the pixel array: RGBA words (red in the low byte) for
// palette and audio images, three bytes blue, green, red for colour images. The rest of the power-of-two
// array is never read.
// Threads: the sample handlers convert into the write slot's texture on the library's event thread (for
// depth-node buffers under the session's palette lock); the display widget reads the other slot and sets
// the GL flags on the main thread, under the buffer's mutex. A texture has no lock of its own.
class Texture
{
public:
    Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int imageWidth() const { return m_imageWidth; }
    int imageHeight() const { return m_imageHeight; }
    int textureWidth() const { return m_textureWidth; }
    int textureHeight() const { return m_textureHeight; }
    int byteSize() const { return m_byteSize; }
    int writeColumn() const { return m_writeColumn; }
    const unsigned char* pixels() const { return reinterpret_cast<const unsigned char*>(m_pixels.get()); }

    // What the display widget has sent to OpenGL of this image.
    bool isAllocated() const { return m_allocated; }
    void setAllocated(bool allocated) { m_allocated = allocated; }
    bool isColorAllocated() const { return m_colorAllocated; }
    void setColorAllocated(bool allocated) { m_colorAllocated = allocated; }
    bool isUploaded() const { return m_uploaded; }
    void setUploaded(bool uploaded) { m_uploaded = uploaded; }

    void clear();
    // Reallocates (mid grey) only when the power-of-two byte size changes; GL storage must be made again.
    void setSize(int width, int height);

    // Each conversion reads imageWidth x imageHeight values in row order.
    void copyRgb(const unsigned char* source);
    void convertYuyv(const unsigned char* source);
    void fromDepthLinear(const std::uint16_t* values, const DepthPalette& palette);
    // Nothing without confidence values.
    void fromDepthWithConfidence(const std::uint16_t* values, const std::uint16_t* confidence,
                                 const DepthPalette& palette);
    // The ranges are in metres; one below a millimetre (zero, negative, NaN) is taken as a millimetre.
    void fromDepthScaled(const std::int16_t* millimetres, const DepthPalette& palette, float range);
    void fromFloatScaled(const float* metres, const DepthPalette& palette, float range);
    void fromFloatLinear(const float* values, const DepthPalette& palette, float range);
    void fromFloatDirect(const float* values, const DepthPalette& palette);

    // Brings this waveform up to the other slot's write column, so each slot holds the whole history.
    void scrollFrom(const Texture& other);
    // Draws columns of frameCount / columnCount sample frames each at the write column.
    void drawAudioWaveform(const std::int16_t* samples, int frameCount, int columnCount, bool stereo,
                           bool alternateBackground);

private:
    std::uint32_t* words() { return m_pixels.get(); }
    int pixelCount() const { return m_imageWidth * m_imageHeight; }
    void allocate();

    int m_imageWidth = 320;
    int m_imageHeight = 240;
    int m_textureWidth = 512;
    int m_textureHeight = 256;
    int m_byteSize = 512 * 256 * 4;
    std::unique_ptr<std::uint32_t[]> m_pixels;
    int m_writeColumn = 0;
    bool m_allocated = false;
    bool m_colorAllocated = false;
    bool m_uploaded = false;
};
