// Querying, mapping and unmapping the capture buffers of a video node.
#include "plugins/backends/v4l2/V4l2BufferTable.h"

#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"

#include <sys/mman.h>

namespace Kestravion::Plugin {

// Each buffer goes through QUERYBUF, whose answer supplies the length and offset for mmap, and
// enters m_buffers only once it is mapped, so unmapAll, shared by the failure paths and the
// destructor, meets nothing but real mappings.
V4l2BufferTable::V4l2BufferTable(const V4l2Kernel& kernel, int fd, uint32_t count)
    : m_kernel(kernel)
{
    // Room for every entry up front, so that push_back cannot fail for lack of memory and lose the
    // mapping just made.
    m_buffers.reserve(count);
    for (uint32_t index = 0; index < count; ++index) {
        Buffer buffer;
        buffer.descriptor.index = index;
        buffer.descriptor.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.descriptor.memory = V4L2_MEMORY_MMAP;
        if (m_kernel.ioctl(fd, VIDIOC_QUERYBUF, &buffer.descriptor) != 0) {
            // Built before unmapAll, whose munmap calls may change errno. The unmapping is
            // explicit because a destructor does not run when its constructor throws.
            const StreamingPluginException failure(Utils::formatLastError("VIDIOC_QUERYBUF failed"));
            unmapAll();
            throw failure;
        }
        void* address = m_kernel.mmap(buffer.descriptor.length, fd, buffer.descriptor.m.offset);
        if (address == MAP_FAILED) {
            const StreamingPluginException failure(Utils::formatLastError("mmap() failed"));
            unmapAll();
            throw failure;
        }
        buffer.address = static_cast<uint8_t*>(address);
        m_buffers.push_back(buffer);
    }
}

V4l2BufferTable::~V4l2BufferTable()
{
    unmapAll();
}

void V4l2BufferTable::unmapAll() noexcept
{
    for (std::size_t index = 0; index < m_buffers.size(); ++index) {
        if (m_kernel.munmap(m_buffers[index].address, m_buffers[index].descriptor.length) != 0)
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "failed to munmap buffer %", index);
    }
    m_buffers.clear();
}

} // namespace Kestravion::Plugin
