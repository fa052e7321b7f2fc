// Tests of the I/O request thread's time-outs: cancellation refused and accepted, results of a timed-out
// request kept out of the caller's memory, and the bounds on waits for a back end that does not return.
#include "device-io/AVDeviceProxyThread.h"
#include "device-io/AudioDeviceInterface.h"
#include "device-io/VideoDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginImplPtr.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using IO::AVDeviceProxyThread;
using SteadyClock = std::chrono::steady_clock;

class IORequestTimeoutTest : public testing::Test
{
protected:
    ~IORequestTimeoutTest() override
    {
        if (thread)
            AVDeviceProxyThread::release();
        BackendScript::clear();
    }

    // Posts request and returns how long the poster waited for its time-out; fails the test when the
    // request does not time out with the message of its type.
    std::chrono::milliseconds timeOut(IO::deviceRequest* request, unsigned long time)
    {
        const auto start = SteadyClock::now();
        try {
            thread->processRequest(request, time);
            ADD_FAILURE() << "no time-out";
        } catch (const Plugin::TimeoutPluginException& failure) {
            EXPECT_EQ(failure.message(),
                      "processRequest: I/O timeout: " + IO::RequestType_toString(request->type()));
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
    }

    AVDeviceProxyThread* thread = AVDeviceProxyThread::instance();
    Core::PluginImplPtr<IO::VideoDeviceInterface> video{scriptedVideoBackendGUID};
    Core::PluginImplPtr<IO::AudioDeviceInterface> audio{scriptedAudioBackendGUID};
};

// The system's limit: a back end busy for 3 s that cannot cancel. The poster gets the time-out after about
// 2 s; the I/O request thread finishes the request later and lets go of it.
TEST_F(IORequestTimeoutTest, BackendRefusingToCancelRunsToItsEndAfterTheTimeout)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Send,
                       OperationScript().takes(3s).cancel(Cancellation::Refuses));
    const unsigned char data[2] = {1, 2};
    auto request = Utils::makeCounted<IO::xuSendRequest>(video.get(), 6, 2, 2, data);

    const auto waited = timeOut(request.get(), AVDeviceProxyThread::defaultTimeout);
    EXPECT_GE(waited, 2000ms);
    EXPECT_EQ(BackendRecord::completions(BackendOperation::Send), 0);
    const auto cancels = BackendRecord::calls(BackendOperation::CancelIO);
    ASSERT_EQ(cancels.size(), 1U);
    EXPECT_EQ(cancels[0].arguments, "false");

    // The request, and through it the back end, is released by the I/O request thread once it is done.
    request = Utils::SmartPtr<IO::xuSendRequest>();
    video = Core::PluginImplPtr<IO::VideoDeviceInterface>();
    EXPECT_EQ(BackendRecord::liveBackends(), 2);
    ASSERT_TRUE(BackendRecord::waitForCompletions(BackendOperation::Send, 1));
    EXPECT_TRUE(eventually([] { return BackendRecord::liveBackends() == 1; }));
}

// A back end that accepts the cancellation: the poster waits for the request to complete, then still gets
// the time-out.
TEST_F(IORequestTimeoutTest, BackendAcceptingTheCancellationCompletesBeforeThePosterReturns)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Send,
                       OperationScript().takes(3s).cancel(Cancellation::Accepts, 400ms));
    auto request = Utils::makeCounted<IO::xuSendRequest>(video.get(), 6, 2, 0, nullptr);

    const auto waited = timeOut(request.get(), AVDeviceProxyThread::defaultTimeout);
    EXPECT_EQ(BackendRecord::completions(BackendOperation::Send), 1);
    // Cut short: without the cancellation the back end would have run until 3 s.
    EXPECT_GE(waited, 2400ms);
    EXPECT_LT(waited, 2950ms);
    const auto cancels = BackendRecord::calls(BackendOperation::CancelIO);
    ASSERT_EQ(cancels.size(), 1U);
    EXPECT_EQ(cancels[0].arguments, "true");
    EXPECT_TRUE(request->failed());
}

