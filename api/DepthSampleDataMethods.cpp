// Bodies of the Depth::SampleData accessors.
#include <Kestravion/DepthSampleData.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/SampleDataImpl.h"

namespace Kestravion::Depth {

namespace {

// Fixes the method class for the whole file. The frame demands that the row's owner is the class
// of the operation, so a SampleDataImpl operation under another class's row does not compile.
consteval std::int32_t depthSampleMethod(std::string_view name)
{
    return KVR::methodID(KVR::MethodClass::DepthSampleData, name);
}

} // namespace

Pointer<short> SampleData::getConfidenceMap()
{
    // The remote path builds a Pointer straight from the reply reader. getPhaseMap and getDepthMap
    // share this result type, class and empty argument list, so no static_assert notices a name
    // and an operation mixed up between them: the two paths would then hand out different maps.
    return KVR::Stub::call<Pointer<short>, depthSampleMethod("getConfidenceMap"),
                           &SampleDataImpl::getConfidenceMap>(*this);
}

Pointer<short> SampleData::getPhaseMap()
{
    return KVR::Stub::call<Pointer<short>, depthSampleMethod("getPhaseMap"), &SampleDataImpl::getPhaseMap>(
            *this);
}

Pointer<short> SampleData::getDepthMap()
{
    return KVR::Stub::call<Pointer<short>, depthSampleMethod("getDepthMap"), &SampleDataImpl::getDepthMap>(
            *this);
}

Pointer<float> SampleData::getDepthMapFloatingPoint()
{
    return KVR::Stub::call<Pointer<float>, depthSampleMethod("getDepthMapFloatingPoint"),
                           &SampleDataImpl::getDepthMapFloatingPoint>(*this);
}

Pointer<Vertex> SampleData::getVertices()
{
    return KVR::Stub::call<Pointer<Vertex>, depthSampleMethod("getVertices"), &SampleDataImpl::getVertices>(
            *this);
}

Pointer<FPVertex> SampleData::getVerticesFloatingPoint()
{
    return KVR::Stub::call<Pointer<FPVertex>, depthSampleMethod("getVerticesFloatingPoint"),
                           &SampleDataImpl::getVerticesFloatingPoint>(*this);
}

Pointer<UV> SampleData::getUvMap()
{
    return KVR::Stub::call<Pointer<UV>, depthSampleMethod("getUvMap"), &SampleDataImpl::getUvMap>(*this);
}

// The operation answers with the node's record, which has the same fields as the sample's but is a type of
// its own; it is also the form the wire carries.
Acceleration SampleData::getAcceleration()
{
    const auto value = KVR::Stub::call<DepthNodeValues::Acceleration, depthSampleMethod("getAcceleration"),
                                       &SampleDataImpl::getAcceleration>(*this);
    // The values go by position, so x, y, z must stay in the order of the constructor's
    // parameters.
    return Acceleration(value.x, value.y, value.z);
}

StereoCameraParameters SampleData::getStereoCameraParameters()
{
    // The public record is itself what the frame decodes here, so unlike in getAcceleration no
    // copy into another type follows.
    return KVR::Stub::call<StereoCameraParameters, depthSampleMethod("getStereoCameraParameters"),
                           &SampleDataImpl::getStereoCameraParameters>(*this);
}

// As getAcceleration: the node's configuration record, copied field by field.
Configuration SampleData::getCaptureConfiguration()
{
    const auto value =
            KVR::Stub::call<DepthNodeValues::Configuration, depthSampleMethod("getCaptureConfiguration"),
                            &SampleDataImpl::getCaptureConfiguration>(*this);
    // The cast does not check the mode: a number without an enumerator in CameraMode is passed on.
    // The other three fields need no cast.
    return Configuration(value.frameFormat, value.framerate, static_cast<CameraMode>(value.mode),
                         value.saturation);
}

KVR::String SampleData::_p_getCaptureConfigurationName()
{
    return KVR::Stub::call<KVR::String, depthSampleMethod("_p_getCaptureConfigurationName"),
                           &SampleDataImpl::_p_getCaptureConfigurationName>(*this);
}

unsigned long long SampleData::getTimeOfCapture()
{
    // The 64-bit result type makes readResult use readULong; a 32-bit one would read too few bytes
    // and could not hold a time above 4294967295.
    return KVR::Stub::call<std::uint64_t, depthSampleMethod("getTimeOfCapture"),
                           &SampleDataImpl::getTimeOfCapture>(*this);
}

unsigned long long SampleData::getTimeOfArrival()
{
    return KVR::Stub::call<std::uint64_t, depthSampleMethod("getTimeOfArrival"),
                           &SampleDataImpl::getTimeOfArrival>(*this);
}

std::int32_t SampleData::getDroppedSampleCount()
{
    return KVR::Stub::call<std::int32_t, depthSampleMethod("getDroppedSampleCount"),
                           &SampleDataImpl::getDroppedSampleCount>(*this);
}

std::int32_t SampleData::getCumulativeDroppedSampleCount()
{
    return KVR::Stub::call<std::int32_t, depthSampleMethod("getCumulativeDroppedSampleCount"),
                           &SampleDataImpl::getCumulativeDroppedSampleCount>(*this);
}

IMUData SampleData::getImuData()
{
    // The result is a handle: a reply gives a type id and an instance id, and the type must be one
    // that IMUData can hold unless the instance id is -1. Each accessor called on it later is a
    // frame call of its own, and so remotely another request.
    return KVR::Stub::call<IMUData, depthSampleMethod("getImuData"), &SampleDataImpl::getImuData>(*this);
}

KVR::Vector<unsigned int> SampleData::_p_getExposureHistogram()
{
    // A count of 0 gives an empty vector; a negative one, or one above a quarter of the bytes
    // left, is refused as a broken reply.
    return KVR::Stub::call<KVR::Vector<unsigned int>, depthSampleMethod("_p_getExposureHistogram"),
                           &SampleDataImpl::_p_getExposureHistogram>(*this);
}

// The operation hands the enumeration back as its int32 value, which is also its wire form.
CoordinateSystemType SampleData::getCoordinateSystemType()
{
    return static_cast<CoordinateSystemType>(
            KVR::Stub::call<std::int32_t, depthSampleMethod("getCoordinateSystemType"),
                            &SampleDataImpl::getCoordinateSystemType>(*this));
}

std::uint32_t SampleData::getActiveLasers()
{
    // The unsigned type keeps the highest bit a plain bit of the mask instead of a sign. The value
    // has the form that isLaserActive takes as its second argument.
    return KVR::Stub::call<std::uint32_t, depthSampleMethod("getActiveLasers"),
                           &SampleDataImpl::getActiveLasers>(*this);
}

} // namespace Kestravion::Depth
