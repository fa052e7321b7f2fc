// The CDK node's register and pin transfers, its journal of register writes, the block write, and the
// parameter queries, through process on the board model.
#include "CdkNodeFixture.h"

#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/writeI2CDataRequest.h"

namespace Kestravion::Test {
namespace {

using Request = CdkBoardModel::Request;

class CdkNodeRegisters : public CdkNodeTest
{
protected:
    std::vector<uint8_t> readI2C(unsigned device, unsigned address, unsigned length,
                                 unsigned addressLength = 1)
    {
        std::vector<uint8_t> bytes(length);
        node->process(Utils::makeCounted<IO::getI2CRegisterRequest>(device, address, bytes.data(),
                                                                    addressLength, length));
        return bytes;
    }

    void writeI2C(unsigned device, unsigned address, uint32_t value, unsigned length,
                  unsigned addressLength = 1)
    {
        node->process(
                Utils::makeCounted<IO::setI2CRegisterRequest>(device, address, value, addressLength, length));
    }

    std::vector<Utils::SmartPtr<IO::xuRequest>> journal()
    {
        std::vector<Utils::SmartPtr<IO::xuRequest>> entries;
        node->takeRegisterWriteJournal(entries);
        return entries;
    }
};

TEST_F(CdkNodeRegisters, TargetsAndRequestFormsFollowTheDeviceAndTheUsbFirmware)
{
    const struct
    {
        uint16_t firmware;
        unsigned device;
        unsigned addressLength;
        unsigned length;
        Request expected;
    } cases[] = {
            {5, 0x52, 1, 1, {true, 0xA4, 0x152, 0, {0x02}}},
            {5, 0x152, 1, 1, {true, 0xA4, 0x152, 0, {0x02}}},
            {5, 0x53, 1, 3, {true, 0xA4, 0x53, 0, {0x02, 0x03, 0x01}}},
            {6, 0x53, 1, 3, {true, 0xB4, 0x53, 0, {0x01, 0x02, 0x03, 0x01}}},
            {6, 0x51, 2, 1, {true, 0xB4, 0x151, 0, {0x01, 0x02}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "firmware " << c.firmware << " device " << c.device);
        start({.usbFirmware = c.firmware, .serialNumber = ""});
        model->memory(0x51)[0] = 0x02;
        readI2C(c.device, 0, c.length, c.addressLength);
        ASSERT_EQ(model->requests().size(), 1U);
        EXPECT_EQ(model->requests()[0], c.expected);
        TearDown();
    }
}

TEST_F(CdkNodeRegisters, StatusZeroIsRetriedThreeTimesThenFails)
{
    start();
    model->queueStatusZeroReads(3);
    EXPECT_EQ(readI2C(0x53, 0, 1), std::vector<uint8_t>{0x02});
    EXPECT_EQ(model->requests().size(), 4U);
    EXPECT_EQ(countWarnings("Failed to read register - retrying"), 3U);

    model->clearRequests();
    model->queueStatusZeroReads(4);
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { readI2C(0x53, 0, 1); }),
              "Failed to perform control transfer");
    EXPECT_EQ(model->requests().size(), 4U);
    EXPECT_EQ(countWarnings("Failed to read register - retrying"), 6U);
}

TEST_F(CdkNodeRegisters, TfcWritesAreReadBackOnStatusFirmwareOnly)
{
    start();
    journal();
    // Confirmed at the third read-back: three writes, two warnings, one journal entry.
    model->queueMismatchedReadBacks(2);
    writeI2C(0x5C, 20, 0x123456, 3);
    EXPECT_EQ(model->requestsOf(0xB4, false).size(), 3U);
    EXPECT_EQ(model->requestsOf(0xB4, true).size(), 3U);
    EXPECT_EQ(countWarnings("Failed to write register - retrying"), 2U);
    EXPECT_EQ(model->sensor().sensorRegister(20), 0x123456U);
    EXPECT_EQ(journal().size(), 1U);

    model->clearRequests();
    model->queueMismatchedReadBacks(4);
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { writeI2C(0x5C, 20, 0x654321, 3); }),
              "Failed to perform control transfer");
    EXPECT_EQ(model->requestsOf(0xB4, false).size(), 4U);
    EXPECT_TRUE(journal().empty());

    // A memory is never read back.
    node->process(Utils::makeCounted<IO::setGPIORequest>(6, 0));
    model->clearRequests();
    writeI2C(0x53, 200, 0x5A, 1);
    EXPECT_EQ(model->requestsOf(0xB4, false).size(), 1U);
    EXPECT_TRUE(model->requestsOf(0xB4, true).empty());
    EXPECT_EQ(model->memory(0x53)[200], 0x5A);
}

