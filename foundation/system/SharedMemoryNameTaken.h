// The failure to create a shared-memory segment whose name a live producer holds.
#pragma once

#include "foundation/system/SharedMemoryFailure.h"

#include <cerrno>
#include <string>

namespace Kestravion::Utils {

// Buffer ids are unique within a process namespace only, so a producer of another namespace that shares
// /dev/shm may hold a segment under the very name this process would make. Its segment stays, and the
// creation fails with this allocation failure, which names the segment so that the cause can be told.
class SharedMemoryNameTaken : public SharedMemoryFailure
{
public:
    explicit SharedMemoryNameTaken(const std::string& segment)
        : SharedMemoryFailure("the shared-memory segment " + segment +
                                      " belongs to a live producer of another process namespace",
                              EEXIST)
    {}
};

} // namespace Kestravion::Utils
