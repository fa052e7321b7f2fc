// The scripts and the record of the scripted test back ends, and the running of one scripted operation.
#include "device-io/support/ScriptedBackend.h"

#include "device-io/deviceRequest.h"
#include "device-io/support/ScriptedFamilyDefinitions.h"
#include "foundation/threads/Mutex.h"
#include "support/Eventually.h"

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace Kestravion::Test {
namespace {

// Scripts and calls are kept by the shared family template, while completion and transfer counts
// sit in a separate mutex-guarded state. An operation passes through begin, which picks its
// script, notes the call and waits out the duration, and then through finish, which counts the
// completion and throws the scripted failure. Between the two the caller writes its outputs. A
// cancelIO from another thread reaches a running begin through two atomic flags, and tests poll
// the counts to follow progress.
constexpr std::array<std::string_view, 32> operationNames = {
        "Initialize",
        "Dispose",
        "ThreadInitialize",
        "ThreadUninitialize",
        "CancelIO",
        "ReadBuffer",
        "Open",
        "Close",
        "DisableStreaming",
        "GetCameraControlRanges",
        "GetConfigurations",
        "EnableDepthStreaming",
        "EnableColorStreaming",
        "SetCameraControl",
        "IsCameraControlAvailable",
        "Send",
        "Recv",
        "Len",
        "ReadControlTransfer",
        "WriteControlTransfer",
        "WriteBulkTransfer",
        "PauseStreaming",
        "ResumeStreaming",
        "SetRegionOfInterest",
        "SetOutputFormat",
        "SetRawPayloadSizePerFrame",
        "GetRawPayloadSizePerFrame",
        "SupportsRawPayloadSizePerFrame",
        "GetDefaultConfiguration",
        "EnableAudioStreaming",
        "SetInputMixerLevel",
        "SetMute",
};

// Catches a name added or dropped without its enumerator, but only while SetMute stays last; a
// swapped order still compiles, because toString indexes the names by enumerator value.
static_assert(operationNames.size() == static_cast<std::size_t>(BackendOperation::SetMute) + 1);

using Backends = ScriptedFamily<BackendOperation>;

// The counts the tests and the plug-ins share beside the family's scripts and record; guarded by lock.
struct SharedState
{
    Utils::Threading::Mutex lock;
    std::map<BackendOperation, int> completions KESTRAVION_GUARDED_BY(lock);
    std::map<BackendOperation, int> transfers KESTRAVION_GUARDED_BY(lock);
};

SharedState& shared()
{
    // Built on first use, and the language makes that initialization safe when several threads
    // arrive together.
    static SharedState state;
    return state;
}

int count(const std::map<BackendOperation, int>& counts, BackendOperation operation)
{
    // Looks up without inserting, so an operation that never ran reads as 0 and the map stays
    // unchanged.
    const auto found = counts.find(operation);
    return found == counts.end() ? 0 : found->second;
}

} // namespace

// Matches the extern template declaration in the header, so users of the header link to this one
// instantiation.
template class ScriptedFamily<BackendOperation>;

std::string toString(BackendOperation operation)
{
    return std::string(operationNames.at(static_cast<std::size_t>(operation)));
}

// Each byte gives its high digit first, so the bytes 10 and 255 become "0aff". Null data gives an
// empty string whatever the size.
std::string hexBytes(const void* data, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; bytes && i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

void BackendScript::set(ImplType kind, BackendOperation operation, OperationScript script)
{
    Backends::set(kind, operation, std::move(script));
}

std::optional<OperationScript> BackendScript::get(ImplType kind, BackendOperation operation)
{
    return Backends::get(kind, operation);
}

void BackendScript::clear()
{
    Backends::clearScripts();
}

std::vector<BackendCall> BackendRecord::calls()
{
    return Backends::calls();
}

std::vector<BackendCall> BackendRecord::calls(BackendOperation operation)
{
    return Backends::calls(operation);
}

int BackendRecord::completions(BackendOperation operation)
{
    Utils::Threading::AutoLock lock(shared().lock);
    return count(shared().completions, operation);
}

int BackendRecord::transfersStarted(BackendOperation operation)
{
    Utils::Threading::AutoLock lock(shared().lock);
    return count(shared().transfers, operation);
}

int BackendRecord::liveBackends()
{
    return Backends::live();
}

// Each poll takes and releases the lock through completions, so operations can keep counting
// meanwhile. The test is "at least" because the count may pass the target between two polls.
bool BackendRecord::waitForCompletions(BackendOperation operation, int count)
{
    return eventually([&] { return completions(operation) >= count; });
}

bool BackendRecord::waitForTransfers(BackendOperation operation, int count)
{
    return eventually([&] { return transfersStarted(operation) >= count; });
}

void BackendRecord::clear()
{
    // Also restarts the sequences given with then, since begin works out its position from the
    // noted calls.
    Backends::clearCalls();
    Utils::Threading::AutoLock lock(shared().lock);
    shared().completions.clear();
    shared().transfers.clear();
}

ScriptedOperations::ScriptedOperations(ImplType kind)
    : m_kind(kind)
    , m_serial(Backends::born())
{}

ScriptedOperations::~ScriptedOperations()
{
    Backends::died();
}

bool ScriptedOperations::scripted(BackendOperation operation) const
{
    return BackendScript::get(m_kind, operation).has_value();
}

OperationScript ScriptedOperations::begin(BackendOperation operation, IO::deviceRequest* request,
                                          std::string arguments)
{
    // A copy, so replacing the script during the operation does not affect this call.
    OperationScript script = BackendScript::get(m_kind, operation).value_or(OperationScript{});
    // Read before this call is noted, so the first call sees 0. The count covers all back ends of
    // this kind, not just this one.
    const std::size_t earlier = Backends::calls(m_kind, operation).size();
    if (earlier > 0 && !script.following.empty()) {
        // With two following scripts, the second call takes index 0, the third index 1, and the
        // fourth stays at min(3, 2) - 1 = 1.
        const std::size_t index = std::min(earlier, script.following.size()) - 1;
        // The temporary copy is needed because the source lies inside script.following, which the
        // assignment replaces.
        script = OperationScript(script.following[index]);
    }
    Backends::note(m_kind, m_serial, operation, std::move(arguments));
    const bool cancellable = request && script.cancellation != Cancellation::None;
    if (cancellable) {
        // Holding the request's lock makes the cancelled check and the pending mark one step for
        // other holders of that lock. A request refused here has its call noted but counts as
        // neither transfer nor completion.
        IO::deviceRequest::ScopedLock lock(*request);
        if (request->getCancelled())
            throw Plugin::IOPluginException("I/O has been cancelled");
        // Drops an abort left by an earlier cancelIO, which would otherwise cut this operation
        // short at once.
        m_abort = false;
        m_acceptsCancel = script.cancellation == Cancellation::Accepts;
        request->setIOPending(true);
    }
    {
        Utils::Threading::AutoLock lock(shared().lock);
        ++shared().transfers[operation];
    }
    const auto deadline = std::chrono::steady_clock::now() + script.duration;
    bool aborted = false;
    // With no duration the deadline has already passed and the body is skipped, so a cancellation
    // cannot abort the operation. Otherwise sleeps last at most 5 ms: 12 ms is waited as about 5,
    // 5 and 2.
    while (std::chrono::steady_clock::now() < deadline) {
        if (m_acceptsCancel && m_abort) {
            aborted = true;
            break;
        }
        // The scripted duration, polling for a cancellation.
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(
                deadline - std::chrono::steady_clock::now(), std::chrono::milliseconds(5)));
    }
    // Wall time the case asks the cancelled transfer to take.
    if (aborted)
        std::this_thread::sleep_for(script.finishAfterCancel);
    // Pending lasts through finishAfterCancel and ends before the caller writes any outputs.
    if (cancellable) {
        IO::deviceRequest::ScopedLock lock(*request);
        request->setIOPending(false);
        m_acceptsCancel = false;
    }
    if (aborted) {
        // The empty script counts the completion without throwing a scripted failure, so the
        // cancellation exception is the one that leaves begin.
        finish(operation, OperationScript{});
        throw Plugin::IOPluginException("I/O has been cancelled");
    }
    return script;
}

// Counting comes before throwing, so waitForCompletions sees failed operations too.
void ScriptedOperations::finish(BackendOperation operation, const OperationScript& script)
{
    {
        Utils::Threading::AutoLock lock(shared().lock);
        ++shared().completions[operation];
    }
    throwScriptedFailure(script);
}

void throwScriptedFailure(const OperationScript& script)
{
    // Tested first, so it wins when a script sets both kinds of failure.
    if (script.foreignFailure)
        throw std::runtime_error(script.message);
    if (script.failure)
        Plugin::kv_throw(Plugin::PluginException(*script.failure, script.message));
}

bool ScriptedOperations::cancelIO()
{
    // Set even when the answer is false; the loop in begin heeds it only while m_acceptsCancel is
    // true, so a refusing operation runs its full duration.
    m_abort = true;
    const bool accepts = m_acceptsCancel;
    Backends::note(m_kind, m_serial, BackendOperation::CancelIO, accepts ? "true" : "false");
    return accepts;
}

} // namespace Kestravion::Test
