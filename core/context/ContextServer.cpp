// The context server.
#include "core/context/ContextServer.h"

namespace Kestravion::Core {

ContextServer::ContextServer()
    : m_eventQueue(std::make_unique<EventQueue>())
{}

ContextServer::~ContextServer() = default;

EventQueue* ContextServer::getEventQueue() const
{
    return m_eventQueue.get();
}

} // namespace Kestravion::Core
