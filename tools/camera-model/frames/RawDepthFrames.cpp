// The writers of raw depth frames, one per FourCC, chosen from a table.
#include "camera-model/frames/RawDepthFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

namespace Kestravion::Test {
namespace {

// The samples of one frame being written.
class RawFrameWriter
{
public:
    // Keeps references to scene and frame, so both must outlive the writer. The frame must already
    // have its full size, since word() and byte() check no index.
    RawFrameWriter(int width, int height, const DepthScene& scene, std::vector<uint8_t>& frame)
        : m_width(width)
        , m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        , m_scene(scene)
        , m_frame(frame)
    {}

    std::size_t pixels() const { return m_pixels; }
    const DepthScene& scene() const { return m_scene; }
    int amplitude(std::size_t pixel) const
    {
        // The cap keeps the later encodings in range: up to 16000 fits a signed 15-bit sample, and
        // a sixteenth of it, 1000, a signed 12-bit one.
        return std::clamp(m_scene.amplitudeAt(column(pixel), row(pixel)), 0, 16000);
    }

    int phase(std::size_t pixel, float frequency) const
    {
        return m_scene.measuredPhase(column(pixel), row(pixel), frequency);
    }
    double distance(std::size_t pixel) const { return m_scene.pixelDistance(column(pixel), row(pixel)); }
    // The pixel's depth: the plane's distance when it faces the camera, else the distance along the ray.
    double depth(std::size_t pixel) const
    {
        return m_scene.focalLengthX > 0.0 && m_scene.focalLengthY > 0.0 ? m_scene.distance : distance(pixel);
    }
    // The share of the unambiguous range of the first frequency that the pixel's distance fills: 0 ... 1.
    double rangeFraction(std::size_t pixel) const
    {
        const double range = DepthScene::unambiguousRange(m_scene.frequency1);
        // Distances past the range fold back as the phase does: with a range of 5 m, 6 m gives
        // about 0.2.
        return std::fmod(distance(pixel), range) / range;
    }

    void word(std::size_t index, int value)
    {
        // index counts 16-bit words, not bytes. A negative value is stored as two's complement, -2
        // as FE FF.
        m_frame[2 * index] = static_cast<uint8_t>(value & 0xFF);
        m_frame[2 * index + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    void byte(std::size_t index, int value) { m_frame[index] = static_cast<uint8_t>(value); }
    // Words of the two streams interleaved in blocks of 8.
    void interleaved(std::size_t pixel, int first, int second)
    {
        // Every 8 pixels take 16 words. Pixel 11 is the fourth of the second run, so its first
        // word is 1 × 16 + 3 = 19 and its second is 27.
        const std::size_t block = pixel / 8 * 16 + pixel % 8;
        word(block, first);
        word(block + 8, second);
    }

private:
    int column(std::size_t pixel) const
    {
        return static_cast<int>(pixel % static_cast<std::size_t>(m_width));
    }
    int row(std::size_t pixel) const { return static_cast<int>(pixel / static_cast<std::size_t>(m_width)); }

    const int m_width;
    const std::size_t m_pixels;
    const DepthScene& m_scene;
    std::vector<uint8_t>& m_frame;
};

struct Phasor
{
    int i;
    int q;
};

// The pair whose phase, as the depth pass measures it (−atan2(Q, I)), is phase units.
Phasor phasor(int phase, double amplitude)
{
    // A full turn is 32768 units. Phase 8192 with amplitude 1000 is 90° and gives I = 0, Q =
    // -1000, whose −atan2(Q, I) is 90° again.
    const double angle = phase * (2.0 * std::numbers::pi / 32768.0);
    return {static_cast<int>(std::lround(amplitude * std::cos(angle))),
            static_cast<int>(std::lround(-amplitude * std::sin(angle)))};
}

void writePIQ(RawFrameWriter& frame)
{
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        const Phasor s = phasor(frame.phase(p, frame.scene().frequency1), frame.amplitude(p));
        frame.word(p, s.i);
        frame.word(frame.pixels() + p, s.q);
    }
}

void writeI8IQ(RawFrameWriter& frame)
{
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        const Phasor s = phasor(frame.phase(p, frame.scene().frequency1), frame.amplitude(p));
        frame.interleaved(p, s.i, s.q);
    }
}

void writeM8IQ(RawFrameWriter& frame)
{
    // The pass doubles a 15-bit sample; bit 15 of the first word is left for the metadata.
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        const Phasor s = phasor(frame.phase(p, frame.scene().frequency1), frame.amplitude(p) / 2.0);
        frame.interleaved(p, s.i & 0x7FFF, s.q & 0x7FFF);
    }
}

void writeI8CP(RawFrameWriter& frame)
{
    // Confidence saturates at 8191 instead of wrapping. Halving brings a turn of 32768 units to
    // 16384, which is just what 14 bits count, so the mask wraps whole turns.
    for (std::size_t p = 0; p < frame.pixels(); ++p)
        frame.interleaved(p, std::min(frame.amplitude(p), 0x1FFF),
                          (frame.phase(p, frame.scene().frequency1) >> 1) & 0x3FFF);
}

void writeI8CD(RawFrameWriter& frame)
{
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        // A fraction of 0.25 with a maxRawDepthValue of 10000 gives 2500. The mask keeps 14 bits,
        // so values up to 16383 come through unchanged.
        const auto depth = std::lround(frame.rangeFraction(p) * frame.scene().maxRawDepthValue);
        frame.interleaved(p, std::min(frame.amplitude(p), 0x1FFF), static_cast<int>(depth) & 0x3FFF);
    }
}

