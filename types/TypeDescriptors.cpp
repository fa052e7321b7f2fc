// The static type() of every public object class: one published descriptor per class, with its properties.
#include "remote/ClassTable.h"
#include "types/ContextPropertyTables.h"
#include "types/NodePropertyTables.h"
#include "types/PropertyTables.h"
#include "types/SampleDataPropertyTables.h"
#include "types/TypeData.h"
#include "types/TypePrivate.h"

#include <atomic>

namespace Kestravion {

namespace {

template <typename Handle>
void registerTable(TypeData& type)
{
    registerProperties(type, PropertyTable<Handle>::rows);
}

// The descriptor slot of one class: null until the first type() publishes the descriptor.
template <typename Handle>
Type publishedType()
{
    static std::atomic<TypeData*> slot{nullptr};
    constexpr std::int32_t typeID = typeIDOf<Handle>;
    return TypePrivate::publish(
            slot, {findClass(typeID)->name, typeID, typeMaskOf(typeID), &registerTable<Handle>});
}

} // namespace

Type Interface::type()
{
    return publishedType<Interface>();
}

Type Node::type()
{
    return publishedType<Node>();
}

Type AudioNode::type()
{
    return publishedType<AudioNode>();
}

Type ColorNode::type()
{
    return publishedType<ColorNode>();
}

Type DepthNode::type()
{
    return publishedType<DepthNode>();
}

Type UnsupportedNode::type()
{
    return publishedType<UnsupportedNode>();
}

Type Context::type()
{
    return publishedType<Context>();
}

Type Device::type()
{
    return publishedType<Device>();
}

Type Depth::SampleData::type()
{
    return publishedType<Depth::SampleData>();
}

Type Depth::IMUData::type()
{
    return publishedType<Depth::IMUData>();
}

Type Depth::ButtonEventData::type()
{
    return publishedType<Depth::ButtonEventData>();
}

Type Color::SampleData::type()
{
    return publishedType<Color::SampleData>();
}

Type Audio::SampleData::type()
{
    return publishedType<Audio::SampleData>();
}

} // namespace Kestravion
