// Tests of the video device proxy over the scripted video back end: creation, the threads each operation runs
// on, arguments and results in both modes, requests that overrun their time-out (the caller's memory is never
// written after it got the time-out), and dispose.
#include "device-io/DeviceProxyTestSupport.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Op = BackendOperation;

constexpr ImplType Video = IMPL_TYPE_VIDEO_DEVICE;

// Longer than the 2000 ms every request is given.
constexpr auto overrun = 3000ms;

TEST(VideoDeviceProxyCreation, AGUIDWithoutAVideoBackEndIsAnInitializationFailureNamingIt)
{
    // Two ways to fail, a back end of the wrong kind and a GUID of its own, which must look the
    // same to the caller apart from the GUID in the message.
    const GUID guids[] = {
            // Installed, but an audio back end.
            scriptedAudioBackendGUID,
            parseGUID("7e570030-0000-4000-8000-0000000000ff"),
    };
    for (const GUID guid : guids) {
        SCOPED_TRACE(GUID_toString(guid));
        expectPluginFailure<Plugin::InitializationPluginException>(
                [guid] { IO::VideoDeviceProxy proxy(guid, true); },
                "Couldn't instantiate object " + GUID_toString(guid));
    }
    // The failed constructor must not leave a back end alive, not even the audio one that is
    // installed.
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

using VideoProxyMode = ProxyModeTest;

TEST_P(VideoProxyMode, AFailedThreadSetUpIsRaisedAgainAndReleasesTheBackEnd)
{
    // Scripted before the proxy is made, because the thread set-up runs while the proxy is being
    // created.
    BackendScript::set(
            Video, Op::ThreadInitialize,
            OperationScript().fails(Plugin::PLUGIN_EXCEPTION_CONFIGURATION, "no per-thread state"));
    // The set-up failure keeps its type and its text in both modes, although only one of them has
    // an I/O thread.
    expectPluginFailure<Plugin::ConfigurationPluginException>([this] { makeVideoProxy(mode()); },
                                                              "no per-thread state");
    // The back end is released even though no Dispose was called on it: the set-up failed, so
    // there is nothing to tear down.
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
    EXPECT_TRUE(BackendRecord::calls(Op::Dispose).empty());
}

TEST_P(VideoProxyMode, RequestsRunOnTheIOThreadOnlyWhenProxifiedAndTheRestOnTheCaller)
{
    // The payload-size query goes straight to the back end, whose default makes no request and no record.
    expectRequestsOnTheIOThreadOnlyWhenProxified(
            mode(), makeVideoProxy(mode()), "/dev/video4",
            [](IO::VideoDeviceProxy& proxy) { proxy.supportsRawPayloadSizePerFrame(); });
}

TEST_P(VideoProxyMode, EveryOperationHandsItsArgumentsToTheBackEnd)
{
    // The scripted back end runs the base default of these slots unless they have a script.
    for (const Op optional : {Op::ReadControlTransfer, Op::WriteControlTransfer, Op::WriteBulkTransfer,
                              Op::SetRegionOfInterest, Op::SetOutputFormat, Op::SetRawPayloadSizePerFrame})
        BackendScript::set(Video, optional, OperationScript{});
    // The expected text of the depth case is built from this object's getName(), so both must use
    // the same configuration.
    const auto depth = Utils::makeCounted<DepthConfiguration>(
            FRAME_FORMAT_QVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, true, FourCC(), 3, 0);
    const auto color = Utils::makeCounted<ColorConfiguration>(FRAME_FORMAT_VGA, 25, POWER_LINE_FREQUENCY_60HZ,
                                                              COMPRESSION_TYPE_MJPEG);
    // Only two fields are set. The exposure 0 and mode 2 in the expected text of the colour case
    // are the values CameraControls starts with.
    CameraControls controls;
    controls.brightness = 7;
    controls.gain = 3;

    // Each case is a name, a call, the operation that must be recorded and its arguments as text.
    // Most numbers are recorded in decimal and data bytes in hexadecimal. The values within a case
    // mostly differ, so that swapped arguments show up.
    const InputCase<IO::VideoDeviceProxy> cases[] = {
            {"send",
             [](IO::VideoDeviceProxy& proxy) {
                 unsigned char data[3] = {0x0a, 0x0b, 0x0c};
                 proxy.send(6, 2, sizeof(data), data);
             },
             Op::Send, "unit 6 selector 2 length 3 data 0a0b0c"},
            {"recv writing first",
             [](IO::VideoDeviceProxy& proxy) {
                 unsigned char data[2] = {0x11, 0x22};
                 // With readOnly false the buffer's content also goes to the back end, so the text
                 // has data 1122.
                 proxy.recv(4, 16, sizeof(data), data, false);
             },
             Op::Recv, "unit 4 selector 16 length 2 data 1122 readOnly false"},
            {"len", [](IO::VideoDeviceProxy& proxy) { proxy.len(4, 7); }, Op::Len, "unit 4 selector 7"},
            {"control read",
             [](IO::VideoDeviceProxy& proxy) {
                 unsigned char buffer[5];
                 // The text gives the numbers in decimal: 0xB0 is 176 and 0x1234 is 4660. It has
                 // the length but no data, since the buffer only receives.
                 proxy.read(0xB0, 0x1234, 9, buffer, sizeof(buffer));
             },
             Op::ReadControlTransfer, "request 176 value 4660 index 9 length 5"},
            {"control write",
             [](IO::VideoDeviceProxy& proxy) {
                 const unsigned char data[2] = {0xfe, 0x01};
                 proxy.write(0xB1, 2, 3, data, static_cast<unsigned short>(sizeof(data)));
             },
             Op::WriteControlTransfer, "request 177 value 2 index 3 length 2 data fe01"},
            {"bulk write",
             [](IO::VideoDeviceProxy& proxy) {
                 const unsigned char data[3] = {1, 2, 3};
                 // The bulk overload of write: its first argument is an endpoint, not a request.
                 proxy.write(0x02, data, static_cast<int>(sizeof(data)));
             },
             Op::WriteBulkTransfer, "endpoint 2 length 3 data 010203"},
            {"camera control",
             [](IO::VideoDeviceProxy& proxy) {
                 proxy.setCameraControl(IO::CAMERA_CONTROL_EXPOSURE, {120, 1});
             },
             Op::SetCameraControl, "control 7 value 120 mode 1"},
            {"camera control query",
             [](IO::VideoDeviceProxy& proxy) { proxy.isCameraControlAvailable(IO::CAMERA_CONTROL_GAMMA); },
             Op::IsCameraControlAvailable, "control 4"},
            {"region of interest",
             [](IO::VideoDeviceProxy& proxy) {
                 // Four different values, so that a mix-up of position and size would change the
                 // text.
                 proxy.setRegionOfInterest({8, 16, 320, 240});
             },
             Op::SetRegionOfInterest, "x 8 y 16 width 320 height 240"},
            {"output format",
             [](IO::VideoDeviceProxy& proxy) {
                 // 0x101 is 257, one more than a byte can hold plus one, so a flag cut to eight
                 // bits would arrive as 1.
                 proxy.setOutputFormat({5, 0x101});
             },
             Op::SetOutputFormat, "value 5 flag 257"},
            {"depth stream", [&depth](IO::VideoDeviceProxy& proxy) { proxy.enableStreaming(depth); },
             Op::EnableDepthStreaming, "configuration " + depth->getName()},
            {"colour stream", [&](IO::VideoDeviceProxy& proxy) { proxy.enableStreaming(color, controls); },
             Op::EnableColorStreaming,
             "configuration COFF7FR25PLF2COMP1 brightness 7 gain 3 exposure 0 mode 2"},
            {"disable keeping the device open",
             [](IO::VideoDeviceProxy& proxy) { proxy.disableStreaming(true); }, Op::DisableStreaming,
             "keepOpen true"},
            {"payload size", [](IO::VideoDeviceProxy& proxy) { proxy.setRawPayloadSizePerFrame(4096); },
             Op::SetRawPayloadSizePerFrame, "bytes 4096"},
    };

    // The proxy is a temporary that lives until the end of this statement, which covers all the
    // cases.
    expectArgumentsReachTheBackEnd(*makeVideoProxy(mode()), cases);
}

TEST_P(VideoProxyMode, ResultsOfTheBackEndReachTheCallersPlaces)
{
    OperationScript received;
    // Three bytes serve two reads: recv with a buffer of exactly that size, and the control read
    // with one byte to spare.
    received.bytes = {0xde, 0xad, 0xbe};
    BackendScript::set(Video, Op::Recv, received);
    BackendScript::set(Video, Op::ReadControlTransfer, received);
    OperationScript length;
    length.length = 26;
    BackendScript::set(Video, Op::Len, length);
    OperationScript available;
    available.available = 1;
    BackendScript::set(Video, Op::IsCameraControlAvailable, available);
    OperationScript range;
    // The first field is false here but true in the expected range below: the caller's request
    // mark must survive the answer.
    range.range = {false, true, false, true, true, -64, 64, 1, 0};
    BackendScript::set(Video, Op::GetCameraControlRanges, range);
    OperationScript configurations;
    configurations.configurations = {
            {FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2},
            {FRAME_FORMAT_QVGA, 15, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG}};
    BackendScript::set(Video, Op::GetConfigurations, configurations);
    OperationScript payload;
    payload.payloadSize = 153600;
    BackendScript::set(Video, Op::GetRawPayloadSizePerFrame, payload);

    auto proxy = makeVideoProxy(mode());

    std::array<unsigned char, 3> bytes{};
    proxy->recv(6, 1, bytes.size(), bytes.data(), true);
    EXPECT_EQ(bytes, (std::array<unsigned char, 3>{0xde, 0xad, 0xbe}));
    std::array<unsigned char, 4> buffer{};
    // The buffer is longer than the answer. The three bytes go to the front and the fourth keeps
    // its zero.
    proxy->read(0xB0, 0, 0, buffer.data(), static_cast<unsigned short>(buffer.size()));
    EXPECT_EQ(buffer, (std::array<unsigned char, 4>{0xde, 0xad, 0xbe, 0x00}));
    EXPECT_EQ(proxy->len(6, 1), 26);
    EXPECT_TRUE(proxy->isCameraControlAvailable(IO::CAMERA_CONTROL_SHARPNESS));
    EXPECT_EQ(proxy->getRawPayloadSizePerFrame(), 153600);

    CameraControlRanges ranges;
    // Only the hue range is asked for. The gain range isn't, and the 99 put there must still be in
    // place after the call.
    ranges.ranges[CameraControlRanges::HUE].requested = true;
    ranges.ranges[CameraControlRanges::GAIN].max = 99;
    proxy->getCameraControlRanges(ranges);
    EXPECT_EQ(ranges.ranges[CameraControlRanges::HUE],
              (CameraControlRange{true, true, false, true, true, -64, 64, 1, 0}));
    EXPECT_EQ(ranges.ranges[CameraControlRanges::GAIN],
              (CameraControlRange{false, false, false, false, false, 0, 99, 0, 0}));

    // Appended after what the caller's list holds.
    IO::VideoDeviceProxy::ColorConfigurationList list;
    // One entry of the caller's own. With the two from the back end the list must hold three, the
    // new ones at positions 1 and 2.
    list.push_back(Utils::makeCounted<ColorConfiguration>());
    proxy->getConfigurations(list);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[1]->getFrameFormat(), FRAME_FORMAT_VGA);
    EXPECT_EQ(list[2]->getCompressionType(), COMPRESSION_TYPE_MJPEG);
}

