// The command record that describes the sensor state a configuration establishes, as a set of parameter
// commands keyed by parameter.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/requests/xuRequest.h"

#include <unordered_map>

namespace Kestravion::IO {

// Parameter commands (setParameterRequest subclasses) keyed by their parameter, each held with the library
// of the plug-in that built it. The map a parameter interpreter reads and writes in one call.
using SystemStateMap = std::unordered_map<ParameterType, Utils::SmartPtr<xuRequest>>;

// Kind XU_REQUEST_SET_SYSTEM_STATE. The OV0570 chip class skips it; the KV290 and TI CDK nodes execute it.
class setSystemStateRequest : public xuRequest
{
public:
    // An empty map.
    setSystemStateRequest();
    ~setSystemStateRequest() override;

    // A deep copy: each command cloned and held with the same library as the source's (an empty entry stays
    // empty).
    setSystemStateRequest* clone() const override;

    SystemStateMap parameters;
};

} // namespace Kestravion::IO
