// The parameter objects of an interpreter: the untyped base the parameter map holds and the typed Parameter
// with its write and read.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "plugin-framework/nodes/DeviceControlValues.h"
#include "plugins/cdk/interpreter/RegisterAccess.h"

#include <memory>
#include <type_traits>
#include <unordered_map>

namespace Kestravion {

// The value type code of a parameter of C++ type T.
template <typename T>
inline constexpr ParameterValueType s_valueTypeOf =
        std::is_same_v<T, float>  ? PARAMETER_VALUE_TYPE_FLOAT
        : std::is_same_v<T, int>  ? PARAMETER_VALUE_TYPE_INT
        : std::is_same_v<T, bool> ? PARAMETER_VALUE_TYPE_BOOL
                                  : PARAMETER_VALUE_TYPE_REGION_OF_INTEREST;

// Numbers by value, a region of interest by reference.
template <typename T>
using ParameterArgument = std::conditional_t<std::is_same_v<T, RegionOfInterestInternal>, const T&, T>;

// One sensor parameter. It keeps no value: every read goes to the sensor through the RegisterAccess it is
// handed. Objects are owned by the interpreter's parameter map and used on the interpreter's caller's thread.
// Made only as a Parameter<T>, whose value type it records, so that the type code tells the typed form.
class ParameterInternal
{
public:
    virtual ~ParameterInternal() = default;
    ParameterInternal(const ParameterInternal&) = delete;
    ParameterInternal& operator=(const ParameterInternal&) = delete;

    ParameterType getType() const { return m_type; }
    ParameterValueType getValueType() const { return m_valueType; }
    virtual ParameterUnitType getUnitType() const = 0;
    virtual ParameterAccessMode getAccessMode() const = 0;
    // The admissible values into *range, or ERROR_CODE_NOT_SUPPORTED for a parameter without a range.
    virtual ErrorCode getRange(RegisterAccess* access,
                               Utils::SmartPtr<ParameterRangeBaseInternal>* range) const = 0;

protected:
    ParameterInternal(ParameterType type, ParameterValueType valueType)
        : m_type(type)
        , m_valueType(valueType)
    {}

private:
    const ParameterType m_type;
    const ParameterValueType m_valueType;
};

// T is int, float, bool or RegionOfInterestInternal. A read-only parameter's write and a write-only one's
// read answer ERROR_CODE_NOT_SUPPORTED; a failed transfer's code is returned as the callback gave it.
template <typename T>
class Parameter : public ParameterInternal
{
public:
    explicit Parameter(ParameterType type)
        : ParameterInternal(type, s_valueTypeOf<T>)
    {}

    virtual ErrorCode write(RegisterAccess* access, ParameterArgument<T> value) = 0;
    virtual ErrorCode read(RegisterAccess* access, T* value) = 0;
};

using ParameterMap = std::unordered_map<ParameterType, std::unique_ptr<ParameterInternal>>;

} // namespace Kestravion
