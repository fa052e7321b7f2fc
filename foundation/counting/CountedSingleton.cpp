// The refusal of an unmatched release of a counted process singleton.
#include "foundation/counting/CountedSingleton.h"

#include "foundation/messages/ZQLogger.h"

namespace Kestravion::Utils {

void logUnmatchedRelease(const char* name)
{
    writeLog(ZQ_LOG_ERROR, "%::release without a matching instance", name);
}

} // namespace Kestravion::Utils
