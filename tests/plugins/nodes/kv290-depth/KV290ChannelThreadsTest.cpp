// The KV290 controller's QVGA-D channel used by two threads at once, as the "Streamer" thread's temperature
// reads meet a command's field writes: no command of one may fall between the requests of the other.
#include "KV290BoardFixture.h"
#include "plugins/nodes/kv290-depth/KV290Controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Kestravion::Test {
namespace {

using Field = IO::QVGAD_register_map::Commands;

// REG_TM_SENS_RST_QUAD1 and _QUAD2: bits 0-3 and 4-7 of register 154.
constexpr Field lowNibble = static_cast<Field>(286);
constexpr Field highNibble = static_cast<Field>(287);

class KV290ChannelThreads : public KV290BoardTest
{
protected:
    Plugin::KV290Controller controller{fx2};
};

TEST_F(KV290ChannelThreads, TemperatureReadsAndFieldWritesNeverInterleave)
{
    {
        const auto hold = holdBoard();
        camera->sensor().set(87, 0x019);
    }
    std::atomic<bool> writing{true};
    std::atomic<int> wrongTemperatures{0};
    std::thread streamer([&] {
        while (writing) {
            if (controller.readSensorTemperature() != 25.0F)
                ++wrongTemperatures;
        }
    });
    for (unsigned int round = 0; round < 200; ++round) {
        controller.setQvgadRegisterField(lowNibble, round & 0xF);
        controller.setQvgadRegisterField(highNibble, (round >> 4) & 0xF);
    }
    writing = false;
    streamer.join();

    EXPECT_EQ(wrongTemperatures, 0);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->repeatedToggles(), 0) << "each command flipped the toggle the board saw last";
    EXPECT_EQ(camera->sensor().value(154), 199u & 0xFF);
}

} // namespace
} // namespace Kestravion::Test
