// Failures reported by plug-ins and the plug-in side of the framework, one class per failure kind.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace Kestravion::Plugin {

// The kind of a plug-in failure. Failures cross threads and interfaces as this code and a message and are
// raised again as the same class on the other side (kv_throw).
enum PluginExceptionType : int32_t
{
    PLUGIN_EXCEPTION_STREAMING = 0,
    PLUGIN_EXCEPTION_CONFIGURATION = 1,
    PLUGIN_EXCEPTION_TIMEOUT = 2,
    PLUGIN_EXCEPTION_ARGUMENT = 3,
    PLUGIN_EXCEPTION_IO = 4,
    PLUGIN_EXCEPTION_NOT_SUPPORTED = 5,
    PLUGIN_EXCEPTION_INITIALIZATION = 6,
    PLUGIN_EXCEPTION_INVALID_OPERATION = 7,
    PLUGIN_EXCEPTION_UNAUTHORIZED_ACCESS = 8,
};

// Base of the family. Constructing the base logs nothing; each concrete class logs one WARNING line
// when it is built (when a process logger exists).
class PluginException : public std::exception
{
public:
    PluginException(PluginExceptionType type, std::string message);
    ~PluginException() override;

    const char* what() const noexcept override;
    std::string message() const { return m_message; }
    PluginExceptionType type() const { return m_type; }

private:
    std::string m_message;
    PluginExceptionType m_type;
};

#define KESTRAVION_PLUGIN_EXCEPTION(Class)                                                                   \
    class Class : public PluginException                                                                     \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Class(const std::string& message);                                                          \
        ~Class() override;                                                                                   \
    };

KESTRAVION_PLUGIN_EXCEPTION(StreamingPluginException)
KESTRAVION_PLUGIN_EXCEPTION(ConfigurationPluginException)
KESTRAVION_PLUGIN_EXCEPTION(TimeoutPluginException)
KESTRAVION_PLUGIN_EXCEPTION(ArgumentPluginException)
KESTRAVION_PLUGIN_EXCEPTION(IOPluginException)
KESTRAVION_PLUGIN_EXCEPTION(NotSupportedPluginException)
KESTRAVION_PLUGIN_EXCEPTION(InitializationPluginException)
KESTRAVION_PLUGIN_EXCEPTION(InvalidOperationPluginException)
KESTRAVION_PLUGIN_EXCEPTION(UnauthorizedAccessPluginException)

#undef KESTRAVION_PLUGIN_EXCEPTION

// Throws a new exception of the concrete class that matches failure.type(), with the same message (which
// logs its WARNING line again). A kind outside the known range is still a failure: it is thrown as a
// PluginException carrying that kind.
[[noreturn]] void kv_throw(const PluginException& failure);

} // namespace Kestravion::Plugin
