// Tests of the KV290 controller on the board model: the QVGA-D channel and its cache, the laser-driver
// sequences on both sides of version 0x1301, strobes, the temperature registers and the version read.
#include "plugins/nodes/kv290-depth/KV290Controller.h"
#include "KV290BoardFixture.h"
#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Plugin::KV290Controller;
using Write = CameraModel::RegisterFile::Write;
using Field = IO::QVGAD_register_map::Commands;

// REG_TM_SENS_RST_QUAD2: register 154, bits 4-7.
constexpr Field nibbleField = static_cast<Field>(287);

class KV290ControllerTest : public KV290BoardTest
{
protected:
    // Returns a copy taken while the board is held, so the caller can examine it after the hold
    // has ended.
    std::vector<Write> controllerWrites()
    {
        const auto hold = holdBoard();
        return camera->controller().writes();
    }

    KV290Controller controller{fx2};
};

TEST_F(KV290ControllerTest, ASensorWriteSendsItsDataThenTheToggledCommand)
{
    controller.writeQvgadRegister(0x40, 0x123456);
    // The data goes first because the command in register 40 starts the transfer. 0x123456 splits
    // into 0x3456 and 0x12. The command carries the address from bit 3 up, 0x40 << 3 = 0x200, and
    // the toggle in bit 0.
    EXPECT_EQ(controllerWrites(), (std::vector<Write>{{36, 0x3456}, {37, 0x12}, {40, 0x200 | 1}}));
    const auto hold = holdBoard();
    EXPECT_EQ(camera->sensor().value(0x40), 0x123456u);
}

TEST_F(KV290ControllerTest, ASensorReadPollsTheStatusAndReadsBothHalves)
{
    {
        const auto hold = holdBoard();
        camera->sensor().set(87, 0xABCDEF);
    }
    EXPECT_EQ(controller.readQvgadRegister(87), 0xABCDEFu);
    // A read also sets bit 1 of the command: 87 << 3 is 0x2B8, and with the toggle and the read
    // bit it becomes 0x2BB.
    EXPECT_EQ(controllerWrites(), (std::vector<Write>{{40, 1 | 2 | 87 << 3}}));
    const auto hold = holdBoard();
    EXPECT_EQ(camera->controller().reads(41), 1);
    EXPECT_EQ(camera->repeatedToggles(), 0);
}

TEST_F(KV290ControllerTest, AFieldWriteUsesTheCacheUntilTheChannelsAreReset)
{
    controller.writeQvgadRegister(154, 0x00FF);
    // The write above filled the cache with 0x00FF. Replacing bits 4-7 with 5 gives 0x005F, and
    // the other bits must stay.
    controller.setQvgadRegisterField(nibbleField, 5);
    {
        const auto hold = holdBoard();
        EXPECT_EQ(camera->sensor().value(154), 0x005Fu);
        EXPECT_EQ(camera->controller().reads(41), 0) << "the cached register is not read";
        // The sensor's value is changed behind the controller's back. From a stale cache the next
        // field write would give 0x00AF; from the sensor's 0x0F0F it gives 0x0FAF.
        camera->sensor().set(154, 0x0F0F);
    }
    controller.resetChannels();
    controller.setQvgadRegisterField(nibbleField, 0xA);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->sensor().value(154), 0x0FAFu) << "after the reset the register is read from the sensor";
    EXPECT_EQ(camera->repeatedToggles(), 0) << "the reset toggle matches the board's";
}

// The one sensor read that runs its polls in real time: 2 commands of 3 polls, 33 ms of waiting each.
TEST_F(KV290ControllerTest, ASensorThatNeverAnswersForTheRegisterFailsAfterTwoCommands)
{
    for (const auto behaviour :
         {KV290BoardModel::SensorChannel::WrongAddress, KV290BoardModel::SensorChannel::NeverReady}) {
        {
            const auto hold = holdBoard();
            camera->setSensorChannel(behaviour);
            // The writes are cleared for each behaviour so that two commands can be counted every
            // time. The reads of the status register go on adding up across both.
            camera->controller().clearWrites();
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { controller.readQvgadRegister(87); }),
                  "failed to read QVGAD register");
        if (behaviour == KV290BoardModel::SensorChannel::NeverReady) {
            // Only a lower bound is checked, two commands of 33 ms each, because a sleep may last
            // longer than asked.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(66));
        }
        const std::vector<Write> writes = controllerWrites();
        EXPECT_EQ(writes.size(), 2u);
    }
    const auto hold = holdBoard();
    // 2 behaviours with 2 commands of 3 polls each make 12 reads.
    EXPECT_EQ(camera->controller().reads(41), 12);
}

