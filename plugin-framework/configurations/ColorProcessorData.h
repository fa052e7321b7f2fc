// The colour node's processing settings record: what its data processor decodes and copies for each frame.
#pragma once

#include <cstdint>

namespace Kestravion {

// The colour node server owns one per colour node, hands its address to the node plug-in at initialisation
// and passes copies to the data processor. Zero until the node opens. No lock of its own: its owner
// serialises writers and readers.
struct ColorProcessorData
{
    // 0 YUY2, 1 MJPEG (CompressionType), of the current configuration.
    int32_t compressionType = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Some streaming context asked for the frame as received, or for the decoded image.
    bool compressedDataRequested = false;
    bool colorMapRequested = false;

    // The processor's flags word: the second byte asks for the image, the low byte for the frame as
    // received.
    constexpr int settingsFlags() const
    {
        return (colorMapRequested ? 0x100 : 0) | (compressedDataRequested ? 1 : 0);
    }

    friend constexpr bool operator==(const ColorProcessorData&, const ColorProcessorData&) = default;
};

} // namespace Kestravion
