// Typed, cached access to one process environment variable.
#pragma once

#include <exception>
#include <optional>
#include <string>

namespace Kestravion::Utils {

// Reads the variable on first use and keeps the value until update() or setValue(); later changes of the
// environment by other code are not seen before update(). Integers follow strtol with base 0 ("0x"
// hexadecimal, a leading 0 octal, otherwise decimal; leading blanks and a sign allowed) and the number must
// be the whole value. No lock: one object is used by one thread at a time.
class EnvironmentVariable
{
public:
    // The variable is unset or not a whole number. Carries no message.
    class ConversionException : public std::exception
    {
    public:
        ~ConversionException() override;
    };

    explicit EnvironmentVariable(std::string name);
    ~EnvironmentVariable();

    // Discards the cached value and reads the variable again.
    void update();
    // The cached value, null when the variable is unset; valid until the next update() or setValue().
    const char* getValue();
    // The variable as a whole number, none when it is unset or not one. Values beyond the range of an int
    // are clamped to its limits.
    std::optional<int> getOptionalIntValue();
    // Throws ConversionException when the variable is unset or not a whole number.
    int getIntValue();
    int getIntValue(int defaultValue);
    // Sets the process environment variable (overwriting it) and the cached value; returns 0, or -1 on
    // failure (also for a null value, which leaves everything unchanged).
    int setValue(const char* value);
    // Sets the number written in decimal.
    int setValue(int value);
    // True when the variable is set and not empty.
    bool isDefined();

private:
    std::string m_name;
    std::optional<std::string> m_value; // empty when unset
    bool m_loaded = false;
};

} // namespace Kestravion::Utils
