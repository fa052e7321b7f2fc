// Writes the generated FPGA images into a directory: the firmware/ the sandboxed tests mount.
//
//   kestravion_fpga_images DIRECTORY
#include "camera-model/FpgaImages.h"

#include <cstdio>
#include <fstream>
#include <string>

// Generates each image of the fpgaImages table in memory and writes it under its own name into the
// given directory, which must exist already. Returns 2 for wrong usage and 1 at the first file
// that fails, leaving earlier files in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const Kestravion::CameraModel::FpgaImage& image : Kestravion::CameraModel::fpgaImages) {
        const std::string path = std::string(argv[1]) + "/" + std::string(image.name);
        const std::vector<uint8_t> bytes = Kestravion::CameraModel::fpgaImageBytes(image);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open makes the write fail too, so this one check covers both.
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
    }
    return 0;
}
