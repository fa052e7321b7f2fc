// A read of the ALSA back end on the audio node's thread while the I/O request thread disables or closes the
// device: both wait for the read in progress, which ends with its block, and later reads fail at once. The
// microphone waits for a reader that a loaded machine stalls, so that no overrun shortens a block: a short
// block or a read error here can only be a read that met a stopped or closed PCM.
#include "plugins/backends/alsa/AlsaBackendTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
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

} // namespace
} // namespace Kestravion::Test
