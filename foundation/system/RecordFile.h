// A file written in whole records, which a failed write leaves cut back to its last whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Kestravion::Utils {

// The bytes of the record under way are appended, and endRecord() says that a record (a CSV row, a frame, a
// block of samples) is whole. What is appended waits in a buffer, which goes to the file every
// recordsPerFlush records and whenever it fills; a process that ends at once leaves the records up to the
// last flush. What reached the file is counted from the answers of the writes themselves. Once a write fails
// (a full disk, a file size limit) the file takes nothing more, and complete() cuts it back to the end of the
// last whole record that reached it: however the writing ended, a reader finds whole records only.
//
// Files that record the same samples (a CSV row and a frame each) are made to agree by cutting each back to
// the records all of them hold whole (cutBackTo), within the last keptRecordEnds records.
//
// The write and close calls are seams: tests give ones that fail at a chosen byte, or a close that fails.
// One thread at a time.
class RecordFile
{
public:
    // As ::write: the bytes written, or -1 with errno.
    using WriteCall = std::function<ssize_t(int descriptor, const void* data, std::size_t size)>;
    // As ::close: 0, or -1 with errno (the descriptor is released either way).
    using CloseCall = std::function<int(int descriptor)>;

    // What close() found: whether everything appended reached the file, and whether the close itself
    // succeeded. True when both did.
    struct Closing
    {
        bool whole = true;
        bool closed = true;
        explicit operator bool() const { return whole && closed; }
    };

    // How many of its last whole records a file can still be cut back to.
    static constexpr std::size_t keptRecordEnds = 64;

    // Writes through ::write and closes through ::close, or through the calls given.
    explicit RecordFile(WriteCall write = {}, CloseCall close = {});
    // Closes a file still open.
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Creates or truncates path (mode 0666 less the umask; a program this process starts does not inherit
    // it), flushing every recordsPerFlush records (1 or more). False when it cannot be opened, or a file is
    // open already.
    bool open(const std::string& path, int recordsPerFlush);
    bool isOpen() const { return m_descriptor >= 0; }
    // The path of the file last opened, kept after the close.
    const std::string& path() const { return m_path; }

    // Appends to the record under way; false once a write has failed.
    bool append(const void* data, std::size_t size);
    // Ends the record under way; every recordsPerFlush records the buffer goes out. False once a write has
    // failed.
    bool endRecord();
    // Sends the buffer to the file now; false once a write has failed.
    bool flush();
    // Writes size bytes at offset, before or just past the file's end, without moving the end that appends
    // write to (a header written again, a pad byte after the data); what it writes is not counted in size().
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Whether a write has failed since the file was opened.
    bool failed() const { return m_failed; }

    // Sends the buffer to the file, or after a failed write cuts the file back to its last whole record; the
    // file stays open. True when the file holds everything appended; false when some was lost (the file
    // then ends at a record's end, unless cutting it back failed too).
    bool complete();
    // Bytes the file holds from appends: once complete, whole records only.
    std::uint64_t size() const { return m_written; }
    // Records that reached the file whole since the open; once complete, all it holds.
    std::uint64_t wholeRecords() const { return m_wholeRecords; }
    // complete(), then cuts the file back to its first `records` records, what is past them lost (a file
    // that holds fewer keeps them). True when the file then holds exactly that many; false too when the end
    // asked for lies more than keptRecordEnds records back, or the file cannot be cut. Later appends go after
    // the records kept.
    bool cutBackTo(std::uint64_t records);
    // complete(), then closes the file. Nothing open: both true.
    Closing close();

private:
    // Writes the bytes at the file's end; false (and failed from then on) when a write fails.
    bool writeOut(const std::uint8_t* bytes, std::size_t size);
    bool writeBuffer();
    // Moves the record ends that reached the file into m_wholeEnds.
    void settleRecordEnds();
    void recordWhole(std::uint64_t end);
    // Cuts the file at end, where appends go on; false (with a warning) when it cannot be cut.
    bool truncateAt(std::uint64_t end);
    std::uint64_t lastWholeEnd() const { return m_wholeEnds.empty() ? 0 : m_wholeEnds.back(); }

    WriteCall m_write;
    CloseCall m_close;
    int m_descriptor = -1;
    std::string m_path;
    int m_recordsPerFlush = 1;
    int m_recordsWaiting = 0;
    bool m_failed = false;
    std::vector<std::uint8_t> m_buffer;
    // Bytes appended, and bytes that reached the file, since the open.
    std::uint64_t m_appended = 0;
    std::uint64_t m_written = 0;
    // The ends of the records appended that have not reached the file yet, in order; of the last
    // keptRecordEnds that have, in order; and the count of those that have.
    std::deque<std::uint64_t> m_recordEnds;
    std::deque<std::uint64_t> m_wholeEnds;
    std::uint64_t m_wholeRecords = 0;
};

} // namespace Kestravion::Utils
