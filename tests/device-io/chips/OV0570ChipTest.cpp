// Tests of the OV0570 chip object's operations (ADC, strobes, meta commands, FPGA, EEPROM, command lists)
// against the frames the bridge model logs.
#include "device-io/chips/OV0570ChipTestSupport.h"

#include "camera-model/BridgeModel.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::recvFrame;

// These alias the registers the test chip is constructed with, so the expected frames follow
// testCommandRegisters if its values change.
constexpr uint32_t firmwareRegister = testCommandRegisters.firmwareVersionRegister;
constexpr uint32_t adcData = testCommandRegisters.adcDataRegister;
constexpr uint32_t adcControl = testCommandRegisters.adcControlRegister;
constexpr uint32_t gpioStatus = testCommandRegisters.gpioStatusRegister;

// Consecutive values make each byte tell its own position, so a block that is swapped, shifted or
// repeated shows up in a comparison. The count wraps after 0xFF; 70 bytes from 0x40 end at 0x85,
// so the runs used here hold no duplicates.
std::vector<uint8_t> countingBytes(std::size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Fixture for tests that expect exact frame lists. The control information is already read when a
// test body begins, so frames() holds just what the tested operation sent.
class OV0570OperationTest : public OV0570ChipTest
{
protected:
    void SetUp() override
    {
        // The order matters: start() creates and binds the chip that readControlInformation()
        // uses, and the latter ends by clearing the logged frames.
        start();
        readControlInformation();
    }
};

TEST_F(OV0570OperationTest, ADCToggleStartsAtOneAlternatesAndResets)
{
    // Each write sends the data register first and then the control register. The control value is
    // the channel times 4 plus the toggle: channel 2 gives 8 + 1 = 9 and then 8 + 0 = 8, and
    // channel 3 after the reset gives 12 + 1 = 13.
    chip().writeADCValue(2, 0x0123);
    chip().writeADCValue(2, 0x0456);
    chip().reset();
    chip().writeADCValue(3, 0x0789);
    EXPECT_EQ(frames(),
              (Frames{tofWrite(adcData, 0x0123), tofWrite(adcControl, 9), tofWrite(adcData, 0x0456),
                      tofWrite(adcControl, 8), tofWrite(adcData, 0x0789), tofWrite(adcControl, 13)}));
}

TEST_F(OV0570OperationTest, StrobesSwitchTheirBitsInTheCachedRegister)
{
    // KV170v2 strobes 0 and 1 share register 75 (bits 0x0002 and 0x0001).
    chip().setStrobe(0);
    chip().setStrobeLocked(1);
    // Clearing strobe 0 must leave its neighbour's bit alone: 0x0003 without 0x0002 is 0x0001.
    // Every write carries the whole register, so the cached value has to hold the bits of both
    // strobes.
    chip().resetStrobeLocked(0);
    // The cached value is masked to the strobe's own bit, so two strobes of one register give
    // different results. The frame list below has no reads, which shows that the values come from
    // the cache and not from the device.
    EXPECT_EQ(chip().getStrobeCachedValue(1), 0x0001);
    EXPECT_EQ(chip().getStrobeCachedValue(0), 0x0000);
    EXPECT_EQ(frames(), (Frames{tofWrite(75, 0x0002), tofWrite(75, 0x0003), tofWrite(75, 0x0001)}));
}

TEST_F(OV0570OperationTest, ModulationFrequencyWritesItsElevenRegisters)
{
    // This id doesn't split its value into halves like the ids in MetaCase: 0x1E1E goes whole to
    // registers 0 and 1, and the other nine values are set by the chip code. The comparison also
    // fixes the order, with register 47 written between 1 and 3.
    chip().processMeta(1005, 0x1E1E);
    EXPECT_EQ(frames(), (Frames{tofWrite(0, 0x1E1E), tofWrite(1, 0x1E1E), tofWrite(47, 240), tofWrite(3, 0),
                                tofWrite(4, 120), tofWrite(5, 240), tofWrite(6, 360), tofWrite(7, 0),
                                tofWrite(8, 0), tofWrite(9, 0), tofWrite(10, 0)}));
}

// One meta id whose 32-bit value is split over two 16-bit registers. Id 1005 is missing from the
// cases because it writes eleven registers and has a test of its own.
struct MetaCase
{
    uint32_t id;
    uint32_t lowRegister;
    uint32_t highRegister;

    // GoogleTest finds this function by argument-dependent lookup and prints its text for a
    // failing case, where it would otherwise dump the bytes of the struct.
    friend void PrintTo(const MetaCase& meta, std::ostream* stream) { *stream << "meta " << meta.id; }
};

class OV0570MetaTest : public OV0570OperationTest, public testing::WithParamInterface<MetaCase>
{};

TEST_P(OV0570MetaTest, LowHalfGoesToTheFirstRegisterThenHighHalfToTheSecond)
{
    // The two halves differ, 7 low and 5 high, so swapped registers or a swapped order would fail.
    // The command takes the controller register prefix, which thus serves both meta ids and plain
    // register addresses.
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, GetParam().id, 0x00050007));
    EXPECT_EQ(frames(), (Frames{tofWrite(GetParam().lowRegister, 7), tofWrite(GetParam().highRegister, 5)}));
}

