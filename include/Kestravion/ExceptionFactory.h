// The exported factories of the argument, invalid-operation and transport exceptions.
#pragma once

#include <Kestravion/Exception.h>

#include <string>

namespace Kestravion {

// Library code makes every public exception through a factory and throws what it returns; the factory
// never throws the exception itself. The argument and invalid-operation factories first log a WARNING line
// when a process logger exists; the transport factory logs nothing. Any thread may call them.
//
// The forms that take a format fill its "%" placeholders with the arguments through the library's message
// formatting; they are defined for the library's own use in remote/ExceptionFactoryPrivate.h.

class PArgumentException
{
public:
    // Logs "\"Kestravion::ArgumentException\" thrown: <parameterName>, <text>"; the message is
    // "argument \"<parameterName>\": <text>".
    static ArgumentException create(std::string parameterName, std::string text);
    template <typename Arg, typename... Args>
    static ArgumentException create(std::string parameterName, const char* format, const Arg& arg,
                                    const Args&... args);
};

class PInvalidOperationException
{
public:
    // Logs "\"Kestravion::InvalidOperationException\" thrown: <text>"; the message is the text.
    static InvalidOperationException create(std::string text);
    template <typename Arg>
    static InvalidOperationException create(const char* format, const Arg& arg);
};

class PTransportException
{
public:
    // Logs nothing; the message is the text.
    static TransportException create(std::string text);
    // The first "%" of the format takes a, the second b.
    static TransportException create(const char* format, const std::string& a, const std::string& b);
};

} // namespace Kestravion
