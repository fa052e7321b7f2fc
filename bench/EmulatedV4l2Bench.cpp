// A frame from the emulated video node (DQBUF to a filled buffer, and QBUF back) beside a memcpy of the same
// bytes, in the same run: what the emulation adds to the one copy a frame costs.
#include "emulation/ControlArea.h"
#include "support/SandboxedBenchmark.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The emulator serves frames as fast as buffers come back for the whole run.
struct Session
{
    Session()
        : control(Kestravion::Emulation::ControlArea::fromEnvironment())
    {
        if (control)
            control->setUnpaced(true);
    }
    std::unique_ptr<Kestravion::Emulation::ControlArea> control;
};

// A node streaming into four mapped buffers, all queued.
class Stream
{
public:
    Stream(const char* path, uint32_t pixelFormat, uint32_t width, uint32_t height)
        : m_fd(open(path, O_RDWR | O_CLOEXEC))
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
        for (uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer = record(index);
            if (ioctl(m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
                return;
            void* address = mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, m_fd, buffer.m.offset);
            if (address == MAP_FAILED || ioctl(m_fd, VIDIOC_QBUF, &buffer) != 0)
                return;
            m_mappings.emplace_back(address, buffer.length);
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        m_ready = ioctl(m_fd, VIDIOC_STREAMON, &type) == 0;
    }

    ~Stream()
    {
        for (const auto& [address, length] : m_mappings)
            munmap(address, length);
        if (m_fd >= 0)
            close(m_fd);
    }

    bool ready() const { return m_ready; }
    std::size_t frameBytes() const { return m_frameBytes; }

    // One filled buffer, given back at once; false when the node fails.
    bool nextFrame()
    {
        v4l2_buffer buffer = record(0);
        if (ioctl(m_fd, VIDIOC_DQBUF, &buffer) != 0)
            return false;
        benchmark::DoNotOptimize(static_cast<const uint8_t*>(m_mappings[buffer.index].first)[0]);
        return ioctl(m_fd, VIDIOC_QBUF, &buffer) == 0;
    }

private:
    static v4l2_buffer record(uint32_t index)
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
};

struct Node
{
    const char* path;
    uint32_t pixelFormat;
    uint32_t width;
    uint32_t height;
};

// The depth node's raw frame and the colour node's YUYV frames at VGA and 720p.
constexpr Node nodes[] = {
        {"/dev/video0", V4L2_PIX_FMT_YUYV, 320, 120},
        {"/dev/video1", V4L2_PIX_FMT_YUYV, 640, 480},
        {"/dev/video1", V4L2_PIX_FMT_YUYV, 1280, 720},
};

void dequeueFilledBuffer(benchmark::State& state)
{
    const Node& node = nodes[state.range(0)];
    Stream stream(node.path, node.pixelFormat, node.width, node.height);
    if (!stream.ready()) {
        state.SkipWithError(
                (std::string("cannot stream from ") + node.path + ": " + std::strerror(errno)).c_str());
        return;
    }
    for (auto _ : state)
        if (!stream.nextFrame()) {
            state.SkipWithError((std::string("DQBUF failed: ") + std::strerror(errno)).c_str());
            break;
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.frameBytes()));
    state.SetLabel(std::to_string(stream.frameBytes()) + " bytes");
}
BENCHMARK(dequeueFilledBuffer)->DenseRange(0, 2);

void memcpyOfTheFrame(benchmark::State& state)
{
    const Node& node = nodes[state.range(0)];
    const std::size_t bytes = std::size_t{node.width} * node.height * (state.range(0) == 0 ? 4 : 2);
    const std::vector<uint8_t> source(bytes, 0x5A);
    std::vector<uint8_t> destination(bytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(std::to_string(bytes) + " bytes");
}
BENCHMARK(memcpyOfTheFrame)->DenseRange(0, 2);

} // namespace

int main(int argc, char** argv)
{
    return Kestravion::Bench::runSandboxedBenchmarks<Session>(argc, argv);
}
