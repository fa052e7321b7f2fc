// KVR::SegmentMapping: opening, sizing and mapping a frame-buffer segment read-only.
#include "remote/SegmentMapping.h"

#include "foundation/MakeCounted.h"
#include "foundation/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

namespace KVR {

using Kestravion::Utils::SharedMemory;
using Kestravion::Utils::SmartPtr;

SmartPtr<SegmentMapping> SegmentMapping::map(std::uint64_t segmentId, int bufferIndex, std::size_t length)
{
    if (bufferIndex < 0 || static_cast<unsigned int>(bufferIndex) >= SharedMemory::maximumSegments)
        throw std::bad_alloc();
    const std::string name = SharedMemory::getSharedMemory()->getBaseName() + std::to_string(segmentId) +
                             "_" + std::to_string(bufferIndex);
    const int descriptor = shm_open(name.c_str(), O_RDONLY, 0);
    if (descriptor < 0)
        throw std::bad_alloc();
    // The length comes from a message of the producer: mapping past the segment's end would turn reads
    // into SIGBUS.
    struct stat status;
    void* address = MAP_FAILED;
    if (fstat(descriptor, &status) == 0 && status.st_size >= 0 &&
        static_cast<std::uint64_t>(status.st_size) >= length)
        address = mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor, 0);
    if (address == MAP_FAILED) {
        close(descriptor);
        throw std::bad_alloc();
    }
    return Kestravion::Utils::makeCounted<SegmentMapping>(address, length, descriptor);
}

SegmentMapping::SegmentMapping(const void* address, std::size_t length, int descriptor)
    : m_address(address)
    , m_length(length)
    , m_descriptor(descriptor)
{}

SegmentMapping::~SegmentMapping()
{
    munmap(const_cast<void*>(m_address), m_length);
    close(m_descriptor);
}

bool SegmentMapping::isRemoved() const
{
    struct stat status;
    return fstat(m_descriptor, &status) != 0 || status.st_nlink == 0;
}

} // namespace KVR
