// The kit's fake enumerator plug-in: reports the present functions the test set, and on its
// "DeviceEnumerator" thread posts the arrivals, removals, suspends and resumes the test asks for.
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadBase.h"
#include "kit/CameraKit.h"
#include "kit/support/FakeEnumeratorChannel.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"

#include <list>
#include <memory>
#include <string>

namespace Kestravion::Test {
namespace {

// The bound only keeps a lost wake-up from hanging the loop; posts and interruptMonitoring wake it at once.
constexpr unsigned long monitoringWaitMs = 1000;

class KitEnumerator : public IO::EnumeratorInterface
{
public:
    KitEnumerator()
        : EnumeratorInterface(kitEnumeratorGUID)
    {}

    ~KitEnumerator() override
    {
        Utils::Threading::AutoLock lock(m_lock);
        for (Core::NodeEvent* event : m_reported)
            delete event;
    }

    // The core's thread.
    void initialize(EventQueue* queue, Core::DescriptorStore* store) override
    {
        EnumeratorInterface::initialize(queue, store);
        if (const std::optional<std::string> failure = FakeEnumeratorChannel::initializeFailure())
            throw Kestravion::Plugin::InitializationPluginException(*failure);
    }

    // Caller's thread.
    void enumerateDevices(std::list<Core::NodeEvent*>& events) override
    {
        for (const CameraFunction& function : FakeEnumeratorChannel::present()) {
            std::unique_ptr<Core::NodeEvent> event = eventFor(function);
            if (event->nodeType == 0)
                continue;
            Utils::Threading::AutoLock lock(m_lock);
            m_reported.push_back(event.get());
            events.push_back(event.release());
            FakeEnumeratorChannel::reportedCountIs(m_reported.size());
        }
        for (const CameraFunction& function : FakeEnumeratorChannel::gone()) {
            std::unique_ptr<Core::NodeEvent> event = eventFor(function);
            event->setCode(Core::CORE_EVENT_NODE_REMOVED);
            events.push_back(event.release());
        }
    }

    void releaseNodeEvent(Core::NodeEvent* event) override
    {
        {
            Utils::Threading::AutoLock lock(m_lock);
            const std::size_t before = m_reported.size();
            m_reported.remove(event);
            FakeEnumeratorChannel::reportedCountIs(m_reported.size());
            if (m_reported.size() < before)
                return;
        }
        if (const std::optional<std::string> failure = FakeEnumeratorChannel::releaseFailure())
            throw Kestravion::Plugin::IOPluginException(*failure);
    }

    // Any thread.
    void interruptMonitoring() override
    {
        FakeEnumeratorChannel::interrupted();
        FakeEnumeratorChannel::wake();
    }

    // "DeviceEnumerator".
    void monitorDevices() override
    {
        FakeEnumeratorChannel::monitoringBegan(Utils::Threading::ThreadBase::getCurrentThreadId());
        while (!exitRequested()) {
            for (const EnumeratorPost& post : FakeEnumeratorChannel::takePosts(monitoringWaitMs)) {
                // Counted first, so that a test that popped the event sees it counted.
                FakeEnumeratorChannel::posted();
                getEventQueue()->push(eventFor(post).release());
            }
        }
        FakeEnumeratorChannel::monitoringEnded();
    }

    int run(void*) override
    {
        monitorDevices();
        return 0;
    }

private:
    // A new added event for the function, filled from its descriptor when one knows it (node type 0
    // otherwise).
    std::unique_ptr<Core::NodeEvent> eventFor(const CameraFunction& function)
    {
        auto event = std::make_unique<Core::NodeEvent>(this);
        event->hardwareIds = function.ids;
        event->devicePath = function.devicePath;
        event->parentPath = function.parentPath;
        event->serialNumber = function.serialNumber;
        event->busNumber = 1;
        event->deviceNumber = 4;
        if (selectNodeDescriptor(event.get(), Core::PROFILE_DISCOVERY))
            fillEvent(event.get());
        return event;
    }

    std::unique_ptr<Core::ExternalEvent> eventFor(const EnumeratorPost& post)
    {
        switch (post.kind) {
        case EnumeratorPost::Suspend:
            return std::make_unique<Core::PowerEvent>(Core::CORE_EVENT_SYSTEM_SUSPEND, this);
        case EnumeratorPost::Resume:
            return std::make_unique<Core::PowerEvent>(Core::CORE_EVENT_SYSTEM_RESUME, this);
        case EnumeratorPost::Add:
        case EnumeratorPost::Remove:
            break;
        }
        std::unique_ptr<Core::NodeEvent> event = eventFor(post.function);
        if (post.kind == EnumeratorPost::Remove)
            event->setCode(Core::CORE_EVENT_NODE_REMOVED);
        event->completion = post.completion;
        return event;
    }

    mutable Utils::Threading::Mutex m_lock;
    std::list<Core::NodeEvent*> m_reported KESTRAVION_GUARDED_BY(m_lock);
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::KitEnumerator, Kestravion::Test::kitEnumeratorGUID, 6)
