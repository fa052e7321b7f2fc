// The V4L2 back end on a kernel the test scripts in the driver's place: answers no camera the rig emulates
// gives, bounded before the back end uses them.
#include "device-io/StreamingRequests.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/backends/v4l2/V4l2Impl.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/videodev2.h>
#include <map>
#include <string>
#include <sys/mman.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr int nodeDescriptor = 1000;

// A node that grants every request, REQBUFS with the count the case names, and maps 4 KiB buffers. Its
// DQBUF hands out the buffers in turn, 10 bytes used, stamped by the monotonic clock: at 0 (long before any
// read) the first staleFrames times, a second after the call later.
class GrantingKernel : public Plugin::V4l2Kernel
{
public:
    explicit GrantingKernel(uint32_t granted, int staleFrames = 0)
        : m_granted(granted)
        , m_staleFrames(staleFrames)
    {}

    int open(const char*, int) const override
    {
        ++opened;
        return nodeDescriptor;
    }
    int close(int) const override
    {
        --opened;
        return 0;
    }
    int ioctl(int, unsigned long request, void* argument) const override
    {
        if (request == VIDIOC_REQBUFS) {
            auto* buffers = static_cast<v4l2_requestbuffers*>(argument);
            if (buffers->count != 0)
                buffers->count = m_granted;
        } else if (request == VIDIOC_QUERYBUF) {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->length = bufferBytes;
            buffer->m.offset = buffer->index * bufferBytes;
        } else if (request == VIDIOC_DQBUF) {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->index = static_cast<uint32_t>(dequeues % m_granted);
            buffer->bytesused = 10;
            buffer->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            buffer->timestamp = dequeues < m_staleFrames ? timeval{0, 0} : timeval{now.tv_sec + 1, 0};
            ++dequeues;
        }
        return 0;
    }
    int poll(pollfd*, nfds_t, int) const override { return 0; }
    void* mmap(std::size_t length, int, off_t) const override
    {
        std::vector<uint8_t> memory(length);
        void* address = memory.data();
        mapped.emplace(address, std::move(memory));
        ++mappings;
        return address;
    }
    int munmap(void* address, std::size_t) const override
    {
        mapped.erase(address);
        return 0;
    }
    int uname(utsname* names) const override
    {
        *names = utsname{};
        std::strcpy(names->release, "6.1.0");
        return 0;
    }

    static constexpr uint32_t bufferBytes = 4096;
    mutable int dequeues = 0;
    mutable int opened = 0;
    mutable int mappings = 0;
    mutable std::map<void*, std::vector<uint8_t>> mapped;

private:
    const uint32_t m_granted;
    const int m_staleFrames;
};

// The back end on kernel, initialised for the emulated depth node's path.
Utils::SmartPtr<Plugin::V4l2Impl> backendOn(const GrantingKernel& kernel)
{
    auto backend = Utils::makeCounted<Plugin::V4l2Impl>(kernel);
    Core::NodeEvent event(nullptr);
    event.devicePath = "/dev/video0";
    backend->initialize(&event, nullptr);
    return backend;
}

// The KV150's depth stream: 320 x 120 YUYV.
Utils::SmartPtr<DepthBaseConfiguration> depthConfiguration()
{
    return Utils::makeCounted<DepthConfiguration>(FRAME_FORMAT_KV150, 60, DepthConfiguration::CameraMode(0),
                                                  true, Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0);
}

void enableDepth(Plugin::V4l2Impl& backend)
{
    backend.enableStreaming(Utils::makeCounted<IO::enableDepthRequest>(&backend, depthConfiguration()).get());
}

struct FirstRead
{
    int result = 0;
    int bytes = -1;
    long long timestamp = -1;
};

// The first read of the depth stream on kernel; the node is closed after it.
FirstRead readFirstFrame(const GrantingKernel& kernel)
{
    const auto backend = backendOn(kernel);
    enableDepth(*backend);
    std::vector<uint8_t> frame(GrantingKernel::bufferBytes);
    FirstRead read;
    read.result =
            backend->readBuffer(frame.data(), static_cast<int>(frame.size()), &read.timestamp, &read.bytes);
    backend->close(nullptr);
    return read;
}

