// The values of a system-state record while an interpreter applies or fills it.
#pragma once

#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugins/cdk/interpreter/ParameterInternal.h"

#include <memory>
#include <unordered_map>

namespace Kestravion {

// Made only as a ParameterValueImpl, whose value type it records, so that the type code tells the typed
// form.
class ParameterValue
{
public:
    virtual ~ParameterValue() = default;
    ParameterValue(const ParameterValue&) = delete;
    ParameterValue& operator=(const ParameterValue&) = delete;

    ParameterType getType() const { return m_type; }
    ParameterValueType getValueType() const { return m_valueType; }

protected:
    ParameterValue(ParameterType type, ParameterValueType valueType)
        : m_type(type)
        , m_valueType(valueType)
    {}

private:
    const ParameterType m_type;
    const ParameterValueType m_valueType;
};

// T is int, float, bool or RegionOfInterestInternal.
template <typename T>
class ParameterValueImpl final : public ParameterValue
{
public:
    ParameterValueImpl(ParameterType type, T value)
        : ParameterValue(type, s_valueTypeOf<T>)
        , m_value(value)
    {}

    T getValue() const { return m_value; }
    void setValue(T value) { m_value = value; }

private:
    T m_value;
};

// The value in its typed form; null when it holds another type.
template <typename T>
ParameterValueImpl<T>* typedValue(ParameterValue* value)
{
    return value && value->getValueType() == s_valueTypeOf<T> ? static_cast<ParameterValueImpl<T>*>(value)
                                                              : nullptr;
}
template <typename T>
const ParameterValueImpl<T>* typedValue(const ParameterValue* value)
{
    return value && value->getValueType() == s_valueTypeOf<T>
                   ? static_cast<const ParameterValueImpl<T>*>(value)
                   : nullptr;
}

// One value per parameter; a later store under the same parameter replaces the earlier one.
using ParameterValueMap = std::unordered_map<ParameterType, std::unique_ptr<ParameterValue>>;

} // namespace Kestravion
