// Kestravion::Type, the handle on a type descriptor, and the library's access to descriptors.
#include <Kestravion/Type.h>

#include "remote/ClassTable.h"
#include "types/PropertyBaseData.h"
#include "types/TypeData.h"
#include "types/TypePrivate.h"

#include <memory>

namespace Kestravion {

namespace {

TypeData* descriptor(void* data)
{
    return static_cast<TypeData*>(data);
}

} // namespace

Type::Type()
    : data(nullptr)
{}

Type::Type(void* data)
    : data(data)
{
    if (data)
        descriptor(data)->incref();
}

Type::Type(const Type& other)
    : Type(other.data)
{}

Type& Type::operator=(const Type& other)
{
    void* old = data;
    if (other.data)
        descriptor(other.data)->incref();
    data = other.data;
    if (old)
        descriptor(old)->decref();
    return *this;
}

Type::~Type()
{
    if (data)
        descriptor(data)->decref();
}

KVR::String Type::name_p() const
{
    return data ? KVR::String(descriptor(data)->name()) : KVR::String();
}

std::int32_t Type::typeID() const
{
    return data ? descriptor(data)->typeID() : -1;
}

std::uint64_t Type::typeMask() const
{
    return data ? descriptor(data)->typeMask() : 0;
}

PropertyBase Type::getProperty(const char* name) const
{
    if (!data || !name)
        return PropertyBase();
    return descriptor(data)->getProperty(name);
}

KVR::Vector<PropertyBase> Type::getProperties_p() const
{
    return data ? descriptor(data)->properties() : KVR::Vector<PropertyBase>();
}

Type TypePrivate::create(void* data)
{
    return Type(data);
}

void* TypePrivate::getData(const Type& type)
{
    return type.data;
}

std::uint64_t TypePrivate::typeMask(const Type& type)
{
    return type.typeMask();
}

Type TypePrivate::fromTypeID(std::int32_t typeID)
{
    const ClassRecord* record = findClass(typeID);
    return record ? record->type() : Type();
}

Type TypePrivate::publish(std::atomic<TypeData*>& slot, const TypeIdentity& identity)
{
    TypeData* published = slot.load();
    if (!published) {
        auto built = std::make_unique<TypeData>(identity.name, identity.typeID, identity.typeMask);
        identity.registerProperties(*built);
        TypeData* expected = nullptr;
        // The winner's creation reference stays with the slot; a loser's copy goes with its unique_ptr.
        if (slot.compare_exchange_strong(expected, built.get()))
            built.release();
        published = slot.load();
    }
    return create(published);
}

} // namespace Kestravion
