// The event that reports one function of a camera.
#include "plugin-framework/interfaces/NodeEvent.h"

namespace Kestravion::Core {

NodeEvent::NodeEvent(IO::EnumeratorInterface* poster)
    : ExternalEvent(CORE_EVENT_NODE_ADDED, poster)
{}

NodeEvent::~NodeEvent() = default;

} // namespace Kestravion::Core
