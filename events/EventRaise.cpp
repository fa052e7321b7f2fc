// The log line of a raise that skipped a context.
#include "events/EventRaise.h"

#include "foundation/messages/ZQLogger.h"

namespace KVR::EventRaiseDetail {

void warn(const char* text, std::int32_t eventID, const Kestravion::ContextImpl* context)
{
    Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "event %: %, context %", eventID, text,
                                static_cast<const void*>(context));
}

} // namespace KVR::EventRaiseDetail
