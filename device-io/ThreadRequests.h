// The requests that bracket a back end's use of the thread running its requests.
#pragma once

#include "device-io/deviceRequest.h"

namespace Kestravion::IO {

// Type 1: runs the back end's threadInitialize.
class threadInitializeRequest : public deviceRequest
{
public:
    explicit threadInitializeRequest(AVDeviceInterface* device);
    ~threadInitializeRequest() override;
};

// Type 2: runs the back end's threadUninitialize.
class threadUninitializeRequest : public deviceRequest
{
public:
    explicit threadUninitializeRequest(AVDeviceInterface* device);
    ~threadUninitializeRequest() override;
};

} // namespace Kestravion::IO
