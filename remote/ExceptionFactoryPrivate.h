// The library's own exception factories, and the formatting forms of the exported ones.
#pragma once

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/Format.h"

#include <string>

namespace Kestravion {

// Each factory logs its WARNING line first (when a process logger exists) and returns the exception for
// the caller to throw. Any thread may call them.

class PConfigurationException
{
public:
    static ConfigurationException create(std::string text);
};

class PIOException
{
public:
    static IOException create(std::string text);
};

class PInitializationException
{
public:
    // Logs "Initialization Exception: <text>".
    static InitializationException create(std::string text);
};

class PNotSupportedException
{
public:
    static NotSupportedException create(std::string text);
};

class PStreamingException
{
public:
    static StreamingException create(std::string text);
};

class PTimeoutException
{
public:
    // Logs "\"Kestravion::TimeoutException\" thrown"; the message is always "timeout".
    static TimeoutException create();
    // The same exception without the line, for a refusal that repeats one already logged (the control
    // gates' rule).
    static TimeoutException createAgain();
};

class PUnauthorizedAccessException
{
public:
    static UnauthorizedAccessException create(std::string text);
};

// A format that does not match the number of arguments raises Utils::UFormatException, and nothing is
// logged.
template <typename Arg, typename... Args>
ArgumentException PArgumentException::create(std::string parameterName, const char* format, const Arg& arg,
                                             const Args&... args)
{
    Utils::Format text{std::string(format)};
    ((text % arg) % ... % args);
    return create(std::move(parameterName), std::string(text));
}

template <typename Arg>
InvalidOperationException PInvalidOperationException::create(const char* format, const Arg& arg)
{
    Utils::Format text{std::string(format)};
    text % arg;
    return create(std::string(text));
}

} // namespace Kestravion
