// Tests of the OV0570 chip object's control information, device table and register frames, against the
// frames the bridge model logs.
#include "device-io/chips/OV0570ChipTestSupport.h"

#include "camera-model/BridgeModel.h"
#include "plugin-framework/PluginException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::FrameDirection;
using CameraModel::lenFrame;
using CameraModel::recvFrame;
using Device = OV0570BridgeModel::Device;

// The default model's control information, laid out as the bridge sends it.
const std::vector<uint8_t> defaultControlInformation = {
        0x01,                   // header byte
        0x01, 0x02, 0x03, 0x04, // USB back-end firmware version
        0x70, 0x05,             // word
        0x00,                   // not used
        0x00, 0x01, 0x00, 0x02, // two words
        0x50, 0x00, 0x00,       // entry 0: 16-bit address and data, address 0
        0x02,                   // two further entries
        0x51, 0x00, 0x21, 0x00, // TOF controller: 16-bit address and data, flag, 0x0021
        0x01, 0x97, 0x11, 0x01, // RGB sensor: 8-bit address and data, flag, 0x9711
};

std::shared_ptr<OV0570BridgeModel> modelWith(std::vector<Device> devices)
{
    return std::make_shared<OV0570BridgeModel>(OV0570BridgeModel::Header{}, std::move(devices));
}

std::vector<uint8_t> padded(std::vector<uint8_t> bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

TEST_F(OV0570ChipTest, ReadsTheControlInformationOnceWithTheLengthTheDeviceGives)
{
    start();
    EXPECT_EQ(chip().getUSBBackendFirmwareVersion(), 0x01020304u);
    EXPECT_EQ(frames(), (Frames{lenFrame(ovUnit, 1, 24), recvFrame(ovUnit, 1, defaultControlInformation)}));

    chip().setTOFControllerRegister(0x10, 0x1234);
    chip().getUSBBackendFirmwareVersion();
    EXPECT_EQ(frames(), (Frames{tofWrite(0x10, 0x1234)}));
}

TEST_F(OV0570ChipTest, FirmwareVersionPutsTheFirstByteHighest)
{
    OV0570BridgeModel::Header header;
    header.firmwareVersion = {0xA1, 0xB2, 0xC3, 0xD4};
    start(std::make_shared<OV0570BridgeModel>(header, std::vector<Device>{Device{1, 1, false, 0, 0}}));
    EXPECT_EQ(chip().getUSBBackendFirmwareVersion(), 0xA1B2C3D4u);
    EXPECT_EQ(chip().getUSBBackendFirmwareVersionLocked(), 0xA1B2C3D4u);
}

// Without a usable length the chip reads 64 bytes; the driver of this test lets any size through.
TEST_F(OV0570ChipTest, LengthOfZeroMakesASixtyFourByteRead)
{
    auto model = std::make_shared<OV0570BridgeModel>();
    model->reportControlInformationLength(0);
    start(model, ModelTransport{.checkSizes = false});
    chip().setTOFControllerRegister(1, 2);
    EXPECT_EQ(frames(),
              (Frames{lenFrame(ovUnit, 1, 0), recvFrame(ovUnit, 1, padded(defaultControlInformation, 64)),
                      tofWrite(1, 2)}));
}

TEST_F(OV0570ChipTest, FailedLengthQueryMakesASixtyFourByteRead)
{
    auto model = std::make_shared<OV0570BridgeModel>();
    model->failNext(FrameDirection::Len, ovUnit, 1, EIO);
    start(model, ModelTransport{.checkSizes = false});
    chip().setTOFControllerRegister(1, 2);
    const Frames seen = frames();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].direction, FrameDirection::Len);
    EXPECT_EQ(seen[0].error, EIO);
    EXPECT_EQ(seen[1], recvFrame(ovUnit, 1, padded(defaultControlInformation, 64)));
    EXPECT_EQ(seen[2], tofWrite(1, 2));
}

// On kernels without the length query the chip probes sizes; the driver refuses every size but the
// control's own, so the camera sees only the read that fits.
TEST_F(OV0570ChipTest, ProbesSizesWhenTheBackEndCannotAskForTheLength)
{
    start(std::make_shared<OV0570BridgeModel>(), ModelTransport{.kernelRelease = "2.6.32"});
    EXPECT_EQ(chip().getTOFControllerRegister(7), 0);
    EXPECT_EQ(frames(), sequence({{recvFrame(ovUnit, 1, defaultControlInformation)},
                                  registerRead(tofController, 7, 0)}));
}