INSTANTIATE_TEST_SUITE_P(Ids, OV0570MetaTest,
                         testing::Values(MetaCase{1000, 11, 12}, MetaCase{1001, 13, 14},
                                         MetaCase{1002, 15, 16}, MetaCase{1003, 20, 21},
                                         MetaCase{1004, 48, 49}, MetaCase{1006, 51, 74}),
                         [](const testing::TestParamInfo<MetaCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique within the suite, so each id may
                             // appear once.
                             return std::to_string(info.param.id);
                         });

TEST_F(OV0570OperationTest, MetaIdWithoutRegistersIsRefused)
{
    // 1007 is the first id after the known ones. It must be refused before anything is sent, and
    // not be taken for a plain register address as 999 is.
    EXPECT_THROW(chip().processMeta(1007, 1), Plugin::ArgumentPluginException);
    EXPECT_TRUE(frames().empty());
}

// syncFPGA polls the firmware version register: once, then up to four times two reads while the status does
// not match 0x2000 under 0xB000; it succeeds when the last status matches 0x2000 under 0xF000.
struct SyncCase
{
    // Also used as the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    // The values that successive reads of the version register return, in order.
    std::vector<uint32_t> statuses;
    int reads;
    bool synced;

    friend void PrintTo(const SyncCase& sync, std::ostream* stream) { *stream << sync.name; }
};

class OV0570SyncTest : public OV0570OperationTest, public testing::WithParamInterface<SyncCase>
{};

TEST_P(OV0570SyncTest, PollsTheStatusRegister)
{
    // Entry 1 is the TOF controller and entry 0 the USB back end, as in the frame helpers'
    // constants.
    model().queueRegisterReads(1, firmwareRegister, GetParam().statuses);
    if (GetParam().synced) {
        chip().processCommand(uvcCommand(IO::UVC_PREFIX_SYNC_FPGA, 0, 0));
    } else {
        // A try block instead of EXPECT_THROW, because the message is checked too. FAIL() returns
        // from the test body, so the read count below is checked only when the expected exception
        // type was caught.
        try {
            chip().processCommand(uvcCommand(IO::UVC_PREFIX_SYNC_FPGA, 0, 0));
            FAIL() << "no exception";
        } catch (const Plugin::IOPluginException& failure) {
            EXPECT_EQ(failure.message(), "failed to sync with FPGA");
        }
    }
    // The count pins the polling scheme. For SyncedOnTheSecondRound it is one first read, two in
    // round one and two in round two, the last of which returns 0x2001: 5 in all. Without a match
    // it is 1 + 4 * 2 = 9.
    EXPECT_EQ(model().registerReads(1, firmwareRegister), GetParam().reads);
    // Synchronising only reads from the controller; a write here would change its state.
    EXPECT_TRUE(model().registerWrites(1).empty());
}

// 0x2ABC gives 0x2000 under both masks, so one read is enough. 0x6000 gives 0x2000 under 0xB000,
// which ignores bit 14, but stays 0x6000 under 0xF000, so the loop ends after one read and the
// call still fails.
INSTANTIATE_TEST_SUITE_P(
        Statuses, OV0570SyncTest,
        testing::Values(SyncCase{"SyncedAtOnce", {0x2ABC}, 1, true},
                        SyncCase{"SyncedOnTheSecondRound", {0x0000, 0x0000, 0x0000, 0x0000, 0x2001}, 5, true},
                        SyncCase{"NeverSynced", {}, 9, false},
                        // 0x6000 ends the loop (0x2000 under 0xB000) but fails the final test.
                        SyncCase{"LoopPatternWithoutFinalPattern", {0x6000}, 1, false}),
        [](const testing::TestParamInfo<SyncCase>& info) { return info.param.name; });

