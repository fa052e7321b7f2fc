// Exceptions of the utility and transport code. They carry a message and log nothing themselves.
#pragma once

#include "foundation/messages/Format.h"

#include <exception>
#include <string>
#include <utility>

namespace Kestravion::Utils {

class UException : public std::exception
{
public:
    UException() = default;
    explicit UException(std::string message)
        : m_message(std::move(message))
    {}
    ~UException() override;

    const char* what() const noexcept override { return m_message.c_str(); }
    std::string message() const { return m_message; }

private:
    std::string m_message;
};

// A malformed format string, format argument or number.
class UFormatException : public UException
{
public:
    explicit UFormatException(std::string message)
        : UException(std::move(message))
    {}
    // The message is the format text filled with the values, in order.
    template <typename A>
    UFormatException(const char* format, const A& a)
        : UException(std::string(Format(format) % a))
    {}
    template <typename A, typename B>
    UFormatException(const char* format, const A& a, const B& b)
        : UException(std::string(Format(format) % a % b))
    {}
    ~UFormatException() override;
};

// Short input, or a failed read or write.
class UIOException : public UException
{
public:
    explicit UIOException(std::string message)
        : UException(std::move(message))
    {}
    ~UIOException() override;

    // A UIOException whose message is formatLastError(prefix).
    static UIOException fromLastError(const std::string& prefix);
};

class UInvalidOperationException : public UException
{
public:
    explicit UInvalidOperationException(std::string message)
        : UException(std::move(message))
    {}
    ~UInvalidOperationException() override;
};

class UNullMessageException : public UException
{
public:
    UNullMessageException()
        : UException("NULL message received")
    {}
    ~UNullMessageException() override;
};

class USystemException : public UException
{
public:
    explicit USystemException(std::string message)
        : UException(std::move(message))
    {}
    ~USystemException() override;
};

} // namespace Kestravion::Utils
