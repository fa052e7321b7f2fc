// Tests of the VC0258 chip class against the VC0258 bridge model, through the model back end and a real
// video device proxy: the exact frames of every operation, the cached bridge settings and the commands.
#include "camera-model/VC0258BridgeModel.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0258Impl.h"
#include "device-io/chips/VCChipTestSupport.h"
#include "plugin-framework/PluginException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::FrameDirection;
using CameraModel::recvFrame;
using CameraModel::sendFrame;
using CameraModel::VC0258BridgeModel;
using Memory = VC0258BridgeModel::Memory;

constexpr unsigned int sensorControlSelector = 16;
constexpr unsigned int dmaSelector = 24;
constexpr uint8_t controller = VC0258BridgeModel::controllerWriteAddress;
constexpr uint8_t dac = VC0258BridgeModel::dacAddress;

// The bridge's set-up writes before the first controller write and before the first controller read.
Frames writeSetup()
{
    return sequence({bridgeWrite(0xB439, 1), bridgeWrite(0x8102, 9)});
}

Frames readSetup()
{
    return sequence({bridgeWrite(0xB439, 0), bridgeWrite(0x8102, 9)});
}

// Controller writes go to I2C address 0x21 with two data bytes in byte order 1, reads to 0x23 in byte order
// 0.
Frames controllerWrite(uint8_t address, uint16_t value)
{
    return {sendFrame(vcUnit, sensorControlSelector,
                      {0x43, 0x01, 0x12, address, 0, 0, lowByte(value), highByte(value), 0})};
}

Frames controllerRead(uint8_t address, uint16_t value)
{
    return {sendFrame(vcUnit, sensorControlSelector, {0x46, 0x01, 0x02, address, 0, 0, 0, 0, 0}),
            recvFrame(vcUnit, sensorControlSelector,
                      {0x46, 0x01, 0x02, address, 0, 0, lowByte(value), highByte(value), 0})};
}

Frames dacWrite(uint8_t address, uint16_t value)
{
    return {sendFrame(vcUnit, sensorControlSelector,
                      {0xC1, 0x01, 0x12, address, 0, 0, lowByte(value), highByte(value), 0})};
}

// The 36-byte request and its answer, data from byte 4.
Frames dmaRead(uint16_t address, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> request(36, 0);
    request[0] = 0x50;
    request[1] = lowByte(address);
    request[2] = highByte(address);
    request[3] = static_cast<uint8_t>(data.size());
    std::vector<uint8_t> reply = request;
    std::copy(data.begin(), data.end(), reply.begin() + 4);
    return {sendFrame(vcUnit, dmaSelector, request), recvFrame(vcUnit, dmaSelector, reply)};
}

std::vector<uint8_t> pattern(std::size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t count)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
            bytes.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

class VC0258ChipTest : public VCChipTest<VC0258BridgeModel, IO::VC0258Impl>
{
protected:
    VC0258ChipTest()
        : VCChipTest(std::make_unique<IO::KV170_register_map>())
    {}

    Writes controllerWrites() { return model().deviceRegisterWrites(controller); }
};

TEST_F(VC0258ChipTest, BridgeRegistersAndTheFirmwareVersionUseTheirOwnSelectors)
{
    model().setBridgeRegister(0x00B0, 0x7A);
    model().setFirmwareVersion(0x12345678);

    chip().setUSBBackendRegister(0x1234, 0x56);
    EXPECT_EQ(chip().getUSBBackendRegister(0x00B0), 0x7A);
    EXPECT_EQ(chip().getUSBBackendFirmwareVersion(), 0x12345678u);

    EXPECT_EQ(frames(), sequence({{sendFrame(4, 4, {0x20, 0x34, 0x12, 0x56})},
                                  {sendFrame(4, 4, {0x00, 0xB0, 0x00, 0x00})},
                                  {recvFrame(4, 4, {0x00, 0xB0, 0x00, 0x7A})},
                                  {recvFrame(4, 7, {0x78, 0x56, 0x34, 0x12})}}));
    EXPECT_EQ(model().bridgeRegister(0x1234), 0x56);
}