TEST_P(VideoProxyMode, AControlQueryTheBackEndLeavesUnansweredIsFalse)
{
    auto proxy = makeVideoProxy(mode());
    // No script gives an answer for this operation. That counts as "not available", not as a
    // failure.
    EXPECT_FALSE(proxy->isCameraControlAvailable(IO::CAMERA_CONTROL_HUE));
}

TEST_P(VideoProxyMode, AFailedRequestLeavesTheCallersPlacesAsTheyWere)
{
    // The back end writes its outputs into the request and then fails.
    OperationScript script;
    script.bytes = {9, 9};
    script.range = {false, true, false, false, false, 1, 2, 1, 1};
    script.configurations = {ColorConfigurationValues{}};
    // Outputs and a failure in one script: the proxy must copy results to the caller only after
    // the request has succeeded.
    script.failure = Plugin::PLUGIN_EXCEPTION_IO;
    script.message = "device gone";
    for (const Op operation :
         {Op::Recv, Op::ReadControlTransfer, Op::GetCameraControlRanges, Op::GetConfigurations})
        BackendScript::set(Video, operation, script);
    auto proxy = makeVideoProxy(mode());

    // Different from the scripted 9, 9, so any copy would show. Both failing reads use this array,
    // and the one comparison after them covers both.
    std::array<unsigned char, 2> bytes{1, 2};
    EXPECT_THROW(proxy->recv(6, 1, bytes.size(), bytes.data(), true), Plugin::IOPluginException);
    EXPECT_THROW(proxy->read(0xB0, 0, 0, bytes.data(), 2), Plugin::IOPluginException);
    EXPECT_EQ(bytes, (std::array<unsigned char, 2>{1, 2}));
    CameraControlRanges ranges;
    // Marks the range as wanted, so that a successful call would have filled it in.
    ranges.ranges[CameraControlRanges::HUE].requested = true;
    // The same I/O failure reaches the caller as a configuration failure here and for
    // getConfigurations, but as an I/O failure for the two reads above.
    EXPECT_THROW(proxy->getCameraControlRanges(ranges), Plugin::ConfigurationPluginException);
    EXPECT_FALSE(ranges.ranges[CameraControlRanges::HUE].available);
    IO::VideoDeviceProxy::ColorConfigurationList list;
    EXPECT_THROW(proxy->getConfigurations(list), Plugin::ConfigurationPluginException);
    EXPECT_TRUE(list.empty());
}

