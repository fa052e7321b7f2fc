// Tests of the I/O request thread: dispatch to the back-end slots, failures raised again in the poster,
// ordering, the stop and the drain, and the counted singleton.
#include "device-io/AVDeviceProxyThread.h"
#include "device-io/AudioDeviceInterface.h"
#include "device-io/ThreadRequests.h"
#include "device-io/VideoDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginImplPtr.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using IO::AVDeviceProxyThread;

// Waiting time in milliseconds for posts that name none. The scripted opens of 1000 ms and 300 ms
// further down must finish within it, or their posters would get a time-out instead of a normal
// return.
constexpr unsigned long timeout = AVDeviceProxyThread::defaultTimeout;

// Holds one counted reference to the I/O request thread and one scripted back end of each kind.
// The destructor body runs before the members are destroyed, so the reference is given back while
// both back ends are still held.
class IORequestThreadTest : public testing::Test
{
protected:
    ~IORequestThreadTest() override
    {
        // Null marks a reference the test has already given back. Releasing again would take the
        // count below what the fixture acquired.
        if (thread)
            AVDeviceProxyThread::release();
        // Scripts are static state shared between tests, so a slow or failing operation left in
        // place would change the next test.
        BackendScript::clear();
    }

    // Blocks the calling thread until the request has ended, and lets the back end's failure come
    // out as an exception. Callers can therefore read results and records straight after it
    // returns.
    void post(IO::deviceRequest* request, unsigned long time = timeout)
    {
        thread->processRequest(request, time);
    }

    // Acquires the reference that the destructor releases. A test that calls release() for it must
    // set this to null.
    AVDeviceProxyThread* thread = AVDeviceProxyThread::instance();
    // Together with the audio back end this makes two live back ends, the number the lifetime test
    // counts from.
    Core::PluginImplPtr<IO::VideoDeviceInterface> video{scriptedVideoBackendGUID};
    Core::PluginImplPtr<IO::AudioDeviceInterface> audio{scriptedAudioBackendGUID};
};

