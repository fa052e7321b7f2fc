// Tests of the VC0345 chip class against the VC0345 bridge model, through the model back end and a real
// video device proxy: the exact frames of every operation, strobe codes, meta ids and the commands.
#include "camera-model/VC0345BridgeModel.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0345Impl.h"
#include "device-io/chips/VCChipTestSupport.h"
#include "plugin-framework/PluginException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::FrameDirection;
using CameraModel::recvFrame;
using CameraModel::sendFrame;
using CameraModel::VC0345BridgeModel;

constexpr unsigned int romSelector = 5;
constexpr unsigned int controllerSelector = 16;

// The bridge's sensor-control frame size, set before the first controller frame.
Frames frameSizeSetup()
{
    return bridgeWrite(0x8102, 4);
}

Frames controllerWrite(uint8_t address, uint16_t value)
{
    return {sendFrame(vcUnit, controllerSelector, {0x41, address, lowByte(value), highByte(value)})};
}

// A register is read a byte at a time: the low byte, then the high byte with bit 7 of the address set.
Frames controllerRead(uint8_t address, uint16_t value)
{
    const auto high = static_cast<uint8_t>(address | 0x80);
    return {sendFrame(vcUnit, controllerSelector, {0x46, address, 0, 0}),
            recvFrame(vcUnit, controllerSelector, {0x46, address, 0, lowByte(value)}),
            sendFrame(vcUnit, controllerSelector, {0x46, high, 0, 0}),
            recvFrame(vcUnit, controllerSelector, {0x46, high, 0, highByte(value)})};
}

Frames romRead(uint16_t address, uint8_t value)
{
    return {sendFrame(vcUnit, romSelector, {0xA0, lowByte(address), highByte(address), 0}),
            recvFrame(vcUnit, romSelector, {0xA0, lowByte(address), highByte(address), value})};
}

class VC0345ChipTest : public VCChipTest<VC0345BridgeModel, IO::VC0345Impl>
{
protected:
    VC0345ChipTest()
        : VCChipTest(std::make_unique<IO::KV150_register_map>())
    {}

    Writes controllerWrites() { return model().controllerRegisterWrites(); }
};

TEST_F(VC0345ChipTest, BridgeRegistersROMBytesAndTheFirmwareVersionUseTheirOwnSelectors)
{
    model().setBridgeRegister(0x00B0, 0x7A);
    model().setFirmwareVersion(0x12345678);

    chip().setUSBBackendRegister(0x1234, 0x56);
    EXPECT_EQ(chip().getUSBBackendRegister(0x00B0), 0x7A);
    chip().setROMData8(0x2345, 0x67);
    EXPECT_EQ(chip().getROMData8(0x2345), 0x67);
    EXPECT_EQ(chip().getUSBBackendFirmwareVersion(), 0x12345678u);

    EXPECT_EQ(frames(), sequence({{sendFrame(4, 4, {0x20, 0x34, 0x12, 0x56})},
                                  {sendFrame(4, 4, {0x00, 0xB0, 0x00, 0x00})},
                                  {recvFrame(4, 4, {0x00, 0xB0, 0x00, 0x7A})},
                                  {sendFrame(4, 5, {0xA1, 0x45, 0x23, 0x67})},
                                  {sendFrame(4, 5, {0xA0, 0x45, 0x23, 0x00})},
                                  {recvFrame(4, 5, {0xA0, 0x45, 0x23, 0x67})},
                                  {recvFrame(4, 7, {0x78, 0x56, 0x34, 0x12})}}));
    EXPECT_EQ(model().bridgeRegister(0x1234), 0x56);
    EXPECT_EQ(model().romBytes(0x2345, 1), std::vector<uint8_t>{0x67});
}

TEST_F(VC0345ChipTest, AControllerRegisterIsReadLowByteThenHighByte)
{
    model().setControllerRegister(0x05, 0xA55A);

    EXPECT_EQ(chip().getTOFControllerRegister(0x05), 0xA55A);
    EXPECT_EQ(frames(), sequence({{sendFrame(4, 4, {0x20, 0x02, 0x81, 0x04})},
                                  {sendFrame(4, 16, {0x46, 0x05, 0x00, 0x00})},
                                  {recvFrame(4, 16, {0x46, 0x05, 0x00, 0x5A})},
                                  {sendFrame(4, 16, {0x46, 0x85, 0x00, 0x00})},
                                  {recvFrame(4, 16, {0x46, 0x85, 0x00, 0xA5})}}));
}