TEST_F(VC0258ChipTest, TheFirstControllerWriteSetsTheByteOrderAndTheFrameSizeFirst)
{
    chip().setTOFControllerRegister(5, 0x1234);

    EXPECT_EQ(frames(),
              sequence({{sendFrame(4, 4, {0x20, 0x39, 0xB4, 0x01})},
                        {sendFrame(4, 4, {0x20, 0x02, 0x81, 0x09})},
                        {sendFrame(4, 16, {0x43, 0x01, 0x12, 0x05, 0x00, 0x00, 0x34, 0x12, 0x00})}}));
    EXPECT_EQ(model().deviceRegister(controller, 5), 0x1234);
}

TEST_F(VC0258ChipTest, TheByteOrderIsWrittenAgainOnlyWhenItChanges)
{
    model().setDeviceRegister(controller, 3, 0x3344);

    chip().setTOFControllerRegister(1, 0x11);
    chip().setTOFControllerRegister(2, 0x22);
    EXPECT_EQ(chip().getTOFControllerRegister(3), 0x3344);
    chip().setTOFControllerRegister(4, 0x44);

    EXPECT_EQ(frames(), sequence({writeSetup(), controllerWrite(1, 0x11), controllerWrite(2, 0x22),
                                  bridgeWrite(0xB439, 0), controllerRead(3, 0x3344), bridgeWrite(0xB439, 1),
                                  controllerWrite(4, 0x44)}));
}

TEST_F(VC0258ChipTest, ControllerReadsReturnBytes6And7AndTheFirmwareVersionIsRegister33)
{
    model().setDeviceRegister(controller, 33, 0xBEEF);

    EXPECT_EQ(chip().getTOFControllerFirmwareVersion(), 0xBEEF);
    EXPECT_EQ(frames(), sequence({readSetup(), controllerRead(33, 0xBEEF)}));
}

TEST_F(VC0258ChipTest, WritesToRegister29CarryAToggleThatAlternatesUntilReset)
{
    chip().reset();
    chip().writeADCValue(3, 0x40);
    EXPECT_EQ(frames(), sequence({writeSetup(), controllerWrite(30, 0x40), controllerWrite(29, 13)}));

    chip().writeADCValue(3, 0x40);
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 29, 0x20));
    chip().reset();
    chip().writeADCValue(1, 7);
    EXPECT_EQ(frames(),
              sequence({controllerWrite(30, 0x40), controllerWrite(29, 12), controllerWrite(29, 0x21),
                        controllerWrite(30, 7), controllerWrite(29, 5)}));
}

TEST_F(VC0258ChipTest, TheDACGetsOneWordInItsFourRegisters50msApart)
{
    const auto start = std::chrono::steady_clock::now();
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_DAC, 0, 0x123));
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(frames(), sequence({writeSetup(),
                                  {sendFrame(4, 16, {0xC1, 0x01, 0x12, 0x58, 0x00, 0x00, 0x46, 0x82, 0x00})},
                                  dacWrite(0x5A, 0x8246),
                                  dacWrite(0x5C, 0x8246),
                                  dacWrite(0x5E, 0x8246)}));
    EXPECT_GE(elapsed, std::chrono::milliseconds(4 * 50));

    // Only 11 bits of the value reach the DAC.
    chip().configureDAC(0xFFFF);
    EXPECT_EQ(model().deviceRegister(dac, 0x5E), 0x8FFE);
}

TEST_F(VC0258ChipTest, UFramesSwitchStrobe9ByTheParityOfTheCountKeepingTheOtherStrobes)
{
    // Strobe 9 of the map is bit 0x1000 of register 26; another strobe of that register is on already.
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_SET_STROBE_BITS, 26, 0x0001));
    chip().setUFrames(4);
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 18, 3));

    EXPECT_EQ(frames(),
              sequence({writeSetup(), controllerWrite(26, 0x0001), controllerWrite(18, 4),
                        controllerWrite(26, 0x1001), controllerWrite(18, 3), controllerWrite(26, 0x0001)}));
}

