// Fuzz target: arbitrary depth calibration files through the reader, from an in-memory file, for any map size
// (zero and negative included) and either header; the table must be read exactly when the size fits, and
// then hold the file's entries.
#include "processing/calibration/DepthCalibrationFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Input: width and height (one signed byte each), a serial length byte (0xff: a model file), then the file's
// bytes. The same bytes, as a name, go through the file-name check.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int width = static_cast<int8_t>(data[0]);
    const int height = static_cast<int8_t>(data[1]);
    const std::size_t header = data[2] == 0xff ? Kestravion::Calc::s_modelFileHeaderSize
                                               : 2 * static_cast<std::size_t>(data[2]) + 2;
    const uint8_t* bytes = data + 3;
    const std::size_t length = size - 3;
    Kestravion::Calc::isPlainFileName(std::string(reinterpret_cast<const char*>(bytes), length));

    const int fd = memfd_create("calibration", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    for (std::size_t written = 0; written < length;) {
        const ssize_t n = write(fd, bytes + written, length - written);
        if (n <= 0)
            std::abort();
        written += static_cast<std::size_t>(n);
    }
    const std::size_t entries = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    std::vector<int16_t> table(entries + 1, 0x5A5A); // one entry more, which must stay untouched
    const Kestravion::Calc::CalibrationFileResult result =
            Kestravion::Calc::readCalibrationFile(fd, header, width, height, table.data());
    close(fd);

    const bool fits = entries > 0 && length == header + 2 * entries;
    if ((result.status == Kestravion::Calc::CalibrationFileStatus::Loaded) != fits ||
        table[entries] != 0x5A5A)
        std::abort();
    if (fits) {
        for (std::size_t i = 0; i < entries; ++i) {
            const auto expected =
                    static_cast<int16_t>(bytes[header + 2 * i] | bytes[header + 2 * i + 1] << 8);
            if (table[i] != expected)
                std::abort();
        }
    }
    return 0;
}