// The back end goes on writing results after its poster timed out: they land in the request, never in the
// caller's memory, which is freed right after the time-out (the AddressSanitizer build would catch a write).
struct LateResultCase
{
    friend void PrintTo(const LateResultCase& testCase, std::ostream* stream) { *stream << testCase.name; }

    const char* name;
    BackendOperation operation;
    OperationScript outputs;
    // Builds the request from freshly allocated caller memory, which the test frees after the time-out.
    std::function<Utils::SmartPtr<IO::deviceRequest>(IO::VideoDeviceInterface*, IO::AudioDeviceInterface*,
                                                     std::vector<unsigned char>& callerBytes)>
            make;
    // Checks the results the back end left in the request.
    std::function<void(IO::deviceRequest&)> check;
};

class LateResultTest : public IORequestTimeoutTest, public testing::WithParamInterface<LateResultCase>
{};

TEST_P(LateResultTest, LandInTheRequest)
{
    const LateResultCase& testCase = GetParam();
    OperationScript script = testCase.outputs;
    script.takes(500ms).cancel(Cancellation::Refuses);
    BackendScript::set(testCase.operation == BackendOperation::GetDefaultConfiguration
                               ? IMPL_TYPE_AUDIO_DEVICE
                               : IMPL_TYPE_VIDEO_DEVICE,
                       testCase.operation, script);
    auto callerBytes = std::make_unique<std::vector<unsigned char>>(4, 0xAA);
    auto request = testCase.make(video.get(), audio.get(), *callerBytes);

    timeOut(request.get(), 100);
    callerBytes.reset();
    ASSERT_TRUE(BackendRecord::waitForCompletions(testCase.operation, 1));
    testCase.check(*request);
}

const LateResultCase lateResultCases[] = {
        {"Recv", BackendOperation::Recv,
         [] {
             OperationScript script;
             script.bytes = {1, 2, 3, 4};
             return script;
         }(),
         [](auto video, auto, auto& caller) {
             return Utils::makeCounted<IO::xuRecvRequest>(video, 6, 2, 4, caller.data(), false);
         },
         [](IO::deviceRequest& request) {
             auto& recv = dynamic_cast<IO::xuRecvRequest&>(request);
             EXPECT_EQ(hexBytes(recv.data(), recv.length()), "01020304");
         }},
        {"ReadControlTransfer", BackendOperation::ReadControlTransfer,
         [] {
             OperationScript script;
             script.bytes = {9, 8, 7, 6};
             return script;
         }(),
         [](auto video, auto, auto&) {
             return Utils::makeCounted<IO::readControlTransferRequest>(video, 0x81, 0, 0, 4);
         },
         [](IO::deviceRequest& request) {
             auto& read = dynamic_cast<IO::readControlTransferRequest&>(request);
             EXPECT_EQ(hexBytes(read.buffer(), read.length()), "09080706");
         }},
        {"Len", BackendOperation::Len,
         [] {
             OperationScript script;
             script.length = 33;
             return script;
         }(),
         [](auto video, auto, auto&) { return Utils::makeCounted<IO::xuLenRequest>(video, 6, 3); },
         [](IO::deviceRequest& request) {
             EXPECT_EQ(dynamic_cast<IO::xuLenRequest&>(request).getLength(), 33);
         }},
        {"IsCameraControlAvailable", BackendOperation::IsCameraControlAvailable,
         [] {
             OperationScript script;
             script.available = 1;
             return script;
         }(),
         [](auto video, auto, auto&) {
             return Utils::makeCounted<IO::isCameraControlAvailableRequest>(video, IO::CAMERA_CONTROL_HUE);
         },
         [](IO::deviceRequest& request) {
             EXPECT_TRUE(dynamic_cast<IO::isCameraControlAvailableRequest&>(request).isAvailable());
         }},
        {"GetCameraControlRanges", BackendOperation::GetCameraControlRanges,
         [] {
             OperationScript script;
             script.range = {false, true, false, false, false, -10, 10, 1, 0};
             return script;
         }(),
         [](auto video, auto, auto&) {
             CameraControlRanges ranges;
             ranges.ranges[CameraControlRanges::HUE].requested = true;
             return Utils::makeCounted<IO::getCameraControlRangesRequest>(video, ranges);
         },
         [](IO::deviceRequest& request) {
             const auto& ranges = dynamic_cast<IO::getCameraControlRangesRequest&>(request).ranges();
             EXPECT_TRUE(ranges.ranges[CameraControlRanges::HUE].available);
             EXPECT_EQ(ranges.ranges[CameraControlRanges::HUE].max, 10);
         }},
        {"GetConfigurations", BackendOperation::GetConfigurations,
         [] {
             OperationScript script;
             script.configurations = {ColorConfigurationValues{}, ColorConfigurationValues{}};
             return script;
         }(),
         [](auto video, auto, auto&) { return Utils::makeCounted<IO::getColorConfigurationsRequest>(video); },
         [](IO::deviceRequest& request) {
             EXPECT_EQ(dynamic_cast<IO::getColorConfigurationsRequest&>(request).configurations().size(), 2U);
         }},
        {"GetDefaultConfiguration", BackendOperation::GetDefaultConfiguration,
         [] {
             OperationScript script;
             script.audioConfiguration = {1, 24, 96000};
             return script;
         }(),
         [](auto, auto audio, auto&) {
             return Utils::makeCounted<IO::getAudioDefaultConfigurationsRequest>(
                     audio, Utils::makeCounted<AudioConfiguration>(2, 16, 44100));
         },
         [](IO::deviceRequest& request) {
             const auto& configuration =
                     dynamic_cast<IO::getAudioDefaultConfigurationsRequest&>(request).configuration();
             EXPECT_EQ(configuration->getSampleRate(), 96000);
         }},
};

