// Kestravion::TypeData: the descriptor of one public class, shared by every Type that names the class.
#pragma once

#include <Kestravion/PropertyBase.h>
#include <Kestravion/Vector.h>

#include "foundation/counting/Refcounted.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Kestravion {

// Built by the class's type() and published once; from then on it is read-only and lives until the
// process ends, so any thread reads it without a lock. The descriptors that lose the race to publication
// are freed by their last decref(), and the accessors they registered with them.
class TypeData : public Utils::Refcounted
{
public:
    TypeData(std::string name, std::int32_t typeID, std::uint64_t typeMask);
    ~TypeData() override;

    const std::string& name() const { return m_name; }
    std::int32_t typeID() const { return m_typeID; }
    std::uint64_t typeMask() const { return m_typeMask; }

    // Registers one property; only while the descriptor is being built, before it is published. A name
    // registered before is replaced in the name lookup and still appended to the list.
    void addProperty(PropertyBase property);
    // The property of that name, or an unset handle.
    PropertyBase getProperty(const std::string& name) const;
    // The properties in registration order.
    const KVR::Vector<PropertyBase>& properties() const { return m_properties; }

private:
    const std::string m_name;
    const std::int32_t m_typeID;
    const std::uint64_t m_typeMask;
    std::unordered_map<std::string, PropertyBase> m_propertiesByName;
    KVR::Vector<PropertyBase> m_properties;
};

} // namespace Kestravion