TEST_P(VideoProxyMode, FrameReadsPassTheBackEndsAnswerThrough)
{
    struct FrameCase
    {
        int status;
        std::vector<unsigned char> frame;
        long long timestamp;
    };
    // A frame, no frame and a failure. The -1 is handed back as a return value and never turned
    // into an exception.
    const FrameCase cases[] = {
            {1, {1, 2, 3, 4, 5, 6}, 1700000123456LL},
            {0, {}, 0},
            {-1, {}, 0},
    };
    auto proxy = makeVideoProxy(mode());
    for (const FrameCase& entry : cases) {
        SCOPED_TRACE(entry.status);
        OperationScript script;
        script.status = entry.status;
        script.frame = entry.frame;
        script.timestamp = entry.timestamp;
        // The proxy is made before the loop and meets a new script in each round.
        BackendScript::set(Video, Op::ReadBuffer, script);
        std::vector<unsigned char> buffer(16, 0xff);
        // Both start at -1, so the zeros expected without a frame prove that the outputs were
        // written.
        long long timestamp = -1;
        int bytes = -1;
        EXPECT_EQ(proxy->readBuffer(buffer.data(), static_cast<int>(buffer.size()), &timestamp, &bytes),
                  entry.status);
        EXPECT_EQ(bytes, static_cast<int>(entry.frame.size()));
        EXPECT_EQ(timestamp, entry.timestamp);
        // Compares only as many bytes as the frame has; for the two empty frames it compares
        // nothing and is true.
        EXPECT_TRUE(std::equal(entry.frame.begin(), entry.frame.end(), buffer.begin()));
    }
}

