// The fake enumerator's controls: the state the tests set and the kit enumerator reads, and the waits on
// the device manager's completion of a post.
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/Signal.h"
#include "kit/CameraKit.h"
#include "kit/support/FakeEnumeratorChannel.h"

#include <atomic>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace Kestravion::Test {
namespace {

// A completion condition with the mutex it is bound to.
struct Completion
{
    Utils::Threading::Mutex mutex;
    Utils::Threading::Condition condition{&mutex};
};

std::vector<CameraFunction> mainCameraFunctions()
{
    return cameraFunctions(mainCamera);
}

struct EnumeratorState
{
    EnumeratorState()
        : present(mainCameraFunctions())
    {}

    Utils::Threading::Mutex lock;
    std::vector<CameraFunction> present KESTRAVION_GUARDED_BY(lock);
    std::optional<std::string> initializeFailure KESTRAVION_GUARDED_BY(lock);
    std::vector<CameraFunction> gone KESTRAVION_GUARDED_BY(lock);
    std::optional<std::string> releaseFailure KESTRAVION_GUARDED_BY(lock);
    std::deque<EnumeratorPost> posts KESTRAVION_GUARDED_BY(lock);
    // Conditions of posts whose wait ran out: the core may still signal them, so they live until the process
    // ends.
    std::list<std::unique_ptr<Completion>> abandoned KESTRAVION_GUARDED_BY(lock);
    Utils::Threading::Signal wake;
    std::atomic<unsigned long> monitoringThread{0};
    std::atomic<bool> monitoringEnded{false};
    std::atomic<int> interrupts{0};
    std::atomic<int> posted{0};
    std::atomic<std::size_t> reported{0};
};

EnumeratorState& state()
{
    static EnumeratorState shared;
    return shared;
}

void queue(EnumeratorPost post)
{
    {
        Utils::Threading::AutoLock lock(state().lock);
        state().posts.push_back(std::move(post));
    }
    state().wake.set();
}

// Queues the post; with a deadline, with a completion condition that the call waits on.
bool post(EnumeratorPost::Kind kind, const CameraFunction& function, std::chrono::milliseconds deadline)
{
    if (deadline.count() <= 0) {
        queue({kind, function, nullptr});
        return true;
    }
    auto completion = std::make_unique<Completion>();
    bool signalled = false;
    {
        // Held from before the post until the wait sleeps, so that the device manager's notification, which
        // takes the same lock, cannot come before the wait.
        Utils::Threading::ConditionAutoLock lock(completion->condition);
        queue({kind, function, &completion->condition});
        signalled = completion->condition.timedWait(static_cast<unsigned long>(deadline.count())) == 0;
    }
    if (!signalled) {
        Utils::Threading::AutoLock lock(state().lock);
        state().abandoned.push_back(std::move(completion));
    }
    return signalled;
}

} // namespace

std::vector<CameraFunction> cameraFunctions(const KitCamera& camera, bool withSerial)
{
    const auto index = static_cast<int>(&camera - kitCameras.data());
    const std::string parent = "/dev/bus/usb/001/" + std::to_string(index + 2);
    const std::string serial = withSerial ? "KIT" + std::to_string(index) : std::string();
    return {
            {kitFunction(camera, kitDepthInterface), "/dev/video" + std::to_string(20 + 2 * index), parent,
             serial},
            {kitFunction(camera, kitColorInterface), "/dev/video" + std::to_string(21 + 2 * index), parent,
             serial},
            {kitFunction(camera, kitAudioInterface), "hw:" + std::to_string(index + 2) + ",0", parent,
             serial},
    };
}

void FakeEnumerator::setPresent(std::vector<CameraFunction> functions)
{
    Utils::Threading::AutoLock lock(state().lock);
    state().present = std::move(functions);
}

void FakeEnumerator::failInitialize(std::optional<std::string> message)
{
    Utils::Threading::AutoLock lock(state().lock);
    state().initializeFailure = std::move(message);
}

void FakeEnumerator::reportGone(std::vector<CameraFunction> functions,
                                std::optional<std::string> releaseFailure)
{
    Utils::Threading::AutoLock lock(state().lock);
    state().gone = std::move(functions);
    state().releaseFailure = std::move(releaseFailure);
}

bool FakeEnumerator::add(const CameraFunction& function, std::chrono::milliseconds deadline)
{
    return post(EnumeratorPost::Add, function, deadline);
}

bool FakeEnumerator::remove(const CameraFunction& function, std::chrono::milliseconds deadline)
{
    return post(EnumeratorPost::Remove, function, deadline);
}

void FakeEnumerator::suspend()
{
    queue({EnumeratorPost::Suspend, {}, nullptr});
}

void FakeEnumerator::resume()
{
    queue({EnumeratorPost::Resume, {}, nullptr});
}

unsigned long FakeEnumerator::monitoringThread()
{
    return state().monitoringThread;
}

bool FakeEnumerator::monitoringEnded()
{
    return state().monitoringEnded;
}

int FakeEnumerator::interruptCount()
{
    return state().interrupts;
}

std::size_t FakeEnumerator::reportedCount()
{
    return state().reported;
}

int FakeEnumerator::postedCount()
{
    return state().posted;
}

std::vector<CameraFunction> FakeEnumeratorChannel::present()
{
    Utils::Threading::AutoLock lock(state().lock);
    return state().present;
}

std::optional<std::string> FakeEnumeratorChannel::initializeFailure()
{
    Utils::Threading::AutoLock lock(state().lock);
    return state().initializeFailure;
}

std::vector<CameraFunction> FakeEnumeratorChannel::gone()
{
    Utils::Threading::AutoLock lock(state().lock);
    return state().gone;
}

std::optional<std::string> FakeEnumeratorChannel::releaseFailure()
{
    Utils::Threading::AutoLock lock(state().lock);
    return state().releaseFailure;
}

std::vector<EnumeratorPost> FakeEnumeratorChannel::takePosts(unsigned long ms)
{
    state().wake.timedWait(ms);
    Utils::Threading::AutoLock lock(state().lock);
    std::vector<EnumeratorPost> taken(state().posts.begin(), state().posts.end());
    state().posts.clear();
    return taken;
}

void FakeEnumeratorChannel::wake()
{
    state().wake.set();
}

void FakeEnumeratorChannel::monitoringBegan(unsigned long thread)
{
    state().monitoringEnded = false;
    state().monitoringThread = thread;
}

void FakeEnumeratorChannel::monitoringEnded()
{
    state().monitoringEnded = true;
}

void FakeEnumeratorChannel::interrupted()
{
    ++state().interrupts;
}

void FakeEnumeratorChannel::posted()
{
    ++state().posted;
}

void FakeEnumeratorChannel::reportedCountIs(std::size_t count)
{
    state().reported = count;
}

void CameraKit::reset()
{
    NodeScript::clearScripts();
    NodeScript::clearCalls();
    BackendScript::clear();
    BackendRecord::clear();
    ScriptedFrameSource::clear();
    {
        Utils::Threading::AutoLock lock(state().lock);
        state().present = mainCameraFunctions();
        state().initializeFailure.reset();
        state().gone.clear();
        state().releaseFailure.reset();
        state().posts.clear();
    }
    state().monitoringThread = 0;
    state().monitoringEnded = false;
    state().interrupts = 0;
    state().posted = 0;
    state().reported = 0;
}

} // namespace Kestravion::Test
