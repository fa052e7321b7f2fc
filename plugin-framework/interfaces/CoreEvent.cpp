// The events that travel to the core's device thread.
#include "plugin-framework/interfaces/CoreEvent.h"

namespace Kestravion::Core {

// Keeps an event's code with borrowed pointers to where it came from: a Source in the base event,
// an enumerator in the external ones. No destructor here deletes either.
CoreEvent::Source::Source(int32_t kind)
    : m_kind(kind)
{}

CoreEvent::Source::~Source() = default;

CoreEvent::CoreEvent(int32_t code, Source* source)
    : m_code(code)
    , m_source(source)
{}

CoreEvent::~CoreEvent() = default;

int32_t CoreEvent::getCode() const
{
    return m_code;
}

CoreEvent::Source* CoreEvent::getSource() const
{
    return m_source;
}

void CoreEvent::setCode(int32_t code)
{
    m_code = code;
}

// The base receives a null source, so enumerator is the one trace of the origin.
ExternalEvent::ExternalEvent(int32_t code, IO::EnumeratorInterface* poster)
    : CoreEvent(code, nullptr)
    , enumerator(poster)
{}

ExternalEvent::~ExternalEvent() = default;

PowerEvent::PowerEvent(int32_t code, IO::EnumeratorInterface* poster)
    : ExternalEvent(code, poster)
{}

PowerEvent::~PowerEvent() = default;

} // namespace Kestravion::Core