TEST_P(VideoProxyMode, ATearDownFailureIsLoggedAndTheBackEndStillDisposed)
{
    // The back end fails while its per-thread state is torn down. Dispose has to run all the same,
    // or the device would stay in use.
    BackendScript::set(Video, Op::ThreadUninitialize,
                       OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "no per-thread state"));
    expectTearDownFailureLogged(makeVideoProxy(mode()), "Failed to call threadUninitialize");
}

TEST_P(VideoProxyMode, DisposeRunsOnceAndLeavesNoBackEndToCall)
{
    auto proxy = makeVideoProxy(mode());
    proxy->dispose();
    // The second call must do nothing, as the counts of 1 below show.
    proxy->dispose();
    EXPECT_EQ(BackendRecord::calls(Op::ThreadUninitialize).size(), 1U);
    EXPECT_EQ(BackendRecord::calls(Op::Dispose).size(), 1U);
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
    EXPECT_EQ(proxy->getProxy(), nullptr);
    // A call after dispose must end in an exception of its own kind, because there is no back end
    // left to pass it to.
    EXPECT_THROW(proxy->open(), Plugin::InvalidOperationPluginException);
    // The destructor disposes as well. After an explicit dispose it must not reach the back end a
    // second time.
    proxy.reset();
    EXPECT_EQ(BackendRecord::calls(Op::Dispose).size(), 1U);
}

