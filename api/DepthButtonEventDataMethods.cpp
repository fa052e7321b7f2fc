// Bodies of the Depth::ButtonEventData accessors.
#include <Kestravion/DepthButtonEventData.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/SampleDataImpl.h"

namespace Kestravion::Depth {

// The operation hands the enumeration back as its int32 value, which is also its wire form.
ButtonID ButtonEventData::getButtonID()
{
    return static_cast<ButtonID>(
            KVR::Stub::call<std::int32_t,
                            KVR::methodID(KVR::MethodClass::DepthButtonEventData, "getButtonID"),
                            &ButtonEventDataImpl::getButtonID>(*this));
}

unsigned long long ButtonEventData::getTimeOfArrival()
{
    return KVR::Stub::call<std::uint64_t,
                           KVR::methodID(KVR::MethodClass::DepthButtonEventData, "getTimeOfArrival"),
                           &ButtonEventDataImpl::getTimeOfArrival>(*this);
}

} // namespace Kestravion::Depth