TEST_F(OV0570OperationTest, ResetFPGAWaitsForGPIO3)
{
    // GPIO3 is bit 3, value 0x0008. The second status has only bit 2 set, so it shows that the
    // wait tests that one bit and not for any nonzero status.
    model().queueRegisterReads(0, gpioStatus, {0x0000, 0x0004, 0x0008});
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_RESET_FPGA, 0, 0));
    EXPECT_EQ(model().registerReads(0, gpioStatus), 3);
    // Each registerRead is a pair of frames, the request and the echo, and sequence() joins the
    // three pairs into one list.
    EXPECT_EQ(frames(), sequence({registerRead(usbBackend, gpioStatus, 0x0000),
                                  registerRead(usbBackend, gpioStatus, 0x0004),
                                  registerRead(usbBackend, gpioStatus, 0x0008)}));
}

TEST_F(OV0570OperationTest, ResetFPGAWithoutGPIO3OnlyWarns)
{
    // The log has to exist before resetFPGA() runs, or the warning would not be caught.
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    chip().resetFPGA();
    // The wait is bounded: after ten reads without the bit the call warns and returns normally, so
    // a caller gets no exception to tell it that the pin stayed low.
    EXPECT_EQ(model().registerReads(0, gpioStatus), 10);
    EXPECT_TRUE(model().registerWrites(0).empty());
    EXPECT_THAT(log.warnings(), testing::ElementsAre("Didn't get GPIO3 high! Missing HW tweak?"));
    EXPECT_TRUE(log.releaseAndSeeClosingBanner()) << "the warning kept a logger reference";
}

TEST_F(OV0570OperationTest, TOFControllerFirmwareVersionReadsItsRegister)
{
    model().setRegister(1, firmwareRegister, 0x2104);
    // Both variants read the device on each call, as the two request and echo pairs below show;
    // the version is not cached.
    EXPECT_EQ(chip().getTOFControllerFirmwareVersion(), 0x2104);
    EXPECT_EQ(chip().getTOFControllerFirmwareVersionLocked(), 0x2104);
    EXPECT_EQ(frames(), sequence({registerRead(tofController, firmwareRegister, 0x2104),
                                  registerRead(tofController, firmwareRegister, 0x2104)}));
}

TEST_F(OV0570OperationTest, CommandPrefixesReachTheirTargets)
{
    // Six commands make seven frames, since the ADC command writes data and control. Values are
    // cut to 16 bits: 0x10005 is sent as 0x0005 and 0x18000 as 0x8000. The strobe commands build
    // on the cached register 26: 0x8000, then 0x8001 with bit 0 added, then 0x0001 once 0x8000 is
    // cleared. ADC channel 1 gives the control value 1 * 4 + 1 = 5.
    const IO::XUInterface::CommandList commands = {
            uvcCommand(IO::UVC_PREFIX_BRIDGE_REGISTER, 0x0102, 0x0304),
            uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 999, 0x10005),
            uvcCommand(IO::UVC_PREFIX_ADC, 1, 0x0200),
            uvcCommand(IO::UVC_PREFIX_SET_STROBE_BITS, 26, 0x18000),
            uvcCommand(IO::UVC_PREFIX_SET_STROBE_BITS, 26, 0x0001),
            uvcCommand(IO::UVC_PREFIX_RESET_STROBE_BITS, 26, 0x8000),
    };
    chip().processCommands(&commands);
    EXPECT_EQ(frames(), (Frames{registerWrite(usbBackend, 0x0102, 0x0304), tofWrite(999, 0x0005),
                                tofWrite(adcData, 0x0200), tofWrite(adcControl, 5), tofWrite(26, 0x8000),
                                tofWrite(26, 0x8001), tofWrite(26, 0x0001)}));
}

