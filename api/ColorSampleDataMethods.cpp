// Bodies of the Color::SampleData accessors.
#include <Kestravion/ColorSampleData.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/SampleDataImpl.h"

namespace Kestravion::Color {

namespace {

// The colour counterpart of the audio lookup: the same name under another MethodClass. Both public
// classes call the same SampleDataImpl members for the capture configuration, times and drop
// counts, so what tells the two apart in these calls is the class given here.
consteval std::int32_t colorSampleMethod(std::string_view name)
{
    return KVR::methodID(KVR::MethodClass::ColorSampleData, name);
}

} // namespace

// The map and the compressed data are separate methods with their own IDs and members; neither
// accessor falls back to the other here.
Pointer<unsigned char> SampleData::getColorMap()
{
    return KVR::Stub::call<Pointer<unsigned char>, colorSampleMethod("getColorMap"),
                           &SampleDataImpl::getColorMap>(*this);
}

Pointer<unsigned char> SampleData::getCompressedData()
{
    return KVR::Stub::call<Pointer<unsigned char>, colorSampleMethod("getCompressedData"),
                           &SampleDataImpl::getCompressedData>(*this);
}

Configuration SampleData::getCaptureConfiguration()
{
    return KVR::Stub::call<Configuration, colorSampleMethod("getCaptureConfiguration"),
                           &SampleDataImpl::getCaptureConfiguration>(*this);
}

unsigned long long SampleData::getTimeOfCapture()
{
    // The ID and the member pointer must name the same operation. Both time accessors return the
    // same type, so a mix-up between them would still satisfy the declared result type.
    return KVR::Stub::call<std::uint64_t, colorSampleMethod("getTimeOfCapture"),
                           &SampleDataImpl::getTimeOfCapture>(*this);
}

unsigned long long SampleData::getTimeOfArrival()
{
    return KVR::Stub::call<std::uint64_t, colorSampleMethod("getTimeOfArrival"),
                           &SampleDataImpl::getTimeOfArrival>(*this);
}

std::int32_t SampleData::getDroppedSampleCount()
{
    return KVR::Stub::call<std::int32_t, colorSampleMethod("getDroppedSampleCount"),
                           &SampleDataImpl::getDroppedSampleCount>(*this);
}

std::int32_t SampleData::getCumulativeDroppedSampleCount()
{
    return KVR::Stub::call<std::int32_t, colorSampleMethod("getCumulativeDroppedSampleCount"),
                           &SampleDataImpl::getCumulativeDroppedSampleCount>(*this);
}

} // namespace Kestravion::Color
