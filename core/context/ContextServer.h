// Kestravion::Core::ContextServer as far as the node road reaches it: the context's event queue.
#pragma once

#include "core/context/EventQueue.h"

#include <memory>

namespace Kestravion::Core {

// One a context. The streamers of the nodes the context streams from post into its event queue.
class ContextServer
{
public:
    ContextServer();
    virtual ~ContextServer();
    ContextServer(const ContextServer&) = delete;
    ContextServer& operator=(const ContextServer&) = delete;

    EventQueue* getEventQueue() const;

private:
    const std::unique_ptr<EventQueue> m_eventQueue;
};

} // namespace Kestravion::Core
