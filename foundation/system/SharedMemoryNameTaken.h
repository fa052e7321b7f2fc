// The failure to create a shared-memory segment whose name a live producer holds.
#pragma once

#include <new>
#include <string>

namespace Kestravion::Utils {

// Buffer ids are unique within a process namespace only, so a producer of another namespace that shares
// /dev/shm may hold a segment under the very name this process would make. Its segment stays, and the
// creation fails with this allocation failure, which names the segment so that the cause can be told.
class SharedMemoryNameTaken : public std::bad_alloc
{
public:
    explicit SharedMemoryNameTaken(const std::string& segment)
        : m_what("the shared-memory segment " + segment +
                 " belongs to a live producer of another process namespace")
    {}

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

} // namespace Kestravion::Utils
