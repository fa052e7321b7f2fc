// Tests of the FX2 vendor-request channel and the FPGA image upload over the scripted video back end and a
// real device proxy: request codes and lengths by firmware version, the status-byte retries, pins, the upload
// handshake, the acknowledge poll's reasons and the image file.
#include "plugins/common/fx2/FX2RegisterAccess.h"
#include "camera-model/FpgaImages.h"
#include "device-io/DeviceProxyTestSupport.h"
#include "foundation/system/FileUtils.h"
#include "plugins/common/fx2/FX2FirmwareUpload.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;
using Plugin::FirmwareSizeUnit;
using Plugin::FX2RegisterAccess;

constexpr ImplType Video = IMPL_TYPE_VIDEO_DEVICE;

// A script whose first answer is these bytes. Further answers are chained with then(), one for
// each following call.
OperationScript answering(std::vector<unsigned char> bytes)
{
    OperationScript script;
    script.bytes = std::move(bytes);
    return script;
}

// The kind selects the exception class the channel's caller sees, and the message must come
// through unchanged where a test compares it.
OperationScript failing(Plugin::PluginExceptionType kind, std::string message)
{
    return OperationScript().fails(kind, std::move(message));
}

// Keeps the order of the calls, so comparing the whole vector checks number, order and fields of
// the transfers in one go.
std::vector<std::string> argumentsOfAll(Op operation)
{
    std::vector<std::string> arguments;
    for (const BackendCall& call : BackendRecord::calls(operation))
        arguments.push_back(call.arguments);
    return arguments;
}

// A proxy on the I/O request thread with the control and bulk slots scripted, and an FX2 channel over it.
class FX2Test : public ProxyTest
{
protected:
    // Scripts both write slots with an empty script so that writes succeed by default. A test sets
    // only the reads it depends on.
    FX2Test()
        : m_proxy(makeVideoProxy(ProxyMode::Proxified))
    {
        BackendScript::set(Video, Op::WriteControlTransfer, OperationScript{});
        BackendScript::set(Video, Op::WriteBulkTransfer, OperationScript{});
        fx2.setProxy(m_proxy.get());
        // Drops what was recorded while the proxy and channel were set up, so tests count only
        // their own calls.
        BackendRecord::clear();
    }

    // The channel reads the version that the first control read answers.
    void withFirmware(uint16_t version)
    {
        // The version travels least significant byte first: 0x0102 is answered as 02 01.
        BackendScript::set(Video, Op::ReadControlTransfer,
                           answering({static_cast<unsigned char>(version & 0xFF),
                                      static_cast<unsigned char>(version >> 8)}));
        // A failed ASSERT here leaves only this helper, not the calling test, which then goes on
        // with the old version.
        ASSERT_EQ(fx2.readFirmwareVersion(), version);
        // The version read is itself a control read and would otherwise be counted by the test.
        // Calls made before withFirmware are forgotten as well.
        BackendRecord::clear();
    }

    FX2RegisterAccess fx2;

private:
    std::unique_ptr<IO::VideoDeviceProxy> m_proxy;
};

TEST_F(FX2Test, FirmwareVersionChoosesTheRequestCodeAndReadLength)
{
    struct Case
    {
        uint16_t version;
        uint8_t request;
        int maxReadLength;
    };
    // 9 and 10 lie on either side of the change. 0x0102 is 258 as a whole number; both its bytes
    // are below 10, so a comparison of a single byte would choose the wrong request.
    for (const Case& c : {Case{9, 0xA4, 64}, Case{10, 0xB4, 63}, Case{0x0102, 0xB4, 63}}) {
        SCOPED_TRACE(c.version);
        withFirmware(c.version);
        EXPECT_EQ(fx2.getRegisterRequest(), c.request);
        EXPECT_EQ(fx2.getMaxReadLength(), c.maxReadLength);
    }
}

