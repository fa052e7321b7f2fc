// Parameter ranges: their byte form and the host's builder.
#include "plugin-framework/configurations/ParameterRangeInternal.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/LittleEndian.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion {
namespace {

namespace LittleEndian = Utils::LittleEndian;

// Offsets in the 13-byte form of a range.
constexpr unsigned int s_minOffset = 1;
// Byte 0 holds the range type and three 4-byte values follow: the minimum in bytes 1 to 4, the
// maximum in 5 to 8, the step in 9 to 12.
constexpr unsigned int s_maxOffset = 5;
constexpr unsigned int s_stepOffset = 9;
// Offsets of the discrete set's count and values.
constexpr unsigned int s_countOffset = 1;
// The count takes bytes 1 and 2, so three values need 3 + 4 * 3 = 15 bytes and the last one starts
// at byte 11.
constexpr unsigned int s_valuesOffset = 3;
// Where the x, y, width and height ranges start in a region-of-interest form.
constexpr unsigned int s_regionRangeOffsets[4] = {1, 14, 27, 40};

// The size check every marshal starts with.
bool fits(unsigned int size, unsigned int* length)
{
    // On success *length keeps the buffer size and is not cut to the bytes used. Only a short
    // buffer changes it, to the size needed, so the caller can allocate that much and call again.
    // Nothing has been written to the buffer by then.
    if (*length >= size)
        return true;
    *length = size;
    return false;
}

// Reads 13 bytes without checking, so the caller must have tested the length. detach takes the
// object out of the temporary holder, so that the raw pointer stays usable after the return.
template <typename T>
ParameterRangeInternal<T>* readRange(const unsigned char* form)
{
    return Utils::makeCounted<ParameterRangeInternal<T>>(LittleEndian::load<T>(form + s_minOffset),
                                                         LittleEndian::load<T>(form + s_maxOffset),
                                                         LittleEndian::load<T>(form + s_stepOffset))
            .detach();
}

// The caller must have checked that the form holds count values; the constructor then tests the
// count against s_maximumValues and may throw.
template <typename T>
ParameterDiscreteSetInternal<T>* readDiscreteSet(const unsigned char* form, unsigned int count)
{
    std::vector<T> values(count);
    for (unsigned int i = 0; i < count; ++i)
        values[i] = LittleEndian::load<T>(form + s_valuesOffset + 4 * i);
    return Utils::makeCounted<ParameterDiscreteSetInternal<T>>(std::move(values)).detach();
}

ParameterRangeBaseInternal* tooShort(unsigned int length, unsigned int needed)
{
    // Returning null from here lets each length check log and leave in a single statement.
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "parameter range of % bytes is too short, % needed", length,
                    needed);
    return nullptr;
}

} // namespace

ParameterRangeBaseInternal::ParameterRangeBaseInternal(ParameterRangeTypeInternal type)
    : m_type(type)
{}

ParameterRangeBaseInternal::~ParameterRangeBaseInternal() = default;

ParameterRangeTypeInternal ParameterRangeBaseInternal::getType() const
{
    return m_type;
}

template <typename T>
ParameterRangeInternal<T>::ParameterRangeInternal(T min, T max, T step)
    : ParameterRangeBaseInternal(PARAMETER_RANGE_TYPE_RANGE)
    , m_min(min)
    , m_max(max)
    , m_step(step)
{}

template <typename T>
ParameterRangeInternal<T>::~ParameterRangeInternal() = default;

template <typename T>
ErrorCode ParameterRangeInternal<T>::marshal(unsigned char* out, unsigned int* length) const
{
    if (!fits(s_formSize, length))
        return ERROR_CODE_BUFFER_TOO_SMALL;
    // This first byte is what unmarshalParameterRange switches on. It does not tell int from
    // float, so the reader has to know the value type from elsewhere.
    out[0] = static_cast<unsigned char>(getType());
    LittleEndian::store(m_min, out + s_minOffset);
    LittleEndian::store(m_max, out + s_maxOffset);
    LittleEndian::store(m_step, out + s_stepOffset);
    return ERROR_CODE_OK;
}

template <typename T>
T ParameterRangeInternal<T>::getMin() const
{
    return m_min;
}

template <typename T>
T ParameterRangeInternal<T>::getMax() const
{
    return m_max;
}

template <typename T>
T ParameterRangeInternal<T>::getStep() const
{
    return m_step;
}

template <typename T>
ParameterDiscreteSetInternal<T>::ParameterDiscreteSetInternal(std::vector<T> values)
    : ParameterRangeBaseInternal(PARAMETER_RANGE_TYPE_DISCRETE_SET)
    , m_values(std::move(values))
{
    // marshal casts the count to uint16_t, which would turn 65536 values into a count of 0, so the
    // size is tested once here and not at every marshal.
    if (m_values.size() > s_maximumValues)
        throw Plugin::ArgumentPluginException(Utils::Format("a discrete set holds at most % values") %
                                              s_maximumValues);
}

template <typename T>
ParameterDiscreteSetInternal<T>::~ParameterDiscreteSetInternal() = default;

template <typename T>
ErrorCode ParameterDiscreteSetInternal<T>::marshal(unsigned char* out, unsigned int* length) const
{
    const auto count = static_cast<unsigned int>(m_values.size());
    // Four bytes per value holds because the template is instantiated for int and float only; a
    // wider type would need another layout.
    if (!fits(s_valuesOffset + 4 * count, length))
        return ERROR_CODE_BUFFER_TOO_SMALL;
    out[0] = static_cast<unsigned char>(getType());
    LittleEndian::store(static_cast<uint16_t>(count), out + s_countOffset);
    for (unsigned int i = 0; i < count; ++i)
        LittleEndian::store(m_values[i], out + s_valuesOffset + 4 * i);
    return ERROR_CODE_OK;
}