// Runs every VideoProxyMode test twice, with the I/O thread and without it.
INSTANTIATE_TEST_SUITE_P(Modes, VideoProxyMode, testing::Values(ProxyMode::Proxified, ProxyMode::Direct),
                         modeName);

// The slow cases: a back end that runs 3 s against the 2000 ms time-out.
using VideoProxyTimeout = ProxyTest;

// The threads of this process, a sanitizer's own included.
std::ptrdiff_t threadCount()
{
    // Linux lists one directory per thread of the process there. Counting means walking to the end
    // iterator, which a default-constructed directory_iterator is.
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
}

TEST_F(VideoProxyTimeout, AnOverrunReceiveThatCannotBeCancelledNeverWritesTheCallersBuffer)
{
    OperationScript script;
    // The back end needs 3 s and the request gets 2 s, which leaves about one second in which the
    // time-out has been reported and the receive still runs.
    script.duration = overrun;
    // The back end turns the cancellation down, so the receive goes on to its end and delivers its
    // bytes late.
    script.cancellation = Cancellation::Refuses;
    script.bytes = {0xee, 0xee, 0xee, 0xee};
    BackendScript::set(Video, Op::Recv, script);
    auto proxy = makeVideoProxy(ProxyMode::Proxified);

    // Heap memory, so that it can be freed below while the receive is still running, and a late
    // write would hit freed memory.
    auto buffer = std::make_unique<unsigned char[]>(4);
    std::fill_n(buffer.get(), 4, 0x55);
    // A receive that times out is an I/O failure for the caller, and the text names the request
    // that overran.
    expectPluginFailure<Plugin::IOPluginException>([&] { proxy->recv(6, 2, 4, buffer.get(), true); },
                                                   "processRequest: I/O timeout: RequestType_XURECV");
    // Still running: the caller got its time-out without waiting for the back end.
    EXPECT_EQ(BackendRecord::completions(Op::Recv), 0);
    EXPECT_TRUE(std::all_of(buffer.get(), buffer.get() + 4, [](unsigned char byte) { return byte == 0x55; }));
    // Cancelling was tried, and the back end answered that it could not.
    EXPECT_EQ(argumentsOf(Op::CancelIO), "false");

    // The caller's buffer is gone before the back end writes: the sanitizer build sees any write into it.
    buffer.reset();
    // Keeps the test alive until the late write has happened. Without this wait the test could end
    // first and prove nothing.
    EXPECT_TRUE(BackendRecord::waitForCompletions(Op::Recv, 1));
}

