// The system-state command record.
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "foundation/counting/MakeCounted.h"

namespace Kestravion::IO {

// Starts with only the kind set and an empty public map to fill; clone() rebuilds that map, since
// copied smart pointers would share their commands.
setSystemStateRequest::setSystemStateRequest()
    : xuRequest(XU_REQUEST_SET_SYSTEM_STATE)
{}

setSystemStateRequest::~setSystemStateRequest() = default;

setSystemStateRequest* setSystemStateRequest::clone() const
{
    auto copy = Utils::makeCounted<setSystemStateRequest>();
    // An empty entry is tested for first, as clone() needs an object to run on.
    for (const auto& [parameter, command] : parameters) {
        copy->parameters[parameter] = command ? Utils::SmartPtr<xuRequest>(command->clone(), command.owner())
                                              : Utils::SmartPtr<xuRequest>();
    }
    return copy.detach();
}

} // namespace Kestravion::IO