struct ModulationFrequencyCase
{
    uint32_t value;
    uint16_t a;
    uint16_t b;
    uint16_t c;
};

void PrintTo(const ModulationFrequencyCase& testCase, std::ostream* stream)
{
    *stream << std::hex << "0x" << testCase.value;
}

class VC0258ModulationFrequencyTest : public VC0258ChipTest,
                                      public testing::WithParamInterface<ModulationFrequencyCase>
{};

TEST_P(VC0258ModulationFrequencyTest, Meta1004WritesTheFrequencysElevenRegisters)
{
    const ModulationFrequencyCase& f = GetParam();
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 1004, f.value));

    const auto value = static_cast<uint16_t>(f.value);
    EXPECT_EQ(frames(), sequence({writeSetup(), controllerWrite(0, value), controllerWrite(1, value),
                                  controllerWrite(47, f.c), controllerWrite(3, 0), controllerWrite(4, f.b),
                                  controllerWrite(5, f.c), controllerWrite(6, f.a), controllerWrite(7, 0),
                                  controllerWrite(8, 0), controllerWrite(9, 0), controllerWrite(10, 0)}));
}

INSTANTIATE_TEST_SUITE_P(TheTwoFrequencies, VC0258ModulationFrequencyTest,
                         testing::Values(ModulationFrequencyCase{0x1E1E, 360, 120, 240},
                                         ModulationFrequencyCase{0x0A0A, 120, 40, 80}),
                         [](const testing::TestParamInfo<ModulationFrequencyCase>& info) {
                             return info.param.value == 0x1E1E ? "Hex1E1E" : "Hex0A0A";
                         });

TEST_F(VC0258ChipTest, MetaCommandsSplitTheirValueOverARegisterPairLowHalfFirst)
{
    struct Meta
    {
        uint32_t id;
        uint8_t low;
        uint8_t high;
    };
    for (const Meta meta : {Meta{1000, 11, 12}, Meta{1001, 13, 14}, Meta{1002, 15, 16}, Meta{1003, 20, 21}}) {
        SCOPED_TRACE(meta.id);
        chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, meta.id, 0x00050007));
        EXPECT_EQ(lastWrites(controllerWrites(), 2), (Writes{{meta.low, 7}, {meta.high, 5}}));
    }
}

TEST_F(VC0258ChipTest, UnknownMetaIdsAndFrequenciesAreConfigurationFailuresThatSendNothing)
{
    const std::vector<std::pair<std::function<void()>, std::string>> cases{
            {[this] { chip().processMeta(1005, 0); }, "invalid meta value 3ed"},
            {[this] { chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 1006, 1)); },
             "invalid meta value 3ee"},
            {[this] { chip().setModFreq(0x1234); }, "invalid modfreq value 1234"},
            {[this] { chip().processMeta(1004, 0x1E1F); }, "invalid modfreq value 1e1f"},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(message);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::ConfigurationPluginException& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
    EXPECT_EQ(frames(), Frames{});
}

class VC0258CommandTest : public VC0258ChipTest, public testing::WithParamInterface<CommandCase>
{};

TEST_P(VC0258CommandTest, APrefixSelectsWhatTheCommandWrites)
{
    const CommandCase& command = GetParam();
    chip().processCommand(uvcCommand(command.prefix, command.address, command.value));
    EXPECT_EQ(controllerWrites(), command.controllerWrites);
    EXPECT_EQ(model().deviceRegisterWrites(dac), Writes{});
}