// Every request type reaches the slot of the dispatch table, with its arguments, on the I/O request thread.
TEST_F(IORequestThreadTest, EveryRequestTypeReachesItsSlot)
{
    using Factory = std::function<Utils::SmartPtr<IO::deviceRequest>(IO::VideoDeviceInterface*,
                                                                     IO::AudioDeviceInterface*)>;
    // One row of the dispatch table: a request to build, and the operation and printed arguments
    // the back end must record for it.
    struct Case
    {
        IO::RequestType type;
        // Requests are built inside the loop rather than in the table, so each exists only for its
        // own round. The factory receives both back ends and uses the one its operation belongs
        // to.
        Factory make;
        BackendOperation operation;
        std::string arguments;
    };
    // Recorded as "0a0b0c" when all three bytes are sent. The control transfer write passes length
    // 2 with the same array and must record only "0a0b".
    const unsigned char bytes[3] = {0x0A, 0x0B, 0x0C};
    // Left null on purpose: a request without a configuration must still reach its slot, where it
    // is recorded as "configuration none".
    Utils::SmartPtr<DepthBaseConfiguration> depth;
    // Named here because the expected text is built from its getName(), which spares the test from
    // spelling out the name format.
    auto color = Utils::makeCounted<ColorConfiguration>(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ,
                                                        COMPRESSION_TYPE_MJPEG);
    // Its name carries the three numbers in this order: 2, 16 and 48000 give AUCH2BPS16SR48000.
    auto sound = Utils::makeCounted<AudioConfiguration>(2, 16, 48000);
    // Only brightness and gain are set. The "exposure 0 mode 2" in the expected text comes from
    // the defaults, so the row also covers values nobody touched.
    CameraControls controls;
    controls.brightness = 7;
    controls.gain = 3;
    CameraControlRanges ranges;
    // One flag out of ten is requested, and it shows as the single 1 in second place of
    // "0100000000". A shifted or dropped range would move or lose it.
    ranges.ranges[CameraControlRanges::CONTRAST].requested = true;

    // Several factories capture the locals above by reference, so those must outlive the loop that
    // calls them.
    const Case cases[] = {
            {IO::RequestType_THREAD_INITIALIZE,
             [](auto v, auto) { return Utils::makeCounted<IO::threadInitializeRequest>(v); },
             BackendOperation::ThreadInitialize, ""},
            {IO::RequestType_THREAD_UNINITIALIZE,
             [](auto, auto a) { return Utils::makeCounted<IO::threadUninitializeRequest>(a); },
             BackendOperation::ThreadUninitialize, ""},
            {IO::RequestType_XUSEND,
             [&](auto v, auto) { return Utils::makeCounted<IO::xuSendRequest>(v, 6, 2, 3, bytes); },
             BackendOperation::Send, "unit 6 selector 2 length 3 data 0a0b0c"},
            {IO::RequestType_XURECV,
             [&](auto v, auto) { return Utils::makeCounted<IO::xuRecvRequest>(v, 4, 16, 3, bytes, false); },
             BackendOperation::Recv, "unit 4 selector 16 length 3 data 0a0b0c readOnly false"},
            {IO::RequestType_OPEN,
             [](auto v, auto) { return Utils::makeCounted<IO::deviceRequest>(v, IO::RequestType_OPEN); },
             BackendOperation::Open, ""},
            {IO::RequestType_CLOSE,
             [](auto, auto a) { return Utils::makeCounted<IO::deviceRequest>(a, IO::RequestType_CLOSE); },
             BackendOperation::Close, ""},
            {IO::RequestType_ENABLE_DEPTH,
             [&](auto v, auto) { return Utils::makeCounted<IO::enableDepthRequest>(v, depth); },
             BackendOperation::EnableDepthStreaming, "configuration none"},
            {IO::RequestType_ENABLE_COLOR,
             [&](auto v, auto) { return Utils::makeCounted<IO::enableColorRequest>(v, color, controls); },
             BackendOperation::EnableColorStreaming,
             "configuration " + color->getName() + " brightness 7 gain 3 exposure 0 mode 2"},
            {IO::RequestType_ENABLE_AUDIO,
             [&](auto, auto a) { return Utils::makeCounted<IO::enableAudioRequest>(a, sound, 0.5F, true); },
             BackendOperation::EnableAudioStreaming, "configuration AUCH2BPS16SR48000 level 0.5 mute true"},
            {IO::RequestType_DISABLE,
             [](auto v, auto) { return Utils::makeCounted<IO::disableRequest>(v, true); },
             BackendOperation::DisableStreaming, "keepOpen true"},
            {IO::RequestType_SET_CAMERA_CONTROL,
             [](auto v, auto) {
                 // The control is recorded by its number: exposure is 7, followed by the value 300
                 // and the mode 1 from the braces.
                 return Utils::makeCounted<IO::setCameraControlRequest>(v, IO::CAMERA_CONTROL_EXPOSURE,
                                                                        IO::CameraControlValue{300, 1});
             },
             BackendOperation::SetCameraControl, "control 7 value 300 mode 1"},
            {IO::RequestType_IS_CAMERA_CONTROL_AVAILABLE,
             [](auto v, auto) {
                 return Utils::makeCounted<IO::isCameraControlAvailableRequest>(v, IO::CAMERA_CONTROL_GAIN);
             },
             BackendOperation::IsCameraControlAvailable, "control 12"},
            {IO::RequestType_GET_CAMERA_CONTROL_RANGES,
             [&](auto v, auto) { return Utils::makeCounted<IO::getCameraControlRangesRequest>(v, ranges); },
             BackendOperation::GetCameraControlRanges, "requested 0100000000"},
            {IO::RequestType_GET_COLOR_CONFIGURATIONS,
             [](auto v, auto) { return Utils::makeCounted<IO::getColorConfigurationsRequest>(v); },
             BackendOperation::GetConfigurations, ""},
            {IO::RequestType_GET_AUDIO_DEFAULT_CONFIGURATION,
             [&](auto, auto a) {
                 // The record shows the configuration handed in, so this row checks the input side
                 // of a request that also returns a configuration.
                 return Utils::makeCounted<IO::getAudioDefaultConfigurationsRequest>(a, sound);
             },
             BackendOperation::GetDefaultConfiguration, "configuration AUCH2BPS16SR48000"},
            {IO::RequestType_XULEN,
             [](auto v, auto) { return Utils::makeCounted<IO::xuLenRequest>(v, 6, 1); },
             BackendOperation::Len, "unit 6 selector 1"},
            {IO::RequestType_SET_AUDIO_LEVEL,
             [](auto, auto a) { return Utils::makeCounted<IO::setAudioLevelRequest>(a, 0.25F); },
             BackendOperation::SetInputMixerLevel, "level 0.25"},
            {IO::RequestType_SET_AUDIO_MUTE,
             [](auto, auto a) { return Utils::makeCounted<IO::setAudioMuteRequest>(a, true); },
             BackendOperation::SetMute, "mute true"},
            {IO::RequestType_ReadControlTransfer,
             [](auto v, auto) {
                 // Hexadecimal here, decimal in the record: 0x81 becomes 129 and 0x100 becomes
                 // 256.
                 return Utils::makeCounted<IO::readControlTransferRequest>(v, 0x81, 0x100, 2, 8);
             },
             BackendOperation::ReadControlTransfer, "request 129 value 256 index 2 length 8"},
            {IO::RequestType_WriteControlTransfer,
             [&](auto v, auto) {
                 return Utils::makeCounted<IO::writeControlTransferRequest>(v, 0x01, 3, 4, bytes, 2);
             },
             BackendOperation::WriteControlTransfer, "request 1 value 3 index 4 length 2 data 0a0b"},
            {IO::RequestType_WriteBulkTransfer,
             [&](auto v, auto) {
                 return Utils::makeCounted<IO::writeBulkTransferRequest>(v, 0x02, bytes, 3);
             },
             BackendOperation::WriteBulkTransfer, "endpoint 2 length 3 data 0a0b0c"},
            {IO::RequestType_PauseStreaming,
             [](auto v, auto) { return Utils::makeCounted<IO::pauseStreamingRequest>(v); },
             BackendOperation::PauseStreaming, ""},
            {IO::RequestType_ResumeStreaming,
             [](auto v, auto) { return Utils::makeCounted<IO::resumeStreamingRequest>(v); },
             BackendOperation::ResumeStreaming, ""},
            {IO::RequestType_RegionOfInterest,
             [](auto v, auto) {
                 // Four different numbers, so that swapping x with y or width with height would
                 // change the recorded text.
                 return Utils::makeCounted<IO::setDeviceRegionOfInterestRequest>(
                         v, RegionOfInterestInternal{1, 2, 320, 240});
             },
             BackendOperation::SetRegionOfInterest, "x 1 y 2 width 320 height 240"},
            {IO::RequestType_OutputFormat,
             [](auto v, auto) {
                 return Utils::makeCounted<IO::setOutputFormatRequest>(
                         v, IO::setOutputFormatRequest::OutputFormat{5, 0x101});
             },
             BackendOperation::SetOutputFormat, "value 5 flag 257"},
    };
    // Slots 23 to 32 run the scripted operation only when it has a script.
    for (const BackendOperation optional :
         {BackendOperation::ReadControlTransfer, BackendOperation::WriteControlTransfer,
          BackendOperation::WriteBulkTransfer, BackendOperation::PauseStreaming,
          BackendOperation::ResumeStreaming, BackendOperation::SetRegionOfInterest,
          BackendOperation::SetOutputFormat})
        BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, optional, OperationScript());

    const unsigned long poster = Utils::Threading::ThreadBase::getCurrentThreadId();
    // Collects the id of the thread behind each call. Equal ids collapse, so a final size of one
    // means a single thread ran all the cases.
    std::set<unsigned long> executors;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(IO::RequestType_toString(testCase.type));
        // Drops the previous case's call; the check for exactly one call depends on it.
        BackendRecord::clear();
        auto request = testCase.make(video.get(), audio.get());
        // Guards the table itself: a factory that builds the wrong request would otherwise be
        // reported as a dispatch error.
        ASSERT_EQ(request->type(), testCase.type);
        ASSERT_NO_THROW(post(request.get()));
        const auto calls = BackendRecord::calls();
        // Must stop the test on a mismatch, since the lines below index the first call. It also
        // catches an operation that runs twice.
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0].operation, testCase.operation);
        EXPECT_EQ(calls[0].arguments, testCase.arguments);
        executors.insert(calls[0].thread);
    }
    // Checked with an assertion because the next line dereferences begin(), which an empty set
    // does not allow.
    ASSERT_EQ(executors.size(), 1U);
    EXPECT_NE(*executors.begin(), poster);
}

