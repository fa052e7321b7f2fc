// Typed, cached access to one process environment variable.
#include "foundation/system/EnvironmentVariable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Kestravion::Utils {

EnvironmentVariable::ConversionException::~ConversionException() = default;

EnvironmentVariable::EnvironmentVariable(std::string name)
    : m_name(std::move(name))
{}

EnvironmentVariable::~EnvironmentVariable() = default;

void EnvironmentVariable::update()
{
    const char* value = std::getenv(m_name.c_str());
    if (value)
        m_value = value;
    else
        m_value.reset();
    m_loaded = true;
}

const char* EnvironmentVariable::getValue()
{
    if (!m_loaded)
        update();
    return m_value ? m_value->c_str() : nullptr;
}

std::optional<int> EnvironmentVariable::getOptionalIntValue()
{
    const char* value = getValue();
    if (!value)
        return std::nullopt;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 0);
    if (end == value || *end != '\0')
        return std::nullopt;
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

int EnvironmentVariable::getIntValue()
{
    const std::optional<int> number = getOptionalIntValue();
    if (!number)
        throw ConversionException();
    return *number;
}

int EnvironmentVariable::getIntValue(int defaultValue)
{
    return getOptionalIntValue().value_or(defaultValue);
}

int EnvironmentVariable::setValue(const char* value)
{
    if (!value) {
        errno = EINVAL;
        return -1;
    }
    m_value = value;
    m_loaded = true;
    return setenv(m_name.c_str(), value, 1);
}

int EnvironmentVariable::setValue(int value)
{
    return setValue(std::to_string(value).c_str());
}

bool EnvironmentVariable::isDefined()
{
    const char* value = getValue();
    return value && *value != '\0';
}

} // namespace Kestravion::Utils
