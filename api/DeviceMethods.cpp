// Bodies of the Device methods.
#include <Kestravion/Device.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/DeviceImpl.h"

namespace Kestravion {

namespace {

// Result stands last so that it can default to int32, which suits the enumerations and versions
// below. A method with another result must name it: without bool, getOverheating would decode its
// reply with readInt instead of readBool and still compile.
template <std::int32_t id, auto operation, typename Result = std::int32_t>
Result deviceCall(Device& device)
{
    return KVR::Stub::call<Result, id, operation>(device);
}

consteval std::int32_t deviceMethod(std::string_view name)
{
    return KVR::methodID(KVR::MethodClass::Device, name);
}

} // namespace

KVR::String Device::_p_getSerialNumber()
{
    return deviceCall<deviceMethod("_p_getSerialNumber"), &DeviceImpl::_p_getSerialNumber, KVR::String>(
            *this);
}

KVR::Vector<Node> Device::_p_getNodes()
{
    // Each node takes 8 bytes in a reply, a type id and an instance id, so 24 bytes left allow at
    // most 3 nodes. An instance id of -1 leaves a default-constructed handle in its place, so the
    // vector keeps the reply's count and order.
    return deviceCall<deviceMethod("_p_getNodes"), &DeviceImpl::_p_getNodes, KVR::Vector<Node>>(*this);
}

// The operations hand the enumerations back as their int32 values, which is also their wire form.
Device::Model Device::getModel()
{
    // The cast accepts any number, so a model that the enumeration does not name reaches the
    // caller as its bare value.
    return static_cast<Model>(deviceCall<deviceMethod("getModel"), &DeviceImpl::getModel>(*this));
}

Device::Capabilities Device::getCapabilities()
{
    return static_cast<Capabilities>(
            deviceCall<deviceMethod("getCapabilities"), &DeviceImpl::getCapabilities>(*this));
}

std::int32_t Device::getTofControllerVersion()
{
    return deviceCall<deviceMethod("getTofControllerVersion"), &DeviceImpl::getTofControllerVersion>(*this);
}

std::int32_t Device::getUsbBackendVersion()
{
    return deviceCall<deviceMethod("getUsbBackendVersion"), &DeviceImpl::getUsbBackendVersion>(*this);
}

bool Device::getOverheating()
{
    return deviceCall<deviceMethod("getOverheating"), &DeviceImpl::getOverheating, bool>(*this);
}

bool Device::getOverheated()
{
    return deviceCall<deviceMethod("getOverheated"), &DeviceImpl::getOverheated, bool>(*this);
}

StereoCameraParameters Device::getStereoCameraParameters()
{
    return deviceCall<deviceMethod("getStereoCameraParameters"), &DeviceImpl::getStereoCameraParameters,
                      StereoCameraParameters>(*this);
}

} // namespace Kestravion