void writeTI32(RawFrameWriter& frame)
{
    // An eighth of the phase makes a turn 4096 steps, the span of 12 bits: phase 12288 becomes
    // 1536. Confidence saturates at 4095.
    for (std::size_t p = 0; p < frame.pixels(); ++p)
        frame.interleaved(p, std::min(frame.amplitude(p), 0x0FFF),
                          (frame.phase(p, frame.scene().frequency1) >> 3) & 0x0FFF);
}

void writeSTLR(RawFrameWriter& frame)
{
    // The pass's table holds round(43111.25 / code) millimetres of depth (Z, not the distance along the ray)
    // for the codes 5 ... 254.
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        const double millimetres = frame.depth(p) * 1000.0;
        // The floor of 1 mm avoids a division by zero. A depth of 1 m gives 43.11 and so code 43;
        // 10 m gives 4, which is raised to 5, and anything very near ends at 254.
        const auto code = std::lround(43111.25 / std::max(millimetres, 1.0));
        frame.byte(p, static_cast<int>(std::clamp<long>(code, 5, 254)));
    }
}

void writeABAB(RawFrameWriter& frame)
{
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        const double step = frame.amplitude(p) / 16.0;
        const double angle = frame.phase(p, frame.scene().frequency1) * (2.0 * std::numbers::pi / 32768.0);
        const std::size_t inBlock = p % 16;
        // The first 8 pixels of a block go to its even words and the other 8 to its odd ones:
        // pixel 3 lands in word 6, pixel 11 in word 7.
        const std::size_t element = p - inBlock + (inBlock < 8 ? 2 * inBlock : 2 * (inBlock - 8) + 1);
        for (std::size_t k = 0; k < 4; ++k) {
            // Plane k holds the step at k × 90°. Amplitude 16000 at phase 0 gives 1000, 0, -1000
            // and 0; the mask stores -1000 as the 12-bit 0xC18.
            const auto sample = std::lround(step * std::cos(angle + k * std::numbers::pi / 2.0));
            frame.word(k * frame.pixels() + element, static_cast<int>(sample) & 0x0FFF);
        }
    }
}

void writeD8IQ(RawFrameWriter& frame)
{
    const DepthScene& scene = frame.scene();
    for (std::size_t p = 0; p < frame.pixels(); ++p) {
        const Phasor first = phasor(frame.phase(p, scene.frequency1), frame.amplitude(p));
        const Phasor second = phasor(frame.phase(p, scene.frequency2), frame.amplitude(p));
        const std::size_t group = p / 4 * 16;
        const std::size_t k = p % 4;
        frame.word(group + 2 * k, p == 0 ? (first.i & ~1) | (scene.modeBit & 1) : first.i);
        frame.word(group + 2 * k + 1, second.i);
        frame.word(group + 8 + 2 * k, first.q & 0x7FFF);
        frame.word(group + 9 + 2 * k, second.q & 0x7FFF);
    }
}

// Leaves the zeros that rawDepthFrame allocates.
void writeNothing(RawFrameWriter&)
{}

struct FormatWriter
{
    Core::FourCCs code;
    void (*write)(RawFrameWriter&);
    // The planes the writer spreads each pixel's samples over (0: it writes none).
    int planes;
    // The bytes the format gives a pixel.
    std::size_t bytesPerPixel;
};

