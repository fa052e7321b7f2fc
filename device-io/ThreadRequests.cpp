// The requests that bracket a back end's use of the thread running its requests.
#include "device-io/ThreadRequests.h"

namespace Kestravion::IO {

threadInitializeRequest::threadInitializeRequest(AVDeviceInterface* device)
    : deviceRequest(device, RequestType_THREAD_INITIALIZE)
{}

threadInitializeRequest::~threadInitializeRequest() = default;

threadUninitializeRequest::threadUninitializeRequest(AVDeviceInterface* device)
    : deviceRequest(device, RequestType_THREAD_UNINITIALIZE)
{}

threadUninitializeRequest::~threadUninitializeRequest() = default;

} // namespace Kestravion::IO
