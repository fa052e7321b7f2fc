// Kestravion::Core::NewSampleEvent, the core event that tells a context its node has a new sample.
#pragma once

#include "plugin-framework/interfaces/CoreEvent.h"

#include <cstdint>

namespace Kestravion::Core {

// Code 0, source the node server. It carries no sample: the dispatch that takes it claims the node's
// newest sample at that time. Owned by the event queue that holds it, then by whoever takes it out.
class NewSampleEvent : public CoreEvent
{
public:
    static constexpr std::int32_t code = 0;

    NewSampleEvent(Source* node, std::int64_t timeOfArrival);
    ~NewSampleEvent() override;

    std::int64_t getTimeOfArrival() const { return m_timeOfArrival; }

private:
    std::int64_t m_timeOfArrival;
};

} // namespace Kestravion::Core