// The size must match the number of rows: a larger one compiles but adds a zeroed entry whose
// write pointer is null. The order of the rows is free, as the lookup compares codes.
constexpr std::array<FormatWriter, 11> formatWriters{{
        {Core::FOURCC_PIQ, writePIQ, 2, 4},
        {Core::FOURCC_TI32, writeTI32, 1, 4},
        {Core::FOURCC_ABAB, writeABAB, 4, 8},
        {Core::FOURCC_I8CD, writeI8CD, 1, 4},
        {Core::FOURCC_I8CP, writeI8CP, 1, 4},
        {Core::FOURCC_D8IQ, writeD8IQ, 1, 8},
        {Core::FOURCC_I8IQ, writeI8IQ, 1, 4},
        {Core::FOURCC_M8IQ, writeM8IQ, 1, 4},
        {Core::FOURCC_DPIQ, writeNothing, 0, 8},
        {Core::FOURCC_STLR, writeSTLR, 1, 1},
        {Core::FOURCC_STSR, writeNothing, 0, 1},
}};

const FormatWriter& formatWriter(Core::FourCCs code)
{
    const auto found = std::find_if(formatWriters.begin(), formatWriters.end(),
                                    [code](const FormatWriter& writer) { return writer.code == code; });
    if (found == formatWriters.end())
        throw std::invalid_argument("no raw depth frame of FourCC " + std::to_string(code));
    return *found;
}

} // namespace

std::size_t rawDepthFrameSize(Core::FourCCs code, int width, int height)
{
    const std::size_t bytesPerPixel = formatWriter(code).bytesPerPixel;
    // The product is formed in long long, since 65536 × 65536 would overflow int. Whole groups of
    // 16 pixels let the interleaved, ABAB and D8IQ writers fill their blocks without running past
    // the frame.
    if (width <= 0 || height <= 0 || (static_cast<long long>(width) * height) % 16 != 0)
        throw std::invalid_argument("no raw depth frame of " + std::to_string(width) + "x" +
                                    std::to_string(height) + " pixels");
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel;
}

RawDepthLayout rawDepthFrameLayout(Core::FourCCs code, int width, int height)
{
    const std::size_t frameBytes = rawDepthFrameSize(code, width, height);
    const int planes = formatWriter(code).planes;
    // Returns early because the plane count is a divisor below.
    if (planes == 0)
        return {};
    const auto planeBytes = frameBytes / static_cast<std::size_t>(planes);
    const std::size_t groups =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / rawDepthGroupPixels;
    // PIQ at 640 × 480 has 1,228,800 bytes: 2 planes of 614,400 bytes, 19,200 groups and so 32
    // bytes a group in each plane.
    return {planes, planeBytes, planeBytes / groups};
}

std::vector<uint8_t> rawDepthFrame(Core::FourCCs code, int width, int height, const DepthScene& scene,
                                   const FrameMetadata& metadata)
{
    std::vector<uint8_t> frame(rawDepthFrameSize(code, width, height), 0);
    RawFrameWriter writer(width, height, scene, frame);
    formatWriter(code).write(writer);
    // Must follow the samples, because writeM8IQ writes whole words and would erase the bits set
    // here.
    if (code == Core::FOURCC_M8IQ)
        embedMetadata(frame, metadata);
    return frame;
}

std::function<std::vector<uint8_t>(int index, long long timestamp)>
rawDepthStream(Core::FourCCs code, int width, int height, const DepthScene& scene,
               FrameMetadataSource metadataOf)
{
    // Written once: a wrong argument fails the test's set-up, not a read on a streaming thread, and each
    // frame then only costs a copy and its metadata.
    const auto picture = std::make_shared<const std::vector<uint8_t>>(
            rawDepthFrame(code, width, height, scene, metadataOf ? metadataOf(0, 0) : FrameMetadata{}));
    // The copy capture takes the pointer, not the picture, so copies of the function share one
    // buffer that none of them changes. The scene is not used in here and need not outlive the
    // call above.
    return [=](int index, long long timestamp) {
        std::vector<uint8_t> frame = *picture;
        // Without a metadata source the frame keeps the default metadata already embedded in the
        // picture.
        if (code == Core::FOURCC_M8IQ && metadataOf) {
            const FrameMetadata metadata = metadataOf(index, timestamp);
            embedMetadata(frame, metadata);
        }
        return frame;
    };
}

std::function<std::vector<uint8_t>(int index, long long timestamp)>
rawDepthStream(Core::FourCCs code, int width, int height, const DepthScene& scene, FrameMetadata first)
{
    return rawDepthStream(code, width, height, scene, [first](int index, long long timestamp) {
        FrameMetadata metadata = first;
        // Counts in unsigned 32 bits and wraps: a first stamp of 0xFFFFFFFF gives 0 for index 1.
        metadata.frameStamp = first.frameStamp + static_cast<uint32_t>(index);
        metadata.timeStamp = static_cast<uint32_t>(timestamp);
        return metadata;
    });
}

} // namespace Kestravion::Test
