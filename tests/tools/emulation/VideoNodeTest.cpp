// The emulated video node through the kernel's calls themselves: buffers, streaming, failures on demand,
// unplugging, bad arguments and the extension unit under the driver's rules.
#include "camera-model/BridgeModel.h"
#include "camera-model/KV150CameraModel.h"
#include "camera-model/frames/ColorFrames.h"
#include "camera-model/frames/DepthScene.h"
#include "plugins/descriptor-store/tables/kv150.h"
#include "support/BlockedThread.h"
#include "support/Eventually.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <future>
#include <linux/usb/video.h>
#include <linux/uvcvideo.h>
#include <linux/videodev2.h>
#include <numbers>
#include <poll.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// 0 or the errno of the call.
int call(int fd, unsigned long request, void* argument)
{
    return ::ioctl(fd, request, argument) == 0 ? 0 : errno;
}

class Node
{
public:
    explicit Node(const char* path, int flags = O_RDWR)
        : m_fd(::open(path, flags | O_CLOEXEC))
        , m_error(m_fd < 0 ? errno : 0)
    {}
    ~Node()
    {
        for (const auto& [address, length] : m_mappings)
            munmap(address, length);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    int fd() const { return m_fd; }
    int error() const { return m_error; }

    int format(uint32_t pixelFormat, uint32_t width, uint32_t height)
    {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix = {};
        format.fmt.pix.width = width;
        format.fmt.pix.height = height;
        format.fmt.pix.pixelformat = pixelFormat;
        return call(m_fd, VIDIOC_S_FMT, &format);
    }

    // Requests count buffers and returns how many the node granted, or -errno.
    int requestBuffers(uint32_t count)
    {
        v4l2_requestbuffers request{};
        request.count = count;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        const int error = call(m_fd, VIDIOC_REQBUFS, &request);
        return error ? -error : static_cast<int>(request.count);
    }

    v4l2_buffer query(uint32_t index)
    {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        EXPECT_EQ(call(m_fd, VIDIOC_QUERYBUF, &buffer), 0);
        return buffer;
    }

    uint8_t* map(uint32_t index)
    {
        const v4l2_buffer buffer = query(index);
        void* address =
                mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buffer.m.offset);
        if (address == MAP_FAILED)
            return nullptr;
        m_mappings.emplace_back(address, buffer.length);
        return static_cast<uint8_t*>(address);
    }

    void unmapAll()
    {
        for (const auto& [address, length] : m_mappings)
            munmap(address, length);
        m_mappings.clear();
    }

    int queue(uint32_t index)
    {
        v4l2_buffer buffer{};
        buffer.index = index;
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        return call(m_fd, VIDIOC_QBUF, &buffer);
    }

    int dequeue(v4l2_buffer& buffer)
    {
        buffer = {};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        return call(m_fd, VIDIOC_DQBUF, &buffer);
    }

    int stream(bool on)
    {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        return call(m_fd, on ? VIDIOC_STREAMON : VIDIOC_STREAMOFF, &type);
    }

    // Maps count buffers, queues them all and starts the stream.
    void start(uint32_t count)
    {
        ASSERT_EQ(requestBuffers(count), static_cast<int>(count));
        for (uint32_t i = 0; i < count; ++i) {
            ASSERT_TRUE(map(i));
            ASSERT_EQ(queue(i), 0);
        }
        ASSERT_EQ(stream(true), 0);
    }

    short poll(int milliseconds)
    {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) > 0 ? entry.revents : 0;
    }

private:
    int m_fd;
    int m_error;
    std::vector<std::pair<void*, std::size_t>> m_mappings;
};

using VideoNodeTest = EmulatedCameraTest;

TEST_F(VideoNodeTest, OpensFailBusyAsOftenAsAskedAndTheNodeStatsAsItsCharacterDevice)
{
    ASSERT_EQ(rigCommand("fail-open /dev/video1 2"), "ok");
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(Node("/dev/video1").error(), EBUSY);
    const Node node("/dev/video1");
    ASSERT_EQ(node.error(), 0);
    struct stat status
    {};
    ASSERT_EQ(fstat(node.fd(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(major(status.st_rdev), 81u);
    EXPECT_EQ(minor(status.st_rdev), 1u);
}

TEST_F(VideoNodeTest, ADuplicatedDescriptorSharesTheOpenFile)
{
    Node node("/dev/video1");
    ASSERT_EQ(node.requestBuffers(2), 2);
    const int copy = dup(node.fd());
    ASSERT_GE(copy, 0);
    v4l2_buffer buffer{};
    buffer.index = 1;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    EXPECT_EQ(call(copy, VIDIOC_QUERYBUF, &buffer), 0);
    // The buffers belong to the one open file: the copy cannot request others.
    v4l2_requestbuffers request{};
    request.count = 0;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    EXPECT_EQ(call(copy, VIDIOC_REQBUFS, &request), 0);
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYBUF, &buffer), EINVAL);
    close(copy);
    v4l2_capability capability{};
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, &capability), 0);
}

TEST_F(VideoNodeTest, UnameReportsTheReleaseTheRigSets)
{
    ASSERT_EQ(rigCommand("release 2.6.32-5-686"), "ok");
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_STREQ(names.release, "2.6.32-5-686");
}