TEST_F(IORequestThreadTest, FailureReachesThePosterWithItsKindAndMessage)
{
    // The kind is a plain number so that the table can include 42. A type_info cannot be copied,
    // but typeid results live until the program ends, so holding a reference is fine.
    struct Case
    {
        int32_t kind;
        const std::type_info& thrown;
    };
    const Case cases[] = {
            {0, typeid(Plugin::StreamingPluginException)},
            {1, typeid(Plugin::ConfigurationPluginException)},
            {2, typeid(Plugin::TimeoutPluginException)},
            {3, typeid(Plugin::ArgumentPluginException)},
            {4, typeid(Plugin::IOPluginException)},
            {5, typeid(Plugin::NotSupportedPluginException)},
            {6, typeid(Plugin::InitializationPluginException)},
            {7, typeid(Plugin::InvalidOperationPluginException)},
            {8, typeid(Plugin::UnauthorizedAccessPluginException)},
            // A kind no class stands for is still a failure, never a success.
            {42, typeid(Plugin::PluginException)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.kind);
        const auto kind = static_cast<Plugin::PluginExceptionType>(testCase.kind);
        BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Open,
                           OperationScript().fails(kind, "open failed " + std::to_string(testCase.kind)));
        auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
        try {
            post(request.get());
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::PluginException& failure) {
            // Catching the base class by reference keeps the dynamic type, so this compares the
            // exact class. A handler for the expected class would also accept classes derived from
            // it, and for 42 would accept all of them.
            EXPECT_EQ(typeid(failure), testCase.thrown);
            EXPECT_EQ(failure.type(), kind);
            // A plugin exception's text arrives unchanged, without the request type in front that
            // foreign exceptions get.
            EXPECT_EQ(failure.message(), "open failed " + std::to_string(testCase.kind));
        }
    }
}

