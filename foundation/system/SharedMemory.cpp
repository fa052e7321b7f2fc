// The per-process table of the POSIX shared-memory segments this process has created or mapped.
#include "foundation/system/SharedMemory.h"

#include "foundation/counting/Immortal.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/system/SharedMemoryFailure.h"
#include "foundation/system/SharedMemoryLock.h"
#include "foundation/system/SharedMemoryNameTaken.h"
#include "foundation/threads/Mutex.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace Kestravion::Utils {

namespace {

// Naming retries after unlinking a leftover of the same name; ten retries are plenty unless something keeps
// re-creating the name.
constexpr int nameAttempts = 11;

Threading::Mutex& instanceLock()
{
    static Immortal<Threading::Mutex> lock;
    return lock;
}

// Gives the unnamed file its name, which must be free; false with errno set (EEXIST: the name is taken).
bool giveName(int descriptor, const std::string& path)
{
    if (linkat(descriptor, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    // A kernel that lets only privileged processes link a descriptor itself answers ENOENT; the descriptor's
    // entry in /proc names the same file.
    if (errno != ENOENT)
        return false;
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The failure to make the segment, with the system's text for error.
[[noreturn]] void failToMake(const std::string& segment, std::size_t size, int error)
{
    throw SharedMemoryFailure("the shared-memory segment " + segment + " of " + std::to_string(size) +
                                      " bytes cannot be made: " + errorText(error),
                              error);
}

// The failure to map an existing segment read-only: with the system's text for error, or, for a segment
// that holds fewer bytes than asked (error 0), with its size.
[[noreturn]] void failToMap(const std::string& segment, std::size_t size, int error, std::uint64_t holds)
{
    throw SharedMemoryFailure(
            "the shared-memory segment " + segment + " of " + std::to_string(size) +
                    " bytes cannot be mapped: " +
                    (error != 0 ? errorText(error) : "it holds " + std::to_string(holds) + " bytes"),
            error);
}

// The descriptor of a segment made, locked, sized and marked before it got its name (SharedMemoryLock). A
// leftover of the same name goes unless its lock shows that its producer lives: that is a process of
// another process namespace whose buffer ids are this one's, and its segment stays while this creation
// fails with SharedMemoryNameTaken. Any other failure throws SharedMemoryFailure.
int createDescriptor(const std::string& segment, std::size_t size)
{
    const int descriptor = open(SharedMemory::segmentDirectory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor < 0)
        failToMake(segment, size, errno);
    const auto abandon = [&](int error) {
        close(descriptor);
        failToMake(segment, size, error);
    };
    if (!SharedMemoryLock::holdAndMark(descriptor, size))
        abandon(errno);
    const std::string path = SharedMemory::segmentDirectory + segment;
    int error = 0;
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        if (giveName(descriptor, path))
            return descriptor;
        error = errno;
        if (error != EEXIST)
            break;
        SharedMemoryLock leftover(segment);
        if (leftover.opened() && !leftover.take()) {
            close(descriptor);
            throw SharedMemoryNameTaken(segment);
        }
        leftover.removeName();
    }
    abandon(error);
    return -1;
}

// Whether [begin, end) lies within one of the ranges.
bool covered(const std::vector<SharedMemory::Range>& ranges, std::size_t begin, std::size_t end)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](const SharedMemory::Range& range) {
        return range.begin <= begin && end <= range.end;
    });
}

// Adds [begin, end) to the ranges, merging those it overlaps or touches.
void addRange(std::vector<SharedMemory::Range>& ranges, std::size_t begin, std::size_t end)
{
    std::vector<SharedMemory::Range> merged;
    for (const SharedMemory::Range& range : ranges) {
        if (range.end < begin || range.begin > end) {
            merged.push_back(range);
        } else {
            begin = std::min(begin, range.begin);
            end = std::max(end, range.end);
        }
    }
    merged.push_back({begin, end});
    ranges = std::move(merged);
}

} // namespace

std::unique_ptr<SharedMemory> SharedMemory::m_SharedMemory;

SharedMemory::SharedMemory(ConstructionKey)
{}

SharedMemory::~SharedMemory() = default;

SharedMemory* SharedMemory::getSharedMemory()
{
    Threading::AutoLock guard(instanceLock());
    if (!m_SharedMemory)
        m_SharedMemory = std::make_unique<SharedMemory>(ConstructionKey());
    return m_SharedMemory.get();
}

void SharedMemory::release()
{
    Threading::AutoLock guard(instanceLock());
    m_SharedMemory.reset();
}

std::string SharedMemory::segmentName(const std::string& baseName, const std::string& name,
                                      unsigned int index)
{
    return baseName + name + "_" + std::to_string(index);
}

