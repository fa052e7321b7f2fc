// The generated FPGA images' bytes.
#include "camera-model/FpgaImages.h"

namespace Kestravion::CameraModel {

// Derives an image's bytes from its name and size alone: the hashed name starts a generator that
// yields one byte per step, so equal names give equal sequences and size only sets where they end.
std::vector<uint8_t> fpgaImageBytes(const FpgaImage& image)
{
    // FNV-1a of the name seeds a 64-bit xorshift.
    uint64_t state = 0xcbf29ce484222325ULL;
    for (const char c : image.name) {
        state ^= static_cast<uint8_t>(c);
        state *= 0x100000001b3ULL;
    }
    std::vector<uint8_t> bytes(image.size);
    for (uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// The result points into the constant table, so callers need not free it.
const FpgaImage* findFpgaImage(std::string_view name)
{
    for (const FpgaImage& image : fpgaImages)
        if (image.name == name)
            return &image;
    return nullptr;
}

} // namespace Kestravion::CameraModel
