// Tests of the V4L2 back end's device side on the emulated KV150: opening a busy node, buffers, frame reads
// and their failures, enabling and disabling, through a real video device proxy.
#include "plugins/backends/v4l2/V4l2BackendTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::StreamingPluginException;
using testing::HasSubstr;
using testing::StartsWith;

constexpr int depthFrameBytes = 320 * 120 * 4;

class V4l2DeviceTest : public V4l2BackendTest
{
protected:
    // The depth node streaming its 60 frames a second.
    IO::VideoDeviceProxy& streamingDepth()
    {
        IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
        device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 30));
        return device;
    }

    int read(int capacity, int* bytes, long long* timestamp = nullptr)
    {
        m_frame.resize(static_cast<std::size_t>(std::max(capacity, 1)));
        long long stamp = 0;
        return proxy().readBuffer(m_frame.data(), capacity, timestamp ? timestamp : &stamp, bytes);
    }

    // The results of count reads of whole frames, as a node makes them: one after another, a short pause
    // after a failed one.
    std::vector<int> readResults(int count)
    {
        std::vector<int> results;
        for (int i = 0; i < count; ++i) {
            int bytes = 0;
            results.push_back(read(depthFrameBytes, &bytes));
            if (results.back() == 1 && bytes != depthFrameBytes)
                results.back() = 100 + bytes;
            if (results.back() == -1)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return results;
    }

    // The log lines that begin with text.
    int logged(const std::string& text) const
    {
        int lines = 0;
        for (const LogEntry& entry : log().entries())
            lines += entry.text.rfind(text, 0) == 0 ? 1 : 0;
        return lines;
    }

private:
    std::vector<unsigned char> m_frame;
};

struct BusyCase
{
    int busyOpens;
    bool opens;
};

class V4l2BusyOpenTest : public V4l2DeviceTest, public testing::WithParamInterface<BusyCase>
{};

// Real time: each busy answer is followed by 100 ms, and the sixth ends the tries.
TEST_P(V4l2BusyOpenTest, RetriesWhileBusyUpToSixTimes)
{
    const BusyCase& testCase = GetParam();
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    ASSERT_EQ(rigCommand("fail-open 0 " + std::to_string(testCase.busyOpens)), "ok");
    const auto start = std::chrono::steady_clock::now();
    const std::string failure = failureText<StreamingPluginException>([&] { device.open(); });
    const long long elapsed = millisecondsSince(start);
    const int sleeps = testCase.opens ? testCase.busyOpens : 5;
    EXPECT_GE(elapsed, 100 * sleeps);
    if (testCase.opens) {
        EXPECT_EQ(failure, "no failure");
        // Open: the extension unit answers.
        EXPECT_GT(device.len(4, 7), 0);
    } else {
        EXPECT_EQ(failure, "unable to open device (Device or resource busy)");
    }
}

INSTANTIATE_TEST_SUITE_P(BusyOpens, V4l2BusyOpenTest,
                         testing::Values(BusyCase{1, true}, BusyCase{5, true}, BusyCase{6, false}));

TEST_F(V4l2DeviceTest, ADriverGrantingOneBufferFailsTheEnableAndLeavesTheNodeClosed)
{
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    ASSERT_EQ(rigCommand("single-buffer 0 1"), "ok");
    EXPECT_EQ(failureText<StreamingPluginException>(
                      [&] { device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 60)); }),
              "reqbuf.count is less than UVC_DEVICE_MIN_BUFFERS");
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.len(4, 7); }),
              "couldn't perform I/O: node is stopped");
    int bytes = 0;
    EXPECT_EQ(read(depthFrameBytes, &bytes), -1);
}

TEST_F(V4l2DeviceTest, ReadBeforeStreamingLogsNoBuffers)
{
    backend(depthNode, kv150Depth).open();
    int bytes = 0;
    EXPECT_EQ(read(depthFrameBytes, &bytes), -1);
    EXPECT_TRUE(log().contains("ERROR:", "V4l2Impl: no buffers"));
}

TEST_F(V4l2DeviceTest, AFrameLargerThanTheCapacityIsCutToIt)
{
    streamingDepth();
    int bytes = 0;
    EXPECT_EQ(read(1000, &bytes), 1);
    EXPECT_EQ(bytes, 1000);
    EXPECT_EQ(read(depthFrameBytes + 4096, &bytes), 1);
    EXPECT_EQ(bytes, depthFrameBytes);
}