TEST_F(VideoProxyTimeout, AnOverrunReceiveThatIsCancelledEndsBeforeTheTimeOutReachesTheCaller)
{
    OperationScript script;
    script.duration = overrun;
    script.cancellation = Cancellation::Accepts;
    // The cancelled receive still takes 200 ms to end, which lets the test tell whether the proxy
    // waits for it.
    script.finishAfterCancel = 200ms;
    script.bytes = {0xee, 0xee};
    BackendScript::set(Video, Op::Recv, script);
    auto proxy = makeVideoProxy(ProxyMode::Proxified);

    std::array<unsigned char, 2> bytes{0x55, 0x55};
    expectPluginFailure<Plugin::IOPluginException>(
            [&] { proxy->recv(6, 2, bytes.size(), bytes.data(), true); },
            "processRequest: I/O timeout: RequestType_XURECV");
    // Checked at once, with no wait: the receive had already ended when the exception reached the
    // caller.
    EXPECT_EQ(BackendRecord::completions(Op::Recv), 1);
    EXPECT_EQ(argumentsOf(Op::CancelIO), "true");
    // The receive did complete with two bytes of 0xee, but its time-out had passed, so nothing is
    // copied to the caller.
    EXPECT_EQ(bytes, (std::array<unsigned char, 2>{0x55, 0x55}));
}

TEST_F(VideoProxyTimeout, DisposeWaitsForATearDownThatOverranItsTimeOut)
{
    OperationScript script;
    // The tear-down runs 3 s and can't be cancelled, so it overruns its time-out but stays far
    // below the limit at which it would count as stuck.
    script.duration = overrun;
    script.cancellation = Cancellation::Refuses;
    BackendScript::set(Video, Op::ThreadUninitialize, script);

    auto proxy = makeVideoProxy(ProxyMode::Proxified);
    // The destructor can't throw the time-out to anyone, so the failure has to show up as the
    // warning checked next.
    proxy.reset();
    EXPECT_EQ(warningCount("Failed to call threadUninitialize"), 1);
    // The tear-down had finished by the time the destructor returned, so nothing still ran in the
    // back end when it was disposed.
    EXPECT_EQ(BackendRecord::completions(Op::ThreadUninitialize), 1);
    const std::vector<std::string> operations = recordedOperations();
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ(operations.back(), "Dispose");
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

// The I/O request thread counts a request that runs five of its time-outs as stuck; dispose gives up on it
// then instead of hanging with it, and leaves the back end to the request that still runs in it.
TEST_F(VideoProxyTimeout, DisposeGivesUpOnATearDownStuckInTheBackEnd)
{
    // The back end returns well after the stuck limit (10 s), so a slow sanitizer build on a busy machine
    // still sees dispose give up first.
    OperationScript script;
    // The stuck limit is five time-outs of 2000 ms, so 10 s. That leaves about 4 s in which
    // dispose has given up and the back end is still busy.
    script.duration = 14s;
    BackendScript::set(Video, Op::ThreadUninitialize, script);
    auto proxy = makeVideoProxy(ProxyMode::Proxified);
    // Taken while the proxy's I/O thread runs, so the count expected at the end is one lower.
    // Comparing with a count taken here keeps a sanitizer's own threads out of the result.
    const std::ptrdiff_t threadsWithTheIOThread = threadCount();

    const auto start = std::chrono::steady_clock::now();
    proxy.reset();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Shorter than the tear-down itself, so dispose can't have waited for it.
    EXPECT_LT(elapsed, 14s);
    // The tear-down is still running in the back end. That is why Dispose must not have been
    // called: it would work on an object in use by another thread.
    EXPECT_EQ(BackendRecord::completions(Op::ThreadUninitialize), 0);
    EXPECT_TRUE(BackendRecord::calls(Op::Dispose).empty());
    EXPECT_EQ(warningCount("RequestType_THREAD_UNINITIALIZE: the back end is still busy; it is left to the "
                           "I/O thread"),
              1);

    // Once the back end returns, the request lets go of it.
    EXPECT_TRUE(BackendRecord::waitForCompletions(Op::ThreadUninitialize, 1));
    // Polled, because the request lets go of the back end a little after the completion is
    // recorded. The proxy is long gone by then, so it is the request that keeps the back end alive
    // until its call returns.
    EXPECT_TRUE(eventually([] { return BackendRecord::liveBackends() == 0; }));
    // The I/O thread left behind ends then too, so the process joins it at exit instead of leaking it.
    EXPECT_TRUE(eventually([&] { return threadCount() == threadsWithTheIOThread - 1; }));
}

} // namespace
} // namespace Kestravion::Test
