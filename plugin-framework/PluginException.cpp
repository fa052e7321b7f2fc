// Plug-in exceptions: construction with their WARNING line, and raising a failure again by its kind.
#include "plugin-framework/PluginException.h"

#include "foundation/messages/ZQLogger.h"

namespace Kestravion::Plugin {

// Takes the message by value and moves it into place, so a caller's string is copied at most once
// and the exception owns its text.
PluginException::PluginException(PluginExceptionType type, std::string message)
    : m_message(std::move(message))
    , m_type(type)
{}

PluginException::~PluginException() = default;

// The pointer refers to this object's own string: it is valid only while the exception lives, so a
// handler that keeps the text longer takes message(), which returns a copy.
const char* PluginException::what() const noexcept
{
    return m_message.c_str();
}

// The type is fixed per class, which keeps type() and the C++ class in step. The text goes only to
// the log: TimeoutPluginException("no reply") logs "Timeout Exception: no reply", while what()
// gives "no reply", so raising it again does not pile up prefixes.
#define KESTRAVION_PLUGIN_EXCEPTION(Class, type, text)                                                       \
    Class::Class(const std::string& message)                                                                 \
        : PluginException(type, message)                                                                     \
    {                                                                                                        \
        Utils::writeLog(Utils::ZQ_LOG_WARNING, text, message);                                               \
    }                                                                                                        \
    Class::~Class() = default;

// Each pairing of class and kind must agree with the switch in kv_throw, or a failure comes back
// as another class.
KESTRAVION_PLUGIN_EXCEPTION(StreamingPluginException, PLUGIN_EXCEPTION_STREAMING, "Streaming Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(ConfigurationPluginException, PLUGIN_EXCEPTION_CONFIGURATION,
                            "Configuration Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(TimeoutPluginException, PLUGIN_EXCEPTION_TIMEOUT, "Timeout Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(ArgumentPluginException, PLUGIN_EXCEPTION_ARGUMENT, "Argument Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(IOPluginException, PLUGIN_EXCEPTION_IO, "I/O Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(NotSupportedPluginException, PLUGIN_EXCEPTION_NOT_SUPPORTED,
                            "Not Supported Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(InitializationPluginException, PLUGIN_EXCEPTION_INITIALIZATION,
                            "Initialization Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(InvalidOperationPluginException, PLUGIN_EXCEPTION_INVALID_OPERATION,
                            "Invalid Operation Exception: %")
KESTRAVION_PLUGIN_EXCEPTION(UnauthorizedAccessPluginException, PLUGIN_EXCEPTION_UNAUTHORIZED_ACCESS,
                            "Unauthorized Access Exception: %")

#undef KESTRAVION_PLUGIN_EXCEPTION

void kv_throw(const PluginException& failure)
{
    // message() returns a temporary; binding it to a const reference keeps it alive until the
    // function is left.
    const std::string& message = failure.message();
    // A plain "throw failure" would copy only the static type, PluginException, and miss handlers
    // for the concrete class, so the class is chosen from the kind.
    switch (failure.type()) {
    case PLUGIN_EXCEPTION_STREAMING:
        throw StreamingPluginException(message);
    case PLUGIN_EXCEPTION_CONFIGURATION:
        throw ConfigurationPluginException(message);
    case PLUGIN_EXCEPTION_TIMEOUT:
        throw TimeoutPluginException(message);
    case PLUGIN_EXCEPTION_ARGUMENT:
        throw ArgumentPluginException(message);
    case PLUGIN_EXCEPTION_IO:
        throw IOPluginException(message);
    case PLUGIN_EXCEPTION_NOT_SUPPORTED:
        throw NotSupportedPluginException(message);
    case PLUGIN_EXCEPTION_INITIALIZATION:
        throw InitializationPluginException(message);
    case PLUGIN_EXCEPTION_INVALID_OPERATION:
        throw InvalidOperationPluginException(message);
    case PLUGIN_EXCEPTION_UNAUTHORIZED_ACCESS:
        throw UnauthorizedAccessPluginException(message);
    }
    // Reached for a value such as 9, which the int32_t enum can hold. Throwing here also keeps the
    // [[noreturn]] promise; the base class writes no log line.
    throw PluginException(failure.type(), message);
}

} // namespace Kestravion::Plugin