INSTANTIATE_TEST_SUITE_P(
        Prefixes, VC0258CommandTest,
        testing::Values(
                CommandCase{"BridgeRegisterDoesNothing", IO::UVC_PREFIX_BRIDGE_REGISTER, 0x8102, 5, {}},
                CommandCase{"ControllerRegister",
                            IO::UVC_PREFIX_CONTROLLER_REGISTER,
                            40,
                            0x12345,
                            {{40, 0x2345}}},
                CommandCase{"ADCTakesTheLowBytes", IO::UVC_PREFIX_ADC, 0x102, 0x1FF, {{30, 0xFF}, {29, 9}}},
                CommandCase{"SetStrobeBits", IO::UVC_PREFIX_SET_STROBE_BITS, 27, 0x10003, {{27, 0x0003}}},
                CommandCase{
                        "ResetStrobeBitsOfAnEmptyCache", IO::UVC_PREFIX_RESET_STROBE_BITS, 27, 1, {{27, 0}}},
                CommandCase{"ResetFPGADoesNothing", IO::UVC_PREFIX_RESET_FPGA, 1, 1, {}},
                CommandCase{"SyncFPGADoesNothing", IO::UVC_PREFIX_SYNC_FPGA, 1, 1, {}},
                CommandCase{"SleepDoesNothing", IO::UVC_PREFIX_SLEEP, 10, 10, {}},
                CommandCase{"BoardPinDoesNothing", IO::UVC_PREFIX_BOARD_PIN, 1, 1, {}}),
        [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(VC0258ChipTest, StrobeCommandsSetAndClearBitsOfTheCachedRegister)
{
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_SET_STROBE_BITS, 26, 0x0003));
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_RESET_STROBE_BITS, 26, 0x0001));
    chip().setStrobe(9);
    chip().resetStrobe(9);

    EXPECT_EQ(controllerWrites(), (Writes{{26, 0x0003}, {26, 0x0002}, {26, 0x1002}, {26, 0x0002}}));
}

