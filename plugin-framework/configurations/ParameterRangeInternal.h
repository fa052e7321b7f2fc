// The admissible values of an interpreter parameter (a range, a discrete set, or the ranges of a region of
// interest), their byte form and the host's builder that reads it back.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/ParameterTypes.h"

#include <cstdint>
#include <vector>

namespace Kestravion {

enum ParameterRangeTypeInternal : int32_t
{
    PARAMETER_RANGE_TYPE_RANGE = 0,
    PARAMETER_RANGE_TYPE_DISCRETE_SET = 1,
    PARAMETER_RANGE_TYPE_REGION_OF_INTEREST = 2,
};

// Built inside an interpreter library, which hands its byte form to the host; rebuilt by the host, which
// hands it to the depth node held together with the interpreter's library. Immutable once built, so any
// thread may read it.
//
// Byte form, little-endian, a value as its 32 bits (an IEEE-754 single for a float): byte 0 the range type,
// then for a range min, max and step (13 bytes); for a discrete set an unsigned 16-bit count n and the n
// values (3 + 4n bytes); for a region of interest the x, y, width and height ranges, each in its own 13-byte
// form (53 bytes). Whether the values are integers or floats is not in the form: the reader takes it from
// the parameter's value type.
class ParameterRangeBaseInternal : public Utils::Refcounted
{
public:
    explicit ParameterRangeBaseInternal(ParameterRangeTypeInternal type);
    ~ParameterRangeBaseInternal() override;

    ParameterRangeTypeInternal getType() const;

    // Writes the byte form into out and returns ERROR_CODE_OK, leaving *length as it was, when *length is at
    // least the form's size; otherwise writes nothing, stores the size through length and returns
    // ERROR_CODE_BUFFER_TOO_SMALL.
    virtual ErrorCode marshal(unsigned char* out, unsigned int* length) const = 0;

private:
    const ParameterRangeTypeInternal m_type;
};

// T is int or float.
template <typename T>
class ParameterRangeInternal : public ParameterRangeBaseInternal
{
public:
    static constexpr unsigned int s_formSize = 13;

    ParameterRangeInternal(T min, T max, T step);
    ~ParameterRangeInternal() override;

    ErrorCode marshal(unsigned char* out, unsigned int* length) const override;
    virtual T getMin() const;
    virtual T getMax() const;
    virtual T getStep() const;

private:
    const T m_min;
    const T m_max;
    const T m_step;
};

// T is int or float.
template <typename T>
class ParameterDiscreteSetInternal : public ParameterRangeBaseInternal
{
public:
    // The byte form counts the values in 16 bits.
    static constexpr std::size_t s_maximumValues = 0xFFFF;
    static constexpr unsigned int s_maximumFormSize = 3 + 4 * s_maximumValues;

    // Throws Plugin::ArgumentPluginException for more than s_maximumValues values.
    explicit ParameterDiscreteSetInternal(std::vector<T> values);
    ~ParameterDiscreteSetInternal() override;

    ErrorCode marshal(unsigned char* out, unsigned int* length) const override;
    // A copy, in the order the creator gave.
    virtual std::vector<T> getSupportedValues() const;

private:
    const std::vector<T> m_values;
};

class RegionOfInterestRangeInternal : public ParameterRangeBaseInternal
{
public:
    static constexpr unsigned int s_formSize = 53;

    // Takes over the creation reference of each range. Throws Plugin::ArgumentPluginException when one is
    // missing (the others are released).
    RegionOfInterestRangeInternal(ParameterRangeInternal<int>* x, ParameterRangeInternal<int>* y,
                                  ParameterRangeInternal<int>* width, ParameterRangeInternal<int>* height);
    ~RegionOfInterestRangeInternal() override;

    ErrorCode marshal(unsigned char* out, unsigned int* length) const override;

    // Owned by the record; valid while it lives.
    ParameterRangeInternal<int>* getXRange() const;
    ParameterRangeInternal<int>* getYRange() const;
    ParameterRangeInternal<int>* getWidthRange() const;
    ParameterRangeInternal<int>* getHeightRange() const;

    // A new record (reference count 1, the caller's) from its byte form, the type bytes of the record and of
    // its four ranges not read; null when length is below s_formSize.
    static RegionOfInterestRangeInternal* unmarshal(const unsigned char* bytes, unsigned int length);

private:
    const Utils::SmartPtr<ParameterRangeInternal<int>> m_x;
    const Utils::SmartPtr<ParameterRangeInternal<int>> m_y;
    const Utils::SmartPtr<ParameterRangeInternal<int>> m_width;
    const Utils::SmartPtr<ParameterRangeInternal<int>> m_height;
};

// The record of a byte form as the host reads it, by its type byte: a range or a discrete set of floats for
// value type PARAMETER_VALUE_TYPE_FLOAT, of integers for PARAMETER_VALUE_TYPE_INT; a region-of-interest range
// whatever the value type. A new record (reference count 1, the caller's, who wraps it at once), or null for
// any other type byte or value type, and for a form shorter than its type and count require.
ParameterRangeBaseInternal* unmarshalParameterRange(int valueType, const unsigned char* bytes,
                                                    unsigned int length);

extern template class ParameterRangeInternal<int>;
extern template class ParameterRangeInternal<float>;
extern template class ParameterDiscreteSetInternal<int>;
extern template class ParameterDiscreteSetInternal<float>;

} // namespace Kestravion
