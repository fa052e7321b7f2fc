// Tests of the command steps both FX2 depth nodes execute, on the Molbrin board model: byte orders of the
// I2C register transfers, their length checks, pin checks and the shared UVC prefixes.
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "camera-model/MolbrinBoardModel.h"
#include "device-io/chips/RegisterMaps.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/common/FX2BoardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::MolbrinBoardModel;
using Plugin::I2CRegister;
using Transfer = CameraModel::FX2CameraBoardModel::Transfer;

// The targets each node sends most significant byte first.
const std::vector<uint16_t> kv290Order{0x21};
// Device 0x27 is the difference between the two lists: the same two-byte value goes out as 34 12
// with kv290Order but most significant byte first with this one.
const std::vector<uint16_t> molbrinOrder{0x21, 0x27};

// Runs the steps against the real channel and reads back what the board recorded. The base
// constructor clears the transfers of the version read, so a test starts with an empty record.
class FX2CommandSteps : public FX2BoardTest<MolbrinBoardModel>
{
protected:
    // The 10 is the firmware version, which makes the channel use register request 0xB4 rather
    // than 0xA4; the expected transfers below rely on it.
    FX2CommandSteps()
        : FX2BoardTest(10, 0x0100)
    {}

    // The one OUT transfer the step made: its wValue, wIndex and bytes.
    Transfer onlyWrite()
    {
        const std::vector<Transfer> sent = transfers();
        EXPECT_EQ(sent.size(), 1u);
        // The size check above does not stop the test, and a function that returns a value cannot
        // use ASSERT_EQ. Without this test for empty, front() on an empty vector would be
        // undefined behaviour.
        return sent.empty() ? Transfer{} : sent.front();
    }

    // The result tells whether the prefix was one of the shared ones, not whether anything was
    // sent: a sleep returns true and sends nothing.
    bool shared(IO::UVCPrefix prefix, unsigned int address, unsigned int value)
    {
        const auto command = Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value);
        return Plugin::executeSharedUVCCommand(fx2, strobes, *command);
    }

    // Lives as long as the test, so the strobe bits set by one command are still there for the
    // next.
    IO::MOLBRIN_register_map strobes;
};