TEST_F(VideoNodeTest, BuffersCannotBeRequestedAgainWhileMappedAndTheRigCanGrantOnlyOne)
{
    Node node("/dev/video1");
    ASSERT_EQ(node.requestBuffers(2), 2);
    ASSERT_TRUE(node.map(0));
    EXPECT_EQ(node.requestBuffers(2), -EBUSY);
    EXPECT_EQ(node.requestBuffers(0), -EBUSY);
    // Another file of the same node cannot take the buffers either.
    EXPECT_EQ(Node("/dev/video1").requestBuffers(2), -EBUSY);
    node.unmapAll();
    EXPECT_EQ(node.requestBuffers(0), 0);
    ASSERT_EQ(rigCommand("single-buffer 1 1"), "ok");
    EXPECT_EQ(node.requestBuffers(2), 1);
    EXPECT_EQ(node.requestBuffers(4), 4);
}

TEST_F(VideoNodeTest, StreamedColourFramesHoldTheKitPictureInSequence)
{
    Node node("/dev/video1", O_RDWR | O_NONBLOCK);
    ASSERT_EQ(node.format(V4L2_PIX_FMT_YUYV, 320, 240), 0);
    node.start(2);
    v4l2_buffer buffer{};
    // The first frame is due one interval after the stream started.
    EXPECT_EQ(node.dequeue(buffer), EAGAIN);
    const std::vector<uint8_t> picture = yuy2Frame(ColorBars(320, 240));
    // The two buffers queued take the first two frames; a later frame that falls due before this re-queues
    // its buffer is dropped, as a driver drops it, so from the third on the sequence may skip but never
    // goes back.
    uint32_t next = 0;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(node.poll(2000) & POLLIN);
        ASSERT_EQ(node.dequeue(buffer), 0);
        if (frame < 2)
            EXPECT_EQ(buffer.sequence, next);
        else
            EXPECT_GE(buffer.sequence, next);
        next = buffer.sequence + 1;
        EXPECT_EQ(buffer.bytesused, picture.size());
        EXPECT_TRUE(buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC);
        EXPECT_EQ(std::memcmp(node.map(buffer.index), picture.data(), picture.size()), 0);
        ASSERT_EQ(node.queue(buffer.index), 0);
    }
    EXPECT_EQ(node.stream(false), 0);
    EXPECT_EQ(node.dequeue(buffer), EINVAL);
}

// Missing frames never arrive, oversized ones fill the buffer marked as broken, and resized ones hold half
// their format's bytes without a mark.
TEST_F(VideoNodeTest, MissingFramesNeverArriveAndOversizedOnesFillTheBufferAsBroken)
{
    Node node("/dev/video0", O_RDWR | O_NONBLOCK);
    ASSERT_EQ(rigCommand("frames 0 missing"), "ok");
    node.start(2);
    EXPECT_EQ(node.poll(200) & POLLIN, 0);
    v4l2_buffer buffer{};
    EXPECT_EQ(node.dequeue(buffer), EAGAIN);

    ASSERT_EQ(rigCommand("frames 0 oversized"), "ok");
    EXPECT_TRUE(node.poll(2000) & POLLIN);
    ASSERT_EQ(node.dequeue(buffer), 0);
    EXPECT_TRUE(buffer.flags & V4L2_BUF_FLAG_ERROR);
    EXPECT_EQ(buffer.bytesused, buffer.length);

    // The other buffer may hold an oversized frame already: the first unmarked one is resized.
    ASSERT_EQ(rigCommand("frames 0 resized"), "ok");
    for (int frame = 0; frame < 3 && (buffer.flags & V4L2_BUF_FLAG_ERROR); ++frame) {
        ASSERT_EQ(node.queue(buffer.index), 0);
        EXPECT_TRUE(node.poll(2000) & POLLIN);
        ASSERT_EQ(node.dequeue(buffer), 0);
    }
    EXPECT_FALSE(buffer.flags & V4L2_BUF_FLAG_ERROR);
    EXPECT_EQ(buffer.bytesused, 320U * 120U * 4U / 2U) << "half the KV150's DVP frame";
}