TEST_F(CdkNodeRegisters, JournalRecordsOneToThreeByteWritesInOneForm)
{
    start({.usbFirmware = 5});
    node->process(Utils::makeCounted<IO::setGPIORequest>(6, 0));
    journal();
    writeI2C(0x52, 0x400, 0xAB, 1, 1);
    writeI2C(0x51, 7, 0x030201, 3, 2);
    writeI2C(0x53, 30, 0x04030201, 4);
    // Firmware 5 sends plain requests and reads nothing back.
    EXPECT_TRUE(model->requestsOf(0xA4, true).empty());
    ASSERT_EQ(model->requestsOf(0xA4, false).size(), 3U);
    EXPECT_EQ(model->requestsOf(0xA4, false)[1].value, 0x151);
    EXPECT_EQ(memoryBytes(0x53, 30, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    const auto entries = journal();
    ASSERT_EQ(entries.size(), 2U);
    const struct
    {
        uint32_t device;
        uint32_t address;
        uint32_t value;
    } expected[] = {{0x152, 0x400, 0xAB}, {0x151, 7, 0x030201}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = dynamic_cast<const IO::setI2CRegisterRequest&>(*entries[i]);
        EXPECT_EQ(entry.slaveAddress, expected[i].device);
        EXPECT_EQ(entry.registerAddress, expected[i].address);
        EXPECT_EQ(entry.value, expected[i].value);
        EXPECT_EQ(entry.addressLength, 1U);
        EXPECT_EQ(entry.valueLength, 2U);
    }
    EXPECT_TRUE(journal().empty());
}

TEST_F(CdkNodeRegisters, BadLengthsPinsAndBlockSizesAreRefused)
{
    start({.usbFirmware = 3});
    std::vector<uint8_t> bytes(4);
    bool level = false;
    const struct
    {
        Utils::SmartPtr<IO::xuRequest> request;
        const char* failure;
    } cases[] = {
            {Utils::makeCounted<IO::setI2CRegisterRequest>(0x53, 0, 0, 3, 1),
             "cannot write i2c register with an address length of 3"},
            {Utils::makeCounted<IO::setI2CRegisterRequest>(0x53, 0, 0, 1, 5),
             "cannot write i2c register with value length of 5"},
            {Utils::makeCounted<IO::getI2CRegisterRequest>(0x53, 0, bytes.data(), 0, 1),
             "cannot read i2c register with an address length of 0"},
            {Utils::makeCounted<IO::getI2CRegisterRequest>(0x53, 0, bytes.data(), 1, 0),
             "cannot read i2c register with value length of 0"},
            {Utils::makeCounted<IO::getGPIORequest>(6, &level), "unsupported GPIO pin 6"},
            {Utils::makeCounted<IO::setGPIORequest>(6, 1), "unsupported GPIO pin 6"},
            {Utils::makeCounted<IO::setGPIORequest>(7, 1), "pin 7 is Read Only"},
            {Utils::makeCounted<IO::getGPIORequest>(2, &level), "unsupported GPIO pin 2"},
            {Utils::makeCounted<IO::writeI2CDataRequest>(0x5C, std::vector<uint8_t>(66)),
             "transfer size must be less than 65 bytes"},
            {Utils::makeCounted<IO::writeI2CDataRequest>(0x5C, std::vector<uint8_t>(1)),
             "transfer size must be at least 2 bytes"},
            {Utils::makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{0, 0, 16, 16}),
             "operation not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        try {
            node->process(c.request);
            ADD_FAILURE() << "accepted";
        } catch (const Plugin::PluginException& failure) {
            EXPECT_EQ(failure.message(), c.failure);
        }
    }
    EXPECT_TRUE(model->requests().empty());

    // Readable pins answer; pin 7 is the TFC's ready line.
    node->process(Utils::makeCounted<IO::getGPIORequest>(7, &level));
    EXPECT_TRUE(level);
    // A 65-byte block is one plain request of 64 data bytes, its target sent as given.
    std::vector<uint8_t> block(65, 0x11);
    block[0] = 0x40;
    node->process(Utils::makeCounted<IO::writeI2CDataRequest>(0x53, block));
    const auto sent = model->requestsOf(0xA4, false);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0].value, 0x53);
    EXPECT_EQ(sent[0].index, 0x40);
    EXPECT_EQ(memoryBytes(0x53, 0x40, 64), std::vector<uint8_t>(64, 0x11));
}

TEST_F(CdkNodeRegisters, ProtectionPinNeedsFirmwareFour)
{
    start({.usbFirmware = 4});
    bool level = false;
    node->process(Utils::makeCounted<IO::getGPIORequest>(6, &level));
    EXPECT_TRUE(level);
    node->process(Utils::makeCounted<IO::setGPIORequest>(6, 0));
    EXPECT_EQ(model->pin(6), 0);
}

} // namespace
} // namespace Kestravion::Test
