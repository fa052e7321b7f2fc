// Tests of the paced frame source of the scripted back ends: time stamps at the enabled rate, each per-frame
// result, held reads and their release, and the reset between cases.
#include "device-io/support/ScriptedFrameSource.h"
#include "device-io/AudioDeviceInterface.h"
#include "device-io/StreamingRequests.h"
#include "device-io/VideoDeviceInterface.h"
#include "device-io/support/ScriptedBackend.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/DepthConfiguration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Kind = FrameOutcome::Kind;

// Frame index as its first byte, then size - 1 bytes of 0xA5.
std::vector<unsigned char> indexedFrame(int index, std::size_t size)
{
    // The size must be at least 1, since the index is written into the first byte below.
    std::vector<unsigned char> frame(size, 0xA5);
    // The index is cut to one byte, so frame 256 would look like frame 0. The tests here read far
    // fewer frames.
    frame[0] = static_cast<unsigned char>(index);
    return frame;
}

// The size is captured by value, because the returned function is stored in the script and called
// after this one has returned.
FrameContent framesOf(std::size_t size)
{
    return [size](int index, long long) { return indexedFrame(index, size); };
}

// The outcome of one readBuffer call. The start values show whether the back end wrote an output:
// a time stamp or byte count that is still -1 was left alone.
struct ReadResult
{
    int result = 0;
    long long timestamp = -1;
    int bytes = -1;
    std::vector<unsigned char> buffer;
};

class ScriptedFrameSourceTest : public testing::Test
{
protected:
    // Scripts are static and would leak into the next test. The body runs before the members are
    // destroyed, so both back ends still exist while their scripts are cleared.
    ~ScriptedFrameSourceTest() override
    {
        ScriptedFrameSource::clear();
        BackendScript::clear();
    }

    // Calls the back end directly, with no proxy and no I/O thread. The request is a temporary
    // that lives until the end of the statement, so the raw pointer is valid for the whole call.
    void enableDepth(int framerate)
    {
        auto configuration = Utils::makeCounted<DepthConfiguration>(
                FRAME_FORMAT_QVGA, framerate, DepthConfiguration::CameraMode(0), false,
                Core::createFourCC(Core::FOURCC_M8IQ), 0, 0);
        video->enableStreaming(Utils::makeCounted<IO::enableDepthRequest>(video.get(), configuration).get());
    }

    void enableColor(int framerate)
    {
        auto configuration = Utils::makeCounted<ColorConfiguration>(
                FRAME_FORMAT_VGA, framerate, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2);
        video->enableStreaming(
                Utils::makeCounted<IO::enableColorRequest>(video.get(), configuration, CameraControls{})
                        .get());
    }

    // Takes no frame rate, unlike the two video streams. The audio case below expects 20 frames a
    // second, one each 50 ms.
    void enableAudio()
    {
        auto configuration = Utils::makeCounted<AudioConfiguration>(2, 16, 48000);
        audio->enableStreaming(
                Utils::makeCounted<IO::enableAudioRequest>(audio.get(), configuration, 1.0F, false).get());
    }

    // Every kind other than audio goes to the video back end.
    IO::AVDeviceInterface& backend(ImplType kind)
    {
        if (kind == IMPL_TYPE_AUDIO_DEVICE)
            return *audio.get();
        return *video.get();
    }

    // Runs on the calling thread and blocks for as long as the source does, so tests of held reads
    // call it through std::async.
    ReadResult read(ImplType kind, int size = 64)
    {
        ReadResult read;
        read.buffer.assign(static_cast<std::size_t>(size), 0);
        read.result = backend(kind).readBuffer(read.buffer.data(), size, &read.timestamp, &read.bytes);
        return read;
    }

    // New instances for each test. The scripts are not kept in them but are looked up by kind of
    // device.
    Core::PluginImplPtr<IO::VideoDeviceInterface> video{scriptedVideoBackendGUID};
    Core::PluginImplPtr<IO::AudioDeviceInterface> audio{scriptedAudioBackendGUID};
};