TEST_F(OV0570ChipTest, ProbingThatFindsNoSizeReportsTheLastAttemptsFailure)
{
    auto model = std::make_shared<OV0570BridgeModel>();
    // 70 bytes: none of the probed sizes.
    model->setControlInformation(padded(defaultControlInformation, 70));
    start(model, ModelTransport{.kernelRelease = "2.6.32"});
    try {
        chip().setTOFControllerRegister(1, 2);
        FAIL() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_THAT(failure.message(), testing::StartsWith("failed to send GET_CUR command ("));
    }
    EXPECT_TRUE(frames().empty());

    // Unread information is read again by the next operation.
    model->setControlInformation(defaultControlInformation);
    chip().setTOFControllerRegister(1, 2);
    EXPECT_EQ(frames(), (Frames{recvFrame(ovUnit, 1, defaultControlInformation), tofWrite(1, 2)}));
}

// The device's entry count is bounded by the bytes it sent.
TEST_F(OV0570ChipTest, DeviceTableAnnouncingMoreEntriesThanItHoldsIsRefused)
{
    auto model = std::make_shared<OV0570BridgeModel>();
    std::vector<uint8_t> information = defaultControlInformation;
    information[15] = 5;
    model->setControlInformation(information);
    start(model);
    EXPECT_THROW(chip().setTOFControllerRegister(1, 2), Plugin::IOPluginException);
    EXPECT_EQ(frames(), (Frames{lenFrame(ovUnit, 1, 24), recvFrame(ovUnit, 1, information)}));

    model->setControlInformation(defaultControlInformation);
    chip().setTOFControllerRegister(1, 2);
    EXPECT_EQ(frames(), (Frames{lenFrame(ovUnit, 1, 24), recvFrame(ovUnit, 1, defaultControlInformation),
                                tofWrite(1, 2)}));
}

TEST_F(OV0570ChipTest, ControlInformationShorterThanItsHeaderIsRefused)
{
    auto model = std::make_shared<OV0570BridgeModel>();
    model->setControlInformation({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A});
    start(model);
    EXPECT_THROW(chip().getUSBBackendFirmwareVersion(), Plugin::IOPluginException);
}

TEST_F(OV0570ChipTest, TwoThreadsReadTheControlInformationOnce)
{
    start();
    std::thread other([this] { chip().getUSBBackendFirmwareVersion(); });
    chip().getUSBBackendFirmwareVersion();
    other.join();
    EXPECT_EQ(frames(), (Frames{lenFrame(ovUnit, 1, 24), recvFrame(ovUnit, 1, defaultControlInformation)}));
}

// Register frames for TOF controller entries of each width: the address is cut to the entry's address width
// and the value to its data width.
struct FrameCase
{
    std::string name;
    Device controller;
    uint32_t address;
    uint32_t value;
    std::vector<uint8_t> frame;

    friend void PrintTo(const FrameCase& frameCase, std::ostream* stream) { *stream << frameCase.name; }
};

class OV0570RegisterFrameTest : public OV0570ChipTest, public testing::WithParamInterface<FrameCase>
{};

TEST_P(OV0570RegisterFrameTest, EncodesTheWriteWithTheEntrysWidths)
{
    start(modelWith({Device{1, 1, false, 0, 0}, GetParam().controller}));
    readControlInformation();
    chip().setTOFControllerRegister(GetParam().address, GetParam().value);
    EXPECT_EQ(frames(), (Frames{CameraModel::sendFrame(ovUnit, 2, GetParam().frame)}));
}

