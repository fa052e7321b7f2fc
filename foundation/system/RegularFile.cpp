// Opening a regular file without blocking, its identity, and reads of exact lengths at offsets.
#include "foundation/system/RegularFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace Kestravion::Utils {

// Opening keeps a descriptor only once fstat shows a regular file, and the identity comes from
// that same fstat result. Reads go through pread, which leaves the descriptor's file position
// alone, so concurrent reads do not disturb each other. A later identityOf on the descriptor can
// be compared with the stored identity to notice a change.
bool readExactlyAt(int descriptor, std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended early; bytes already copied stay in the buffer although the
        // result is false.
        if (got <= 0)
            return false;
        // If 100 bytes are asked at offset 40 and 60 arrive, the next pass asks for 40 at offset
        // 100.
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

namespace {

FileIdentity identityFrom(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec),
            static_cast<std::int64_t>(status.st_mtim.tv_nsec),
            static_cast<std::int64_t>(status.st_ctim.tv_sec),
            static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

} // namespace

FileIdentity identityOf(int descriptor)
{
    struct stat status
    {};
    if (::fstat(descriptor, &status) != 0)
        return {};
    return identityFrom(status);
}

RegularFile::RegularFile(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        m_openError = errno;
        return;
    }
    struct stat status
    {};
    // Checking the descriptor, not the path, judges the very file that was opened. On this exit
    // openError() stays 0.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return;
    }
    // Set only after the checks, so the destructor never closes a descriptor already closed above.
    m_descriptor = descriptor;
    m_identity = identityFrom(status);
}

RegularFile::~RegularFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace Kestravion::Utils