// Read k carries firstTimestamp + ⌊k × 10^6 / rate⌋ µs whatever the reader's timing, and no read returns
// before its due time.
TEST_F(ScriptedFrameSourceTest, TimeStampsAdvanceByThePeriodOfTheEnabledRate)
{
    struct Case
    {
        const char* name;
        ImplType kind;
        // A std::function, because most of these lambdas capture the fixture, which a plain
        // function pointer could not.
        std::function<void()> enable;
        // 0: the stream's own rate.
        double scriptRate;
        double expectedRate;
    };
    // The first case before any stream of the video back end is enabled.
    const Case cases[] = {
            {"never enabled", IMPL_TYPE_VIDEO_DEVICE, [] {}, 0.0, 30.0},
            {"depth at 30", IMPL_TYPE_VIDEO_DEVICE, [this] { enableDepth(30); }, 0.0, 30.0},
            {"colour at 15", IMPL_TYPE_VIDEO_DEVICE, [this] { enableColor(15); }, 0.0, 15.0},
            {"audio, 50 ms", IMPL_TYPE_AUDIO_DEVICE, [this] { enableAudio(); }, 0.0, 20.0},
            {"script's rate", IMPL_TYPE_VIDEO_DEVICE, [this] { enableDepth(30); }, 60.0, 60.0},
    };
    constexpr int frames = 5;
    // Not zero, so that a source which ignored the script's first time stamp would fail.
    constexpr long long first = 1'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the stream of the case before, so each case counts from index 0 again.
        ScriptedFrameSource::clear();
        // The last list holds outcomes for single frame indexes. Empty, as here, it makes every
        // read give a plain frame.
        ScriptedFrameSource::set(c.kind, {c.scriptRate, first, framesOf(8), {}});
        c.enable();

        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < frames; ++k) {
            const ReadResult frame = read(c.kind);
            ASSERT_EQ(frame.result, 1);
            EXPECT_EQ(frame.bytes, 8);
            EXPECT_EQ(frame.buffer[0], k);
            // The stamps are cut to whole microseconds: at 30 frames a second, read 2 carries
            // 66666 against the exact 66666.67. The tolerance of 1 covers that, and no error may
            // build up over the reads.
            EXPECT_NEAR(static_cast<double>(frame.timestamp - first), k * 1e6 / c.expectedRate, 1.0) << k;
        }
        // Five reads span four periods, so 30 frames a second must take at least 133.3 ms and 20
        // at least 200 ms. There is no upper bound, so a slow machine can't fail the case.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Less only the microsecond the due times are cut to.
        EXPECT_GE(std::chrono::duration<double>(elapsed).count(), (frames - 1) / c.expectedRate - 1e-6);
    }
}

// Each outcome's result, byte count and time stamp; the frame after it is still the next in the stream.
TEST_F(ScriptedFrameSourceTest, EachReadGivesItsScriptedResult)
{
    struct Case
    {
        const char* name;
        FrameOutcome outcome;
        int result;
        int bytes;
        // False if the read must leave the caller's time stamp alone, which then keeps its start
        // value of -1.
        bool stamped;
    };
    // Larger than the 48-byte frames, so the plain frame arrives uncut, and the overlong case must
    // report 64 + 100 = 164 bytes.
    constexpr int size = 64;
    const Case cases[] = {
            {"frame", FrameOutcome::frame(), 1, 48, true},
            {"nothing after a wait", FrameOutcome::nothingAfter(20ms), 0, 0, false},
            {"failure", FrameOutcome::failure(), -1, 0, false},
            {"count beyond the buffer", FrameOutcome::overlong(100), 1, size + 100, true},
            {"held past its deadline", FrameOutcome::held(20ms), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFrameSource::clear();
        // At 1000 frames a second the stamps are 0, 1000 and 2000 µs. Only index 1 has the
        // scripted outcome; the reads on both sides of it are plain frames.
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {1000.0, 0, framesOf(48), {{1, c.outcome}}});

        EXPECT_EQ(read(IMPL_TYPE_VIDEO_DEVICE).result, 1);
        const auto start = std::chrono::steady_clock::now();
        const ReadResult scripted = read(IMPL_TYPE_VIDEO_DEVICE, size);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(scripted.result, c.result);
        EXPECT_EQ(scripted.bytes, c.bytes);
        EXPECT_EQ(scripted.timestamp, c.stamped ? 1000 : -1);
        // Without a frame there is no index to compare.
        if (c.result == 1) {
            EXPECT_EQ(scripted.buffer[0], 1);
        }
        // The wait is a lower bound, checked only for outcomes that have one.
        if (c.outcome.wait > 0ms) {
            EXPECT_GE(elapsed, c.outcome.wait);
        }

        // A read that gave nothing or failed still used up index 1 and its period. The stamp
        // follows from the index, so even a wait of 20 ms doesn't shift it.
        const ReadResult next = read(IMPL_TYPE_VIDEO_DEVICE);
        EXPECT_EQ(next.result, 1);
        EXPECT_EQ(next.buffer[0], 2);
        EXPECT_EQ(next.timestamp, 2000);
    }
}

