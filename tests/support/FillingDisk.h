// A disk that fills at a chosen byte, as the write call of a RecordFile (or of a writer built on one).
#pragma once

#include "foundation/system/RecordFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include <unistd.h>

namespace Kestravion::Test {

// The writes take bytes until the file holds room of them; the write that would pass it writes what still
// fits, and every write after that fails with ENOSPC, as on a full disk. Counts the writes it was asked for.
// With closeFails the close releases the descriptor and fails with EIO, as a close that finds data lost does.
struct FillingDisk
{
    std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t taken = 0;
    int writes = 0;
    bool closeFails = false;

    Utils::RecordFile::CloseCall closeCall()
    {
        return [this](int descriptor) {
            const int closed = ::close(descriptor);
            if (!closeFails)
                return closed;
            errno = EIO;
            return -1;
        };
    }

    // The call reads and updates this object, which must outlive the file it is given to.
    Utils::RecordFile::WriteCall call()
    {
        return [this](int descriptor, const void* data, std::size_t size) -> ssize_t {
            ++writes;
            if (taken >= room) {
                errno = ENOSPC;
                return -1;
            }
            const ssize_t done = ::write(descriptor, data, std::min<std::uint64_t>(size, room - taken));
            if (done > 0)
                taken += static_cast<std::uint64_t>(done);
            return done;
        };
    }
};

} // namespace Kestravion::Test