TEST_F(VideoNodeTest, ASuspendedCameraSendsNoFramesUntilItResumes)
{
    Node node("/dev/video0", O_RDWR | O_NONBLOCK);
    node.start(2);
    ASSERT_EQ(rigCommand("suspend"), "ok");
    // Frames fall due meanwhile; none arrives, and the poll waits for them without spinning.
    const auto started = std::chrono::steady_clock::now();
    timespec before{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    EXPECT_EQ(node.poll(200) & POLLIN, 0);
    timespec after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
    EXPECT_LT((after.tv_sec - before.tv_sec) * 1000000000L + after.tv_nsec - before.tv_nsec, 50000000L);
    ASSERT_EQ(rigCommand("resume"), "ok");
    EXPECT_TRUE(node.poll(2000) & POLLIN);
    v4l2_buffer buffer{};
    EXPECT_EQ(node.dequeue(buffer), 0);
}

// A client's CPU time for whatever it runs, in nanoseconds: a wait that spins shows here.
template <typename Wait>
long long threadTimeOf(Wait wait)
{
    timespec before{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    wait();
    timespec after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    return (after.tv_sec - before.tv_sec) * 1000000000LL + after.tv_nsec - before.tv_nsec;
}

long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

// Unpaced, the buffers queued are filled at the next look, without waiting, and stamped then; frames that go
// missing leave every wait to its time-out without spinning, and a blocked DQBUF gets the first frame that
// comes.
TEST_F(VideoNodeTest, UnpacedFramesComeAtOnceAndMissingOnesLeaveTheWaitsIdle)
{
    ASSERT_EQ(rigCommand("unpaced on"), "ok");
    Node node("/dev/video0", O_RDWR | O_NONBLOCK);
    long long queuedAt[2] = {monotonicMicroseconds(), monotonicMicroseconds()};
    node.start(2);
    v4l2_buffer buffer{};
    for (uint32_t expected = 0; expected < 6; ++expected) {
        ASSERT_EQ(node.dequeue(buffer), 0) << "frame " << expected;
        const long long stamp = buffer.timestamp.tv_sec * 1000000LL + buffer.timestamp.tv_usec;
        EXPECT_EQ(buffer.sequence, expected);
        EXPECT_EQ(buffer.bytesused, 320u * 120 * 4);
        ASSERT_LT(buffer.index, 2u);
        EXPECT_GE(stamp, queuedAt[buffer.index]);
        EXPECT_LE(stamp, monotonicMicroseconds());
        queuedAt[buffer.index] = monotonicMicroseconds();
        ASSERT_EQ(node.queue(buffer.index), 0);
    }

    ASSERT_EQ(rigCommand("frames 0 missing"), "ok");
    // A frame filled before is still handed out; the buffers queued again stay empty.
    for (int done = 0; done < 2 && node.dequeue(buffer) == 0; ++done)
        ASSERT_EQ(node.queue(buffer.index), 0);
    const long long pollTime = threadTimeOf([&node] { EXPECT_EQ(node.poll(200) & POLLIN, 0); });
    EXPECT_LT(pollTime, 50000000LL);
    EXPECT_EQ(node.dequeue(buffer), EAGAIN);

    ASSERT_EQ(fcntl(node.fd(), F_SETFL, 0), 0);
    auto dequeued = std::async(std::launch::async, [&node] {
        v4l2_buffer frame{};
        return node.dequeue(frame);
    });
    EXPECT_EQ(dequeued.wait_for(100ms), std::future_status::timeout);
    ASSERT_EQ(rigCommand("frames 0 normal"), "ok");
    ASSERT_EQ(dequeued.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(dequeued.get(), 0);
}

// One of the calls that wait on a set: the node and an idle pipe, for up to milliseconds. It returns what the
// call did and says which of the two came back readable.
struct WaitCall
{
    const char* name;
    int (*wait)(int node, int pipe, int milliseconds, bool& nodeReady, bool& pipeReady);
};

template <typename Call>
int waitPoll(int node, int pipe, bool& nodeReady, bool& pipeReady, Call call)
{
    pollfd fds[2] = {{node, POLLIN, 0}, {pipe, POLLIN, 0}};
    const int result = call(fds);
    nodeReady = fds[0].revents & POLLIN;
    pipeReady = fds[1].revents & POLLIN;
    return result;
}

template <typename Call>
int waitSelect(int node, int pipe, bool& nodeReady, bool& pipeReady, Call call)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(node, &readable);
    FD_SET(pipe, &readable);
    const int result = call(std::max(node, pipe) + 1, &readable);
    nodeReady = FD_ISSET(node, &readable);
    pipeReady = FD_ISSET(pipe, &readable);
    return result;
}

timespec after(int milliseconds)
{
    return timespec{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
}

constexpr WaitCall waitCalls[] = {
        {"poll",
         [](int node, int pipe, int milliseconds, bool& nodeReady, bool& pipeReady) {
             return waitPoll(node, pipe, nodeReady, pipeReady,
                             [milliseconds](pollfd* fds) { return ::poll(fds, 2, milliseconds); });
         }},
        {"ppoll",
         [](int node, int pipe, int milliseconds, bool& nodeReady, bool& pipeReady) {
             return waitPoll(node, pipe, nodeReady, pipeReady, [milliseconds](pollfd* fds) {
                 const timespec limit = after(milliseconds);
                 sigset_t mask;
                 sigemptyset(&mask);
                 return ::ppoll(fds, 2, &limit, &mask);
             });
         }},
        {"select",
         [](int node, int pipe, int milliseconds, bool& nodeReady, bool& pipeReady) {
             return waitSelect(node, pipe, nodeReady, pipeReady, [milliseconds](int count, fd_set* readable) {
                 timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
                 return ::select(count, readable, nullptr, nullptr, &limit);
             });
         }},
        {"pselect",
         [](int node, int pipe, int milliseconds, bool& nodeReady, bool& pipeReady) {
             return waitSelect(node, pipe, nodeReady, pipeReady, [milliseconds](int count, fd_set* readable) {
                 const timespec limit = after(milliseconds);
                 sigset_t mask;
                 sigemptyset(&mask);
                 return ::pselect(count, readable, nullptr, nullptr, &limit, &mask);
             });
         }},
};

// Each call sees a frame of a streaming node among other descriptors, and the others alone while the
// node's frames go missing.
TEST_F(VideoNodeTest, EveryWaitOnASetSeesTheStreamingNodeAndTheOtherDescriptors)
{
    Node node("/dev/video0", O_RDWR | O_NONBLOCK);
    node.start(2);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK), 0);
    for (const WaitCall& call : waitCalls) {
        bool nodeReady = false;
        bool pipeReady = false;
        EXPECT_EQ(call.wait(node.fd(), pipeEnds[0], 2000, nodeReady, pipeReady), 1) << call.name;
        EXPECT_TRUE(nodeReady) << call.name;
        EXPECT_FALSE(pipeReady) << call.name;
        v4l2_buffer buffer{};
        ASSERT_EQ(node.dequeue(buffer), 0) << call.name;
        ASSERT_EQ(node.queue(buffer.index), 0) << call.name;
    }

    ASSERT_EQ(rigCommand("frames 0 missing"), "ok");
    v4l2_buffer buffer{};
    for (int done = 0; done < 2 && node.dequeue(buffer) == 0; ++done)
        ASSERT_EQ(node.queue(buffer.index), 0);
    for (const WaitCall& call : waitCalls) {
        ASSERT_EQ(write(pipeEnds[1], "x", 1), 1);
        bool nodeReady = true;
        bool pipeReady = false;
        EXPECT_EQ(call.wait(node.fd(), pipeEnds[0], 2000, nodeReady, pipeReady), 1) << call.name;
        EXPECT_FALSE(nodeReady) << call.name;
        EXPECT_TRUE(pipeReady) << call.name;
        char byte;
        ASSERT_EQ(read(pipeEnds[0], &byte, 1), 1);
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// G_PARM, or S_PARM of wanted: 0 or the errno, and the time per frame the node answered.
int streamParameters(int fd, unsigned long request, v4l2_fract& timePerFrame)
{
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe = timePerFrame;
    const int error = call(fd, request, &parameters);
    timePerFrame = parameters.parm.capture.timeperframe;
    return error;
}

// S_PARM takes the nearest described interval and is refused while the node streams; the frames are stamped
// on its schedule: consecutive stamps lie as many intervals apart as their sequence numbers.
TEST_F(VideoNodeTest, FramesAreStampedAtTheRateStreamParametersSet)
{
    Node node("/dev/video1");
    v4l2_fract rate{1, 20};
    EXPECT_EQ(streamParameters(node.fd(), VIDIOC_S_PARM, rate), 0);
    EXPECT_EQ(rate.numerator, 1u);
    EXPECT_EQ(rate.denominator, 25u);
    rate = {1, 15};
    EXPECT_EQ(streamParameters(node.fd(), VIDIOC_S_PARM, rate), 0);
    rate = {};
    EXPECT_EQ(streamParameters(node.fd(), VIDIOC_G_PARM, rate), 0);
    EXPECT_EQ(rate.numerator, 1u);
    EXPECT_EQ(rate.denominator, 15u);

    node.start(3);
    // The rate is the device's: neither the streaming file nor another may change it now.
    const Node other("/dev/video1");
    for (const int fd : {node.fd(), other.fd()}) {
        v4l2_fract faster{1, 30};
        EXPECT_EQ(streamParameters(fd, VIDIOC_S_PARM, faster), EBUSY)
                << (fd == node.fd() ? "streaming file" : "other file");
    }
    std::vector<std::pair<uint32_t, long long>> stamps;
    for (int frame = 0; frame < 4; ++frame) {
        v4l2_buffer buffer{};
        ASSERT_EQ(node.dequeue(buffer), 0);
        stamps.emplace_back(buffer.sequence, buffer.timestamp.tv_sec * 1000000LL + buffer.timestamp.tv_usec);
        ASSERT_EQ(node.queue(buffer.index), 0);
    }
    for (const auto& [sequence, microseconds] : stamps) {
        const double expected = (sequence - stamps[0].first) * 1e6 / 15.0;
        EXPECT_LE(std::abs(microseconds - stamps[0].second - expected), 1.0) << "frame " << sequence;
    }
    EXPECT_GT(stamps.back().first, stamps.front().first);
}

// The microseconds of a frame's stamp, on the monotonic clock the node stamps by.
long long stampOf(const v4l2_buffer& buffer)
{
    return buffer.timestamp.tv_sec * 1000000LL + buffer.timestamp.tv_usec;
}

// A frame due while no buffer is queued is lost, however late the driver looks: the buffers queued after it
// take the frames due after them, never an older one that would lie ahead of a gap.
TEST_F(VideoNodeTest, ABufferQueuedLateTakesNoFrameDueBeforeIt)
{
    Node node("/dev/video1");
    v4l2_fract rate{};
    ASSERT_EQ(streamParameters(node.fd(), VIDIOC_G_PARM, rate), 0);
    ASSERT_GT(rate.denominator, 0u);
    const long long periodUs = 1000000LL * rate.numerator / rate.denominator;
    node.start(2);
    v4l2_buffer held[2]{};
    for (v4l2_buffer& buffer : held)
        ASSERT_EQ(node.dequeue(buffer), 0);
    // Both buffers stay out, and the node untouched, until two more frames have fallen due.
    const auto dueAgain = std::chrono::steady_clock::time_point(std::chrono::microseconds(stampOf(held[1])));
    std::this_thread::sleep_until(dueAgain + std::chrono::microseconds(periodUs * 5 / 2));
    const long long queued = monotonicMicroseconds();
    for (const v4l2_buffer& buffer : held)
        ASSERT_EQ(node.queue(buffer.index), 0);
    v4l2_buffer next{};
    ASSERT_EQ(node.dequeue(next), 0);
    EXPECT_GE(stampOf(next), queued);
    EXPECT_GE(next.sequence, held[1].sequence + 3);
}

// How much longer than the distance to the plane each pixel's ray is through the lens the KV150's memories
// describe.
std::vector<double> kv150RaySlants(const Emulation::VideoFunction& depth, std::size_t pixels)
{
    CameraModel::KV150CameraModel camera;
    for (const Emulation::MemoryItem& item : depth.memories)
        camera.fillROM(item.address, item.bytes);
    DepthScene lens;
    camera.measureScene(depth.rawFourCC, lens);
    std::vector<double> slants;
    for (std::size_t p = 0; p < pixels; ++p)
        slants.push_back(lens.pixelDistance(static_cast<int>(p % 160), static_cast<int>(p / 160)) /
                         lens.distance);
    return slants;
}

// The depth scene's noise is new in every frame: none of 600 frames repeats another, and every pixel keeps
// within the noise's ±4 mm of its place along its ray. Read as the depth pass reads the KV150's frames: its
// QQVGA I and Q planes at the start of each, the phase -atan2(Q, I) a turn in 32768 units at its 30 MHz.
TEST_F(VideoNodeTest, EveryDepthFrameHasNoiseOfItsOwnWithinTheScenesBounds)
{
    constexpr int frames = 600;
    constexpr std::size_t pixels = 160 * 120;
    constexpr double millimetresPerUnit = 149896224.0 / 30e6 * 1000.0 / 32768.0;
    ASSERT_EQ(rigCommand("unpaced on"), "ok");
    Node node("/dev/video0");
    constexpr uint32_t buffers = 4;
    ASSERT_EQ(node.requestBuffers(buffers), static_cast<int>(buffers));
    std::vector<const uint8_t*> mapped;
    for (uint32_t i = 0; i < buffers; ++i) {
        mapped.push_back(node.map(i));
        ASSERT_TRUE(mapped.back());
        ASSERT_EQ(node.queue(i), 0);
    }
    ASSERT_EQ(node.stream(true), 0);

    std::set<std::string> seen;
    std::vector<double> first(pixels);
    std::vector<double> lowest(pixels, 0.0);
    std::vector<double> highest(pixels, 0.0);
    for (int frame = 0; frame < frames; ++frame) {
        v4l2_buffer buffer{};
        ASSERT_EQ(node.dequeue(buffer), 0) << "frame " << frame;
        ASSERT_EQ(buffer.bytesused, 320u * 120 * 4);
        const uint8_t* bytes = mapped[buffer.index];
        seen.emplace(reinterpret_cast<const char*>(bytes), buffer.bytesused);
        const auto word = [bytes](std::size_t index) {
            return static_cast<int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
        };
        for (std::size_t p = 0; p < pixels; ++p) {
            const double phase = -std::atan2(word(pixels + p), word(p)) * 16384.0 / std::numbers::pi;
            if (frame == 0)
                first[p] = phase;
            const double offset = std::remainder(phase - first[p], 32768.0);
            lowest[p] = std::min(lowest[p], offset);
            highest[p] = std::max(highest[p], offset);
        }
        ASSERT_EQ(node.queue(buffer.index), 0);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(frames)) << "distinct frames";
    const std::vector<double> slants =
            kv150RaySlants(*Emulation::findVideoFunction(control().camera(), "/dev/video0"), pixels);
    std::vector<double> spreads(pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
        spreads[p] = (highest[p] - lowest[p]) * millimetresPerUnit;
        // From -4 to +4 mm along the ray, and at each end up to 0.55 mm from the rounding of the phase and
        // of I and Q to whole numbers at the scene's strength of 1200.
        ASSERT_LE(spreads[p], 8.0 * slants[p] + 1.1) << "pixel " << p;
    }
    std::sort(spreads.begin(), spreads.end());
    EXPECT_GE(spreads[pixels / 2], 6.0) << "the median pixel's noise spans most of its ±4 mm";
}

TEST_F(VideoNodeTest, IoctlsFailOnDemand)
{
    const Node node("/dev/video1");
    ASSERT_EQ(rigCommand("fail-ioctl 1 " + std::to_string(VIDIOC_QUERYCAP) + " 5 2"), "ok");
    v4l2_capability capability{};
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, &capability), EIO);
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, &capability), EIO);
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, &capability), 0);
}