TEST_F(VC0345ChipTest, TheFrameSizeIsSetOnceBeforeTheFirstControllerFrame)
{
    model().setControllerRegister(51, 0x0203);

    chip().setTOFControllerRegister(5, 0x1234);
    chip().setTOFControllerRegister(0x1FB, 0x10001);
    EXPECT_EQ(chip().getTOFControllerFirmwareVersion(), 0x0203);

    EXPECT_EQ(frames(), sequence({frameSizeSetup(),
                                  {sendFrame(4, 16, {0x41, 0x05, 0x34, 0x12})},
                                  controllerWrite(0xFB, 0x0001),
                                  controllerRead(51, 0x0203)}));
}

TEST_F(VC0345ChipTest, StrobesWriteTheirCodeToRegister13PlusOneToSwitchOn)
{
    chip().setStrobe(19);
    chip().resetStrobe(19);
    chip().setStrobe(0);

    EXPECT_EQ(frames(), sequence({frameSizeSetup(),
                                  {sendFrame(4, 16, {0x41, 0x0D, 0x2B, 0x00})},
                                  {sendFrame(4, 16, {0x41, 0x0D, 0x2A, 0x00})},
                                  {sendFrame(4, 16, {0x41, 0x0D, 0x79, 0x00})}}));
}

TEST_F(VC0345ChipTest, StrobesOfAChipWithoutARegisterMapAreInvalidOperationsThatSendNothing)
{
    IO::VC0345Impl withoutMap(nullptr);
    withoutMap.initialize(proxy());
    EXPECT_THROW(withoutMap.setStrobe(19), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(withoutMap.resetStrobeLocked(19), Plugin::InvalidOperationPluginException);
    EXPECT_EQ(frames(), Frames{});
    withoutMap.dispose();
}

class VC0345CommandTest : public VC0345ChipTest, public testing::WithParamInterface<CommandCase>
{};

TEST_P(VC0345CommandTest, APrefixSelectsWhatTheCommandWrites)
{
    const CommandCase& command = GetParam();
    chip().processCommand(uvcCommand(command.prefix, command.address, command.value));
    EXPECT_EQ(controllerWrites(), command.controllerWrites);
}

INSTANTIATE_TEST_SUITE_P(
        Prefixes, VC0345CommandTest,
        testing::Values(
                CommandCase{
                        "ControllerRegister", IO::UVC_PREFIX_CONTROLLER_REGISTER, 7, 0x12345, {{7, 0x2345}}},
                CommandCase{"OddUFramesSwitchStrobe19Off",
                            IO::UVC_PREFIX_CONTROLLER_REGISTER,
                            39,
                            3,
                            {{39, 3}, {13, 0x2A}}},
                CommandCase{"EvenUFramesSwitchStrobe19On",
                            IO::UVC_PREFIX_CONTROLLER_REGISTER,
                            39,
                            4,
                            {{39, 4}, {13, 0x2B}}},
                CommandCase{"StrobeOnWritesTheCodePlusOne",
                            IO::UVC_PREFIX_SET_STROBE_BITS,
                            13,
                            0x78,
                            {{13, 0x79}}},
                CommandCase{
                        "StrobeOffWritesTheCode", IO::UVC_PREFIX_RESET_STROBE_BITS, 13, 0x78, {{13, 0x78}}},
                CommandCase{"BridgeRegisterDoesNothing", IO::UVC_PREFIX_BRIDGE_REGISTER, 0x8102, 5, {}},
                CommandCase{"DACDoesNothing", IO::UVC_PREFIX_DAC, 0, 0x123, {}},
                CommandCase{"ADCDoesNothing", IO::UVC_PREFIX_ADC, 1, 1, {}},
                CommandCase{"ResetFPGADoesNothing", IO::UVC_PREFIX_RESET_FPGA, 1, 1, {}},
                CommandCase{"SyncFPGADoesNothing", IO::UVC_PREFIX_SYNC_FPGA, 1, 1, {}}),
        [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(VC0345ChipTest, MetaCommandsSplitTheirValueOverARegisterPairLowHalfFirst)
{
    struct Meta
    {
        uint32_t id;
        uint8_t low;
        uint8_t high;
    };
    for (const Meta meta : {Meta{1000, 0, 18}, Meta{1001, 3, 19}, Meta{1002, 9, 40}, Meta{1003, 16, 20},
                            Meta{1004, 21, 22}, Meta{1005, 25, 26}, Meta{1006, 28, 29}}) {
        SCOPED_TRACE(meta.id);
        chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, meta.id, 0x00050007));
        EXPECT_EQ(lastWrites(controllerWrites(), 2), (Writes{{meta.low, 7}, {meta.high, 5}}));
    }
}

TEST_F(VC0345ChipTest, UnknownMetaIdsAreConfigurationFailuresThatSendNothing)
{
    const std::vector<std::function<void()>> calls{
            [this] { chip().processMeta(1007, 1); },
            [this] { chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 1007, 1)); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::ConfigurationPluginException& failure) {
            EXPECT_EQ(failure.message(), "invalid meta value 3ef");
        }
    }
    EXPECT_EQ(frames(), Frames{});
}

