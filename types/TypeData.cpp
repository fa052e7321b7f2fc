// The descriptor of one public class.
#include "types/TypeData.h"

#include <utility>

namespace Kestravion {

TypeData::TypeData(std::string name, std::int32_t typeID, std::uint64_t typeMask)
    : m_name(std::move(name))
    , m_typeID(typeID)
    , m_typeMask(typeMask)
{}

TypeData::~TypeData() = default;

void TypeData::addProperty(PropertyBase property)
{
    m_propertiesByName.insert_or_assign(property.name(), property);
    m_properties.push_back(property);
}

PropertyBase TypeData::getProperty(const std::string& name) const
{
    const auto found = m_propertiesByName.find(name);
    return found == m_propertiesByName.end() ? PropertyBase() : found->second;
}

} // namespace Kestravion