TEST_F(VC0258ChipTest, StrobesOfAChipWithoutARegisterMapAreInvalidOperationsThatSendNothing)
{
    IO::VC0258Impl withoutMap(nullptr);
    withoutMap.initialize(proxy());
    EXPECT_THROW(withoutMap.setStrobe(9), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(withoutMap.resetStrobeLocked(9), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(withoutMap.processCommand(uvcCommand(IO::UVC_PREFIX_SET_STROBE_BITS, 26, 1)),
                 Plugin::InvalidOperationPluginException);
    EXPECT_THROW(withoutMap.processCommand(uvcCommand(IO::UVC_PREFIX_RESET_STROBE_BITS, 26, 1)),
                 Plugin::InvalidOperationPluginException);
    EXPECT_EQ(frames(), Frames{});
    withoutMap.dispose();
}

TEST_F(VC0258ChipTest, CommandsOfOtherKindsInAListAreSkipped)
{
    const auto commands = commandsAroundAnI2CRecord();
    chip().processCommands(&commands);

    EXPECT_EQ(frames(), sequence({writeSetup(), controllerWrite(5, 1), controllerWrite(7, 3)}));
}

TEST_F(VC0258ChipTest, I2cTransfersWithOneOrTwoDataBytes)
{
    chip().setI2c(0x50, 0x110, 0x1AB, 1, 1, true);
    EXPECT_EQ(chip().getI2c(0x50, 0x10, 1, 1, true), 0xABu);
    chip().setI2c(0x50, 0x11, 0x12345, 1, 2, true);
    EXPECT_EQ(chip().getI2c(0x50, 0x11, 1, 2, false), 0x2345u);

    // One data byte never touches the byte order.
    EXPECT_EQ(frames(),
              sequence({bridgeWrite(0x8102, 9),
                        {sendFrame(4, 16, {0xA1, 0x01, 0x01, 0x10, 0x00, 0x00, 0xAB, 0x00, 0x00})},
                        {sendFrame(4, 16, {0xA0, 0x01, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00})},
                        {recvFrame(4, 16, {0xA0, 0x01, 0x01, 0x10, 0x00, 0x00, 0xAB, 0x00, 0x00})},
                        bridgeWrite(0xB439, 1),
                        {sendFrame(4, 16, {0xA1, 0x01, 0x12, 0x11, 0x00, 0x00, 0x45, 0x23, 0x00})},
                        bridgeWrite(0xB439, 0),
                        {sendFrame(4, 16, {0xA0, 0x01, 0x02, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00})},
                        {recvFrame(4, 16, {0xA0, 0x01, 0x02, 0x11, 0x00, 0x00, 0x45, 0x23, 0x00})}}));
}

TEST_F(VC0258ChipTest, I2cRefusesOtherWidthsBeforeSendingAnything)
{
    struct Widths
    {
        uint8_t addressBytes;
        uint8_t dataBytes;
        const char* message;
    };
    for (const Widths widths :
         {Widths{2, 1, "addressBytes must be equal to 1"}, Widths{0, 2, "addressBytes must be equal to 1"},
          Widths{1, 0, "dataBytes must be equal to 1 or 2"},
          Widths{1, 3, "dataBytes must be equal to 1 or 2"}}) {
        SCOPED_TRACE(widths.message);
        try {
            chip().setI2c(0x50, 1, 1, widths.addressBytes, widths.dataBytes, false);
            ADD_FAILURE() << "setI2c: no exception";
        } catch (const Plugin::IOPluginException& failure) {
            EXPECT_EQ(failure.message(), widths.message);
        }
        try {
            chip().getI2c(0x50, 1, widths.addressBytes, widths.dataBytes, false);
            ADD_FAILURE() << "getI2c: no exception";
        } catch (const Plugin::IOPluginException& failure) {
            EXPECT_EQ(failure.message(), widths.message);
        }
    }
    EXPECT_EQ(frames(), Frames{});
}

TEST_F(VC0258ChipTest, ADMAReadTakesOneTo32Bytes)
{
    const std::vector<uint8_t> bytes = pattern(32, 0x80);
    model().fillMemory(Memory::Firmware, 0x1234, bytes);

    std::array<unsigned char, 33> buffer{};
    for (const unsigned int length : {0u, 33u}) {
        SCOPED_TRACE(length);
        try {
            chip().getDMAData(0x1234, buffer.data(), length);
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::IOPluginException& failure) {
            EXPECT_EQ(failure.message(), "invalid DMA length");
        }
    }
    EXPECT_EQ(frames(), Frames{});

    chip().getDMAData(0x1234, buffer.data(), 32);
    EXPECT_EQ(slice({buffer.begin(), buffer.end()}, 0, 32), bytes);
    EXPECT_EQ(frames(), sequence({bridgeWrite(0x810F, 36), dmaRead(0x1234, bytes)}));
}

TEST_F(VC0258ChipTest, FirmwareAndConfigurationReadsSelectTheirMemoryAndReadIn32ByteBlocks)
{
    const std::vector<uint8_t> firmware = pattern(40, 0x10);
    const std::vector<uint8_t> configuration = pattern(40, 0xA0);
    model().fillMemory(Memory::Firmware, 0x100, firmware);
    model().fillMemory(Memory::Configuration, 0x100, configuration);

    EXPECT_EQ(chip().getUSBBackendFirmware(0x100, 40), firmware);
    std::vector<uint8_t> buffer(40);
    chip().getUSBBackendConfiguration(0x100, buffer.data(), 40);
    EXPECT_EQ(buffer, configuration);

    EXPECT_EQ(frames(),
              sequence({bridgeWrite(0x8112, 0), bridgeWrite(0x810F, 36),
                        dmaRead(0x100, slice(firmware, 0, 32)), dmaRead(0x120, slice(firmware, 32, 8)),
                        bridgeWrite(0x8112, 1), dmaRead(0x100, slice(configuration, 0, 32)),
                        dmaRead(0x120, slice(configuration, 32, 8))}));

    // The other form of each gives the same bytes.
    chip().getUSBBackendFirmware(0x100, buffer.data(), 40);
    EXPECT_EQ(buffer, firmware);
    EXPECT_EQ(chip().getUSBBackendConfiguration(0x100, 40), configuration);
}

TEST_F(VC0258ChipTest, ReadsRunningPastAddress0xFFFFOrEmptyAreRefusedInsteadOfWrapping)
{
    struct Range
    {
        uint32_t start;
        uint32_t length;
    };
    std::vector<uint8_t> buffer(0x10001);
    for (const Range range : {Range{0xFFF0, 40}, Range{0xFFFF, 2}, Range{0x10000, 1}, Range{0, 0x10001},
                              Range{2, 0xFFFFFFFF}, Range{0x100, 0}}) {
        SCOPED_TRACE(range.start);
        const std::vector<std::function<void()>> reads{
                [&] { chip().getUSBBackendFirmware(range.start, buffer.data(), range.length); },
                [&] { chip().getUSBBackendFirmware(range.start, range.length); },
                [&] { chip().getUSBBackendConfiguration(range.start, buffer.data(), range.length); },
                [&] { chip().getUSBBackendConfiguration(range.start, range.length); },
        };
        for (const auto& read : reads)
            EXPECT_THROW(read(), Plugin::IOPluginException);
    }
    EXPECT_EQ(frames(), Frames{});

    // The last bytes of a memory can be read.
    const std::vector<uint8_t> end = pattern(32, 1);
    model().fillMemory(Memory::Firmware, 0xFFE0, end);
    EXPECT_EQ(chip().getUSBBackendFirmware(0xFFE0, 32), end);
}

TEST_F(VC0258ChipTest, ABridgeSettingIsCachedOnlyOnceItsWriteSucceeded)
{
    // The first bridge register write of each transfer fails: the byte order, the frame size, the DMA size.
    model().failNext(FrameDirection::Send, vcUnit, bridgeRegisterSelector, EIO);
    EXPECT_THROW(chip().setTOFControllerRegister(5, 1), Plugin::IOPluginException);
    model().failNext(FrameDirection::Send, vcUnit, bridgeRegisterSelector, EIO);
    EXPECT_THROW(chip().setI2c(0x50, 1, 2, 1, 1, false), Plugin::IOPluginException);
    std::array<unsigned char, 4> buffer{};
    model().failNext(FrameDirection::Send, vcUnit, bridgeRegisterSelector, EIO);
    EXPECT_THROW(chip().getDMAData(0, buffer.data(), 4), Plugin::IOPluginException);
    frames();

    chip().setTOFControllerRegister(5, 1);
    chip().getDMAData(0, buffer.data(), 4);
    EXPECT_EQ(frames(), sequence({writeSetup(), controllerWrite(5, 1), bridgeWrite(0x810F, 36),
                                  dmaRead(0, {0, 0, 0, 0})}));
}

TEST_F(VC0258ChipTest, TransferFailuresReachTheCallerUnchanged)
{
    model().failNext(FrameDirection::Recv, vcUnit, sensorControlSelector, EIO);
    try {
        chip().getTOFControllerRegister(5);
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_THAT(failure.message(), testing::StartsWith("failed to send GET_CUR command"));
    }
}

TEST_F(VC0258ChipTest, LockedReadsOfBothMemoriesDoNotMixWhenRunTogether)
{
    const std::vector<uint8_t> firmware = pattern(64, 0x00);
    const std::vector<uint8_t> configuration = pattern(64, 0x80);
    model().fillMemory(Memory::Firmware, 0, firmware);
    model().fillMemory(Memory::Configuration, 0, configuration);

    constexpr int rounds = 10;
    int firmwareMismatches = 0;
    int configurationMismatches = 0;
    std::thread firmwareReader([&] {
        for (int i = 0; i < rounds; ++i)
            firmwareMismatches += chip().getUSBBackendFirmwareLocked(0, 64) != firmware;
    });
    std::thread configurationReader([&] {
        std::vector<uint8_t> buffer(64);
        for (int i = 0; i < rounds; ++i) {
            chip().getUSBBackendConfigurationLocked(0, buffer.data(), 64);
            configurationMismatches += buffer != configuration;
        }
    });
    firmwareReader.join();
    configurationReader.join();

    EXPECT_EQ(firmwareMismatches, 0);
    EXPECT_EQ(configurationMismatches, 0);
}

} // namespace
} // namespace Kestravion::Test