TEST_F(IORequestThreadTest, OtherExceptionsBecomeIOFailures)
{
    // Throws something that is not a plugin exception. The poster must still see an
    // IOPluginException, with the text prefixed by the request type: "RequestType_OPEN: out of
    // cheese".
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Open,
                       OperationScript().failsForeign("out of cheese"));
    auto open = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    try {
        post(open.get());
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "RequestType_OPEN: out of cheese");
    }
    // A second request shows that the foreign exception did not end the I/O request thread.
    auto close = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_CLOSE);
    EXPECT_NO_THROW(post(close.get()));
}

TEST_F(IORequestThreadTest, RequestForTheOtherKindOfBackendRunsNothing)
{
    // An audio request built on the video back end compiles, so the mismatch has to be found at
    // run time, before any operation is called.
    auto request = Utils::makeCounted<IO::setAudioMuteRequest>(video.get(), true);
    try {
        post(request.get());
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::InvalidOperationPluginException& failure) {
        EXPECT_EQ(failure.message(), "RequestType_SET_AUDIO_MUTE: request does not match its device");
    }
    EXPECT_TRUE(BackendRecord::calls().empty());
}

TEST_F(IORequestThreadTest, UnknownRequestTypeRunsNothingAndSucceeds)
{
    // The type 30 has no operation behind it here. Unlike a mismatched device this is not an
    // error: the post returns normally and failed() stays false.
    auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), static_cast<IO::RequestType>(30));
    EXPECT_NO_THROW(post(request.get()));
    EXPECT_FALSE(request->failed());
    EXPECT_TRUE(BackendRecord::calls().empty());
}

