// The new-sample core event.
#include "core/nodes/NewSampleEvent.h"

namespace Kestravion::Core {

NewSampleEvent::NewSampleEvent(Source* node, std::int64_t timeOfArrival)
    : CoreEvent(code, node)
    , m_timeOfArrival(timeOfArrival)
{}

NewSampleEvent::~NewSampleEvent() = default;

} // namespace Kestravion::Core
