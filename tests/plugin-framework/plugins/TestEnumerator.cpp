// A test enumerator plug-in: enumerates a fixed set of camera functions, and on its "DeviceEnumerator"
// thread posts one arrival, one removal, a suspend and a resume, then waits until it is asked to stop.
#include "foundation/Mutex.h"
#include "foundation/Signal.h"
#include "foundation/ThreadBase.h"
#include "plugin-framework/EnumeratorInterface.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/plugins/ConfigTestPlugins.h"
#include "plugin-framework/support/TestEnumeratorProbe.h"

#include <atomic>
#include <list>
#include <string>

namespace Kestravion::Test {
namespace {

class TestEnumerator : public IO::EnumeratorInterface, public TestEnumeratorProbe
{
public:
    TestEnumerator()
        : EnumeratorInterface(testEnumeratorGUID)
    {}

    ~TestEnumerator() override
    {
        for (Core::NodeEvent* event : m_reported)
            delete event;
    }

    // Caller's thread.
    void enumerateDevices(std::list<Core::NodeEvent*>& events) override
    {
        for (const TestFunction& function : presentFunctions) {
            Core::NodeEvent* event = selectedEvent(function);
            if (!event)
                continue;
            Utils::Threading::AutoLock lock(m_lock);
            m_reported.push_back(event);
            events.push_back(event);
        }
    }

    void releaseNodeEvent(Core::NodeEvent* event) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_reported.remove(event);
    }

    // Any thread.
    void interruptMonitoring() override
    {
        ++m_interrupts;
        m_wake.set();
    }

    // "DeviceEnumerator".
    void monitorDevices() override
    {
        m_monitoringThread = Utils::Threading::ThreadBase::getCurrentThreadId();
        m_monitoringEnded = false;
        EventQueue* queue = getEventQueue();
        if (Core::NodeEvent* arrival = selectedEvent({depthFunction, "/dev/video20"}))
            queue->push(arrival);
        if (Core::NodeEvent* removal = selectedEvent({colorFunction, "/dev/video11"})) {
            removal->setCode(Core::CORE_EVENT_NODE_REMOVED);
            queue->push(removal);
        }
        queue->push(new Core::PowerEvent(Core::CORE_EVENT_SYSTEM_SUSPEND, this));
        queue->push(new Core::PowerEvent(Core::CORE_EVENT_SYSTEM_RESUME, this));
        // The bound only keeps a lost wake-up from hanging the loop; interruptMonitoring wakes it at once.
        while (!exitRequested())
            m_wake.timedWait(1000);
        m_monitoringEnded = true;
    }

    int run(void*) override
    {
        monitorDevices();
        return 0;
    }

    unsigned long monitoringThreadId() const override { return m_monitoringThread; }
    bool monitoringEnded() const override { return m_monitoringEnded; }
    int interruptCount() const override { return m_interrupts; }
    std::size_t reportedCount() const override
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_reported.size();
    }

private:
    // A new event for the function, selected and filled, or null when no descriptor knows the function.
    Core::NodeEvent* selectedEvent(const TestFunction& function)
    {
        auto* event = new Core::NodeEvent(this);
        event->hardwareIds = function.ids;
        event->devicePath = std::string(function.devicePath);
        event->parentPath = "/dev/bus/usb/001/004";
        event->busNumber = 1;
        event->deviceNumber = 4;
        if (!selectNodeDescriptor(event, Core::PROFILE_DISCOVERY)) {
            delete event;
            return nullptr;
        }
        fillEvent(event);
        return event;
    }

    mutable Utils::Threading::Mutex m_lock;
    std::list<Core::NodeEvent*> m_reported KESTRAVION_GUARDED_BY(m_lock);
    Utils::Threading::Signal m_wake;
    std::atomic<unsigned long> m_monitoringThread{0};
    std::atomic<bool> m_monitoringEnded{false};
    std::atomic<int> m_interrupts{0};
};

} // namespace
} // namespace Kestravion::Test

KESTRAVION_PLUGIN(Kestravion::Test::TestEnumerator, Kestravion::Test::testEnumeratorGUID, 6)
