// The memory-mapped capture buffers of one open video node.
#pragma once

#include "plugins/backends/v4l2/V4l2Kernel.h"

#include <cstddef>
#include <cstdint>
#include <linux/videodev2.h>
#include <vector>

namespace Kestravion::Plugin {

// The buffers the driver granted, each queried and mapped readable and writable at its offset; the table
// unmaps them when it goes. It never asks the driver to free them: the caller does (REQBUFS 0) after the
// table is gone, or closes the node.
//
// Threads: built and destroyed on the I/O request thread; the frame reader reads the mappings while its owner
// keeps the table alive (V4l2Impl's read count).
class V4l2BufferTable
{
public:
    // Queries and maps count buffers of fd through kernel, which outlives the table. Throws
    // StreamingPluginException "VIDIOC_QUERYBUF failed (...)" or "mmap() failed (...)", with every buffer
    // mapped so far unmapped again.
    V4l2BufferTable(const V4l2Kernel& kernel, int fd, uint32_t count);
    // Unmaps every buffer; a failure logs ERROR "failed to munmap buffer <index>" and the next goes on.
    ~V4l2BufferTable();
    V4l2BufferTable(const V4l2BufferTable&) = delete;
    V4l2BufferTable& operator=(const V4l2BufferTable&) = delete;

    std::size_t count() const { return m_buffers.size(); }
    // The driver's record of buffer index (index < count()), as QUERYBUF gave it.
    const v4l2_buffer& descriptor(std::size_t index) const { return m_buffers[index].descriptor; }
    const uint8_t* memory(std::size_t index) const { return m_buffers[index].address; }
    // The bytes mapped for buffer index: no frame read may go past them.
    uint32_t mappedLength(std::size_t index) const { return m_buffers[index].descriptor.length; }

private:
    struct Buffer
    {
        uint8_t* address = nullptr;
        v4l2_buffer descriptor{};
    };

    void unmapAll() noexcept;

    const V4l2Kernel& m_kernel;
    std::vector<Buffer> m_buffers;
};

} // namespace Kestravion::Plugin
