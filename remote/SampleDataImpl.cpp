// The implementation classes behind the sample and button-event data handles: their type ids and types.
#include "remote/SampleDataImpl.h"

#include "remote/ClassTable.h"

namespace Kestravion {

// Lets code that holds a sample or event only as an implementation object find out which public
// handle class belongs to it. typeID() returns the typeIDOf constant of that handle class and
// getType() returns the handle's own static type(), so the two must name the same public class.
// The constructors only serve derived classes, because the getters in the header are pure virtual.
Depth::SampleDataImpl::SampleDataImpl() = default;

Depth::SampleDataImpl::~SampleDataImpl() = default;

std::int32_t Depth::SampleDataImpl::typeID() const
{
    return typeIDOf<Depth::SampleData>;
}

Type Depth::SampleDataImpl::getType() const
{
    return Depth::SampleData::type();
}

Depth::IMUDataImpl::IMUDataImpl() = default;

Depth::IMUDataImpl::~IMUDataImpl() = default;

std::int32_t Depth::IMUDataImpl::typeID() const
{
    return typeIDOf<Depth::IMUData>;
}

Type Depth::IMUDataImpl::getType() const
{
    return Depth::IMUData::type();
}

Depth::ButtonEventDataImpl::ButtonEventDataImpl() = default;

Depth::ButtonEventDataImpl::~ButtonEventDataImpl() = default;

std::int32_t Depth::ButtonEventDataImpl::typeID() const
{
    return typeIDOf<Depth::ButtonEventData>;
}

Type Depth::ButtonEventDataImpl::getType() const
{
    return Depth::ButtonEventData::type();
}

Color::SampleDataImpl::SampleDataImpl() = default;

Color::SampleDataImpl::~SampleDataImpl() = default;

std::int32_t Color::SampleDataImpl::typeID() const
{
    // The namespace qualifier picks the constant. Depth and Audio have a SampleData too, and
    // naming one of those here would compile just as well.
    return typeIDOf<Color::SampleData>;
}

Type Color::SampleDataImpl::getType() const
{
    return Color::SampleData::type();
}

Audio::SampleDataImpl::SampleDataImpl() = default;

Audio::SampleDataImpl::~SampleDataImpl() = default;

std::int32_t Audio::SampleDataImpl::typeID() const
{
    return typeIDOf<Audio::SampleData>;
}

Type Audio::SampleDataImpl::getType() const
{
    return Audio::SampleData::type();
}

} // namespace Kestravion
