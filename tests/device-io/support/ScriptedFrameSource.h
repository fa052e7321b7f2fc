// The paced frame source of the scripted video and audio back ends: frames at the rate the stream started
// with, time stamps a period apart, a result and content for each frame.
#pragma once

#include "plugin-framework/ImplType.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// While a test has set a FrameSourceScript for a kind of back end, every readBuffer of the back ends of that
// kind is served by the frame source instead of the ReadBuffer OperationScript (the call is still recorded
// and the ReadBuffer script's duration and failure still apply). Read k of a stream (k = 0, 1, ... from the
// first read after the stream was enabled):
//   - is due at start + k × period, start being the moment of that first read; the read waits until then
//     (nothing else paces it, so a slow reader catches up instead of drifting);
//   - has the time stamp firstTimestamp + ⌊k × 1,000,000 / rate⌋ µs;
//   - does what outcomes[k] says (a Frame when k is not listed), with the bytes content(k, time stamp) gives.
// The rate is the script's framesPerSecond, or else the rate the stream was enabled with: the depth or
// colour configuration's frame rate; 20 frames a second (50 ms buffers) for audio. A back end that was never
// enabled paces at 30 frames a second (video) or 20 (audio). Enabling a stream again restarts k and the
// clock.
//
// Threads: the test thread sets, clears and releases; the back ends read on their streaming threads and are
// enabled on the I/O request thread. Every wait of a read is bounded, and clear() ends them all at once.
namespace Kestravion::Test {

// What one read does.
struct FrameOutcome
{
    enum class Kind
    {
        // Result 1: the frame, as much as fits; the byte count is what was copied.
        Frame,
        // Result 0 and no bytes, wait after the frame's due time.
        Nothing,
        // Result -1 and no bytes.
        Failure,
        // Result 1 and the frame as much as fits, but a byte count excess bytes beyond the buffer's size.
        Overlong,
        // Blocks from its due time until the test calls release() (then as Frame) or, at the latest, until
        // wait has passed (then as Nothing, with no further wait).
        Held,
    };

    static FrameOutcome frame() { return {}; }
    static FrameOutcome nothingAfter(std::chrono::milliseconds wait) { return {Kind::Nothing, wait, 0}; }
    static FrameOutcome failure() { return {Kind::Failure, {}, 0}; }
    static FrameOutcome overlong(int excess) { return {Kind::Overlong, {}, excess}; }
    static FrameOutcome held(std::chrono::milliseconds deadline) { return {Kind::Held, deadline, 0}; }

    Kind kind = Kind::Frame;
    std::chrono::milliseconds wait{0};
    int excess = 0;
};

// The bytes of frame index, which has time stamp timestamp (µs).
using FrameContent = std::function<std::vector<unsigned char>(int index, long long timestamp)>;

struct FrameSourceScript
{
    // 0: the rate the stream was enabled with.
    double framesPerSecond = 0.0;
    // In µs; none: the steady clock's reading at the first read, in µs.
    std::optional<long long> firstTimestamp;
    // None: empty frames.
    FrameContent content;
    // By read index; a read not listed delivers its frame.
    std::map<int, FrameOutcome> outcomes;
};

// One read the source answered, noted when it returned.
struct FrameRead
{
    int index = 0;
    int result = 0;
    long long timestamp = 0;
    int bytes = 0;
};

class ScriptedFrameSource
{
public:
    // kind: IMPL_TYPE_VIDEO_DEVICE or IMPL_TYPE_AUDIO_DEVICE.
    static void set(ImplType kind, FrameSourceScript script);
    // Forgets every script, the record and pending releases; held reads and waits for a due time end at
    // once (as Nothing); every back end's next read starts a new stream at index 0.
    static void clear();
    // Lets one held read of that kind go on: the one held now, or else the next one.
    static void release(ImplType kind);
    // Reads of that kind held now.
    static int heldReads(ImplType kind);
    // True once count reads of that kind are held at once; false after 20 s.
    static bool waitForHeld(ImplType kind, int count);
    // The reads answered so far, in the order they returned.
    static std::vector<FrameRead> reads(ImplType kind);
    // True once count reads of that kind have returned; false after 20 s.
    static bool waitForReads(ImplType kind, int count);
};

// The pacing of one back end; a member of each scripted back end.
class PacedFrames
{
public:
    explicit PacedFrames(ImplType kind);
    ~PacedFrames();
    PacedFrames(const PacedFrames&) = delete;
    PacedFrames& operator=(const PacedFrames&) = delete;

    // The stream was enabled at that rate (frames a second); restarts the index and the clock.
    void start(double framesPerSecond);
    // The back end's readBuffer while a script is set for its kind: the result; none without a script.
    std::optional<int> read(void* buffer, int size, long long* timestamp, int* bytes);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Kestravion::Test
