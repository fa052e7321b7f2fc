// Bodies of the Audio::SampleData accessors.
#include <Kestravion/AudioSampleData.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/SampleDataImpl.h"

namespace Kestravion::Audio {

namespace {

// Being consteval, this turns a method name into its ID during compilation, which lets the result
// stand as a template argument below. The class is part of the lookup because the colour accessors
// use several of the same method names.
consteval std::int32_t audioSampleMethod(std::string_view name)
{
    return KVR::methodID(KVR::MethodClass::AudioSampleData, name);
}

} // namespace

// The stub gets the result type, the method ID and the SampleDataImpl member as template
// arguments, so the ID's name and the member have to be changed together.
Pointer<unsigned char> SampleData::getAudioData()
{
    return KVR::Stub::call<Pointer<unsigned char>, audioSampleMethod("getAudioData"),
                           &SampleDataImpl::getAudioData>(*this);
}

Configuration SampleData::getCaptureConfiguration()
{
    return KVR::Stub::call<Configuration, audioSampleMethod("getCaptureConfiguration"),
                           &SampleDataImpl::getCaptureConfiguration>(*this);
}

unsigned long long SampleData::getTimeOfCapture()
{
    // The stub's result type has a fixed width of 64 bits; the return converts it to the public
    // type without losing bits.
    return KVR::Stub::call<std::uint64_t, audioSampleMethod("getTimeOfCapture"),
                           &SampleDataImpl::getTimeOfCapture>(*this);
}

unsigned long long SampleData::getTimeOfArrival()
{
    return KVR::Stub::call<std::uint64_t, audioSampleMethod("getTimeOfArrival"),
                           &SampleDataImpl::getTimeOfArrival>(*this);
}

std::int32_t SampleData::getDroppedSampleCount()
{
    return KVR::Stub::call<std::int32_t, audioSampleMethod("getDroppedSampleCount"),
                           &SampleDataImpl::getDroppedSampleCount>(*this);
}

std::int32_t SampleData::getCumulativeDroppedSampleCount()
{
    return KVR::Stub::call<std::int32_t, audioSampleMethod("getCumulativeDroppedSampleCount"),
                           &SampleDataImpl::getCumulativeDroppedSampleCount>(*this);
}

} // namespace Kestravion::Audio