TEST_F(OV0570OperationTest, SystemStateAndInertPrefixesSendNothing)
{
    // A system state request is the one kind accepted here besides UVC commands, and it is
    // skipped. The prefix value 200 shows that an unknown prefix is passed over without an
    // exception, unlike an unknown meta id.
    const IO::XUInterface::CommandList commands = {
            Utils::makeCounted<IO::setSystemStateRequest>(),   uvcCommand(IO::UVC_PREFIX_DAC, 5, 6),
            uvcCommand(IO::UVC_PREFIX_SLEEP, 100, 0),          uvcCommand(IO::UVC_PREFIX_BOARD_PIN, 1, 1),
            uvcCommand(static_cast<IO::UVCPrefix>(200), 1, 1),
    };
    chip().processCommands(&commands);
    EXPECT_TRUE(frames().empty());
}

// A command of another kind is never read as a UVC command.
TEST_F(OV0570OperationTest, CommandOfAnotherKindIsRefusedUnsent)
{
    // The refused command stands first and a valid one follows, so an empty frame log proves that
    // the exception stops the list and the second command is not sent.
    const IO::XUInterface::CommandList commands = {
            Utils::makeCounted<IO::setI2CRegisterRequest>(0x50, 1, 2, 1, 1),
            uvcCommand(IO::UVC_PREFIX_BRIDGE_REGISTER, 1, 2),
    };
    try {
        chip().processCommands(&commands);
        FAIL() << "no exception";
    } catch (const Plugin::ArgumentPluginException& failure) {
        EXPECT_EQ(failure.message(), "command of type 32 is not a UVC command");
    }
    // A null command is refused with the same exception type instead of being dereferenced.
    EXPECT_THROW(chip().processCommand(Utils::SmartPtr<IO::xuRequest>()), Plugin::ArgumentPluginException);
    EXPECT_TRUE(frames().empty());
}

TEST_F(OV0570OperationTest, EEPROMWriteSendsThirtyTwoByteBlocksBetweenStartAndEnd)
{
    // 70 bytes make two full blocks of 32 and a last one of 6, so the short block is covered. The
    // range sent is inclusive and low byte first: 0x0100 + 70 - 1 = 0x0145, sent as 0x45, 0x01.
    const std::vector<uint8_t> data = countingBytes(70, 0x40);
    chip().setUSBBackendFirmware(0x0100, data.data(), static_cast<uint32_t>(data.size()));

    // Builds the expected frame of one data block: the leading 7, then the data, then zeros up to
    // the fixed frame size. The short last block is padded too, yet its padding must not reach the
    // EEPROM.
    auto block = [&](std::size_t offset, std::size_t count) {
        std::vector<uint8_t> bytes = {7};
        bytes.insert(bytes.end(), data.begin() + offset, data.begin() + offset + count);
        bytes.resize(OV0570BridgeModel::eepromFrameSize, 0);
        return CameraModel::sendFrame(ovUnit, 3, bytes);
    };
    // The first range frame has end 0 and is a query. The reply repeats the start and gives the
    // distance from it to the last writable address, low byte first: 0xFFFF - 0x0100 = 0xFEFF.
    // Only then does the real range go out, followed by 6, the blocks and 9.
    EXPECT_EQ(frames(), (Frames{eepromSend({1, 0x00, 0x01, 0x00, 0x00}), eepromRecv({0x00, 0x01, 0xFF, 0xFE}),
                                eepromSend({1, 0x00, 0x01, 0x45, 0x01}), eepromSend({6}), block(0, 32),
                                block(32, 32), block(64, 6), eepromSend({9})}));
    EXPECT_EQ(model().eeprom(0x0100, 70), data);
    // The bytes just before and just after the range must still hold 0xFF, which catches an end
    // address off by one and padding written as data.
    EXPECT_EQ(model().eeprom(0x00FF, 1), std::vector<uint8_t>{0xFF});
    EXPECT_EQ(model().eeprom(0x0146, 1), std::vector<uint8_t>{0xFF});
}