// A blocked DQBUF, a poll, every call and a new open all learn of the unplug; a file opened before it stays
// dead after the camera comes back.
TEST_F(VideoNodeTest, UnplugReachesEveryCallOfAnOpenNode)
{
    Node node("/dev/video0");
    node.start(2);
    // Streams on, each DQBUF waiting for its frame, until a call fails.
    std::atomic<pid_t> streamer = 0;
    std::atomic<int> frames = 0;
    auto blocked = std::async(std::launch::async, [&node, &streamer, &frames] {
        streamer = currentThreadId();
        v4l2_buffer buffer{};
        for (; frames < 1000; ++frames) {
            if (const int error = node.dequeue(buffer))
                return error;
            if (const int error = node.queue(buffer.index))
                return error;
        }
        return 0;
    });
    // The unplug comes while a DQBUF waits for the next frame.
    ASSERT_TRUE(eventually([&] { return frames > 0 && isBlockedIn(streamer, {SYS_futex}); }));
    ASSERT_EQ(rigCommand("unplug"), "ok");
    ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), ENODEV);
    EXPECT_EQ(node.poll(1000), POLLERR | POLLHUP);
    v4l2_capability capability{};
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, &capability), ENODEV);
    EXPECT_EQ(Node("/dev/video0").error(), ENOENT);

    ASSERT_EQ(rigCommand("plug"), "ok");
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, &capability), ENODEV);
    const Node again("/dev/video0");
    EXPECT_EQ(call(again.fd(), VIDIOC_QUERYCAP, &capability), 0);
}

