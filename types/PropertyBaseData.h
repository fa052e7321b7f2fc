// Kestravion::PropertyBaseData: the base of the accessor objects behind the property handles.
#pragma once

#include <Kestravion/Type.h>

#include "foundation/counting/Refcounted.h"

#include <cstdint>
#include <string>

namespace Kestravion {

class Interface;

// One accessor per property per class table, made by the class's type() while it builds the descriptor.
// It knows the property's name, its declaring type and its flag byte, and reaches the object through the
// declaring class's public methods (PropertyData, PropertyDataImpl). Every field is fixed at
// construction, so any thread may use an accessor without a lock; it holds no reference on anything.
class PropertyBaseData : public Utils::Refcounted
{
public:
    // The declaring class's static type(): kept as a function, never as a Type.
    using DeclaringTypeFunction = Type (*)();

    PropertyBaseData(DeclaringTypeFunction declaringTypeFunction, std::string name, std::uint8_t flag);
    ~PropertyBaseData() override;

    Type declaringType() const { return m_declaringTypeFunction(); }
    const std::string& name() const { return m_name; }
    // 1, or 0 for a property whose changes raise no PropertyChanged event.
    std::uint8_t flag() const { return m_flag; }

    // Whether the property has no setter.
    virtual bool isReadOnly() const = 0;
    // Whether the property cannot be written on object now; true without setter, without looking at the
    // object.
    virtual bool isReadOnly(Interface object) const = 0;

private:
    const DeclaringTypeFunction m_declaringTypeFunction;
    const std::string m_name;
    const std::uint8_t m_flag;
};

} // namespace Kestravion
