// The values of a system-state record while an interpreter applies or fills it.
#pragma once

#include "plugin-framework/ParameterTypes.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugins/cdk/interpreter/ParameterInternal.h"

#include <memory>
#include <unordered_map>

namespace Kestravion {

class ParameterValue
{
public:
    ParameterValue(ParameterType type, ParameterValueType valueType)
        : m_type(type)
        , m_valueType(valueType)
    {}
    virtual ~ParameterValue() = default;
    ParameterValue(const ParameterValue&) = delete;
    ParameterValue& operator=(const ParameterValue&) = delete;

    ParameterType getType() const { return m_type; }
    ParameterValueType getValueType() const { return m_valueType; }

private:
    const ParameterType m_type;
    const ParameterValueType m_valueType;
};

// T is int, float, bool or RegionOfInterestInternal.
template <typename T>
class ParameterValueImpl : public ParameterValue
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

// One value per parameter; a later store under the same parameter replaces the earlier one.
using ParameterValueMap = std::unordered_map<ParameterType, std::unique_ptr<ParameterValue>>;

} // namespace Kestravion