// S_FMT grants the nearest format the node has, as the UVC driver does, and says which: the pixel format
// asked for (the first for one the node lacks) at the nearest size, with that size's image bytes; G_FMT
// reads the granted format back.
TEST_F(VideoNodeTest, SetFormatGrantsTheNearestFormatTheNodeHasAndSaysWhich)
{
    struct Case
    {
        uint32_t pixelFormat;
        uint32_t width;
        uint32_t height;
        uint32_t grantedFormat;
        uint32_t grantedWidth;
        uint32_t grantedHeight;
    };
    constexpr uint32_t yuyv = V4L2_PIX_FMT_YUYV;
    constexpr uint32_t mjpeg = V4L2_PIX_FMT_MJPEG;
    const Case cases[] = {
            {yuyv, 640, 480, yuyv, 640, 480},
            {mjpeg, 1280, 720, mjpeg, 1280, 720},
            {yuyv, 300, 200, yuyv, 320, 240},
            {mjpeg, 1024, 768, mjpeg, 1280, 720},
            {V4L2_PIX_FMT_GREY, 640, 480, yuyv, 640, 480},
    };
    Node node("/dev/video1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = c.width;
        format.fmt.pix.height = c.height;
        format.fmt.pix.pixelformat = c.pixelFormat;
        ASSERT_EQ(call(node.fd(), VIDIOC_S_FMT, &format), 0);
        EXPECT_EQ(format.fmt.pix.pixelformat, c.grantedFormat);
        EXPECT_EQ(format.fmt.pix.width, c.grantedWidth);
        EXPECT_EQ(format.fmt.pix.height, c.grantedHeight);
        EXPECT_EQ(format.fmt.pix.sizeimage, c.grantedWidth * c.grantedHeight * 2);
        v4l2_format current{};
        current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        ASSERT_EQ(call(node.fd(), VIDIOC_G_FMT, &current), 0);
        EXPECT_EQ(current.fmt.pix.pixelformat, c.grantedFormat);
        EXPECT_EQ(current.fmt.pix.width, c.grantedWidth);
        EXPECT_EQ(current.fmt.pix.height, c.grantedHeight);
    }
}