TEST_F(FX2CommandSteps, I2CWritesOrderTheirBytesByTarget)
{
    struct Case
    {
        std::vector<uint16_t> order;
        I2CRegister target;
        uint32_t value;
        uint16_t wValue;
        std::vector<uint8_t> bytes;
    };
    // A target is device, register, address length and value length. An address length of 2 adds
    // 0x100 to wValue, so device 0x21 gives 0x121. Most significant byte first needs both a listed
    // device and an address length of 1: 0x21 is listed in the third row, yet its two-byte address
    // sends 34 12.
    const Case cases[] = {
            {kv290Order, {0x21, 7, 1, 2}, 0x1234, 0x21, {0x12, 0x34}},
            {kv290Order, {0x50, 7, 1, 2}, 0x1234, 0x50, {0x34, 0x12}},
            {kv290Order, {0x21, 7, 2, 2}, 0x1234, 0x121, {0x34, 0x12}},
            {kv290Order, {0x27, 7, 1, 2}, 0x1234, 0x27, {0x34, 0x12}},
            {molbrinOrder, {0x27, 7, 1, 3}, 0xABCDEF, 0x27, {0xAB, 0xCD, 0xEF}},
            {molbrinOrder, {0x50, 7, 1, 3}, 0xABCDEF, 0x50, {0xEF, 0xCD, 0xAB}},
            {molbrinOrder, {0x27, 7, 2, 3}, 0xABCDEF, 0x127, {0xEF, 0xCD, 0xAB}},
            // Only the value's low bytes are sent.
            {molbrinOrder, {0x21, 7, 1, 1}, 0xABCDEF, 0x21, {0xEF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wValue);
        {
            // The inner block gives the lock back before the step runs. onlyWrite takes the same
            // mutex through transfers(), and a std::mutex must not be locked twice by one thread.
            const auto hold = holdBoard();
            camera->board().clearTransfers();
        }
        Plugin::setI2CRegister(fx2, c.target, c.value, c.order);
        const Transfer sent = onlyWrite();
        EXPECT_FALSE(sent.in);
        EXPECT_EQ(sent.request, 0xB4);
        EXPECT_EQ(sent.value, c.wValue);
        EXPECT_EQ(sent.index, 7);
        EXPECT_EQ(sent.data, c.bytes);
    }
}

TEST_F(FX2CommandSteps, I2CReadsStoreTheValueLeastSignificantByteFirst)
{
    {
        const auto hold = holdBoard();
        // The controller and device 0x50 get the same value, so both reads must yield the same
        // bytes although only 0x21 is in kv290Order.
        camera->controller().set(16, 0x1234);
        camera->board().device(0x50).set(16, 0x1234);
    }
    uint8_t fromController[2] = {};
    Plugin::getI2CRegister(fx2, {0x21, 16, 1, 2}, fromController, kv290Order);
    EXPECT_EQ(std::vector<uint8_t>(fromController, fromController + 2), (std::vector<uint8_t>{0x34, 0x12}));
    // The third byte is a guard: it must still be 0xEE after a read with a value length of 2.
    uint8_t fromDevice[3] = {0xEE, 0xEE, 0xEE};
    Plugin::getI2CRegister(fx2, {0x50, 16, 1, 2}, fromDevice, kv290Order);
    EXPECT_EQ(std::vector<uint8_t>(fromDevice, fromDevice + 3), (std::vector<uint8_t>{0x34, 0x12, 0xEE}));
}

TEST_F(FX2CommandSteps, LengthsAreCheckedBeforeAnythingIsSentAddressFirst)
{
    struct Case
    {
        unsigned int addressLength;
        unsigned int valueLength;
        std::string write;
        std::string read;
    };
    // The valid address lengths next to the refused ones are 1 and 2. The last row breaks both
    // rules at once and expects the address message, which fixes the order of the checks.
    const Case cases[] = {
            {0, 2, "cannot write i2c register with an address length of 0",
             "cannot read i2c register with an address length of 0"},
            {3, 2, "cannot write i2c register with an address length of 3",
             "cannot read i2c register with an address length of 3"},
            {1, 0, "cannot write i2c register with value length of 0",
             "cannot read i2c register with value length of 0"},
            {2, 5, "cannot write i2c register with value length of 5",
             "cannot read i2c register with value length of 5"},
            {0, 5, "cannot write i2c register with an address length of 0",
             "cannot read i2c register with an address length of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        const I2CRegister target{0x21, 3, c.addressLength, c.valueLength};
        EXPECT_EQ(failureOf<Plugin::IOPluginException>(
                          [&] { Plugin::setI2CRegister(fx2, target, 1, kv290Order); }),
                  c.write);
        uint8_t destination[8] = {};
        EXPECT_EQ(failureOf<Plugin::IOPluginException>(
                          [&] { Plugin::getI2CRegister(fx2, target, destination, kv290Order); }),
                  c.read);
    }
    // Covers all the cases at once, reads and writes alike: a refused length must not leave even a
    // partial transfer on the board.
    EXPECT_TRUE(transfers().empty());
}

TEST(FX2GpioPins, OnlyTheFX2sPinsPass)
{
    // Pin 4 is the gap in the accepted range of 1 to 11.
    for (const long long pin : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_EQ(Plugin::checkedGpioPin(pin), pin);
    // 0x100000001 cut to 32 bits would be 1, an accepted pin. It must fail, so the check has to
    // look at the whole 64-bit value before any narrowing.
    for (const long long pin : {0LL, 4LL, 12LL, -1LL, 0x100000001LL}) {
        try {
            Plugin::checkedGpioPin(pin);
            ADD_FAILURE() << pin << " passed";
        } catch (const Plugin::ArgumentPluginException& failure) {
            EXPECT_EQ(failure.message(), "unsupported GPIO pin " + std::to_string(pin));
        }
    }
}

TEST_F(FX2CommandSteps, SharedPrefixesSendTheirRequests)
{
    // The order of these calls matters, since the transfers are compared by position. Only the low
    // 16 bits of 0x15800 are sent, as 58 00.
    EXPECT_TRUE(shared(IO::UVC_PREFIX_CONTROLLER_REGISTER, 24, 0x15800));
    EXPECT_TRUE(shared(IO::UVC_PREFIX_SET_STROBE_BITS, 16, 0x0003));
    // Works on what the set command left behind: 0x0003 without bit 0x0001 is 0x0002, and the
    // whole cached word is sent, not the mask.
    EXPECT_TRUE(shared(IO::UVC_PREFIX_RESET_STROBE_BITS, 16, 0x0001));
    // The 99s must not show up anywhere: the reset ignores address and value and sends two
    // transfers, pin 1 low and then high.
    EXPECT_TRUE(shared(IO::UVC_PREFIX_RESET_FPGA, 99, 99));
    EXPECT_TRUE(shared(IO::UVC_PREFIX_GPIO, 4, 5));
    EXPECT_TRUE(shared(IO::UVC_PREFIX_BOARD_PIN, 9, 0));
    EXPECT_TRUE(shared(IO::UVC_PREFIX_SLEEP, 0, 0));
    const std::vector<Transfer> sent = transfers();
    struct Expected
    {
        uint8_t request;
        uint16_t value;
        uint16_t index;
        std::vector<uint8_t> data;
    };
    // Seven entries for seven commands is a coincidence of counts: the FPGA reset makes two
    // transfers and the sleep makes none.
    const std::vector<Expected> expected{
            {0xB4, 0x21, 24, {0x58, 0x00}},
            // The strobe cache's values, not the commands'.
            {0xB4, 0x21, 16, {0x00, 0x03}},
            {0xB4, 0x21, 16, {0x00, 0x02}},
            {0xA1, 1, 0, {}},
            {0xA1, 1, 1, {}},
            // The pin of prefix 10 is not checked; any non-zero value drives it high.
            {0xA1, 4, 1, {}},
            {0xA2, 9, 0, {}},
    };
    // Must stop the test on a mismatch, because the loop indexes expected by the size of sent.
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].request, expected[i].request);
        EXPECT_EQ(sent[i].value, expected[i].value);
        EXPECT_EQ(sent[i].index, expected[i].index);
        EXPECT_EQ(sent[i].data, expected[i].data);
    }
}

TEST_F(FX2CommandSteps, EveryOtherPrefixIsLeftToTheNode)
{
    // False hands the command back to the caller, and it must come without side effects, as the
    // empty transfer list confirms.
    for (const int prefix : {0, 2, 3, 7, 9, 11, 13})
        EXPECT_FALSE(shared(static_cast<IO::UVCPrefix>(prefix), 1, 1)) << prefix;
    EXPECT_TRUE(transfers().empty());
}

} // namespace
} // namespace Kestravion::Test