INSTANTIATE_TEST_SUITE_P(Outputs, LateResultTest, testing::ValuesIn(lateResultCases),
                         [](const testing::TestParamInfo<LateResultCase>& info) { return info.param.name; });

// A back end that accepted the cancellation but does not finish is waited for at most one more time-out.
TEST_F(IORequestTimeoutTest, CancelledRequestThatDoesNotFinishIsNotAwaitedForEver)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Send,
                       OperationScript().takes(2s).cancel(Cancellation::Accepts, 1500ms));
    auto request = Utils::makeCounted<IO::xuSendRequest>(video.get(), 6, 2, 0, nullptr);

    const auto waited = timeOut(request.get(), 200);
    EXPECT_GE(waited, 400ms);
    EXPECT_EQ(BackendRecord::completions(BackendOperation::Send), 0);
    ASSERT_TRUE(BackendRecord::waitForCompletions(BackendOperation::Send, 1));
}

// A back end that overruns its request by far holds up the thread: requests waiting for their turn give up
// with the time-out without being run, and the last release does not wait for the back end.
TEST_F(IORequestTimeoutTest, StuckBackendBoundsTheWaitsOfEveryoneElse)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Open,
                       OperationScript().takes(3s).cancel(Cancellation::Refuses));
    auto stuck = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    std::thread poster([&] { timeOut(stuck.get(), 100); });
    ASSERT_TRUE(BackendRecord::waitForTransfers(BackendOperation::Open, 1));

    // Stuck after 5 time-outs of the running request (500 ms).
    auto queued = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_CLOSE);
    const auto waited = timeOut(queued.get(), 2000);
    EXPECT_LT(waited, 2500ms);
    poster.join();

    const auto start = SteadyClock::now();
    AVDeviceProxyThread::release();
    thread = nullptr;
    EXPECT_LT(SteadyClock::now() - start, 2000ms);
    EXPECT_EQ(BackendRecord::completions(BackendOperation::Open), 0);

    // The thread left behind is reclaimed once the back end has returned.
    ASSERT_TRUE(BackendRecord::waitForCompletions(BackendOperation::Open, 1));
    thread = AVDeviceProxyThread::instance();
    auto after = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    BackendScript::clear();
    EXPECT_NO_THROW(thread->processRequest(after.get(), 2000));
    EXPECT_TRUE(BackendRecord::calls(BackendOperation::Close).empty());
}

} // namespace
} // namespace Kestravion::Test