// The time-out counts from the start of a request's own work: requests queued behind a slow one wait longer
// than their time-out without failing, and run in posting order.
TEST_F(IORequestThreadTest, QueuedRequestsWaitForTheirTurn)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::SetCameraControl, OperationScript());
    // Longer than the 300 ms given to the queued requests, yet shorter than the default time-out
    // of the slow request itself.
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Open, OperationScript().takes(1000ms));
    auto slow = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    std::thread first([&] { EXPECT_NO_THROW(post(slow.get())); });
    // Waits until the open is really running. Otherwise a later request could be taken first and
    // would not have to queue.
    ASSERT_TRUE(BackendRecord::waitForTransfers(BackendOperation::Open, 1));

    std::vector<std::thread> posters;
    for (int32_t value : {1, 2}) {
        auto request = Utils::makeCounted<IO::setCameraControlRequest>(video.get(), IO::CAMERA_CONTROL_GAIN,
                                                                       IO::CameraControlValue{value, 0});
        // Captures the request by value, so the poster keeps it alive after this loop round ends.
        // If the 300 ms counted from posting, both requests would fail while the 1000 ms open
        // still runs.
        posters.emplace_back([this, request] { EXPECT_NO_THROW(post(request.get(), 300)); });
        // The next request is posted once this one waits for its turn (or has had it).
        EXPECT_TRUE(eventually([&] {
            // The second half covers a request that was already served, when it no longer waits.
            // For the second request posters.size() is 2, so both calls must have been recorded.
            return thread->isWaiting(request.get()) ||
                   BackendRecord::calls(BackendOperation::SetCameraControl).size() == posters.size();
        }));
    }
    first.join();
    for (std::thread& poster : posters)
        poster.join();

    const auto calls = BackendRecord::calls(BackendOperation::SetCameraControl);
    ASSERT_EQ(calls.size(), 2U);
    // Value 1 was posted first and must run first; the values exist only to tell the two calls
    // apart.
    EXPECT_EQ(calls[0].arguments, "control 12 value 1 mode 0");
    EXPECT_EQ(calls[1].arguments, "control 12 value 2 mode 0");
}

TEST_F(IORequestThreadTest, RequestsAfterTheStopAreRejected)
{
    // Stops the thread but does not give back the fixture's reference, so the destructor still has
    // to release it.
    thread->exit();
    auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    try {
        post(request.get());
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "RequestType_OPEN: I/O request rejected");
    }
    EXPECT_TRUE(BackendRecord::calls(BackendOperation::Open).empty());
}

// A request queued before the stop request but not yet started when the stop came is refused, not run.
TEST_F(IORequestThreadTest, RequestsQueuedBeforeTheStopAreRejected)
{
    // The open outlasts the queueing of the close and the stop by far, so the close is still queued when the
    // stop comes; both posters wait longer than that.
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Open, OperationScript().takes(2000ms));
    auto running = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
    auto queued = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_CLOSE);
    // The running request must end normally despite the stop: only work that has not started is
    // refused.
    std::thread first([&] { EXPECT_NO_THROW(post(running.get(), 10000)); });
    ASSERT_TRUE(BackendRecord::waitForTransfers(BackendOperation::Open, 1));
    // The exception is caught inside the thread function, because one that escapes it would
    // terminate the whole test program.
    std::thread second([&] {
        try {
            post(queued.get(), 10000);
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::IOPluginException& failure) {
            EXPECT_EQ(failure.message(), "RequestType_CLOSE: I/O request rejected");
        }
    });
    // Makes sure the close is in the queue before the stop. Without this the test could pass by
    // posting after the stop, which is a different case.
    EXPECT_TRUE(eventually([&] { return thread->isWaiting(queued.get()); }));

    thread->exit();
    first.join();
    second.join();
    EXPECT_EQ(BackendRecord::completions(BackendOperation::Open), 1);
    EXPECT_TRUE(BackendRecord::calls(BackendOperation::Close).empty());
}