// Real time: the read's own 2000 ms.
TEST_F(V4l2DeviceTest, NoFrameWithinTwoSecondsReadsNothing)
{
    streamingDepth();
    ASSERT_EQ(rigCommand("frames 0 missing"), "ok");
    const auto start = std::chrono::steady_clock::now();
    int bytes = -7;
    EXPECT_EQ(read(depthFrameBytes, &bytes), 0);
    EXPECT_GE(millisecondsSince(start), 2000);
    EXPECT_EQ(bytes, -7);
}

TEST_F(V4l2DeviceTest, AVanishedNodeFailsAtOnceAndIsLoggedOnce)
{
    streamingDepth();
    ASSERT_EQ(rigCommand("unplug"), "ok");
    int bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(depthFrameBytes, &bytes), -1);
    EXPECT_EQ(read(depthFrameBytes, &bytes), -1);
    EXPECT_LT(millisecondsSince(start), 1000);
    int gone = 0;
    for (const LogEntry& entry : log().entries())
        gone += entry.text.rfind("V4l2Impl: the device is gone", 0) == 0 ? 1 : 0;
    EXPECT_EQ(gone, 1);
}

struct DriverAnswerCase
{
    const char* fault;
    const char* logged;
};

void PrintTo(const DriverAnswerCase& testCase, std::ostream* stream)
{
    *stream << testCase.fault;
}

class V4l2DriverAnswerTest : public V4l2DeviceTest, public testing::WithParamInterface<DriverAnswerCase>
{};

// What the driver reports is bounded by the mapped table before a byte is copied. Each answer leaves a buffer
// outside the driver's queue, which goes back: more such answers than buffers still leave the stream going
// once the driver answers within the table again. The answers are logged once.
TEST_P(V4l2DriverAnswerTest, AnAnswerOutsideTheBufferTableIsAFailure)
{
    streamingDepth();
    ASSERT_EQ(rigCommand(std::string("frames 0 ") + GetParam().fault), "ok");
    for (int answer = 0; answer < 3; ++answer) {
        int bytes = -7;
        EXPECT_EQ(read(2 * depthFrameBytes, &bytes), -1) << answer;
        EXPECT_EQ(bytes, -7);
    }
    EXPECT_TRUE(log().contains("ERROR:", GetParam().logged));
    EXPECT_EQ(logged(GetParam().logged), 1);
    ASSERT_EQ(rigCommand("frames 0 normal"), "ok");
    EXPECT_EQ(readResults(10), std::vector<int>(10, 1));
}

INSTANTIATE_TEST_SUITE_P(
        Answers, V4l2DriverAnswerTest,
        testing::Values(
                DriverAnswerCase{"overstated", "V4l2Impl: DQBUF: 153601 bytes used in a buffer of 153600"},
                DriverAnswerCase{"misindexed", "V4l2Impl: DQBUF: buffer index 2 outside the 2 mapped"}));

// A buffer whose QBUF failed goes back at the next read, so two failures, as many as the node has buffers,
// lose no frame; the failure is logged once.
TEST_F(V4l2DeviceTest, ABufferWhoseQueueingFailedGoesBackAtTheNextRead)
{
    streamingDepth();
    int bytes = 0;
    ASSERT_EQ(read(depthFrameBytes, &bytes), 1);
    ASSERT_EQ(rigCommand("fail-ioctl 0 " + std::to_string(VIDIOC_QBUF) + " 5 2"), "ok");
    EXPECT_EQ(readResults(10), std::vector<int>(10, 1));
    EXPECT_EQ(logged("V4l2Impl: QBUF: errno=5 (Input/output error)"), 1);
}

