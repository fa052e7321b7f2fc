// Kestravion::PropertyBase, the property reference of notifications, and the accessor base.
#include <Kestravion/ExceptionFactory.h>
#include <Kestravion/Interface.h>
#include <Kestravion/PropertyBase.h>

#include "foundation/messages/Format.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/VectorMembers.h"
#include "types/PropertyBaseData.h"
#include "types/TypeData.h"
#include "types/TypePrivate.h"

#include <string>
#include <utility>

namespace Kestravion {

namespace {

const PropertyBaseData& setAccessor(const PropertyBaseData* accessor)
{
    if (!accessor)
        throw PInvalidOperationException::create("property is not set");
    return *accessor;
}

} // namespace

PropertyBaseData::PropertyBaseData(DeclaringTypeFunction declaringTypeFunction, std::string name,
                                   std::uint8_t flag)
    : m_declaringTypeFunction(declaringTypeFunction)
    , m_name(std::move(name))
    , m_flag(flag)
{}

PropertyBaseData::~PropertyBaseData() = default;

PropertyBase::PropertyBase()
    : accessor(nullptr)
{}

PropertyBase::PropertyBase(PropertyBaseData* accessor)
    : accessor(accessor)
{
    if (accessor)
        accessor->incref();
}

PropertyBase::PropertyBase(const PropertyBase& other)
    : PropertyBase(other.accessor)
{}

PropertyBase& PropertyBase::operator=(const PropertyBase& other)
{
    if (other.accessor)
        other.accessor->incref();
    if (PropertyBaseData* old = std::exchange(accessor, other.accessor))
        old->decref();
    return *this;
}

PropertyBase::~PropertyBase()
{
    if (accessor)
        accessor->decref();
}

Type PropertyBase::declaringType() const
{
    return setAccessor(accessor).declaringType();
}

KVR::String PropertyBase::name_p() const
{
    return KVR::String(setAccessor(accessor).name());
}

bool PropertyBase::isReadOnly() const
{
    return setAccessor(accessor).isReadOnly();
}

bool PropertyBase::isReadOnly(Interface object) const
{
    return setAccessor(accessor).isReadOnly(object);
}

void PropertyBase::unset()
{
    if (PropertyBaseData* old = std::exchange(accessor, nullptr))
        old->decref();
}

std::uint8_t PropertyBase::getFlag() const
{
    return setAccessor(accessor).flag();
}

void PropertyBase::serialize(PropertyBase property, Utils::BinaryWriter& writer)
{
    const PropertyBaseData& data = setAccessor(property.accessor);
    writer.write(static_cast<int>(data.declaringType().typeID()));
    writer.write(data.name());
}

PropertyBase PropertyBase::deserialize(Utils::BinaryReader& reader, Type (*lookup)(std::int32_t))
{
    const std::int32_t typeID = reader.readInt();
    const Type type = lookup(typeID);
    const std::string name = reader.readString();
    const auto* descriptor = static_cast<const TypeData*>(TypePrivate::getData(type));
    if (!descriptor)
        throw PTransportException::create(std::string(Utils::Format("type id % names no class") % typeID));
    // The whole name as read, NUL bytes included: a name cut at its first NUL must not match.
    PropertyBase property = descriptor->getProperty(name);
    if (!property.isSet())
        throw PTransportException::create("type % has no property named %", type.name(), name);
    return property;
}

} // namespace Kestravion

template class KVR::Vector<Kestravion::PropertyBase>;
