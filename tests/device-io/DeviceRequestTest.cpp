// Tests of the device requests: type names, the hand-over signals, cancellation, the reference on the back
// end, and the buffers and records the requests own in place of the caller's.
#include "device-io/AVDeviceProxyThread.h"
#include "device-io/AudioDeviceInterface.h"
#include "device-io/VideoDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginImplPtr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

TEST(RequestTypeTest, NamesTheKnownTypesOnly)
{
    const std::pair<int32_t, const char*> cases[] = {
            {0, "RequestType_NONE"},
            {3, "RequestType_XUSEND"},
            {18, "RequestType_SET_AUDIO_MUTE"},
            {19, "RequestType_ReadControlTransfer"},
            {25, "RequestType_OutputFormat"},
            {26, "RequestType_UNKNOWN"},
            {-1, "RequestType_UNKNOWN"},
            {INT32_MAX, "RequestType_UNKNOWN"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(IO::RequestType_toString(static_cast<IO::RequestType>(value)), name) << value;
}

class DeviceRequestTest : public testing::Test
{
protected:
    ~DeviceRequestTest() override { BackendScript::clear(); }

    Core::PluginImplPtr<IO::VideoDeviceInterface> video{scriptedVideoBackendGUID};
};

TEST_F(DeviceRequestTest, WaitAckWithoutTimeOnlyTellsWhetherTheRequestIsDone)
{
    auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    EXPECT_LT(request->waitAck(0, false), 0);
    request->ack();
    EXPECT_EQ(request->waitAck(0, false), 0);
}

TEST_F(DeviceRequestTest, CancellingBeforeTheTransferKeepsTheDeviceUntouched)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Send,
                       OperationScript().takes(100ms).cancel(Cancellation::Accepts));
    const unsigned char data[3] = {1, 2, 3};
    auto request = Utils::makeCounted<IO::xuSendRequest>(video.get(), 6, 2, 3, data);

    EXPECT_FALSE(request->cancelIO());
    {
        IO::deviceRequest::ScopedLock lock(*request);
        EXPECT_TRUE(request->getCancelled());
    }
    EXPECT_TRUE(BackendRecord::calls(BackendOperation::CancelIO).empty());

    IO::AVDeviceProxyThread::executeRequest(request.get());
    ASSERT_TRUE(request->failed());
    EXPECT_EQ(request->getFailure(),
              std::make_pair(Plugin::PLUGIN_EXCEPTION_IO, std::string("I/O has been cancelled")));
    EXPECT_EQ(BackendRecord::transfersStarted(BackendOperation::Send), 0);
}

// While the back end has a transfer pending, the request's cancelIO answers what the back end answers.
TEST_F(DeviceRequestTest, CancellingAPendingTransferAsksTheBackend)
{
    for (const Cancellation cancellation : {Cancellation::Refuses, Cancellation::Accepts}) {
        const bool accepts = cancellation == Cancellation::Accepts;
        SCOPED_TRACE(accepts ? "accepts" : "refuses");
        BackendRecord::clear();
        BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Send,
                           OperationScript().takes(300ms).cancel(cancellation));
        auto request = Utils::makeCounted<IO::xuSendRequest>(video.get(), 6, 2, 0, nullptr);
        std::thread transfer([&] { IO::AVDeviceProxyThread::executeRequest(request.get()); });
        ASSERT_TRUE(BackendRecord::waitForTransfers(BackendOperation::Send, 1));

        EXPECT_EQ(request->cancelIO(), accepts);
        transfer.join();
        EXPECT_EQ(request->failed(), accepts);
        const auto calls = BackendRecord::calls(BackendOperation::CancelIO);
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].arguments, accepts ? "true" : "false");
    }
}