TEST(V4l2DriverAnswers, TheBuffersADriverGrantsAreMappedOnlyWithinTheNumberAQueueHolds)
{
    struct Case
    {
        uint32_t granted;
        // The enable's failure, empty when it streams.
        std::string failure;
    };
    const Case cases[] = {
            {1, "reqbuf.count is less than UVC_DEVICE_MIN_BUFFERS"},
            {2, ""},
            {VIDEO_MAX_FRAME, ""},
            {VIDEO_MAX_FRAME + 1, "reqbuf.count is more than VIDEO_MAX_FRAME"},
            {0xFFFFFFFF, "reqbuf.count is more than VIDEO_MAX_FRAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.granted);
        const GrantingKernel kernel(c.granted);
        const auto backend = backendOn(kernel);
        std::string failure;
        try {
            enableDepth(*backend);
        } catch (const Plugin::StreamingPluginException& refused) {
            failure = refused.message();
        }
        EXPECT_EQ(failure, c.failure);
        if (c.failure.empty()) {
            EXPECT_EQ(kernel.mappings, static_cast<int>(c.granted));
            backend->close(nullptr);
        } else {
            // Refused before a buffer was mapped; the failed enable closed the node.
            EXPECT_EQ(kernel.mappings, 0);
        }
        EXPECT_EQ(kernel.opened, 0);
        EXPECT_TRUE(kernel.mapped.empty());
    }
}

// A frame from before the first read is given back unread, but only as many as there are buffers: a driver
// that stamps every frame so would keep the read taking and giving back frames for ever.
TEST(V4l2DriverAnswers, FramesStampedBeforeTheFirstReadAreSkippedOnlyOnceABuffer)
{
    const GrantingKernel kernel(2, 1000);
    const FirstRead read = readFirstFrame(kernel);
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(kernel.dequeues, 3);
    EXPECT_EQ(read.bytes, 10);
    EXPECT_EQ(read.timestamp, 0);
}

// A node with no frame until its poll says one is done; the first poll is cut short by a signal.
class InterruptedPollKernel : public GrantingKernel
{
public:
    InterruptedPollKernel()
        : GrantingKernel(2)
    {}

    int ioctl(int fd, unsigned long request, void* argument) const override
    {
        if (request == VIDIOC_DQBUF && !m_frameDone) {
            errno = EAGAIN;
            return -1;
        }
        return GrantingKernel::ioctl(fd, request, argument);
    }
    int poll(pollfd* entries, nfds_t, int timeoutMs) const override
    {
        timeouts.push_back(timeoutMs);
        if (timeouts.size() == 1) {
            errno = EINTR;
            return -1;
        }
        m_frameDone = true;
        entries[0].revents = POLLIN;
        return 1;
    }

    mutable std::vector<int> timeouts;

private:
    mutable bool m_frameDone = false;
};

// A signal that cuts the wait for a frame short is no end of the read: it waits again, to the same deadline,
// and takes the frame that comes.
TEST(V4l2DriverAnswers, AWaitCutShortByASignalGoesOnToTheFrame)
{
    const InterruptedPollKernel kernel;
    const FirstRead read = readFirstFrame(kernel);
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.bytes, 10);
    ASSERT_EQ(kernel.timeouts.size(), 2U);
    EXPECT_LE(kernel.timeouts[0], 2000);
    EXPECT_LE(kernel.timeouts[1], kernel.timeouts[0]);
    EXPECT_GT(kernel.timeouts[1], 0);
}

// A node that grants S_FMT as the case says: the pixel format and size asked for, or others in their place,
// and an image size; its frames use the bytes the case names.
class FormatKernel : public GrantingKernel
{
public:
    struct Answer
    {
        // 0 keeps what the back end asked for.
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pixelFormat = 0;
        uint32_t sizeImage = 0;
    };

    FormatKernel(Answer answer, uint32_t frameBytes)
        : GrantingKernel(2)
        , m_answer(answer)
        , m_frameBytes(frameBytes)
    {}

    int ioctl(int fd, unsigned long request, void* argument) const override
    {
        const int result = GrantingKernel::ioctl(fd, request, argument);
        if (request == VIDIOC_S_FMT) {
            v4l2_pix_format& granted = static_cast<v4l2_format*>(argument)->fmt.pix;
            for (auto [field, value] : {std::pair{&granted.width, m_answer.width},
                                        {&granted.height, m_answer.height},
                                        {&granted.pixelformat, m_answer.pixelFormat}})
                *field = value != 0 ? value : *field;
            granted.sizeimage = m_answer.sizeImage;
        } else if (request == VIDIOC_DQBUF) {
            static_cast<v4l2_buffer*>(argument)->bytesused = m_frameBytes;
        }
        return result;
    }

private:
    const Answer m_answer;
    const uint32_t m_frameBytes;
};

