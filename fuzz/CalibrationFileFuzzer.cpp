// Fuzz target: arbitrary depth calibration files through the reader, from an in-memory file, for any map size
// (zero and negative included) and either header; the table must be read exactly when the size fits, and
// then hold the file's entries.
#include "processing/calibration/DepthCalibrationFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

    // One in-memory file for the whole run, rewritten for every input: the reader takes its size and reads
    // at offsets.
    static const int fd = memfd_create("calibration", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    for (std::size_t written = 0; written < length;) {
        const ssize_t n = pwrite(fd, bytes + written, length - written, static_cast<off_t>(written));
        if (n <= 0)
            std::abort();
        written += static_cast<std::size_t>(n);
    }
    // Cut to this input's length only now, so that the pages of a longer one are written over, not freed.
    if (ftruncate(fd, static_cast<off_t>(length)) != 0)
        std::abort();
    const std::size_t entries = width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0;
    std::vector<int16_t> table(entries + 1, 0x5A5A); // one entry more, which must stay untouched
    const Kestravion::Calc::CalibrationFileResult result =
            Kestravion::Calc::readCalibrationFile(fd, header, width, height, table.data());

    const bool fits = entries > 0 && length == header + 2 * entries;
    if ((result.status == Kestravion::Calc::CalibrationFileStatus::Loaded) != fits ||
        table[entries] != 0x5A5A)
        std::abort();
    // The entries are the file's little-endian words, as this processor holds them.
    if (fits && std::memcmp(table.data(), bytes + header, 2 * entries) != 0)
        std::abort();
    return 0;
}