TEST_F(FX2Test, AFailedVersionReadKeepsTheVersionAndTheLegacyRequests)
{
    // A new channel over the same proxy, because the test needs one that has never read a version.
    FX2RegisterAccess fresh;
    fresh.setProxy(fx2.getProxy());
    BackendScript::set(Video, Op::ReadControlTransfer, failing(Plugin::PLUGIN_EXCEPTION_IO, "stall"));
    EXPECT_THROW(fresh.readFirmwareVersion(), Plugin::IOPluginException);
    // The version stays 0, which counts as older than 10 and therefore selects request 0xA4.
    EXPECT_EQ(fresh.getFirmwareVersion(), 0);
    EXPECT_EQ(fresh.getRegisterRequest(), 0xA4);
    // The recorded numbers are decimal: 224 is 0xE0. The version is asked for as two bytes.
    EXPECT_EQ(argumentsOfAll(Op::ReadControlTransfer),
              std::vector<std::string>{"request 224 value 3 index 0 length 2"});
}

TEST_F(FX2Test, RegisterReadsAskForTheStatusByteOnlyFromVersion10)
{
    struct Case
    {
        uint16_t version;
        std::vector<unsigned char> answer;
        int length;
        std::string request;
        std::vector<uint8_t> read;
    };
    // In decimal, 164 is 0xA4, 180 is 0xB4 and 33 is 0x21. For two data bytes version 10 asks for
    // 3, the status byte first, and the caller gets only 12 34.
    const Case cases[] = {
            {9, {0x12, 0x34}, 2, "request 164 value 33 index 16 length 2", {0x12, 0x34}},
            {10, {0x01, 0x12, 0x34}, 2, "request 180 value 33 index 16 length 3", {0x12, 0x34}},
            // A read of nothing still asks: the register bytes alone, or the status byte alone.
            {9, {}, 0, "request 164 value 33 index 16 length 0", {}},
            {10, {0x01}, 0, "request 180 value 33 index 16 length 1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        withFirmware(c.version);
        BackendScript::set(Video, Op::ReadControlTransfer, answering(c.answer));
        // One byte longer than the data, so the last 0xEE shows any write past the length. It also
        // keeps the buffer non-empty for the reads of length 0.
        std::vector<uint8_t> destination(c.read.size() + 1, 0xEE);
        fx2.readRegister(0x21, 16, destination.data(), c.length);
        EXPECT_EQ(argumentsOfAll(Op::ReadControlTransfer), std::vector<std::string>{c.request});
        std::vector<uint8_t> expected = c.read;
        expected.push_back(0xEE);
        EXPECT_EQ(destination, expected) << "exactly length bytes are copied";
    }
}

TEST_F(FX2Test, NotValidReadsAreRetriedThreeTimesAndTheLoggedFormWarnsBeforeEach)
{
    struct Case
    {
        bool logged;
        long warnings;
    };
    // Four reads are one attempt and three retries. The logged form warns before each retry, hence
    // three warnings and none after the last attempt.
    for (const Case& c : {Case{false, 0}, Case{true, 3}}) {
        SCOPED_TRACE(c.logged);
        withFirmware(10);
        // A first byte of 0 marks the answer as not valid. The 0x55 behind it is data that must
        // not be taken for a result.
        BackendScript::set(Video, Op::ReadControlTransfer, answering({0x00, 0x55}));
        uint8_t byte = 0;
        // Counted as a difference, since the second case must not depend on warnings logged before
        // it.
        const long before = warningCount("Failed to read register - retrying");
        expectPluginFailure<Plugin::IOPluginException>(
                [&] {
                    if (c.logged)
                        fx2.readRegisterLogged(0x151, 0x3000, &byte, 1);
                    else
                        fx2.readRegister(0x151, 0x3000, &byte, 1);
                },
                "Failed to perform control transfer");
        EXPECT_EQ(BackendRecord::calls(Op::ReadControlTransfer).size(), 4u);
        EXPECT_EQ(warningCount("Failed to read register - retrying") - before, c.warnings);
    }
}

TEST_F(FX2Test, AValidAnswerEndsTheRetries)
{
    withFirmware(10);
    // Two answers with status 0, then one with status 7. That 7 ends the retries just as 1 does
    // elsewhere, so the status must not be compared with 1. Only the byte of the last answer,
    // 0x33, may reach the caller.
    BackendScript::set(Video, Op::ReadControlTransfer,
                       answering({0x00, 0x11}).then(answering({0x00, 0x22})).then(answering({0x07, 0x33})));
    uint8_t byte = 0;
    fx2.readRegisterLogged(0x151, 0x3000, &byte, 1);
    EXPECT_EQ(byte, 0x33);
    EXPECT_EQ(BackendRecord::calls(Op::ReadControlTransfer).size(), 3u);
    EXPECT_EQ(warningCount("Failed to read register - retrying"), 2);
}

TEST_F(FX2Test, ATransportFailureIsNotRetried)
{
    withFirmware(10);
    // Retries are for answers with a zero status only. An exception from the transfer leaves
    // readRegister at once, with its own message instead of "Failed to perform control transfer".
    BackendScript::set(Video, Op::ReadControlTransfer, failing(Plugin::PLUGIN_EXCEPTION_IO, "pipe error"));
    uint8_t byte = 0;
    expectPluginFailure<Plugin::IOPluginException>([&] { fx2.readRegister(0x21, 16, &byte, 1); },
                                                   "pipe error");
    EXPECT_EQ(BackendRecord::calls(Op::ReadControlTransfer).size(), 1u);
}

TEST_F(FX2Test, ReadsLongerThanOneRequestAreRefusedUnsent)
{
    withFirmware(10);
    std::vector<uint8_t> buffer(64);
    // From version 10 the longest read is 63, since the status byte takes one of the 64 bytes of a
    // request. So 64 is the first refused length, while version 9 would still accept it.
    EXPECT_THROW(fx2.readRegister(0x151, 0, buffer.data(), 64), Plugin::ArgumentPluginException);
    // A negative length must be caught before it is turned into an unsigned request length.
    EXPECT_THROW(fx2.readRegister(0x151, 0, buffer.data(), -1), Plugin::ArgumentPluginException);
    EXPECT_TRUE(BackendRecord::calls(Op::ReadControlTransfer).empty());
}

TEST_F(FX2Test, WritesAndPinsUseTheirRequestsAndFields)
{
    withFirmware(9);
    const uint8_t bytes[] = {0x12, 0x34};
    fx2.writeRegister(0x21, 36, bytes, 2);
    fx2.setGpio(3, 1);
    fx2.setPinControl(5, 0);
    // Switching the version clears the record, so the assertion below sees only the write after
    // it. The three calls above are compared in LegacyWritesAndPinsCarryTheirFields.
    withFirmware(10);
    fx2.writeRegister(0x151, 0x3001, bytes, 1);
    // 180 is 0xB4, 337 is 0x151 and 12289 is 0x3001. Of the two bytes in the buffer only the one
    // asked for is sent.
    EXPECT_EQ(argumentsOfAll(Op::WriteControlTransfer),
              std::vector<std::string>{"request 180 value 337 index 12289 length 1 data 12"});

    // One answer for each of the three pin reads below, in order: 1 is high, 0 is low, and 2 is
    // low as well because the value is compared with 1 rather than with zero.
    BackendScript::set(Video, Op::ReadControlTransfer,
                       answering({1}).then(answering({0})).then(answering({2})));
    EXPECT_TRUE(fx2.getGpio(7));
    EXPECT_FALSE(fx2.getGpio(7));
    EXPECT_FALSE(fx2.getGpio(7)) << "only 1 is high";
    EXPECT_EQ(argumentsOfAll(Op::ReadControlTransfer)[0], "request 161 value 7 index 0 length 1");
}

TEST_F(FX2Test, LegacyWritesAndPinsCarryTheirFields)
{
    withFirmware(9);
    const uint8_t bytes[] = {0x12, 0x34};
    fx2.writeRegister(0x21, 36, bytes, 2);
    fx2.setGpio(3, 1);
    fx2.setPinControl(5, 0);
    // Register writes use 164 (0xA4) below version 10, whereas the pin requests 161 and 162 carry
    // the pin in value and the level in index. They have no data stage, so their text ends right
    // after "data ".
    EXPECT_EQ(argumentsOfAll(Op::WriteControlTransfer),
              (std::vector<std::string>{"request 164 value 33 index 36 length 2 data 1234",
                                        "request 161 value 3 index 1 length 0 data ",
                                        "request 162 value 5 index 0 length 0 data "}));
}

TEST_F(FX2Test, WithoutAProxyNothingIsSent)
{
    FX2RegisterAccess disposed;
    disposed.setProxy(fx2.getProxy());
    // Setting the proxy to null after a real one is the state of a channel whose node was
    // disposed; a proxy set earlier must not be remembered.
    disposed.setProxy(nullptr);
    uint8_t byte = 0;
    const std::vector<uint8_t> image(4);
    // Each lambda has a type of its own, so they are wrapped explicitly to give the initializer
    // list a single element type.
    const auto calls = {
            std::function<void()>([&] { disposed.readFirmwareVersion(); }),
            std::function<void()>([&] { disposed.readRegister(0x21, 16, &byte, 1); }),
            std::function<void()>([&] { disposed.writeRegister(0x21, 16, &byte, 1); }),
            std::function<void()>([&] { disposed.getGpio(7); }),
            std::function<void()>([&] { disposed.setGpio(1, 0); }),
            std::function<void()>([&] { disposed.setPinControl(1, 0); }),
            std::function<void()>([&] { disposed.sendFirmwareImage(image, FirmwareSizeUnit::Bytes); })};
    // Every public operation must refuse with the same message, and the empty record afterwards
    // shows that the refusal comes before any transfer.
    for (const auto& call : calls)
        expectPluginFailure<Plugin::InvalidOperationPluginException>(
                call, "no device: the node is not initialized");
    EXPECT_TRUE(BackendRecord::calls().empty());
}

// An image of size bytes with a deterministic content.
std::vector<uint8_t> image(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// The byte order of the upload's start reply: 0xAAA becomes AA 0A 00 00.
std::vector<unsigned char> littleEndian(uint32_t value)
{
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

TEST_F(FX2Test, TheUploadStartAnnouncesBytesOrWordsAndTheBulkCarriesTheWholeImage)
{
    struct Case
    {
        FirmwareSizeUnit unit;
        std::size_t length;
        uint32_t announced;
    };
    // Words are bytes halved and rounded down: 0x12345 / 2 is 0x91A2, and 3 bytes make 1 word.
    const Case cases[] = {
            {FirmwareSizeUnit::Bytes, 0x12345, 0x12345},
            {FirmwareSizeUnit::Words, 0x12345, 0x91A2},
            {FirmwareSizeUnit::Words, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        BackendRecord::clear();
        // The first answer is the reply to the start request, announced size x 256 + 0xAA, so
        // 0x12345 is answered by 0x12345AA. The second is the acknowledge pin, read as high after
        // the bulk write.
        BackendScript::set(Video, Op::ReadControlTransfer,
                           answering(littleEndian(c.announced * 256 + 0xAA)).then(answering({1})));
        Plugin::uploadFirmware(fx2, image(c.length), c.unit);
        // The announced size is split over two 16-bit fields. 0x12345 goes out as value 1 and
        // index 0x2345, and 0x91A2 as value 0 and index 0x91A2. Request 187 is 0xBB.
        EXPECT_EQ(argumentsOfAll(Op::ReadControlTransfer),
                  (std::vector<std::string>{Utils::Format("request 187 value % index % length 4") %
                                                    (c.announced >> 16) % (c.announced & 0xFFFF),
                                            "request 161 value 7 index 0 length 1"}));
        const std::vector<uint8_t> sent = image(c.length);
        // The bulk length is in bytes whatever the unit, so the odd last byte that the word count
        // leaves out is still sent.
        EXPECT_EQ(argumentsOfAll(Op::WriteBulkTransfer),
                  std::vector<std::string>{Utils::Format("endpoint 2 length % data %") % c.length %
                                           hexBytes(sent.data(), sent.size())});
    }
}

TEST_F(FX2Test, AWrongStartReplySendsNoImageAndTheExpectedValueWrapsAt2To32)
{
    // 2^24 words: the expected reply 2^24 x 256 + 0xAA wraps to 0xAA.
    struct Case
    {
        std::size_t length;
        FirmwareSizeUnit unit;
        uint32_t reply;
        std::string message;
    };
    // Ten bytes expect 10 x 256 + 0xAA = 0xAAA. In the second case 2^25 bytes are 2^24 words, and
    // 2^24 x 256 is 2^32, which leaves only 0xAA in 32 bits. The reply 0xAB is off by one, so the
    // message has to show the wrapped value.
    const Case cases[] = {
            {10, FirmwareSizeUnit::Bytes, 0xAA, "start of fw upload failed - received 0xaa - expected 0xaaa"},
            {std::size_t{1} << 25, FirmwareSizeUnit::Words, 0xAB,
             "start of fw upload failed - received 0xab - expected 0xaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        BackendRecord::clear();
        BackendScript::set(Video, Op::ReadControlTransfer, answering(littleEndian(c.reply)));
        expectPluginFailure<Plugin::InitializationPluginException>(
                [&] { Plugin::uploadFirmware(fx2, image(c.length), c.unit); }, c.message);
        // A wrong reply must stop the upload before the image goes out, so no bulk write may be on
        // record.
        EXPECT_TRUE(BackendRecord::calls(Op::WriteBulkTransfer).empty());
    }
}

TEST_F(FX2Test, TransportFailuresOfTheHandOverBecomeInitializationFailures)
{
    // The start reply is the right one for 4 bytes, so the upload gets past the handshake and
    // fails in the bulk write.
    BackendScript::set(Video, Op::ReadControlTransfer, answering(littleEndian(4 * 256 + 0xAA)));
    BackendScript::set(Video, Op::WriteBulkTransfer,
                       failing(Plugin::PLUGIN_EXCEPTION_IO,
                               "Failed to perform bulk transfer: 2 transferred - 4 expected"));
    // The exception type changes from I/O to initialization while the message is kept word for
    // word.
    expectPluginFailure<Plugin::InitializationPluginException>(
            [&] { Plugin::uploadFirmware(fx2, image(4), FirmwareSizeUnit::Bytes); },
            "Failed to perform bulk transfer: 2 transferred - 4 expected");
}

TEST_F(FX2Test, TheAcknowledgePollEndsWithItsReason)
{
    const OperationScript high = answering({1});
    const OperationScript low = answering({0});
    // Both this and ioError are I/O failures and differ only in their message, so the poll has to
    // tell a timeout by its text.
    const OperationScript timeout = failing(Plugin::PLUGIN_EXCEPTION_IO, "request timeout");
    const OperationScript ioError = failing(Plugin::PLUGIN_EXCEPTION_IO, "pipe error");
    const OperationScript other = failing(Plugin::PLUGIN_EXCEPTION_ARGUMENT, "odd pin");
    struct Case
    {
        std::vector<OperationScript> polls;
        std::string reason;
        std::size_t pinReads;
    };
    // Only timeouts are polled again, and three of them end the poll. A low pin, another I/O error
    // or any other failure ends it at once. The failing rows end with a high answer that must stay
    // unread: one poll too many would turn the failure into a success.
    const Case cases[] = {
            {{high}, "", 1},
            {{timeout, timeout, high}, "", 3},
            {{low, high}, "no ACK received", 1},
            {{timeout, timeout, timeout, high}, "timeout", 3},
            {{timeout, ioError, high}, "I/O error", 2},
            {{other, high}, "unknown error", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        BackendRecord::clear();
        // The start reply for 2 bytes comes first in the script, because the handshake and the pin
        // polls share the control read slot.
        OperationScript script = answering(littleEndian(2 * 256 + 0xAA));
        for (const OperationScript& poll : c.polls)
            script.then(poll);
        BackendScript::set(Video, Op::ReadControlTransfer, script);
        if (c.reason.empty()) {
            EXPECT_NO_THROW(Plugin::uploadFirmware(fx2, image(2), FirmwareSizeUnit::Bytes));
        } else {
            expectPluginFailure<Plugin::ConfigurationPluginException>(
                    [&] { Plugin::uploadFirmware(fx2, image(2), FirmwareSizeUnit::Bytes); },
                    "failed to upload firmware (reason: " + c.reason + ")");
        }
        // The 1 is the read of the start reply; the rest are pin polls.
        EXPECT_EQ(BackendRecord::calls(Op::ReadControlTransfer).size(), 1 + c.pinReads);
    }
}

TEST_F(FX2Test, AnImageFileIsReadWholeAndAMissingOneNamesItsPath)
{
    ScratchDirectory directory;
    // An odd size on purpose: 1001 bytes are announced as 500 words, yet all 1001 must be read
    // from the file and sent.
    const std::vector<uint8_t> odd = image(1001);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the upload opens the file.
    std::ofstream(directory.file("image.rbf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(odd.data()), static_cast<std::streamsize>(odd.size()));
    BackendScript::set(Video, Op::ReadControlTransfer,
                       answering(littleEndian(500 * 256 + 0xAA)).then(answering({1})));
    // The directory is passed with its trailing slash, since directory and name are joined as they
    // stand; the message for the missing file shows the same joined path.
    Plugin::uploadFirmwareFile(fx2, directory.path() + "/", "image.rbf", FirmwareSizeUnit::Words);
    EXPECT_EQ(argumentsOfAll(Op::WriteBulkTransfer),
              std::vector<std::string>{"endpoint 2 length 1001 data " + hexBytes(odd.data(), odd.size())});

    BackendRecord::clear();
    expectPluginFailure<Plugin::InitializationPluginException>(
            [&] {
                Plugin::uploadFirmwareFile(fx2, directory.path() + "/", "missing.rbf",
                                           FirmwareSizeUnit::Bytes);
            },
            "Failed to open firmware file '" + directory.path() + "/missing.rbf'");
    // The file is opened before the start request, so a missing image leaves the board untouched.
    EXPECT_TRUE(BackendRecord::calls().empty());
}

TEST_F(FX2Test, TheGeneratedImagesLieInTheInstallationsFirmwareDirectory)
{
    // value() throws when there is no firmware directory, which fails the test before any file is
    // tried.
    const std::string directory = Plugin::firmwareDirectory().value();
    for (const CameraModel::FpgaImage& generated : CameraModel::fpgaImages) {
        SCOPED_TRACE(generated.name);
        std::vector<uint8_t> bytes;
        // readBinaryFile returns 0 on success. The name is appended directly, which works only
        // because the directory ends with a slash.
        ASSERT_EQ(Utils::readBinaryFile(directory + std::string(generated.name), bytes), 0);
        EXPECT_EQ(bytes, CameraModel::fpgaImageBytes(generated));
    }
}

TEST(FX2FirmwareDirectory, IsFirmwareUnderTheInstallationRoot)
{
    // The trailing slash is part of the result that callers build on. An empty optional would
    // compare unequal here and fail, not throw.
    EXPECT_EQ(Plugin::firmwareDirectory(),
              std::optional<std::string>("/opt/quillomatic/KestravionSDK/firmware/"));
}

} // namespace
} // namespace Kestravion::Test
