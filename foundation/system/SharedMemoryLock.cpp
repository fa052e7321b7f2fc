// The lock a producer holds on each shared-memory segment it makes, by which others tell whether it lives.
#include "foundation/system/SharedMemoryLock.h"

#include "foundation/system/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Kestravion::Utils {

namespace {

// What follows the bytes of a segment made under the lock; frame bytes of an earlier build's segment do not
// end so by chance.
constexpr char lockMark[SharedMemoryLock::markSize + 1] = "KestravionLock1\n";
static_assert(sizeof lockMark == SharedMemoryLock::markSize + 1);

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the segment's name leads to the file described.
bool namesFile(const std::string& segment, const struct stat& file)
{
    struct stat named;
    const std::string path = SharedMemory::segmentDirectory + segment;
    return lstat(path.c_str(), &named) == 0 && sameFile(named, file);
}

} // namespace

bool SharedMemoryLock::holdAndMark(int descriptor, std::size_t size)
{
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 ||
        ftruncate(descriptor, static_cast<off_t>(size + markSize)) != 0)
        return false;
    const ssize_t written = pwrite(descriptor, lockMark, markSize, static_cast<off_t>(size));
    if (written >= 0 && written < static_cast<ssize_t>(markSize))
        errno = ENOSPC;
    return written == static_cast<ssize_t>(markSize);
}

SharedMemoryLock::SharedMemoryLock(const std::string& segment)
    : m_segment(segment)
{
    // Without blocking: a name of the directory that leads to something else than a segment (a pipe made
    // there) must not hold the judge up.
    const std::string path = SharedMemory::segmentDirectory + segment;
    m_descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_descriptor >= 0 && fstat(m_descriptor, &m_status) != 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
}

SharedMemoryLock::~SharedMemoryLock()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

bool SharedMemoryLock::marked() const
{
    if (!opened() || !S_ISREG(m_status.st_mode) || m_status.st_size < static_cast<off_t>(markSize))
        return false;
    char tail[markSize];
    return pread(m_descriptor, tail, markSize, m_status.st_size - static_cast<off_t>(markSize)) ==
                   static_cast<ssize_t>(markSize) &&
           std::memcmp(tail, lockMark, markSize) == 0;
}

bool SharedMemoryLock::take()
{
    if (!m_taken)
        m_taken = opened() && flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
    return m_taken;
}

bool SharedMemoryLock::removeName()
{
    return m_taken && namesFile(m_segment, m_status) && shm_unlink(m_segment.c_str()) == 0;
}

} // namespace Kestravion::Utils