TEST_F(DeviceRequestTest, RequestKeepsItsBackendAlive)
{
    auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    video = Core::PluginImplPtr<IO::VideoDeviceInterface>();
    EXPECT_EQ(BackendRecord::liveBackends(), 1);
    request = Utils::SmartPtr<IO::deviceRequest>();
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

TEST_F(DeviceRequestTest, TransferRequestsOwnTheirBuffers)
{
    std::vector<unsigned char> caller = {0x0A, 0x0B, 0x0C};
    auto received = Utils::makeCounted<IO::xuRecvRequest>(video.get(), 6, 2, 3, caller.data(), false);
    caller.assign(3, 0xFF);
    EXPECT_EQ(hexBytes(received->data(), received->length()), "0a0b0c");
    static_cast<unsigned char*>(received->data())[1] = 0x55;
    EXPECT_EQ(caller, (std::vector<unsigned char>{0xFF, 0xFF, 0xFF}));
    received->copyDataTo(caller.data());
    EXPECT_EQ(caller, (std::vector<unsigned char>{0x0A, 0x55, 0x0C}));

    auto zeroFilled = Utils::makeCounted<IO::xuRecvRequest>(video.get(), 6, 2, 2, nullptr, true);
    EXPECT_EQ(hexBytes(zeroFilled->data(), 2), "0000");

    auto read = Utils::makeCounted<IO::readControlTransferRequest>(video.get(), 0x21, 1, 2, 4);
    EXPECT_EQ(hexBytes(read->buffer(), 4), "00000000");
    read->buffer()[3] = 0x7E;
    std::vector<uint8_t> readOut(4, 0xFF);
    read->copyBufferTo(readOut.data());
    EXPECT_EQ(readOut, (std::vector<uint8_t>{0, 0, 0, 0x7E}));

    std::vector<uint8_t> outgoing = {1, 2, 3};
    auto control =
            Utils::makeCounted<IO::writeControlTransferRequest>(video.get(), 0x22, 1, 2, outgoing.data(), 3);
    auto bulk = Utils::makeCounted<IO::writeBulkTransferRequest>(video.get(), 0x02, outgoing.data(), 3);
    outgoing.assign(3, 0);
    EXPECT_EQ(hexBytes(control->data(), control->length()), "010203");
    EXPECT_EQ(hexBytes(bulk->data(), 3), "010203");

    EXPECT_EQ(Utils::makeCounted<IO::writeControlTransferRequest>(video.get(), 0x22, 1, 2, nullptr, 8)
                      ->length(),
              0);
    EXPECT_EQ(Utils::makeCounted<IO::writeBulkTransferRequest>(video.get(), 0x02, nullptr, 8)->length(), 0);
    EXPECT_EQ(Utils::makeCounted<IO::writeBulkTransferRequest>(video.get(), 0x02, outgoing.data(), -1)
                      ->length(),
              -1);
}

TEST_F(DeviceRequestTest, QueryRequestsWorkOnCopiesOfTheCallersRecords)
{
    CameraControlRanges ranges;
    ranges.ranges[CameraControlRanges::GAIN].requested = true;
    auto rangesRequest = Utils::makeCounted<IO::getCameraControlRangesRequest>(video.get(), ranges);
    rangesRequest->ranges().ranges[CameraControlRanges::GAIN].max = 255;
    EXPECT_TRUE(rangesRequest->ranges().ranges[CameraControlRanges::GAIN].requested);
    EXPECT_EQ(ranges.ranges[CameraControlRanges::GAIN].max, 0);

    Core::PluginImplPtr<IO::AudioDeviceInterface> audio(scriptedAudioBackendGUID);
    auto configuration = Utils::makeCounted<AudioConfiguration>(1, 8, 8000);
    auto configurationRequest =
            Utils::makeCounted<IO::getAudioDefaultConfigurationsRequest>(audio.get(), configuration);
    ASSERT_TRUE(configurationRequest->configuration());
    EXPECT_NE(configurationRequest->configuration().get(), configuration.get());
    configurationRequest->configuration()->setSampleRate(48000);
    EXPECT_EQ(configuration->getSampleRate(), 8000);
    configurationRequest->copyConfigurationTo(*configuration);
    EXPECT_EQ(configuration->getChannels(), 1);
    EXPECT_EQ(configuration->getBitsPerSample(), 8);
    EXPECT_EQ(configuration->getSampleRate(), 48000);
    EXPECT_EQ(configuration->getName(), "AUCH1BPS8SR48000");

    auto withoutConfiguration = Utils::makeCounted<IO::getAudioDefaultConfigurationsRequest>(
            audio.get(), Utils::SmartPtr<AudioConfiguration>());
    EXPECT_FALSE(withoutConfiguration->configuration());
}

} // namespace
} // namespace Kestravion::Test
