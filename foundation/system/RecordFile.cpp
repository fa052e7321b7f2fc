// A file written in whole records: the buffer, the count of what reached the file and the cut back.
#include "foundation/system/RecordFile.h"

#include "foundation/messages/ZQLogger.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Kestravion::Utils {

namespace {

// Rows wait in the buffer; a frame larger than it goes to the file without a copy.
constexpr std::size_t bufferCapacity = 64 * 1024;

} // namespace

RecordFile::RecordFile(WriteCall write, CloseCall close)
    : m_write(std::move(write))
    , m_close(std::move(close))
{}

RecordFile::~RecordFile()
{
    close();
}

bool RecordFile::open(const std::string& path, int recordsPerFlush)
{
    if (isOpen())
        return false;
    m_path = path;
    m_descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_descriptor < 0)
        return false;
    m_recordsPerFlush = recordsPerFlush > 0 ? recordsPerFlush : 1;
    m_recordsWaiting = 0;
    m_failed = false;
    m_buffer.clear();
    m_buffer.reserve(bufferCapacity);
    m_appended = 0;
    m_written = 0;
    m_recordEnds.clear();
    m_wholeEnds.clear();
    m_wholeRecords = 0;
    return true;
}

bool RecordFile::append(const void* data, std::size_t size)
{
    if (!isOpen() || m_failed)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (m_buffer.size() + size > bufferCapacity && !writeBuffer())
        return false;
    m_appended += size;
    if (size >= bufferCapacity)
        return writeOut(bytes, size);
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    return true;
}

bool RecordFile::endRecord()
{
    if (!isOpen() || m_failed)
        return false;
    if (m_appended <= m_written)
        recordWhole(m_appended);
    else
        m_recordEnds.push_back(m_appended);
    if (++m_recordsWaiting < m_recordsPerFlush)
        return true;
    return flush();
}

bool RecordFile::flush()
{
    if (!isOpen() || m_failed)
        return false;
    m_recordsWaiting = 0;
    return writeBuffer();
}

bool RecordFile::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (!isOpen())
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t done = ::pwrite(m_descriptor, bytes, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        offset += static_cast<std::uint64_t>(done);
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

bool RecordFile::complete()
{
    if (!isOpen())
        return true;
    if (!m_failed && writeBuffer())
        return true;
    m_buffer.clear();
    m_recordEnds.clear();
    if (m_written > lastWholeEnd())
        truncateAt(lastWholeEnd());
    return false;
}

bool RecordFile::cutBackTo(std::uint64_t records)
{
    if (!isOpen())
        return false;
    complete();
    if (records >= m_wholeRecords)
        return records == m_wholeRecords;
    const std::uint64_t dropped = m_wholeRecords - records;
    // The end of record `records` is the start of the file, or one of the ends kept.
    if (records > 0 && dropped >= m_wholeEnds.size())
        return false;
    const std::uint64_t end = records == 0 ? 0 : m_wholeEnds[m_wholeEnds.size() - 1 - dropped];
    if (!truncateAt(end))
        return false;
    m_wholeEnds.resize(m_wholeEnds.size() - std::min<std::uint64_t>(dropped, m_wholeEnds.size()));
    m_wholeRecords = records;
    m_appended = end;
    m_recordsWaiting = 0;
    return true;
}

bool RecordFile::truncateAt(std::uint64_t end)
{
    if (::ftruncate(m_descriptor, static_cast<off_t>(end)) != 0 ||
        ::lseek(m_descriptor, static_cast<off_t>(end), SEEK_SET) < 0) {
        writeLog(ZQ_LOG_WARNING, "cannot cut % back to its last whole record: %", m_path,
                 std::string(std::strerror(errno)));
        return false;
    }
    m_written = end;
    return true;
}

RecordFile::Closing RecordFile::close()
{
    if (!isOpen())
        return {};
    Closing closing;
    closing.whole = complete();
    closing.closed = (m_close ? m_close(m_descriptor) : ::close(m_descriptor)) == 0;
    m_descriptor = -1;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return closing;
}

bool RecordFile::writeBuffer()
{
    const bool written = writeOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return written;
}

bool RecordFile::writeOut(const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t done =
                m_write ? m_write(m_descriptor, bytes, size) : ::write(m_descriptor, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0 || static_cast<std::size_t>(done) > size) {
            m_failed = true;
            settleRecordEnds();
            return false;
        }
        m_written += static_cast<std::uint64_t>(done);
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    settleRecordEnds();
    return true;
}

void RecordFile::settleRecordEnds()
{
    while (!m_recordEnds.empty() && m_recordEnds.front() <= m_written) {
        recordWhole(m_recordEnds.front());
        m_recordEnds.pop_front();
    }
}

void RecordFile::recordWhole(std::uint64_t end)
{
    m_wholeEnds.push_back(end);
    if (m_wholeEnds.size() > keptRecordEnds)
        m_wholeEnds.pop_front();
    ++m_wholeRecords;
}

} // namespace Kestravion::Utils