// A frame longer than the buffer is cut to the buffer; the count says what was copied.
TEST_F(ScriptedFrameSourceTest, AFrameLongerThanTheBufferIsCutToIt)
{
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {0.0, 0, framesOf(100), {}});
    // The script makes frames of 100 bytes and the buffer holds 16, so the count must be 16.
    const ReadResult frame = read(IMPL_TYPE_VIDEO_DEVICE, 16);
    EXPECT_EQ(frame.result, 1);
    EXPECT_EQ(frame.bytes, 16);
    EXPECT_EQ(frame.buffer, std::vector<unsigned char>(indexedFrame(0, 16)));
}

TEST_F(ScriptedFrameSourceTest, AHeldReadReturnsItsFrameOnlyWhenReleased)
{
    // The 20 s are a deadline the test never means to reach. A held read that ran into it would
    // give result 0 and no frame.
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {0.0, 0, framesOf(8), {{0, FrameOutcome::held(20s)}}});
    // The async policy forces a thread of its own. A deferred call would not start before get(),
    // and the wait for a held read would find none.
    auto held = std::async(std::launch::async, [this] { return read(IMPL_TYPE_VIDEO_DEVICE); });
    // Makes sure that the read has reached the hold; otherwise the time-out checked next could
    // just mean a thread that had not started yet.
    ASSERT_TRUE(ScriptedFrameSource::waitForHeld(IMPL_TYPE_VIDEO_DEVICE, 1));
    EXPECT_EQ(held.wait_for(50ms), std::future_status::timeout);
    // A read is not listed while it is held.
    EXPECT_TRUE(ScriptedFrameSource::reads(IMPL_TYPE_VIDEO_DEVICE).empty());

    ScriptedFrameSource::release(IMPL_TYPE_VIDEO_DEVICE);
    // Waits for the other thread to finish, so the count of held reads below is final.
    const ReadResult frame = held.get();
    EXPECT_EQ(frame.result, 1);
    EXPECT_EQ(frame.bytes, 8);
    EXPECT_EQ(frame.buffer[0], 0);
    EXPECT_EQ(ScriptedFrameSource::heldReads(IMPL_TYPE_VIDEO_DEVICE), 0);
}