TEST_F(OV0570OperationTest, EEPROMReadQueriesThenReadsBlocks)
{
    // 40 bytes need a second, partly filled block, and the 40-byte buffer must receive the 8 bytes
    // of that block without its padding.
    const std::vector<uint8_t> data = countingBytes(40, 0x10);
    model().loadEEPROM(0x0200, data);
    std::vector<uint8_t> buffer(40);
    chip().getUSBBackendFirmwareLocked(0x0200, buffer.data(), 40);
    EXPECT_EQ(buffer, data);

    std::vector<uint8_t> first = {3};
    first.insert(first.end(), data.begin(), data.begin() + 32);
    std::vector<uint8_t> second = {3};
    second.insert(second.end(), data.begin() + 32, data.end());
    // Reading queries from address 0, so the first reply is 0xFFFF. The range 0x0200 to 0x0227 is
    // then sent and its own reply, 0xFFFF - 0x0200 = 0xFDFF, is read as well. A single send of 3
    // is followed by both block receives, and 5 ends the transfer.
    EXPECT_EQ(frames(), (Frames{eepromSend({1, 0, 0, 0, 0}), eepromRecv({0, 0, 0xFF, 0xFF}),
                                eepromSend({1, 0x00, 0x02, 0x27, 0x02}), eepromRecv({0x00, 0x02, 0xFF, 0xFD}),
                                eepromSend({2}), eepromSend({3}),
                                recvFrame(ovUnit, 3,
                                          [&] {
                                              first.resize(OV0570BridgeModel::eepromFrameSize, 0);
                                              return first;
                                          }()),
                                recvFrame(ovUnit, 3,
                                          [&] {
                                              second.resize(OV0570BridgeModel::eepromFrameSize, 0);
                                              return second;
                                          }()),
                                eepromSend({5})}));
}

TEST_F(OV0570OperationTest, ConfigurationAndFirmwareShareTheEEPROM)
{
    // 33 bytes are one more than a block holds, so the last byte, 0xA0 at 0x1020, travels in a
    // second block.
    const std::vector<uint8_t> data = countingBytes(33, 0x80);
    chip().setUSBBackendConfigurationLocked(0x1000, data.data(), 33);
    // Written through the configuration call and read back through the firmware call: both use the
    // same addresses with no offset between them, so the two areas can overwrite each other. A
    // byte's value is 0x80 plus its offset, so 0x1010 reads 0x90.
    EXPECT_EQ(chip().getUSBBackendFirmware(0x1000, 33), data);
    EXPECT_EQ(chip().getUSBBackendConfiguration(0x1010, 4), (std::vector<uint8_t>{0x90, 0x91, 0x92, 0x93}));
    EXPECT_EQ(chip().getUSBBackendConfigurationLocked(0x1020, 1), (std::vector<uint8_t>{0xA0}));
    std::vector<uint8_t> buffer(2);
    chip().getUSBBackendConfigurationLocked(0x1000, buffer.data(), 2);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0x80, 0x81}));
}

// One range that must be refused. The write flag picks the call, and lastWritable sets what the
// model reports as its limit.
struct EEPROMFailureCase
{
    std::string name;
    bool write;
    uint16_t lastWritable;
    uint32_t start;
    uint32_t length;
    std::string message;
    // The frames sent before the failure: none, or the range and the query.
    bool queried;

    friend void PrintTo(const EEPROMFailureCase& failure, std::ostream* stream) { *stream << failure.name; }
};

class OV0570EEPROMFailureTest : public OV0570OperationTest,
                                public testing::WithParamInterface<EEPROMFailureCase>
{};

TEST_P(OV0570EEPROMFailureTest, RefusesTheRange)
{
    const EEPROMFailureCase& failure = GetParam();
    // Set before the call, because the chip asks the model for this limit during the transfer and
    // compares the range with it.
    model().setLastWritableAddress(failure.lastWritable);
    // Never more than the EEPROM holds: a refused length must not reach the buffer at all.
    std::vector<uint8_t> buffer(std::min<uint32_t>(failure.length, OV0570BridgeModel::eepromSize));
    try {
        // The full length goes to the chip although the buffer may be shorter, so the range check
        // must come before any access to the buffer.
        if (failure.write)
            chip().setUSBBackendFirmware(failure.start, buffer.data(), failure.length);
        else
            chip().getUSBBackendFirmware(failure.start, buffer.data(), failure.length);
        FAIL() << "no exception";
    } catch (const Plugin::IOPluginException& exception) {
        EXPECT_EQ(exception.message(), failure.message);
    }
    const Frames seen = frames();
    // Two frames are the query and its reply. A bad start is refused without asking the device,
    // while a bad length can be judged only once the limit is known.
    EXPECT_EQ(seen.size(), failure.queried ? 2u : 0u);
    // The buffer holds zeros and the untouched EEPROM holds 0xFF, so even one byte written by a
    // refused call would show.
    EXPECT_EQ(model().eeprom(0, OV0570BridgeModel::eepromSize),
              std::vector<uint8_t>(OV0570BridgeModel::eepromSize, 0xFF));
}