TEST_F(VideoNodeTest, BadArgumentsAreRefusedWithoutHarm)
{
    Node node("/dev/video1");
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, nullptr), EFAULT);
    EXPECT_EQ(call(node.fd(), VIDIOC_QUERYCAP, reinterpret_cast<void*>(16)), EFAULT);
    EXPECT_EQ(call(node.fd(), _IOR('V', 250, int), nullptr), ENOTTY);
    // An address the compiler cannot see through.
    static volatile uintptr_t unmapped = 16;
    EXPECT_EQ(::poll(reinterpret_cast<pollfd*>(unmapped), 1, 0), -1);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(::select(node.fd() + 1, reinterpret_cast<fd_set*>(unmapped), nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(errno, EFAULT);
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    EXPECT_EQ(call(node.fd(), VIDIOC_ENUM_FMT, &description), EINVAL);
    v4l2_ext_control controls[2]{};
    v4l2_ext_controls list{};
    list.count = 2;
    list.controls = reinterpret_cast<v4l2_ext_control*>(16);
    EXPECT_EQ(call(node.fd(), VIDIOC_G_EXT_CTRLS, &list), EFAULT);
    list.controls = controls;
    list.count = 100000;
    EXPECT_EQ(call(node.fd(), VIDIOC_G_EXT_CTRLS, &list), EINVAL);
    controls[0].id = V4L2_CID_BRIGHTNESS;
    controls[1].id = 0x12345;
    list.count = 2;
    EXPECT_EQ(call(node.fd(), VIDIOC_G_EXT_CTRLS, &list), EINVAL);
    EXPECT_EQ(list.error_idx, 1u);
    ASSERT_EQ(node.requestBuffers(2), 2);
    EXPECT_EQ(node.queue(7), EINVAL);
    const v4l2_buffer buffer = node.query(0);
    EXPECT_EQ(mmap(nullptr, buffer.length, PROT_READ, MAP_PRIVATE, node.fd(), buffer.m.offset), MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, node.fd(), 12345), MAP_FAILED);
    EXPECT_EQ(errno, EINVAL);
}

// An extension-unit transfer as the UVC driver makes it: 0 or its errno.
int transfer(int fd, uint8_t query, uint8_t unit, uint8_t selector, std::vector<uint8_t>& bytes)
{
    uvc_xu_control_query record{};
    record.unit = unit;
    record.selector = selector;
    record.query = query;
    record.size = static_cast<uint16_t>(bytes.size());
    record.data = bytes.data();
    return call(fd, UVCIOC_CTRL_QUERY, &record);
}

