// The lock a producer holds on each shared-memory segment it makes, by which others tell whether it lives.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace Kestravion::Utils {

// Whether the producer of a segment lives is told by a lock on the segment, never by a process id: ids
// belong to the producer's process namespace, and a process that shares the segment directory from another
// one (a container, a sandbox) sees none of them, or other processes under them. The kernel keeps a file's
// locks for every namespace that reaches the file.
//
// The producer makes each segment as an unnamed file of the segment directory, takes an exclusive flock on
// its descriptor, sizes it and writes the mark, markSize bytes after the segment's bytes (the file holds
// size + markSize bytes; readers map the first size), and only then gives it its name. So no one finds a
// segment of this build without its mark and its lock, and a producer killed before the name is given
// leaves nothing behind. The producer holds the lock for as long as the segment is its: until it unlinks
// the name (it unlinks first, then closes), or until it ends, when the kernel lets go. Such a lock belongs
// to the open file description, not to the process: a reader's own descriptor of the segment, even in the
// producer's process (a standalone program maps its own frames so), neither holds it nor, when closed,
// releases it. Readers never lock. A segment with the mark whose lock can be taken has no producer any
// more. A segment without it was made by a build that took no lock: its lock says nothing of its producer.
//
// Judging another process's segment: an object opens the file that the segment's name leads to, read-only
// (closing it on destruction); take() tries the lock without waiting, and removeName() unlinks the name
// while the lock is held here, if it still leads to the file judged. Whoever unlinks a segment that is not
// its own holds its lock, so between that check and the unlink no one else can give the name to another
// file. One thread uses an object; the static functions may be called from any thread.
class SharedMemoryLock
{
public:
    static constexpr std::size_t markSize = 16;

    // The producer's side, on the descriptor of the unnamed file it has just made: takes the lock and
    // sizes the file to size bytes and the mark after them; false on a failure, with errno set.
    static bool holdAndMark(int descriptor, std::size_t size);

    explicit SharedMemoryLock(const std::string& segment);
    ~SharedMemoryLock();
    SharedMemoryLock(const SharedMemoryLock&) = delete;
    SharedMemoryLock& operator=(const SharedMemoryLock&) = delete;

    // Whether the name led to a file that could be opened; the rest needs one.
    bool opened() const { return m_descriptor >= 0; }
    // The file opened (device, inode, owner, type).
    const struct stat& status() const { return m_status; }
    bool marked() const;
    // Takes the lock when no one holds it; false while a producer does.
    bool take();
    // With the lock taken here: unlinks the name if it still leads to the file opened.
    bool removeName();

private:
    std::string m_segment;
    int m_descriptor = -1;
    struct stat m_status = {};
    bool m_taken = false;
};

} // namespace Kestravion::Utils
