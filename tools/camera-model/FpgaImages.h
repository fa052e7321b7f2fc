// The FPGA images the emulated FPGA cameras are given: deterministic bytes under the names the
// descriptors' upload commands use, generated into the build tree for the tests' firmware/ directory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Kestravion::CameraModel {

struct FpgaImage
{
    std::string_view name;
    std::size_t size;
};

// About half a MiB each; the Molbrin board's image, announced in 16-bit words, has an odd length.
inline constexpr std::array<FpgaImage, 5> fpgaImages{{
        {"kv285_2_0_build41_EP4CE15M8.pse", 524288},
        {"kv285_3_0_build79_EP4CE15M8.pse", 524300},
        {"kv285_3_1_build5_EP4CE15M8.pse", 524312},
        {"kv285_3_2_build58_EP4CE15M8.pse", 524324},
        {"molb_0_11_3_0_0_2_build8_5CGXFC7C7F23.fpp", 524289},
}};

// The image's bytes: a pseudo-random sequence seeded by its name, the same on every machine.
std::vector<uint8_t> fpgaImageBytes(const FpgaImage& image);

// The image of that name, or null.
const FpgaImage* findFpgaImage(std::string_view name);

} // namespace Kestravion::CameraModel