TEST_F(VideoNodeTest, ExtensionUnitTransfersFollowTheDriverRules)
{
    const Node node("/dev/video0");
    struct Case
    {
        const char* what;
        uint8_t query;
        uint8_t unit;
        uint8_t selector;
        std::size_t size;
        int error;
    };
    for (const Case& transferCase : {
                 Case{"firmware version", UVC_GET_CUR, 4, 7, 4, 0},
                 Case{"its length", UVC_GET_LEN, 4, 7, 2, 0},
                 Case{"a read of the wrong size", UVC_GET_CUR, 4, 7, 3, ENOBUFS},
                 Case{"a length query of the wrong size", UVC_GET_LEN, 4, 7, 4, ENOBUFS},
                 Case{"an unknown unit", UVC_GET_CUR, 9, 7, 4, ENOENT},
                 Case{"an unknown control", UVC_GET_CUR, 4, 99, 4, ENOENT},
                 Case{"a write to a read-only control", UVC_SET_CUR, 4, 7, 4, EIO},
         }) {
        std::vector<uint8_t> bytes(transferCase.size);
        EXPECT_EQ(transfer(node.fd(), transferCase.query, transferCase.unit, transferCase.selector, bytes),
                  transferCase.error)
                << transferCase.what;
    }
    ASSERT_EQ(rigCommand("stall 0 recv 4 7 5"), "ok");
    std::vector<uint8_t> version(4);
    EXPECT_EQ(transfer(node.fd(), UVC_GET_CUR, 4, 7, version), EIO);
    EXPECT_EQ(transfer(node.fd(), UVC_GET_CUR, 4, 7, version), 0);
    EXPECT_EQ(version, (std::vector<uint8_t>{0x07, 0x01, 0x05, 0x02}));
    std::vector<uint8_t> bytes(4);
    EXPECT_EQ(transfer(node.fd(), UVC_GET_CUR, 4, 7, bytes), 0);
    uvc_xu_control_query bad{4, 7, UVC_GET_CUR, 4, reinterpret_cast<uint8_t*>(16)};
    EXPECT_EQ(call(node.fd(), UVCIOC_CTRL_QUERY, &bad), EFAULT);
}

// The bridge keeps the frames of its transfers only once a suite has asked for them: a program that never
// asks, such as one that opens the camera again and again, holds none of them.
TEST_F(VideoNodeTest, TheBridgeKeepsItsFramesOnlyForASuiteThatAsksForThem)
{
    using TakeFrames = bool (*)(const char*, std::vector<CameraModel::XUFrame>*);
    const auto take =
            reinterpret_cast<TakeFrames>(dlsym(RTLD_DEFAULT, "kestravionEmulationTakeBridgeFrames"));
    ASSERT_NE(take, nullptr);
    const Node node("/dev/video0");
    std::vector<uint8_t> version(4);
    for (int read = 0; read < 3; ++read)
        ASSERT_EQ(transfer(node.fd(), UVC_GET_CUR, 4, 7, version), 0);
    std::vector<CameraModel::XUFrame> frames;
    ASSERT_TRUE(take("/dev/video0", &frames));
    EXPECT_TRUE(frames.empty());

    ASSERT_EQ(transfer(node.fd(), UVC_GET_CUR, 4, 7, version), 0);
    ASSERT_TRUE(take("/dev/video0", &frames));
    EXPECT_EQ(frames, (std::vector<CameraModel::XUFrame>{CameraModel::recvFrame(4, 7, version)}));
}

// The older calls in their 64-bit layout, gone from current headers.
struct LegacyControl
{
    uint8_t unit;
    uint8_t selector;
    uint16_t size;
    uint8_t* data;
};

TEST_F(VideoNodeTest, KernelsBeforeTheQueryCallOfferOnlyTheOlderCalls)
{
    const Node node("/dev/video0");
    std::vector<uint8_t> version(4);
    LegacyControl legacy{4, 7, 4, version.data()};
    ASSERT_EQ(rigCommand("release 2.6.32"), "ok");
    EXPECT_EQ(transfer(node.fd(), UVC_GET_CUR, 4, 7, version), ENOTTY);
    EXPECT_EQ(call(node.fd(), _IOWR('U', 3, LegacyControl), &legacy), 0);
    EXPECT_EQ(version, (std::vector<uint8_t>{0x07, 0x01, 0x05, 0x02}));
    ASSERT_EQ(rigCommand("release 3.13.0"), "ok");
    EXPECT_EQ(call(node.fd(), _IOWR('U', 3, LegacyControl), &legacy), ENOTTY);
}

// The bridge's 4-byte frames: a bridge register, the controller registers behind it, the ROM.
class KV150Bridge
{
public:
    explicit KV150Bridge(int fd)
        : m_fd(fd)
    {}

    uint8_t bridgeRegister(uint16_t address, int value = -1)
    {
        std::vector<uint8_t> frame{static_cast<uint8_t>(value < 0 ? 0x00 : 0x20),
                                   static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                   static_cast<uint8_t>(value < 0 ? 0 : value)};
        EXPECT_EQ(transfer(m_fd, UVC_SET_CUR, 4, 4, frame), 0);
        EXPECT_EQ(transfer(m_fd, UVC_GET_CUR, 4, 4, frame), 0);
        return frame[3];
    }

    void writeController(uint8_t address, uint16_t value)
    {
        std::vector<uint8_t> frame{0x41, address, static_cast<uint8_t>(value),
                                   static_cast<uint8_t>(value >> 8)};
        EXPECT_EQ(transfer(m_fd, UVC_SET_CUR, 4, 16, frame), 0);
    }

