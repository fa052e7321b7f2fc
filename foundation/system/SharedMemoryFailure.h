// The failure to make a shared-memory segment or to find room for its bytes, with the system's reason.
#pragma once

#include <new>
#include <string>
#include <utility>

namespace Kestravion::Utils {

// An allocation failure, as every failure to make a segment is, whose text names the segment and the cause
// in the system's words ("No space left on device" for a full /dev/shm, "File too large" under a file-size
// limit), so that the line telling of a frame that failed says why.
class SharedMemoryFailure : public std::bad_alloc
{
public:
    explicit SharedMemoryFailure(std::string what)
        : m_what(std::move(what))
    {}

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

} // namespace Kestravion::Utils
