// A fuzz input as a file, for code under test that reads a path: one in-memory file of the process,
// rewritten for every input and named by its /proc path.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Kestravion::Fuzz {

// The path of a file holding exactly the input; the process ends when it cannot be written.
inline std::string inputFile(const std::uint8_t* data, std::size_t size)
{
    static const int descriptor = memfd_create("fuzz-input", 0);
    if (descriptor < 0 || ftruncate(descriptor, 0) != 0)
        std::abort();
    if (size > 0 && pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    return "/proc/self/fd/" + std::to_string(descriptor);
}

} // namespace Kestravion::Fuzz