// A release given before the read is held is kept for it; releases of one kind leave the other held.
TEST_F(ScriptedFrameSourceTest, ReleasesAreCountedPerKind)
{
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {0.0, 0, framesOf(8), {{0, FrameOutcome::held(20s)}}});
    ScriptedFrameSource::set(IMPL_TYPE_AUDIO_DEVICE, {0.0, 0, framesOf(4), {{0, FrameOutcome::held(20s)}}});
    ScriptedFrameSource::release(IMPL_TYPE_VIDEO_DEVICE);
    // Runs on the test's own thread. If the early release were lost, this read would stay held
    // until its deadline and return 0.
    EXPECT_EQ(read(IMPL_TYPE_VIDEO_DEVICE).result, 1);

    auto audioRead = std::async(std::launch::async, [this] { return read(IMPL_TYPE_AUDIO_DEVICE); });
    ASSERT_TRUE(ScriptedFrameSource::waitForHeld(IMPL_TYPE_AUDIO_DEVICE, 1));
    // A release for the wrong kind: the audio read must still be blocked after it.
    ScriptedFrameSource::release(IMPL_TYPE_VIDEO_DEVICE);
    EXPECT_EQ(audioRead.wait_for(50ms), std::future_status::timeout);
    ScriptedFrameSource::release(IMPL_TYPE_AUDIO_DEVICE);
    // Four bytes show that the frame came from the audio script, as the video script makes frames
    // of eight.
    EXPECT_EQ(audioRead.get().bytes, 4);
}

// clear() ends a held read at once and forgets the stream: the next script starts again at index 0, and
// without a script the ReadBuffer script answers again.
TEST_F(ScriptedFrameSourceTest, ClearEndsHeldReadsAndResetsTheStream)
{
    // Index 0 is a plain frame and only index 1 is held, so the stream has moved on before it is
    // cleared.
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {0.0, 0, framesOf(8), {{1, FrameOutcome::held(20s)}}});
    EXPECT_EQ(read(IMPL_TYPE_VIDEO_DEVICE).buffer[0], 0);
    auto held = std::async(std::launch::async, [this] { return read(IMPL_TYPE_VIDEO_DEVICE); });
    ASSERT_TRUE(ScriptedFrameSource::waitForHeld(IMPL_TYPE_VIDEO_DEVICE, 1));

    ScriptedFrameSource::clear();
    // Far below the 20 s deadline, so a read that ends within it was ended by clear().
    ASSERT_EQ(held.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(held.get().result, 0);
    // The finished read of index 0 is forgotten too, not only the held one.
    EXPECT_TRUE(ScriptedFrameSource::reads(IMPL_TYPE_VIDEO_DEVICE).empty());

    OperationScript script;
    // A value other than the frame source's own results of 1, 0 and -1, so it can only come from
    // the ReadBuffer script.
    script.status = 7;
    BackendScript::set(IMPL_TYPE_VIDEO_DEVICE, BackendOperation::ReadBuffer, script);
    EXPECT_EQ(read(IMPL_TYPE_VIDEO_DEVICE).result, 7);

    // The ReadBuffer script is still set, yet the read must not give 7 again: a frame source
    // script goes before it. The first stamp of 5 shows that the new script is the one in use.
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {0.0, 5, framesOf(8), {}});
    const ReadResult restarted = read(IMPL_TYPE_VIDEO_DEVICE);
    EXPECT_EQ(restarted.buffer[0], 0);
    EXPECT_EQ(restarted.timestamp, 5);
}

// Enabling the stream again starts the index and the clock anew, at the new rate.
TEST_F(ScriptedFrameSourceTest, EnablingAgainRestartsTheStream)
{
    ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, {0.0, 0, framesOf(8), {}});
    enableDepth(60);
    // Moves the stream to index 3, so that index 0 after the second enabling proves the restart.
    for (int k = 0; k < 3; ++k)
        read(IMPL_TYPE_VIDEO_DEVICE);
    // The script is not set again: enabling restarts the stream but keeps its content.
    enableDepth(30);
    const ReadResult first = read(IMPL_TYPE_VIDEO_DEVICE);
    const ReadResult second = read(IMPL_TYPE_VIDEO_DEVICE);
    EXPECT_EQ(first.buffer[0], 0);
    EXPECT_EQ(first.timestamp, 0);
    // One period at 30 frames a second, cut to whole microseconds. The old rate of 60 would give
    // 16666.
    EXPECT_EQ(second.timestamp, 33333);
}

} // namespace
} // namespace Kestravion::Test
