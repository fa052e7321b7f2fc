// Exceptions of the utility and transport code: out-of-line destructors (one type identity across libraries)
// and the construction from the last system error.
#include "foundation/messages/UException.h"

#include "foundation/messages/StringUtils.h"

namespace Kestravion::Utils {

UException::~UException() = default;
UFormatException::~UFormatException() = default;
UIOException::~UIOException() = default;
UInvalidOperationException::~UInvalidOperationException() = default;
UNullMessageException::~UNullMessageException() = default;
USystemException::~USystemException() = default;

UIOException UIOException::fromLastError(const std::string& prefix)
{
    return UIOException(formatLastError(prefix));
}

} // namespace Kestravion::Utils
