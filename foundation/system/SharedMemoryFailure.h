// The failure to make, fill or map a shared-memory segment, with the system's reason.
#pragma once

#include <new>
#include <string>
#include <utility>

namespace Kestravion::Utils {

// An allocation failure, as every failure to make or map a segment is, whose text names the segment and the
// cause in the system's words ("No space left on device" for a full /dev/shm, "File too large" under a
// file-size limit, "Too many open files" when no descriptor is left), so that the line telling of a frame
// that failed says why; error() is the system's error number behind it (errno), which tells one cause from
// another whatever segment or bytes the text names.
class SharedMemoryFailure : public std::bad_alloc
{
public:
    SharedMemoryFailure(std::string what, int error)
        : m_what(std::move(what))
        , m_error(error)
    {}

    const char* what() const noexcept override { return m_what.c_str(); }
    int error() const noexcept { return m_error; }

private:
    std::string m_what;
    int m_error;
};

} // namespace Kestravion::Utils