TEST_F(IORequestThreadTest, LastReleaseEndsTheThreadAndTheNextInstanceStartsAnother)
{
    // Runs one open and returns the id of the thread that executed it. Clearing the record first
    // makes entry 0 belong to this open and not to an earlier one.
    const auto runOpen = [this](AVDeviceProxyThread* proxyThread) {
        BackendRecord::clear();
        auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
        proxyThread->processRequest(request.get(), timeout);
        return BackendRecord::calls(BackendOperation::Open).at(0).thread;
    };
    AVDeviceProxyThread* second = AVDeviceProxyThread::instance();
    EXPECT_EQ(second, thread);
    // Two references are held at this point, so this release leaves one and the thread must go on
    // serving the open below.
    AVDeviceProxyThread::release();
    const unsigned long firstThread = runOpen(thread);

    AVDeviceProxyThread::release();
    // Cleared before the next instance() call, so that the destructor would not release a
    // reference the fixture lacks if that call threw.
    thread = nullptr;
    thread = AVDeviceProxyThread::instance();
    EXPECT_NE(runOpen(thread), firstThread);
}

// A last release and a first instance on different threads never share an object being destroyed (the
// sanitizer builds watch this).
TEST_F(IORequestThreadTest, ConcurrentInstancesAndReleasesStayConsistent)
{
    // Gives up the fixture's reference. While it was held the count could not reach zero, and the
    // workers would never cause a last release or a first instance.
    AVDeviceProxyThread::release();
    thread = nullptr;
    constexpr int posters = 4;
    constexpr int rounds = 25;
    std::vector<std::thread> workers;
    for (int i = 0; i < posters; ++i) {
        // The lambda reads rounds without capturing it, which works because it is a constant whose
        // value is used directly.
        workers.emplace_back([this] {
            for (int round = 0; round < rounds; ++round) {
                // Each round takes and returns its own reference. Depending on timing it joins a
                // running thread or starts a new one, and its release may or may not be the last.
                AVDeviceProxyThread* proxyThread = AVDeviceProxyThread::instance();
                auto request = Utils::makeCounted<IO::deviceRequest>(video.get(), IO::RequestType_OPEN);
                EXPECT_NO_THROW(proxyThread->processRequest(request.get(), timeout));
                AVDeviceProxyThread::release();
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    // 4 workers times 25 rounds: all 100 opens must complete, so no request is lost when threads
    // end and start.
    EXPECT_EQ(BackendRecord::completions(BackendOperation::Open), posters * rounds);
}

// A request still running keeps its back end alive after its owner let go; the I/O request thread releases
// it when done.
TEST_F(IORequestThreadTest, RunningRequestKeepsItsBackendAlive)
{
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::Open, OperationScript().takes(300ms));
    // The raw pointer is copied here, on the test thread, before video is emptied below. Reading
    // video inside the new thread could come too late.
    std::thread poster([backend = video.get(), this] {
        auto request = Utils::makeCounted<IO::deviceRequest>(backend, IO::RequestType_OPEN);
        EXPECT_NO_THROW(post(request.get()));
    });
    // Once the open runs, the request exists and holds the back end. Letting go of video earlier
    // could leave the poster with a dangling pointer.
    ASSERT_TRUE(BackendRecord::waitForTransfers(BackendOperation::Open, 1));
    video = Core::PluginImplPtr<IO::VideoDeviceInterface>();
    // Still two: the video back end, now held through the request, and the fixture's audio back
    // end.
    EXPECT_EQ(BackendRecord::liveBackends(), 2);
    poster.join();
    // Polled because the I/O request thread may drop its hold a little after the poster returns.
    // The one back end left is the audio one.
    EXPECT_TRUE(eventually([] { return BackendRecord::liveBackends() == 1; }));
}

} // namespace
} // namespace Kestravion::Test