TEST_F(VC0345ChipTest, CommandsOfOtherKindsInAListAreSkipped)
{
    const auto commands = commandsAroundAnI2CRecord();
    chip().processCommands(&commands);

    EXPECT_EQ(frames(), sequence({frameSizeSetup(), controllerWrite(5, 1), controllerWrite(7, 3)}));
}

TEST_F(VC0345ChipTest, FirmwareAndConfigurationReadsTakeOneROMByteAFrame)
{
    model().fillROM(0x100, std::vector<uint8_t>{0x11, 0x22, 0x33});
    const std::vector<uint8_t> expected{0x11, 0x22, 0x33};
    const Frames reads = sequence({romRead(0x100, 0x11), romRead(0x101, 0x22), romRead(0x102, 0x33)});

    EXPECT_EQ(chip().getUSBBackendFirmware(0x100, 3), expected);
    EXPECT_EQ(frames(), reads);
    std::vector<uint8_t> buffer(3);
    chip().getUSBBackendFirmware(0x100, buffer.data(), 3);
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(frames(), reads);

    EXPECT_EQ(chip().getUSBBackendConfiguration(0x100, 3), expected);
    EXPECT_EQ(frames(), reads);
    buffer.assign(3, 0);
    chip().getUSBBackendConfiguration(0x100, buffer.data(), 3);
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(frames(), reads);
}

TEST_F(VC0345ChipTest, ReadsRunningPastAddress0xFFFFOrEmptyAreRefusedInsteadOfWrapping)
{
    struct Range
    {
        uint32_t start;
        uint32_t length;
    };
    std::vector<uint8_t> buffer(0x10001);
    for (const Range range :
         {Range{0xFFFE, 3}, Range{0x10000, 1}, Range{0, 0x10001}, Range{2, 0xFFFFFFFF}, Range{0x100, 0}}) {
        SCOPED_TRACE(range.start);
        EXPECT_THROW(chip().getUSBBackendFirmware(range.start, buffer.data(), range.length),
                     Plugin::IOPluginException);
        EXPECT_THROW(chip().getUSBBackendFirmware(range.start, range.length), Plugin::IOPluginException);
        EXPECT_THROW(chip().getUSBBackendConfiguration(range.start, buffer.data(), range.length),
                     Plugin::IOPluginException);
        EXPECT_THROW(chip().getUSBBackendConfiguration(range.start, range.length), Plugin::IOPluginException);
    }
    EXPECT_EQ(frames(), Frames{});

    model().fillROM(0xFFFD, std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(chip().getUSBBackendFirmware(0xFFFD, 3), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(VC0345ChipTest, TheFrameSizeIsCachedOnlyOnceItsWriteSucceeded)
{
    model().failNext(FrameDirection::Send, vcUnit, bridgeRegisterSelector, EIO);
    try {
        chip().setTOFControllerRegister(5, 1);
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_THAT(failure.message(), testing::StartsWith("failed to send SET_CUR command"));
    }
    frames();

    chip().setTOFControllerRegister(5, 1);
    EXPECT_EQ(frames(), sequence({frameSizeSetup(), controllerWrite(5, 1)}));
}

} // namespace
} // namespace Kestravion::Test
