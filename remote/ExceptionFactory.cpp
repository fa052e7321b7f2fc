// The exception factories: the WARNING line, then a fresh exception of the factory's class.
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "remote/ExceptionFactoryPrivate.h"

namespace Kestravion {

namespace {

// The arguments are inserted as plain text: a "%" inside them is no placeholder.
template <typename... Args>
void logWarning(const char* format, const Args&... args)
{
    // The logger stays in use for the whole call. Without a process logger the test fails and the
    // line is dropped, while the calling factory still makes its exception.
    Utils::ScopedLogger logger;
    if (logger)
        logger->warning(std::string(format), args...);
}

// Needs an E with a default constructor and setMessage(). The message is moved in, so a caller
// that also logs the text must do so first.
template <typename E>
E withMessage(std::string message)
{
    E exception;
    exception.setMessage(std::move(message));
    return exception;
}

} // namespace

// Logs the two strings separately and joins them for the message: create("id", "bad") logs the
// class name followed by "id, bad", and the exception says: argument "id": bad.
ArgumentException PArgumentException::create(std::string parameterName, std::string text)
{
    logWarning("\"Kestravion::ArgumentException\" thrown: %, %", parameterName, text);
    ArgumentException exception;
    exception.setParameterName(parameterName);
    exception.setMessage(Utils::Format("argument \"%\": %") % parameterName % text);
    return exception;
}

InvalidOperationException PInvalidOperationException::create(std::string text)
{
    logWarning("\"Kestravion::InvalidOperationException\" thrown: %", text);
    // Gives text away, so it has to follow the log line that reads it.
    return withMessage<InvalidOperationException>(std::move(text));
}

// Writes no log line, unlike the other factories that take a text.
TransportException PTransportException::create(std::string text)
{
    return withMessage<TransportException>(std::move(text));
}

// Fills the placeholders in order: create("% failed: %", "open", "denied") gives the message "open
// failed: denied". A format without exactly two placeholders raises Utils::UFormatException
// instead of returning an exception to throw.
TransportException PTransportException::create(const char* format, const std::string& a, const std::string& b)
{
    return create(Utils::Format(format) % a % b);
}

ConfigurationException PConfigurationException::create(std::string text)
{
    logWarning("\"Kestravion::ConfigurationException\" thrown: %", text);
    return withMessage<ConfigurationException>(std::move(text));
}

IOException PIOException::create(std::string text)
{
    logWarning("\"Kestravion::IOException\" thrown: %", text);
    return withMessage<IOException>(std::move(text));
}

InitializationException PInitializationException::create(std::string text)
{
    logWarning("Initialization Exception: %", text);
    return withMessage<InitializationException>(std::move(text));
}

NotSupportedException PNotSupportedException::create(std::string text)
{
    logWarning("\"Kestravion::NotSupportedException\" thrown: %", text);
    return withMessage<NotSupportedException>(std::move(text));
}

StreamingException PStreamingException::create(std::string text)
{
    logWarning("\"Kestravion::StreamingException\" thrown: %", text);
    return withMessage<StreamingException>(std::move(text));
}

TimeoutException PTimeoutException::create()
{
    Utils::ScopedLogger logger;
    if (logger)
        logger->warning("\"Kestravion::TimeoutException\" thrown");
    // Both timeout factories build the exception in one place, so a repeated refusal carries the
    // same message as the logged one.
    return createAgain();
}

TimeoutException PTimeoutException::createAgain()
{
    return withMessage<TimeoutException>("timeout");
}

UnauthorizedAccessException PUnauthorizedAccessException::create(std::string text)
{
    logWarning("\"Kestravion::UnauthorizedAccessException\" thrown: %", text);
    return withMessage<UnauthorizedAccessException>(std::move(text));
}

} // namespace Kestravion