INSTANTIATE_TEST_SUITE_P(Widths, OV0570RegisterFrameTest,
                         testing::Values(FrameCase{"OneByteAddressAndData",
                                                   Device{0, 0, false, 0x21, 0},
                                                   0x12345678,
                                                   0xABCD,
                                                   {0x01, 0x78, 0x00, 0xCD, 0x00, 0x00, 0x00}},
                                         FrameCase{"TwoByteAddressAndData",
                                                   Device{1, 1, false, 0x21, 0},
                                                   0x12345678,
                                                   0x1ABCD,
                                                   {0x31, 0x78, 0x56, 0xCD, 0xAB, 0x00, 0x00}},
                                         FrameCase{"ThreeByteAddress",
                                                   Device{2, 1, false, 0x21, 0},
                                                   0x12345678,
                                                   0xABCD,
                                                   {0x51, 0x78, 0x56, 0xCD, 0xAB, 0x34, 0x00}},
                                         FrameCase{"FourByteAddress",
                                                   Device{3, 1, false, 0x21, 0},
                                                   0x12345678,
                                                   0xABCD,
                                                   {0x71, 0x78, 0x56, 0xCD, 0xAB, 0x34, 0x12}},
                                         FrameCase{"FourByteAddressOneByteData",
                                                   Device{3, 0, false, 0x21, 0},
                                                   0x12345678,
                                                   0xABCD,
                                                   {0x61, 0x78, 0x56, 0xCD, 0x00, 0x34, 0x12}},
                                         // Any data width other than 0 means two bytes and sets only bit 4.
                                         FrameCase{"DataWidthCodeThree",
                                                   Device{0, 3, false, 0x21, 0},
                                                   0x0102,
                                                   0xABCD,
                                                   {0x11, 0x02, 0x00, 0xCD, 0xAB, 0x00, 0x00}}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

TEST_F(OV0570ChipTest, RegisterReadSetsTheReadFlagAndReturnsReplyBytesThreeAndFour)
{
    start();
    readControlInformation();
    model().setRegister(1, 0x0042, 0xBEEF);
    EXPECT_EQ(chip().getTOFControllerRegister(0x0042), 0xBEEF);
    EXPECT_EQ(frames(), (Frames{CameraModel::sendFrame(ovUnit, 2, {0xB1, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00}),
                                recvFrame(ovUnit, 2, {0xB1, 0x42, 0x00, 0xEF, 0xBE, 0x00, 0x00})}));
}

TEST_F(OV0570ChipTest, EachDeviceHasItsOwnIndexAndWidths)
{
    start();
    readControlInformation();
    model().setRegister(0, 0x0100, 0x5A5A);
    model().setRegister(2, 0x12, 0x77);

    chip().setUSBBackendRegister(0x0100, 0x1234);
    EXPECT_EQ(chip().getUSBBackendRegister(0x0200), 0);
    chip().setRGBSensorRegister(0x12, 0x34);
    EXPECT_EQ(chip().getRGBSensorRegister(0x12), 0x34);
    EXPECT_EQ(chip().getRGBSensorRegisterLocked(0x13), 0);
    EXPECT_EQ(frames(), sequence({{registerWrite(usbBackend, 0x0100, 0x1234)},
                                  registerRead(usbBackend, 0x0200, 0),
                                  {registerWrite(0x02, 0x12, 0x34)},
                                  registerRead(0x02, 0x12, 0x34),
                                  registerRead(0x02, 0x13, 0)}));
    EXPECT_EQ(model().registerValue(0, 0x0100), 0x1234u);
}

TEST_F(OV0570ChipTest, WithoutATOFControllerEntryItsFramesGoToTheUSBBackEnd)
{
    start(modelWith({Device{1, 1, false, 0, 0}, Device{0, 0, false, 0x50, 0}}));
    readControlInformation();
    chip().setTOFControllerRegister(0x20, 0x0304);
    chip().setRGBSensorRegister(0x05, 0x06);
    EXPECT_EQ(frames(),
              (Frames{registerWrite(usbBackend, 0x20, 0x0304), registerWrite(usbBackend, 0x05, 0x06)}));
}

TEST_F(OV0570ChipTest, LastTOFControllerEntryWins)
{
    start(modelWith({Device{1, 1, false, 0, 0}, Device{1, 1, false, 0x21, 0}, Device{0, 0, false, 0x21, 0}}));
    readControlInformation();
    chip().setTOFControllerRegister(0x20, 0x0304);
    EXPECT_EQ(frames(), (Frames{registerWrite(0x02, 0x20, 0x04)}));
}

TEST_F(OV0570ChipTest, I2cFindsTheDeviceByAddressFromEntryOneOn)
{
    start(modelWith(
            {Device{1, 1, false, 0x50, 0}, Device{1, 1, false, 0x21, 0}, Device{1, 0, false, 0x50, 0}}));
    readControlInformation();
    chip().setI2c(0x50, 0x0102, 0x0304, 1, 1, false);
    EXPECT_EQ(chip().getI2cLocked(0x50, 0x0102, 2, 2, true), 0x04);
    EXPECT_EQ(frames(), sequence({{registerWrite(0x22, 0x0102, 0x04)}, registerRead(0x22, 0x0102, 0x04)}));

    EXPECT_THROW(chip().setI2cLocked(0x51, 0, 0, 1, 1, false), Plugin::IOPluginException);
    EXPECT_TRUE(frames().empty());
}

TEST_F(OV0570ChipTest, I2cWithOnlyTheBridgeInTheTableFindsNothing)
{
    start(modelWith({Device{1, 1, false, 0x50, 0}}));
    try {
        chip().getI2c(0x50, 0, 1, 1, false);
        FAIL() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "deviceAddress not found");
    }
}

// Byte 0 of a frame has four bits for the index: an entry past 15 cannot be named.
TEST_F(OV0570ChipTest, DeviceBeyondTheFramesIndexBitsIsRefused)
{
    std::vector<Device> devices(17, Device{1, 1, false, 0x60, 0});
    devices[16].deviceAddress = 0x21;
    start(modelWith(devices));
    readControlInformation();
    EXPECT_THROW(chip().setTOFControllerRegister(1, 2), Plugin::IOPluginException);
    EXPECT_TRUE(frames().empty());
}

} // namespace
} // namespace Kestravion::Test