    uint16_t readController(uint8_t address)
    {
        uint16_t value = 0;
        for (const uint8_t half : {uint8_t{0}, uint8_t{0x80}}) {
            std::vector<uint8_t> frame{0x46, static_cast<uint8_t>(address | half), 0, 0};
            EXPECT_EQ(transfer(m_fd, UVC_SET_CUR, 4, 16, frame), 0);
            EXPECT_EQ(transfer(m_fd, UVC_GET_CUR, 4, 16, frame), 0);
            value |= static_cast<uint16_t>(frame[3] << (half ? 8 : 0));
        }
        return value;
    }

    uint8_t rom(uint16_t address)
    {
        std::vector<uint8_t> frame{0xA0, static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                                   0};
        EXPECT_EQ(transfer(m_fd, UVC_SET_CUR, 4, 5, frame), 0);
        EXPECT_EQ(transfer(m_fd, UVC_GET_CUR, 4, 5, frame), 0);
        return frame[3];
    }

private:
    int m_fd;
};

// The one real-time case of the FPGA's boot: ready 150 ms after the reset line's release.
TEST_F(VideoNodeTest, TheKV150FpgaBootsThroughItsResetLineAndReadyHandshake)
{
    const Node node("/dev/video0");
    KV150Bridge bridge(node.fd());
    // The controller's frames go through only once the bridge knows their size.
    bridge.bridgeRegister(0x8102, 4);
    EXPECT_EQ(bridge.readController(51), 0x0110);

    EXPECT_EQ(bridge.bridgeRegister(0xB064, 0x00) & 1, 0);
    EXPECT_EQ(bridge.bridgeRegister(0xB064) & 1, 0);
    const auto released = std::chrono::steady_clock::now();
    EXPECT_EQ(bridge.bridgeRegister(0xB064, 0x01) & 1, 1);
    const uint16_t early = bridge.readController(55);
    if (std::chrono::steady_clock::now() - released < 140ms) {
        EXPECT_EQ(early, 0);
    }
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(bridge.readController(55), 0xAAAA);
    bridge.writeController(55, 0x5555);
    EXPECT_EQ(bridge.readController(55), 0x5555);

    // The serial number's string descriptor at the descriptor's ROM address.
    EXPECT_EQ(bridge.rom(0x0210), 26);
    EXPECT_EQ(bridge.rom(0x0211), 3);
    EXPECT_EQ(bridge.rom(0x0212), 'K');
}

// Every ROM element of the KV150's depth descriptor, read whole through the extension unit, holds the item
// the camera's description puts at its address, erased bytes after it; the serial number's is the USB
// device's serial.
TEST_F(VideoNodeTest, EveryRomElementOfTheDescriptorHoldsTheCamerasItem)
{
    // The descriptor's id of the serial number element.
    constexpr uint64_t serialNumberElement = 4;
    const Node node("/dev/video0");
    KV150Bridge bridge(node.fd());
    const Emulation::CameraDescription& camera = control().camera();
    const Emulation::VideoFunction& function = *Emulation::findVideoFunction(camera, "/dev/video0");
    ASSERT_EQ(std::size(Plugin::Tables::KV150::romElements), function.memories.size());
    for (const auto& row : Plugin::Tables::KV150::romElements) {
        const uint32_t address = row.element.address;
        const auto item = std::find_if(
                function.memories.begin(), function.memories.end(),
                [address](const Emulation::MemoryItem& memory) { return memory.address == address; });
        ASSERT_NE(item, function.memories.end()) << "no item at 0x" << std::hex << address;
        ASSERT_LE(item->bytes.size(), row.element.size) << "at 0x" << std::hex << address;
        std::vector<uint8_t> read(row.element.size);
        for (uint32_t i = 0; i < row.element.size; ++i)
            read[i] = bridge.rom(static_cast<uint16_t>(address + i));
        std::vector<uint8_t> expected(item->bytes.begin(), item->bytes.end());
        expected.resize(row.element.size, 0);
        EXPECT_EQ(read, expected) << "at 0x" << std::hex << address;

        if (row.id == serialNumberElement) {
            // A USB string descriptor: its length, type 3, then 16 bits a character.
            ASSERT_GE(read[0], 2);
            EXPECT_EQ(read[1], 3);
            std::string serial;
            for (std::size_t i = 2; i + 1 < read[0]; i += 2)
                serial += static_cast<char>(read[i]);
            const auto& device = camera.devices[camera.interfaces[function.interface].device];
            EXPECT_EQ(serial, device.serial);
        }
    }
}

// Rendering a stream's first image is the emulation's work, not the camera's: the camera's schedule starts
// once the image is there, so no frame falls due while it renders. A first look long after the stream-on
// that must render the image gets the stream's first frame, stamped after the look.
TEST_F(VideoNodeTest, AStreamLosesNoFrameToTheRenderingOfItsFirstImage)
{
    using CameraModel::KV150CameraModel;
    Node node("/dev/video0");
    KV150Bridge bridge(node.fd());
    // Long range, which no other case streams: its image is rendered at this stream's first frame.
    bridge.bridgeRegister(0x8102, 4);
    bridge.writeController(KV150CameraModel::rangeRegister, 1);
    ASSERT_EQ(bridge.readController(KV150CameraModel::rangeRegister), 1);
    node.start(2);
    // The node untouched until the first frames would have been due.
    std::this_thread::sleep_for(100ms);
    const long long firstLook = monotonicMicroseconds();
    v4l2_buffer first{};
    ASSERT_EQ(node.dequeue(first), 0);
    EXPECT_EQ(first.sequence, 0u);
    EXPECT_GT(stampOf(first), firstLook);
}

} // namespace
} // namespace Kestravion::Test