std::string SharedMemory::currentBaseName()
{
    Threading::AutoLock guard(instanceLock());
    return m_SharedMemory ? m_SharedMemory->m_baseName : std::string(defaultBaseName);
}

SharedMemory::Segment SharedMemory::openSegment(const std::string& baseName, const std::string& name,
                                                unsigned int index, std::size_t size, bool create)
{
    if (index >= maximumSegments)
        throw std::bad_alloc();
    const std::string segment = segmentName(baseName, name, index);
    const int descriptor =
            create ? createDescriptor(segment, size) : shm_open(segment.c_str(), O_RDONLY, 0600);
    if (descriptor < 0)
        failToMap(segment, size, errno, 0);

    // A segment made here and left unusable is removed again, so that no name outlives the failure; its
    // name goes while its lock is still held.
    const auto fail = [&](std::uint64_t holds) {
        const int error = errno;
        if (create)
            shm_unlink(segment.c_str());
        close(descriptor);
        if (create)
            failToMake(segment, size, error);
        failToMap(segment, size, error, holds);
    };
    if (!create) {
        struct stat status;
        if (fstat(descriptor, &status) != 0)
            fail(0);
        if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) < size) {
            errno = 0;
            fail(static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0)));
        }
    }
    void* address =
            mmap(nullptr, size, create ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, descriptor, 0);
    if (address == MAP_FAILED)
        fail(0);
    return {address, descriptor, size};
}

void SharedMemory::closeSegment(const Segment& segment)
{
    munmap(segment.address, segment.size);
    close(segment.descriptor);
}

void* SharedMemory::getPtr(std::string name, unsigned int index, unsigned int size, bool create)
{
    Threading::RecursiveAutoLock guard(m_lock);
    std::vector<SharedMemoryData>& slots = m_table[name];
    if (index >= slots.size()) {
        if (index >= maximumSegments)
            throw std::bad_alloc();
        slots.resize(index + 1);
    }
    SharedMemoryData& slot = slots[index];
    if (slot.address)
        return slot.address;

    const Segment segment = openSegment(m_baseName, name, index, size, create);
    slot.address = segment.address;
    slot.descriptor = segment.descriptor;
    slot.size = size;
    return segment.address;
}

void SharedMemory::reserve(const std::string& name, unsigned int index, std::size_t offset,
                           std::size_t length)
{
    Threading::RecursiveAutoLock guard(m_lock);
    const auto found = m_table.find(name);
    if (found == m_table.end() || index >= found->second.size() || !found->second[index].address)
        throw std::bad_alloc();
    SharedMemoryData& slot = found->second[index];
    if (offset > slot.size || length > slot.size - offset)
        throw std::bad_alloc();
    const std::size_t end = offset + length;
    if (length == 0 || covered(slot.reserved, offset, end))
        return;
    if (const int error =
                posix_fallocate(slot.descriptor, static_cast<off_t>(offset), static_cast<off_t>(length));
        error != 0) {
        throw SharedMemoryFailure("the shared-memory segment " + segmentName(m_baseName, name, index) +
                                          " has no room for " + std::to_string(length) + " bytes at " +
                                          std::to_string(offset) + ": " + errorText(error),
                                  error);
    }
    addRange(slot.reserved, offset, end);
}

void SharedMemory::releasePtr(std::string name, unsigned int index, bool unlink)
{
    Threading::RecursiveAutoLock guard(m_lock);
    const auto found = m_table.find(name);
    if (found == m_table.end() || index >= found->second.size())
        return;
    SharedMemoryData& slot = found->second[index];
    if (!slot.address)
        return;
    // The name goes before the descriptor that holds a producer's lock is closed, so that nobody takes the
    // segment for a leftover while it is still named.
    if (unlink)
        shm_unlink(segmentName(m_baseName, name, index).c_str());
    closeSegment({slot.address, slot.descriptor, slot.size});
    slot = SharedMemoryData();
}

void SharedMemory::releaseAll(std::string name, bool unlink)
{
    Threading::RecursiveAutoLock guard(m_lock);
    const auto found = m_table.find(name);
    if (found == m_table.end())
        return;
    const auto count = static_cast<unsigned int>(found->second.size());
    for (unsigned int index = 0; index < count; ++index)
        releasePtr(name, index, unlink);
    m_table.erase(found);
}

void SharedMemory::releaseAll(bool unlink)
{
    Threading::RecursiveAutoLock guard(m_lock);
    while (!m_table.empty())
        releaseAll(m_table.begin()->first, unlink);
}

} // namespace Kestravion::Utils
