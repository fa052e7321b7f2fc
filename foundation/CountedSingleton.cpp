// The refusal of an unmatched release of a counted process singleton.
#include "foundation/CountedSingleton.h"

#include "foundation/ZQLogger.h"

namespace Kestravion::Utils {

void logUnmatchedRelease(const char* name)
{
    writeLog(ZQ_LOG_ERROR, "%::release without a matching instance", name);
}

} // namespace Kestravion::Utils
