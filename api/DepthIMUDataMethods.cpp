// Bodies of the Depth::IMUData accessors.
#include <Kestravion/DepthIMUData.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/SampleDataImpl.h"

namespace Kestravion::Depth {

namespace {

consteval std::int32_t imuMethod(std::string_view name)
{
    return KVR::methodID(KVR::MethodClass::DepthIMUData, name);
}

} // namespace

bool IMUData::isValid()
{
    return KVR::Stub::call<bool, imuMethod("isValid"), &IMUDataImpl::isValid>(*this);
}

// The operation hands the enumeration back as its int32 value, which is also its wire form.
ImuDataType IMUData::getDataType()
{
    return static_cast<ImuDataType>(
            KVR::Stub::call<std::int32_t, imuMethod("getDataType"), &IMUDataImpl::getDataType>(*this));
}

KVR::Vector<float> IMUData::_p_getValues()
{
    return KVR::Stub::call<KVR::Vector<float>, imuMethod("_p_getValues"), &IMUDataImpl::_p_getValues>(*this);
}

std::int32_t IMUData::getLastError()
{
    return KVR::Stub::call<std::int32_t, imuMethod("getLastError"), &IMUDataImpl::getLastError>(*this);
}

std::int32_t IMUData::getAccuracy()
{
    return KVR::Stub::call<std::int32_t, imuMethod("getAccuracy"), &IMUDataImpl::getAccuracy>(*this);
}

} // namespace Kestravion::Depth
