// Kestravion::Color::SampleData: the handle on the data of one colour sample.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>

namespace Kestravion {

class Interface;

namespace Color {
class SampleData : public KVR::Handle<SampleData>
{
public:
    SampleData() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a Color::SampleData.
    SampleData(const Interface& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
};
} // namespace Color

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Color::SampleData> : KVR::HandleHash<Kestravion::Color::SampleData>
{};
