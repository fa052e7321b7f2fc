// A read of the ALSA back end on the audio node's thread while the I/O request thread disables or closes the
// device: both wait for the read in progress, which ends with its block, and later reads fail at once. The
// microphone waits for a reader that a loaded machine stalls, so that no overrun shortens a block: a short
// block or a read error here can only be a read that met a stopped or closed PCM. A read blocked on a
// microphone that stopped delivering is ended by the stop instead, before the PCM is closed.
#include "plugins/backends/alsa/AlsaBackendTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

TEST_F(AlsaBackendTest, ADisableOrACloseWaitsForTheReadInProgressAndLaterReadsFail)
{
    ASSERT_EQ(rigCommand("pcm 1 wait-for-reader 1"), "ok");
    for (int round = 0; round < 6; ++round) {
        const bool disable = round % 2 == 0;
        streaming();
        std::atomic<int> blocks{0};
        std::atomic<bool> failed{false};
        std::thread reader([&] {
            std::vector<uint8_t> block(9600);
            for (int i = 0; i < 200 && !failed; ++i) {
                long long timestamp = 0;
                int bytes = 0;
                const int result =
                        proxy().readBuffer(block.data(), static_cast<int>(block.size()), &timestamp, &bytes);
                if (result == 1)
                    ++blocks;
                else if (result == -1)
                    failed = true;
            }
        });
        while (blocks < 2 && !failed)
            std::this_thread::yield();
        if (disable)
            proxy().disableStreaming(true);
        else
            proxy().close();
        reader.join();
        EXPECT_TRUE(failed) << round;
        EXPECT_GE(blocks.load(), 2) << round;
        EXPECT_EQ(read().result, -1);
        if (disable)
            proxy().close();
    }
    // No read met a stopped PCM.
    EXPECT_TRUE(log().warnings().empty()) << log().warnings().front();
}

// Whether thread tid of this process sleeps (in the kernel: the read's poll).
bool sleeping(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t end = text.rfind(')');
    return end != std::string::npos && text.compare(end, 4, ") S ") == 0;
}

TEST_F(AlsaBackendTest, ACloseOrDisableEndsAReadBlockedOnAMicrophoneThatStoppedDelivering)
{
    for (const bool disable : {false, true}) {
        // Nothing comes from the start, so that the read has no frames to end with.
        ASSERT_EQ(rigCommand("pcm 1 stop-delivering 1"), "ok");
        streaming();
        std::atomic<pid_t> tid{0};
        std::atomic<int> result{0};
        std::thread reader([&] {
            tid = gettid();
            result = read().result;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((tid == 0 || !sleeping(tid)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_EQ(result, 0) << "the read did not block";
        // Within the request's 2000 ms: the close or the disable does not time out.
        if (disable)
            proxy().disableStreaming(false);
        else
            proxy().close();
        reader.join();
        EXPECT_EQ(result, -1) << disable;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(read().result, -1) << disable;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        ASSERT_EQ(rigCommand("pcm 1 stop-delivering 0"), "ok");
    }
    EXPECT_FALSE(log().contains("ERROR:", "AlsaImpl: a read did not end")) << log().text();
}

} // namespace
} // namespace Kestravion::Test
