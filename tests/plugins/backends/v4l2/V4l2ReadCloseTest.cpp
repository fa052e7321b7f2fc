// A frame read on the streaming thread and a close on the I/O request thread at once, on the emulated KV150:
// the close wakes the read and waits for it before it unmaps the buffers.
#include "plugins/backends/v4l2/V4l2BackendTest.h"
#include "support/BlockedThread.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using V4l2ReadCloseTest = V4l2BackendTest;

// A close on the I/O request thread while the streaming thread waits for a frame: the read is woken and
// ends before the buffers are unmapped, long before its own 2000 ms.
TEST_F(V4l2ReadCloseTest, ACloseWakesAReadInProgressAndWaitsForIt)
{
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 60));
    ASSERT_EQ(rigCommand("frames 0 missing"), "ok");
    std::atomic<pid_t> readerThread{0};
    auto reader = std::async(std::launch::async, [&] {
        readerThread = currentThreadId();
        std::vector<unsigned char> frame(320 * 120 * 4);
        long long stamp = 0;
        int bytes = 0;
        return device.readBuffer(frame.data(), static_cast<int>(frame.size()), &stamp, &bytes);
    });
    // The read waits for a frame in its poll.
    ASSERT_TRUE(eventually([&] {
        return readerThread != 0 && isBlockedIn(readerThread, {SYS_poll, SYS_ppoll});
    }));
    const auto start = std::chrono::steady_clock::now();
    device.close();
    EXPECT_LT(millisecondsSince(start), 1500);
    EXPECT_EQ(reader.get(), 0);
    // The read ended before the stream did: it did not take the stopped stream for a vanished node.
    for (const LogEntry& entry : log().entries())
        EXPECT_EQ(entry.text.find("the device is gone"), std::string::npos) << entry.text;
}

// Unpaced frames read without pause while the stream is stopped, restarted and the node closed over and
// over: each read ends with a frame, nothing or a failure, and none copies from buffers a release unmapped
// (the sanitizers see to the last).
TEST_F(V4l2ReadCloseTest, ReadsBesideRepeatedReleasesOfTheBuffers)
{
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    ASSERT_EQ(rigCommand("unpaced on"), "ok");
    device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 60));
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    auto reader = std::async(std::launch::async, [&] {
        std::vector<unsigned char> frame(320 * 120 * 4);
        while (!stop) {
            long long stamp = 0;
            int bytes = 0;
            const int result =
                    device.readBuffer(frame.data(), static_cast<int>(frame.size()), &stamp, &bytes);
            EXPECT_GE(result, -1);
            EXPECT_LE(result, 1);
            frames += result == 1 ? 1 : 0;
        }
    });
    for (int round = 0; round < 20; ++round) {
        device.disableStreaming(round % 2 == 0);
        device.enableStreaming(depthConfiguration(FRAME_FORMAT_KV150, 60));
    }
    // The rounds may all pass before the reader's first frame on a loaded machine: the stream, running
    // again, still delivers to it.
    const int before = frames;
    EXPECT_TRUE(eventually([&] { return frames > before; }));
    stop = true;
    reader.get();
}

} // namespace
} // namespace Kestravion::Test