// The first read of a stream of configuration on kernel: the enable's failure (empty when it streams) and
// the read.
struct FormatOutcome
{
    std::string failure;
    FirstRead read;
};

template <typename Request, typename Configuration>
FormatOutcome firstReadOf(const GrantingKernel& kernel, const Configuration& configuration)
{
    const auto backend = backendOn(kernel);
    FormatOutcome outcome;
    try {
        if constexpr (std::is_same_v<Request, IO::enableColorRequest>)
            backend->enableStreaming(
                    Utils::makeCounted<Request>(backend.get(), configuration, CameraControls{}).get());
        else
            backend->enableStreaming(Utils::makeCounted<Request>(backend.get(), configuration).get());
    } catch (const Plugin::StreamingPluginException& refused) {
        outcome.failure = refused.message();
        return outcome;
    }
    std::vector<uint8_t> frame(GrantingKernel::bufferBytes);
    outcome.read.result = backend->readBuffer(frame.data(), static_cast<int>(frame.size()),
                                              &outcome.read.timestamp, &outcome.read.bytes);
    backend->close(nullptr);
    return outcome;
}

// A driver grants the nearest format it has to the one asked for: a start that would get frames of another
// pixel format or size fails, and leaves the node closed with nothing mapped.
TEST(V4l2DriverAnswers, AFormatOtherThanTheOneAskedForFailsTheStart)
{
    constexpr uint32_t mjpeg = V4L2_PIX_FMT_MJPEG;
    struct Case
    {
        const char* what;
        FormatKernel::Answer answer;
        std::string failure;
    };
    const Case cases[] = {
            {"as asked", {}, ""},
            {"another size",
             {.width = 320, .height = 240},
             "the device offers 320x240 YUYV for 320x120 YUYV"},
            {"another width", {.width = 640}, "the device offers 640x120 YUYV for 320x120 YUYV"},
            {"another height", {.height = 240}, "the device offers 320x240 YUYV for 320x120 YUYV"},
            {"another pixel format",
             {.pixelFormat = mjpeg},
             "the device offers 320x120 MJPG for 320x120 YUYV"},
            {"an unprintable pixel format",
             {.pixelFormat = 0x01},
             "the device offers 320x120 ???? for 320x120 YUYV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatKernel kernel(c.answer, 10);
        const auto configuration = Utils::makeCounted<DepthConfiguration>(
                FRAME_FORMAT_KV150, 60, DepthConfiguration::CameraMode(0), true,
                Core::createFourCC(Core::FOURCC_PIQ), 0xFFFF, 0);
        const FormatOutcome outcome = firstReadOf<IO::enableDepthRequest>(kernel, configuration);
        EXPECT_EQ(outcome.failure, c.failure.empty() ? "" : "unable to set frame format (" + c.failure + ")");
        EXPECT_EQ(kernel.opened, 0);
        EXPECT_EQ(kernel.mappings, c.failure.empty() ? 2 : 0);
        EXPECT_TRUE(kernel.mapped.empty());
    }
}

// Every uncompressed frame has the image size the driver granted: one of another size is counted as a frame
// of none of its bytes (the node drops it); a compressed frame's size is its own.
TEST(V4l2DriverAnswers, AnUncompressedFrameNotOfTheGrantedSizeIsNoFrame)
{
    struct Case
    {
        const char* what;
        uint32_t sizeImage;
        uint32_t frameBytes;
        bool mjpeg;
        int bytesRead;
    };
    const Case cases[] = {
            {"of the granted size", 4000, 4000, false, 4000},
            {"shorter", 4000, 3999, false, 0},
            {"longer", 4000, 4001, false, 0},
            {"of a driver that gives no image size", 0, 10, false, 10},
            {"compressed, shorter than its worst case", 4000, 10, true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FormatKernel kernel({.sizeImage = c.sizeImage}, c.frameBytes);
        const FormatOutcome outcome =
                c.mjpeg ? firstReadOf<IO::enableColorRequest>(
                                  kernel, Utils::makeCounted<ColorConfiguration>(FRAME_FORMAT_VGA, 30,
                                                                                 POWER_LINE_FREQUENCY_50HZ,
                                                                                 COMPRESSION_TYPE_MJPEG))
                        : firstReadOf<IO::enableDepthRequest>(kernel, depthConfiguration());
        EXPECT_EQ(outcome.failure, "");
        EXPECT_EQ(outcome.read.result, 1);
        EXPECT_EQ(outcome.read.bytes, c.bytesRead);
    }
}

} // namespace
} // namespace Kestravion::Test