// Real time: a stream whose buffers cannot go back for 2000 ms ends (result 3), logged once.
TEST_F(V4l2DeviceTest, AStreamWhoseBuffersCannotGoBackEndsAfterTwoSeconds)
{
    streamingDepth();
    int bytes = 0;
    ASSERT_EQ(read(depthFrameBytes, &bytes), 1);
    ASSERT_EQ(rigCommand("fail-ioctl 0 " + std::to_string(VIDIOC_QBUF) + " 5 1000000"), "ok");
    const auto start = std::chrono::steady_clock::now();
    int result = 1;
    while (result != 3 && millisecondsSince(start) < 10000) {
        result = read(depthFrameBytes, &bytes);
        if (result == -1)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The camera keeps its failures across the cases of the process.
    ASSERT_EQ(rigCommand("fail-ioctl 0 " + std::to_string(VIDIOC_QBUF) + " 5 0"), "ok");
    EXPECT_EQ(result, 3);
    EXPECT_GE(millisecondsSince(start), 2000);
    EXPECT_EQ(logged("V4l2Impl: the stream did not recover within 2000 ms: it ends"), 1);
    EXPECT_EQ(logged("V4l2Impl: QBUF: errno=5 (Input/output error)"), 1);
}

// Frames the driver flags as bad go back to it and come as frames without a byte, which the node counts and
// drops; logged once.
TEST_F(V4l2DeviceTest, AFrameTheDriverFlagsComesWithoutItsBytes)
{
    streamingDepth();
    ASSERT_EQ(rigCommand("frames 0 oversized"), "ok");
    for (int frame = 0; frame < 4; ++frame) {
        int bytes = -7;
        EXPECT_EQ(read(depthFrameBytes, &bytes), 1) << frame;
        EXPECT_EQ(bytes, 0) << frame;
    }
    EXPECT_EQ(logged("V4l2Impl: DQBUF: the driver flagged a frame as bad"), 1);
    ASSERT_EQ(rigCommand("frames 0 normal"), "ok");
    EXPECT_EQ(readResults(4), std::vector<int>(4, 1));
}

// Frames the driver captured before the stream's first read began (while a node still set its camera up)
// are given back unread: the first frame read was captured after the read began.
TEST_F(V4l2DeviceTest, FramesCapturedBeforeTheFirstReadAreNotDelivered)
{
    streamingDepth();
    // Both buffers hold frames by now: the emulated driver fills them with the first frames due.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long readBegan = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    for (int frame = 0; frame < 3; ++frame) {
        int bytes = 0;
        long long captured = 0;
        ASSERT_EQ(read(depthFrameBytes, &bytes, &captured), 1);
        EXPECT_EQ(bytes, depthFrameBytes);
        EXPECT_GE(captured, readBegan) << frame;
    }
}

TEST_F(V4l2DeviceTest, ASecondEnableAndADisableWhenStoppedDoNothing)
{
    IO::VideoDeviceProxy& device = streamingDepth();
    int bytes = 0;
    ASSERT_EQ(read(depthFrameBytes, &bytes), 1);
    // Another format would be refused by the depth flag: the second enable does not negotiate at all.
    device.enableStreaming(depthConfiguration(FRAME_FORMAT_QVGA, 30));
    EXPECT_EQ(read(depthFrameBytes, &bytes), 1);

    device.disableStreaming(false);
    device.disableStreaming(false);
    EXPECT_EQ(read(depthFrameBytes, &bytes), -1);
    EXPECT_TRUE(log().contains("ERROR:", "V4l2Impl: no buffers"));
}

TEST_F(V4l2DeviceTest, EnablingAgainAfterAKeepOpenDisableReleasesTheOldBuffersFirst)
{
    IO::VideoDeviceProxy& device = streamingDepth();
    int bytes = 0;
    ASSERT_EQ(read(depthFrameBytes, &bytes), 1);
    device.disableStreaming(true);
    // Still open: the extension unit answers; the old table is still there, but no frame comes.
    EXPECT_GT(device.len(4, 7), 0);
    EXPECT_EQ(read(depthFrameBytes, &bytes), 0);
    // The emulated driver, like a real one, refuses REQBUFS while any of the old buffers is mapped.
    device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 60));
    EXPECT_EQ(read(depthFrameBytes, &bytes), 1);
    EXPECT_EQ(bytes, depthFrameBytes);
}

TEST_F(V4l2DeviceTest, AFailedStreamOnClosesTheNode)
{
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    ASSERT_EQ(rigCommand("fail-ioctl 0 " + std::to_string(VIDIOC_STREAMON) + " 5 1"), "ok");
    EXPECT_EQ(failureText<StreamingPluginException>(
                      [&] { device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 60)); }),
              "VIDIOC_STREAMON failed (Input/output error)");
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.len(4, 7); }),
              "couldn't perform I/O: node is stopped");
}

TEST_F(V4l2DeviceTest, AFrameFormatWithoutASizeClosesTheNodeAndKeepsItsKind)
{
    IO::VideoDeviceProxy& device = backend(depthNode, stereoDepth);
    device.open();
    EXPECT_THAT(failureText<Plugin::ArgumentPluginException>(
                        [&] { device.enableStreaming(depthConfiguration(FRAME_FORMAT_UNKNOWN, 30)); }),
                StartsWith("unsupported frame format"));
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { device.len(4, 7); }),
              "couldn't perform I/O: node is stopped");
}

} // namespace
} // namespace Kestravion::Test
