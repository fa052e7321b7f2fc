// An enumerator plug-in (the udev one unless named) as the device manager drives it: made by GUID,
// initialised with a queue and a descriptor store, its events read back with bounded waits.
#pragma once

#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/EnumeratorInterface.h"
#include "plugins/enumerators/udev/DefaultEnumeratorImpl.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <memory>
#include <string>

namespace Kestravion::Test {

// Events come within this bound or the case fails; nothing waits for it when they come.
inline constexpr int enumeratorEventTimeoutMs = 10000;

// Owns the queue and the enumerator; disposes of the enumerator (joining its thread) before the queue goes.
class EnumeratorUnderTest
{
public:
    // The enumerator plug-in of that GUID (the board enumerator's tests name theirs).
    explicit EnumeratorUnderTest(GUID guid = Plugin::defaultEnumeratorGUID)
        : m_enumerator(guid)
    {}
    ~EnumeratorUnderTest()
    {
        if (m_enumerator)
            m_enumerator->dispose();
        while (Core::ExternalEvent* event = m_queue.tryPop())
            std::unique_ptr<Core::ExternalEvent> discarded(event);
    }
    EnumeratorUnderTest(const EnumeratorUnderTest&) = delete;
    EnumeratorUnderTest& operator=(const EnumeratorUnderTest&) = delete;

    // Initialises with the descriptors of the sandbox's store plug-ins: the udev scan happens here.
    void initialize()
    {
        ASSERT_TRUE(m_enumerator) << "no enumerator plug-in";
        m_enumerator->initialize(&m_queue, new Core::DescriptorStore());
    }

    // Whether the plug-in made its object (its constructor may fail).
    bool created() const { return static_cast<bool>(m_enumerator); }
    IO::EnumeratorInterface* operator->() const { return m_enumerator.get(); }
    IO::EnumeratorInterface::EventQueue& queue() { return m_queue; }

    // The events of enumerateDevices; they stay the enumerator's.
    std::list<Core::NodeEvent*> enumerate()
    {
        std::list<Core::NodeEvent*> events;
        m_enumerator->enumerateDevices(events);
        return events;
    }

    // The next posted event, owned by the caller; null when none came in time.
    std::unique_ptr<Core::ExternalEvent> next()
    {
        return std::unique_ptr<Core::ExternalEvent>(m_queue.pop(enumeratorEventTimeoutMs));
    }

    // Whether the queue came to hold count events in time (events that a removal purges leave it again).
    bool waitForQueued(std::size_t count)
    {
        return eventually([&] { return m_queue.size() == count; });
    }

private:
    IO::EnumeratorInterface::EventQueue m_queue;
    Core::PluginImplPtr<IO::EnumeratorInterface> m_enumerator;
};

// Events by their device paths.
inline std::map<std::string, const Core::NodeEvent*> byNode(const std::list<Core::NodeEvent*>& events)
{
    std::map<std::string, const Core::NodeEvent*> nodes;
    for (const Core::NodeEvent* event : events)
        nodes[event->devicePath] = event;
    return nodes;
}

// The node event of an event, or null.
inline const Core::NodeEvent* nodeEvent(const std::unique_ptr<Core::ExternalEvent>& event)
{
    return dynamic_cast<const Core::NodeEvent*>(event.get());
}

} // namespace Kestravion::Test
