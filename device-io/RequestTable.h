// The table of device request types: each type's name, the back-end slot that runs it and what its failures
// become for a device proxy's caller.
#pragma once

#include "device-io/RequestType.h"
#include "plugin-framework/PluginException.h"

#include <string_view>

namespace Kestravion::IO {

class deviceRequest;

// What becomes of a request's failure for the proxy's caller.
enum class FailureOutcome
{
    // Thrown: a time-out or I/O failure as the row's kinds, any other failure as it is.
    Raise,
    // Logged as a WARNING with its message; the call returns normally.
    Log,
};

// One request type. The I/O request thread runs its slot; both device proxies convert its failures by it.
struct RequestTypeRow
{
    RequestType type;
    // The enumerator's own name ("RequestType_XUSEND").
    std::string_view name;
    // Calls the back end's slot with the request; null for a type that runs nothing. The device and the
    // request are checked against the classes the type names first, so a request built for the other kind of
    // back end fails with Plugin::InvalidOperationPluginException instead of calling the wrong slot.
    void (*run)(deviceRequest* request);
    FailureOutcome outcome;
    Plugin::PluginExceptionType timeoutBecomes;
    Plugin::PluginExceptionType ioBecomes;

    // The kind a failure of this type reaches the proxy's caller as.
    Plugin::PluginExceptionType convert(Plugin::PluginExceptionType kind) const
    {
        if (kind == Plugin::PLUGIN_EXCEPTION_TIMEOUT)
            return timeoutBecomes;
        if (kind == Plugin::PLUGIN_EXCEPTION_IO)
            return ioBecomes;
        return kind;
    }
};

// The row of type; null for a value outside the enumeration. Any thread.
const RequestTypeRow* requestTypeRow(RequestType type);

} // namespace Kestravion::IO
