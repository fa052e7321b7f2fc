// The paced frame source of the scripted back ends: the scripts, the record, and the pacing of each back end.
#include "device-io/support/ScriptedFrameSource.h"

#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "support/Eventually.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Kestravion::Test {
namespace {

using Clock = std::chrono::steady_clock;
using Utils::Threading::AutoLock;
using Utils::Threading::ConditionAutoLock;

// What the tests and every back end share; guarded by lock, waited on through changed.
struct SourceState
{
    Utils::Threading::Mutex lock;
    Utils::Threading::Condition changed{&lock};
    std::map<ImplType, FrameSourceScript> scripts KESTRAVION_GUARDED_BY(lock);
    // Releases not yet used up. One given before any read is held stays here for the next held
    // read.
    std::map<ImplType, int> releases KESTRAVION_GUARDED_BY(lock);
    // Not reset by clear(): each held read takes back its own count on its way out, so a reset
    // would drive the count below zero.
    std::map<ImplType, int> held KESTRAVION_GUARDED_BY(lock);
    std::map<ImplType, std::vector<FrameRead>> reads KESTRAVION_GUARDED_BY(lock);
    // Moved on by clear(): a stream begun under an older value starts again, and waits end.
    unsigned int generation KESTRAVION_GUARDED_BY(lock) = 0;
};

SourceState& source()
{
    static SourceState state;
    return state;
}

// With the condition's lock held: waits until done() holds (true) or the deadline passes (false).
template <typename Done>
bool waitLocked(SourceState& state, Clock::time_point deadline, Done done)
{
    // The condition is tested again after every wake-up, since changed also signals news meant for
    // other kinds and other waits. It is tested before the deadline, so a condition that holds
    // wins even when time is up.
    while (!done()) {
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        // Rounded up: with 0.4 ms left this waits 1 ms, where rounding down would give 0 and make
        // the loop spin until the deadline.
        state.changed.timedWait(static_cast<unsigned long>(
                std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
    }
    return true;
}

// Until the deadline, unless clear() comes first; true when the deadline was reached.
bool waitUntil(Clock::time_point deadline, unsigned int generation)
{
    // waitLocked() reports whether the generation changed, hence the negation. A generation that
    // is already stale gives false at once, even when the deadline has passed too.
    SourceState& state = source();
    ConditionAutoLock guard(state.changed);
    return !waitLocked(state, deadline, [&] {
        state.lock.assertHeld();
        return state.generation != generation;
    });
}

// A held read: true when the test released it, false at the deadline or on clear().
bool waitForRelease(ImplType kind, Clock::time_point deadline, unsigned int generation)
{
    SourceState& state = source();
    ConditionAutoLock guard(state.changed);
    state.lock.assertHeld();
    // Counted before the wait starts, so that heldReads() can see this read while it blocks.
    ++state.held[kind];
    const bool released = waitLocked(state, deadline, [&] {
        state.lock.assertHeld();
        return state.generation != generation || state.releases[kind] > 0;
    });
    --state.held[kind];
    // A clear() is checked before a release is used up, so a read of the old stream cannot take
    // one meant for the new stream.
    if (!released || state.generation != generation)
        return false;
    // The lock is held from the successful test to this line, so two held reads cannot share one
    // release: with releases at 1, the first to wake lowers it to 0 and the other keeps waiting.
    --state.releases[kind];
    return true;
}

long long steadyMicroseconds(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

double defaultRate(ImplType kind)
{
    // Audio comes in buffers of 50 ms.
    return kind == IMPL_TYPE_AUDIO_DEVICE ? 20.0 : 30.0;
}

} // namespace

// Does not move the generation: a stream in progress keeps its index, start and first time stamp,
// and its next read uses the new script's rate, outcomes and content.
void ScriptedFrameSource::set(ImplType kind, FrameSourceScript script)
{
    AutoLock lock(source().lock);
    source().scripts[kind] = std::move(script);
}

void ScriptedFrameSource::clear()
{
    {
        AutoLock lock(source().lock);
        source().scripts.clear();
        source().releases.clear();
        source().reads.clear();
        // Moved on under the same lock that empties the scripts, so read() gets a script and a
        // generation that belong together.
        ++source().generation;
    }
    source().changed.notifyAll();
}

void ScriptedFrameSource::release(ImplType kind)
{
    {
        AutoLock lock(source().lock);
        ++source().releases[kind];
    }
    // Wakes all waiters, because held reads of every kind and waits for a due time share this
    // condition; a single wake-up could reach a thread that has no use for the release.
    source().changed.notifyAll();
}

int ScriptedFrameSource::heldReads(ImplType kind)
{
    AutoLock lock(source().lock);
    // Uses find() rather than [], so that asking about a kind adds no entry.
    const auto found = source().held.find(kind);
    return found == source().held.end() ? 0 : found->second;
}

bool ScriptedFrameSource::waitForHeld(ImplType kind, int count)
{
    // Each test of the condition takes the lock for itself, so the back ends can move on between
    // tests.
    return eventually([&] { return heldReads(kind) >= count; });
}

std::vector<FrameRead> ScriptedFrameSource::reads(ImplType kind)
{
    AutoLock lock(source().lock);
    const auto found = source().reads.find(kind);
    return found == source().reads.end() ? std::vector<FrameRead>{} : found->second;
}

bool ScriptedFrameSource::waitForReads(ImplType kind, int count)
{
    return eventually([&] { return static_cast<int>(reads(kind).size()) >= count; });
}

// The stream state of one back end under its own lock. read() never holds this lock and the shared
// one together, and holds neither across its waits by deadline, so start() can run while a read is
// blocked.
struct PacedFrames::Private
{
    explicit Private(ImplType backendKind)
        : kind(backendKind)
        , rate(defaultRate(backendKind))
    {}

    const ImplType kind;
    Utils::Threading::Mutex lock;
    double rate KESTRAVION_GUARDED_BY(lock);
    // The stream in progress: begun by its first read, under the shared state's generation.
    bool running KESTRAVION_GUARDED_BY(lock) = false;
    unsigned int generation KESTRAVION_GUARDED_BY(lock) = 0;
    Clock::time_point start KESTRAVION_GUARDED_BY(lock);
    long long firstTimestamp KESTRAVION_GUARDED_BY(lock) = 0;
    int next KESTRAVION_GUARDED_BY(lock) = 0;
};

PacedFrames::PacedFrames(ImplType kind)
    : d(std::make_unique<Private>(kind))
{}

PacedFrames::~PacedFrames() = default;

void PacedFrames::start(double framesPerSecond)
{
    AutoLock lock(d->lock);
    // A rate of zero or below falls back to the default, which also keeps the division in read()
    // away from zero.
    d->rate = framesPerSecond > 0.0 ? framesPerSecond : defaultRate(d->kind);
    // Only the next read begins the new stream; a read already waiting keeps its old index and due
    // time.
    d->running = false;
}

std::optional<int> PacedFrames::read(void* buffer, int size, long long* timestamp, int* bytes)
{
    FrameSourceScript script;
    unsigned int generation = 0;
    {
        // Script and generation are copied in one locked step, so a later set() does not change
        // this read halfway. Without a script the outputs stay untouched and no index is used up.
        AutoLock lock(source().lock);
        const auto found = source().scripts.find(d->kind);
        if (found == source().scripts.end())
            return std::nullopt;
        script = found->second;
        generation = source().generation;
    }

    int index = 0;
    long long stamp = 0;
    Clock::time_point due;
    {
        AutoLock lock(d->lock);
        const Clock::time_point now = Clock::now();
        // A new stream begins on the first read after start() or after a clear(), which shows as a
        // different generation.
        if (!d->running || d->generation != generation) {
            d->running = true;
            d->generation = generation;
            d->start = now;
            d->firstTimestamp = script.firstTimestamp.value_or(steadyMicroseconds(now));
            d->next = 0;
        }
        // Taken under the lock, so reads running at the same time get different indexes.
        index = d->next++;
        const double rate = script.framesPerSecond > 0.0 ? script.framesPerSecond : d->rate;
        // Computed from the index instead of adding up periods, so rounding does not accumulate:
        // at 30 frames a second the offsets are 0, 33333, 66666 and 100000 µs, where three steps
        // of 33333 would give 99999.
        const double offset = std::floor(static_cast<double>(index) * 1e6 / rate);
        stamp = d->firstTimestamp + static_cast<long long>(offset);
        due = d->start + std::chrono::microseconds(static_cast<long long>(offset));
    }

    FrameOutcome outcome;
    if (const auto found = script.outcomes.find(index); found != script.outcomes.end())
        outcome = found->second;
    // Held starts as not delivered; only a release turns it into a frame below.
    bool delivered =
            outcome.kind == FrameOutcome::Kind::Frame || outcome.kind == FrameOutcome::Kind::Overlong;
    if (waitUntil(due, generation)) {
        if (outcome.kind == FrameOutcome::Kind::Held)
            delivered = waitForRelease(d->kind, Clock::now() + outcome.wait, generation);
        else if (outcome.kind == FrameOutcome::Kind::Nothing)
            waitUntil(Clock::now() + outcome.wait, generation);
    } else {
        // Cleared while waiting: the stream is over.
        delivered = false;
    }

    int result = outcome.kind == FrameOutcome::Kind::Failure ? -1 : 0;
    int count = 0;
    if (delivered) {
        // Called with no lock held, so a slow content function does not block the other back ends
        // or the test thread.
        const std::vector<unsigned char> frame =
                script.content ? script.content(index, stamp) : std::vector<unsigned char>{};
        // A negative size counts as 0; converted directly to size_t it would become a huge limit.
        // A frame of 100 bytes with size 64 copies 64.
        const std::size_t copied =
                std::min<std::size_t>(frame.size(), static_cast<std::size_t>(std::max(size, 0)));
        if (buffer && copied != 0)
            std::memcpy(buffer, frame.data(), copied);
        result = 1;
        count = static_cast<int>(copied);
        // Only the reported count goes past the buffer: with size 64 and excess 8 it is 72, while
        // at most 64 bytes were written.
        if (outcome.kind == FrameOutcome::Kind::Overlong)
            count = std::max(size, 0) + outcome.excess;
        // Written only for a delivered frame, whereas the record below keeps the stamp for the
        // other outcomes too.
        if (timestamp)
            *timestamp = stamp;
    }
    if (bytes)
        *bytes = count;
    {
        // A read that clear() ended belongs to no record.
        AutoLock lock(source().lock);
        if (source().generation == generation)
            source().reads[d->kind].push_back({index, result, stamp, count});
    }
    return result;
}

} // namespace Kestravion::Test
