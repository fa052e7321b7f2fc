// A benchmark's own stream from an emulated video node, read as the V4L2 back end reads it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Kestravion::Bench {

// A node streaming into four mapped buffers, all queued. next() dequeues a buffer without waiting (a poll
// when none is done yet), copies its bytes out when asked and queues it again.
class VideoNodeStream
{
public:
    VideoNodeStream(const char* path, std::uint32_t pixelFormat, std::uint32_t width, std::uint32_t height)
        : m_fd(open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC))
    {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = width;
        format.fmt.pix.height = height;
        format.fmt.pix.pixelformat = pixelFormat;
        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (m_fd < 0 || ioctl(m_fd, VIDIOC_S_FMT, &format) != 0 || ioctl(m_fd, VIDIOC_REQBUFS, &request) != 0)
            return;
        m_frameBytes = format.fmt.pix.sizeimage;
        for (std::uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer = record(index);
            if (ioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
                return;
            void* address = mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, m_fd, buffer.m.offset);
            if (address == MAP_FAILED)
                return;
            m_mappings.emplace_back(address, buffer.length);
            if (ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0)
                return;
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        m_ready = ioctl(m_fd, VIDIOC_STREAMON, &type) == 0;
    }

    ~VideoNodeStream()
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (m_ready)
            ioctl(m_fd, VIDIOC_STREAMOFF, &type);
        for (const auto& [address, length] : m_mappings)
            munmap(address, length);
        if (m_fd >= 0)
            close(m_fd);
    }
    VideoNodeStream(const VideoNodeStream&) = delete;
    VideoNodeStream& operator=(const VideoNodeStream&) = delete;

    bool ready() const { return m_ready; }
    std::size_t frameBytes() const { return m_frameBytes; }

    // The next frame, its bytes copied into frame (resized to them) when frame is given and otherwise its
    // first byte read; false when the node fails.
    bool next(std::vector<unsigned char>* frame = nullptr)
    {
        v4l2_buffer buffer = record(0);
        if (ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0) {
            pollfd wait{m_fd, POLLIN, 0};
            if (errno != EAGAIN || poll(&wait, 1, 5000) != 1 || ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0)
                return false;
        }
        const auto* bytes = static_cast<const unsigned char*>(m_mappings[buffer.index].first);
        if (frame)
            frame->assign(bytes, bytes + buffer.bytesused);
        else
            m_touched = bytes[0];
        return ioctl(m_fd, VIDIOC_QBUF, &buffer) == 0;
    }

private:
    static v4l2_buffer record(std::uint32_t index)
    {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        return buffer;
    }

    int m_fd;
    bool m_ready = false;
    std::size_t m_frameBytes = 0;
    std::vector<std::pair<void*, std::size_t>> m_mappings;
    volatile unsigned char m_touched = 0;
};

} // namespace Kestravion::Bench