template <typename T>
std::vector<T> ParameterDiscreteSetInternal<T>::getSupportedValues() const
{
    // The caller gets a copy, so changing it leaves the set as it was.
    return m_values;
}

RegionOfInterestRangeInternal::RegionOfInterestRangeInternal(ParameterRangeInternal<int>* x,
                                                             ParameterRangeInternal<int>* y,
                                                             ParameterRangeInternal<int>* width,
                                                             ParameterRangeInternal<int>* height)
    : ParameterRangeBaseInternal(PARAMETER_RANGE_TYPE_REGION_OF_INTEREST)
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
{
    // The getters and marshal use the four pointers without a null test and rely on this check. It
    // runs after the members are built, so a throw still runs their destructors.
    if (!m_x || !m_y || !m_width || !m_height)
        throw Plugin::ArgumentPluginException("a region-of-interest range needs four ranges");
}

RegionOfInterestRangeInternal::~RegionOfInterestRangeInternal() = default;

ErrorCode RegionOfInterestRangeInternal::marshal(unsigned char* out, unsigned int* length) const
{
    if (!fits(s_formSize, length))
        return ERROR_CODE_BUFFER_TOO_SMALL;
    out[0] = static_cast<unsigned char>(getType());
    const ParameterRangeInternal<int>* ranges[4] = {m_x.get(), m_y.get(), m_width.get(), m_height.get()};
    for (int i = 0; i < 4; ++i) {
        // The length is set anew for each range to exactly the size it needs, so the nested
        // marshal cannot report a short buffer and its result needs no test.
        unsigned int rangeLength = ParameterRangeInternal<int>::s_formSize;
        ranges[i]->marshal(out + s_regionRangeOffsets[i], &rangeLength);
    }
    return ERROR_CODE_OK;
}

ParameterRangeInternal<int>* RegionOfInterestRangeInternal::getXRange() const
{
    return m_x.get();
}

ParameterRangeInternal<int>* RegionOfInterestRangeInternal::getYRange() const
{
    return m_y.get();
}

ParameterRangeInternal<int>* RegionOfInterestRangeInternal::getWidthRange() const
{
    return m_width.get();
}

ParameterRangeInternal<int>* RegionOfInterestRangeInternal::getHeightRange() const
{
    return m_height.get();
}

RegionOfInterestRangeInternal* RegionOfInterestRangeInternal::unmarshal(const unsigned char* bytes,
                                                                        unsigned int length)
{
    // The length is tested here too because this function can be called directly; unlike
    // unmarshalParameterRange, it returns null without a log entry.
    if (!bytes || length < s_formSize)
        return nullptr;
    // readRange adds its own offsets to each start, so the minimum of x is loaded from byte 2 and
    // the step of height from bytes 49 to 52.
    return Utils::makeCounted<RegionOfInterestRangeInternal>(readRange<int>(bytes + s_regionRangeOffsets[0]),
                                                             readRange<int>(bytes + s_regionRangeOffsets[1]),
                                                             readRange<int>(bytes + s_regionRangeOffsets[2]),
                                                             readRange<int>(bytes + s_regionRangeOffsets[3]))
            .detach();
}

ParameterRangeBaseInternal* unmarshalParameterRange(int valueType, const unsigned char* bytes,
                                                    unsigned int length)
{
    if (!bytes || length == 0)
        return tooShort(length, 1);
    // The form does not say whether its 4-byte values are int or float, so valueType decides.
    // Ranges and discrete sets of other value types give null, while a region of interest is read
    // as int whatever valueType says.
    const bool isFloat = valueType == PARAMETER_VALUE_TYPE_FLOAT;
    const bool isInt = valueType == PARAMETER_VALUE_TYPE_INT;
    switch (bytes[0]) {
    case PARAMETER_RANGE_TYPE_RANGE:
        if (!isFloat && !isInt)
            return nullptr;
        if (length < ParameterRangeInternal<int>::s_formSize)
            return tooShort(length, ParameterRangeInternal<int>::s_formSize);
        if (isFloat)
            return readRange<float>(bytes);
        return readRange<int>(bytes);
    case PARAMETER_RANGE_TYPE_DISCRETE_SET: {
        if (!isFloat && !isInt)
            return nullptr;
        // The count itself lies in bytes 1 and 2, so three bytes must be there before it can be
        // loaded and used for the full length check.
        if (length < s_valuesOffset)
            return tooShort(length, s_valuesOffset);
        const unsigned int count = LittleEndian::load<uint16_t>(bytes + s_countOffset);
        // A 16-bit count keeps this sum at 262143 or less, so it cannot overflow. Bytes beyond the
        // last value are ignored.
        if (length < s_valuesOffset + 4 * count)
            return tooShort(length, s_valuesOffset + 4 * count);
        if (isFloat)
            return readDiscreteSet<float>(bytes, count);
        return readDiscreteSet<int>(bytes, count);
    }
    case PARAMETER_RANGE_TYPE_REGION_OF_INTEREST:
        if (length < RegionOfInterestRangeInternal::s_formSize)
            return tooShort(length, RegionOfInterestRangeInternal::s_formSize);
        return RegionOfInterestRangeInternal::unmarshal(bytes, length);
    // An unknown type byte gives null without a log entry; only forms that are too short are
    // logged.
    default:
        return nullptr;
    }
}

// The member bodies live in this source file, so other files can link only against the
// instantiations named here; a further value type needs its own lines.
template class ParameterRangeInternal<int>;
template class ParameterRangeInternal<float>;
template class ParameterDiscreteSetInternal<int>;
template class ParameterDiscreteSetInternal<float>;

} // namespace Kestravion
