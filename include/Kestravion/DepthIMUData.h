// Kestravion::Depth::IMUData: the handle on the inertial-sensor reading of a depth sample.
#pragma once

#include <Kestravion/EnumerationValues.h>
#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/Vector.h>

#include <cstdint>
#include <vector>

namespace Kestravion {

class Interface;

namespace Depth {
class IMUData : public KVR::Handle<IMUData>
{
public:
    IMUData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Depth::IMUData.
    IMUData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;

    // False when the frame carried no valid report; the record exists all the same.
    bool isValid();
    ImuDataType getDataType();
    KVR::Vector<float> _p_getValues();
    std::vector<float> getValues() { return _p_getValues().unmarshal(); }
    std::int32_t getLastError();
    std::int32_t getAccuracy();
};
} // namespace Depth

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Depth::IMUData> : KVR::HandleHash<Kestravion::Depth::IMUData>
{};
