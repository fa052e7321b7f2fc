// A regular file opened for bounded reads at offsets, such a read from any open descriptor, and what tells
// one version of a file from another.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Kestravion::Utils {

// A file's device, inode, size, modification time and status-change time, as fstat gave them: a file written
// again, replaced or touched has another. The status-change time is set by the system at every write, link,
// rename and change of times and cannot be put back, so a rewrite of the same size whose modification time
// is put back (a copy that keeps times) still differs.
struct FileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// Exactly size bytes of the descriptor's file from offset on, read again after a short read or an
// interruption; false when the file ends first or a read fails. Nothing is mapped, so a file that shrinks
// meanwhile gives a failed read, never a fault. Any thread.
bool readExactlyAt(int descriptor, std::uint64_t offset, void* data, std::size_t size);

// The identity of the open file; all zero when fstat fails.
FileIdentity identityOf(int descriptor);

// A file opened read-only when it is a regular one, its descriptor closed with the object. The open does not
// block: a FIFO or a device at the path is refused at once instead of waiting for a writer (O_NONBLOCK has no
// effect on the reads of a regular file). One owner; its reads may come from any thread.
class RegularFile
{
public:
    explicit RegularFile(const std::string& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // False when the path could not be opened or is no regular file.
    bool isOpen() const { return m_descriptor >= 0; }
    // The error of the open that failed (errno); 0 when the file is open or is no regular file.
    int openError() const { return m_openError; }
    // -1 when not open.
    int descriptor() const { return m_descriptor; }
    // The size in bytes when it was opened.
    std::uint64_t size() const { return m_identity.size; }
    // The file as it was when it was opened; all zero when not open.
    const FileIdentity& identity() const { return m_identity; }
    bool readAt(std::uint64_t offset, void* data, std::size_t size) const
    {
        return readExactlyAt(m_descriptor, offset, data, size);
    }

private:
    int m_descriptor = -1;
    int m_openError = 0;
    FileIdentity m_identity;
};

} // namespace Kestravion::Utils