TEST_F(KV290ControllerTest, StrobeSetReadsTheRegisterAndAddsItsBits)
{
    {
        const auto hold = holdBoard();
        camera->controller().set(7, 0x0001);
    }
    IO::KV290_register_map map;
    controller.setStrobe(map, 8);
    // The bit already set in the register must survive: 0x0001 with the 0x0200 of strobe 8 gives
    // 0x0201.
    EXPECT_EQ(controllerWrites(), (std::vector<Write>{{7, 0x0201}}));
    EXPECT_EQ(map.getStrobeCachedValue(8), 0) << "the map's cache is left alone";
}

TEST_F(KV290ControllerTest, TemperaturesConvertTheirRegisters)
{
    struct Case
    {
        uint32_t laser;
        float sixteenths;
        float degrees;
    };
    // The register is a signed 16-bit number. 0xFF38 is -200, which is -12.5 in sixteenths; 0x0190
    // is 400, which is 25. In degrees both rows equal the raw number times -0.28.
    for (const Case& c : {Case{0xFF38, -12.5F, 56.0F}, Case{0x0190, 25.0F, -112.0F}}) {
        {
            const auto hold = holdBoard();
            camera->controller().set(19, c.laser);
        }
        EXPECT_EQ(controller.readLaserTemperature(true), c.sixteenths);
        EXPECT_EQ(controller.readLaserTemperature(false), c.degrees);
    }
    struct Die
    {
        uint32_t field;
        float degrees;
    };
    // The temperature is the low nine bits, signed: 0x1F6 is 502 - 512 = -10. The last case also
    // sets bits 9-11, which must be ignored, leaving 0x100 = -256.
    for (const Die& d : {Die{0x1F6, -10.0F}, Die{0x019, 25.0F}, Die{0xE00 | 0x100, -256.0F}}) {
        {
            const auto hold = holdBoard();
            camera->sensor().set(87, d.field);
        }
        EXPECT_EQ(controller.readSensorTemperature(), d.degrees) << d.field;
    }
}

TEST_F(KV290ControllerTest, AVersionThatCannotBeReadRefusesLaserWrites)
{
    {
        const auto hold = holdBoard();
        camera->board().answerNotValid(4);
    }
    EXPECT_EQ(failureOf<Plugin::IOPluginException>([&] { controller.writeLaserDriverRegister(5, 0x77); }),
              "Failed to get controller version");
    EXPECT_FALSE(controller.versionValid());
    // The write sequence depends on the version, so without one no register may be written at all.
    EXPECT_TRUE(controllerWrites().empty());
}

struct LaserCase
{
    uint16_t version;
    std::vector<Write> writes;
};

class KV290LaserDriver : public KV290BoardTest, public testing::WithParamInterface<LaserCase>
{
protected:
    // The version has to reach the board before the controller is used, so it is passed to the
    // base constructor. GoogleTest sets the parameter before it constructs the fixture, which
    // makes GetParam usable here.
    KV290LaserDriver()
        : KV290BoardTest(10, GetParam().version)
    {}
    KV290Controller controller{fx2};
};

TEST_P(KV290LaserDriver, WritesGoThroughTheRegistersOfTheControllersVersion)
{
    // Bit 7 of the address is dropped on the way: 0x85 must end up in the laser driver's register
    // 0x05.
    controller.writeLaserDriverRegister(0x85, 0x34);
    const auto hold = holdBoard();
    EXPECT_EQ(camera->controller().writes(), GetParam().writes);
    EXPECT_EQ(camera->laserDriver().value(0x05), 0x34u);
    EXPECT_EQ(controller.version(), GetParam().version);
}

// Up to 0x1301 the data goes to register 42, and then 43 gets the address from bit 3 up with bit 0
// set, 0x29. From 0x1302 the address goes to 121 and the data to the high byte of 122, 0x3400,
// with 118 written last. The cases are named by the decimal version, 4865 and 4866.
INSTANTIATE_TEST_SUITE_P(
        Versions, KV290LaserDriver,
        testing::Values(LaserCase{0x1301, {{42, 0x34}, {43, 0x05 << 3 | 1}}},
                        LaserCase{0x1302,
                                  {{120, 0}, {121, 0x05}, {119, 0x108}, {122, 0x3400}, {118, 0x5FAD}}}),
        [](const testing::TestParamInfo<LaserCase>& info) { return std::to_string(info.param.version); });

} // namespace
} // namespace Kestravion::Test