// Ends are inclusive: 0x0FF0 + 0x20 - 1 = 0x100F lies past 0x0FFF, and 0x8001 bytes from 0 end at
// 0x8000, one past 0x7FFF. The read message names the last writable address in decimal, 32767 or
// 65535, whatever the start; the write message names no limit.
INSTANTIATE_TEST_SUITE_P(
        Ranges, OV0570EEPROMFailureTest,
        testing::Values(
                EEPROMFailureCase{"WriteStartTooHigh", true, 0xFFFF, 0xFFFF, 1,
                                  "startAddress must be less than 0xFFFF", false},
                EEPROMFailureCase{"ReadStartTooHigh", false, 0xFFFF, 0x10000, 1,
                                  "startAddress must be less than 0xFFFF", false},
                EEPROMFailureCase{"WritePastTheWritableSize", true, 0x0FFF, 0x0FF0, 0x20,
                                  "length is out of range", true},
                EEPROMFailureCase{"ReadPastTheWritableSize", false, 0x7FFF, 0, 0x8001,
                                  "length is out of range should be less than 32767", true},
                // The frames carry 16-bit addresses: a range past the EEPROM's end would wrap to its start.
                EEPROMFailureCase{"ReadPastTheEnd", false, 0xFFFF, 0xFFF0, 0x20,
                                  "length is out of range should be less than 65535", true},
                EEPROMFailureCase{"EmptyWriteAtZero", true, 0xFFFF, 0, 0, "length is out of range", true},
                // An empty range would name a reversed range (end below start) wherever it starts.
                EEPROMFailureCase{"EmptyWriteAfterZero", true, 0xFFFF, 0x0100, 0, "length is out of range",
                                  true},
                EEPROMFailureCase{"EmptyRead", false, 0xFFFF, 0x0100, 0,
                                  "length is out of range should be less than 65535", true},
                // start + length - 1 wraps round to 0, which would pass a check of the range's end.
                EEPROMFailureCase{"WriteLengthWrappingRound", true, 0xFFFF, 2, 0xFFFFFFFF,
                                  "length is out of range", true},
                EEPROMFailureCase{"ReadLengthWrappingRound", false, 0xFFFF, 2, 0xFFFFFFFF,
                                  "length is out of range should be less than 65535", true}),
        [](const testing::TestParamInfo<EEPROMFailureCase>& info) { return info.param.name; });

// Uses the base fixture, since the chip must be built without a register map and command registers
// and the control information must not be read in advance.
TEST_F(OV0570ChipTest, WithoutRegisterMapOrCommandRegistersTheirOperationsAreInvalid)
{
    start(std::make_shared<OV0570BridgeModel>(), {}, std::make_unique<IO::OV0570Impl>());
    EXPECT_THROW(chip().setStrobe(0), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(chip().getStrobeCachedValue(0), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(chip().writeADCValue(0, 0), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(chip().syncFPGA(), Plugin::InvalidOperationPluginException);
    EXPECT_THROW(chip().processCommand(uvcCommand(IO::UVC_PREFIX_SET_STROBE_BITS, 26, 1)),
                 Plugin::InvalidOperationPluginException);
    EXPECT_THROW(chip().processCommand(uvcCommand(IO::UVC_PREFIX_RESET_FPGA, 0, 0)),
                 Plugin::InvalidOperationPluginException);
    // Each refusal comes before any traffic; not even the control information has been requested
    // yet.
    EXPECT_TRUE(frames().empty());

    // Plain register writes and meta commands need neither the map nor the command registers, so
    // they still work on such a chip.
    chip().setTOFControllerRegister(1, 2);
    chip().processCommand(uvcCommand(IO::UVC_PREFIX_CONTROLLER_REGISTER, 1005, 1));
    // The first register access brings two extra frames, which readControlInformation() clears
    // away in the other fixture. Then come one frame for the plain write and eleven for meta id
    // 1005.
    EXPECT_EQ(frames().size(), 2u + 1u + 11u);
}

} // namespace
} // namespace Kestravion::Test
