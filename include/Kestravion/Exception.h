// The public exception family: Kestravion::Exception and the ten failure kinds that public operations raise.
#pragma once

#include <exception>
#include <string>

namespace Kestravion {

namespace Utils {
class BinaryReader;
}

// A failure of a public operation is one of the concrete classes below, whether the work ran in this
// process or in the server, except for these exceptions of the standard library: std::bad_alloc when memory
// runs out (in this process, or in the server, whose answer says so) and when a map of a sample cannot be
// mapped (Pointer.h); std::bad_cast when a handle is narrowed to a class its object is not (Node.h,
// Interface.h), or a property to a value type it does not have or used on an object of another class
// (Property.h); std::logic_error for a KVR::String made from a null text (String.h) and std::length_error for
// a negative KVR::Vector::reserve (Vector.h). The library's readers of a reply, which take a
// Utils::BinaryReader that no public header defines (the constructors of the exceptions and of Pointer from a
// reader, PropertyBase::deserialize), raise Kestravion::Utils::UIOException, which no public header declares
// either, for a reply that ends early ("unexpected end of stream") or a map outside its buffer: it derives
// from std::exception, whose what() gives the text. A catch of std::exception takes them all.
//
// An exception is one pointer to counted private data: copies (a throw, a catch by value) share that data,
// so setMessage() on one copy is seen by all. Catch by reference.
//
// The counts are atomic, so copies of one exception may be made and dropped on different threads; the texts
// are not guarded: do not change them while another thread reads the same exception.
class Exception : public std::exception
{
public:
    // A new, empty message.
    Exception();
    // Adopts the reference the caller holds on a private data object of the library.
    explicit Exception(void* data);
    // Reads the message from a reply, as the server wrote it.
    explicit Exception(Utils::BinaryReader& reader);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    // Valid until the message is replaced or the last copy of this exception is gone.
    const char* what() const noexcept override;
    std::string getMessage() const;
    void setMessage(std::string message);

protected:
    // The private data: an ExceptionData of the library, or one of its kinds.
    void* data;
};

// An operation not allowed in the object's present state; also most settings a camera lacks
// (NotSupportedException names them).
class InvalidOperationException : public Exception
{
public:
    InvalidOperationException();
    explicit InvalidOperationException(void* data);
    explicit InvalidOperationException(Utils::BinaryReader& reader);
    InvalidOperationException(const InvalidOperationException& other) = default;
    InvalidOperationException& operator=(const InvalidOperationException& other) = default;
    ~InvalidOperationException() override;
};

// The connection to the server failed, or its reply could not be read.
class TransportException : public Exception
{
public:
    TransportException();
    explicit TransportException(void* data);
    explicit TransportException(Utils::BinaryReader& reader);
    TransportException(const TransportException& other) = default;
    TransportException& operator=(const TransportException& other) = default;
    ~TransportException() override;
};

// Starting or stopping a stream failed.
class StreamingException : public Exception
{
public:
    StreamingException();
    explicit StreamingException(void* data);
    explicit StreamingException(Utils::BinaryReader& reader);
    StreamingException(const StreamingException& other) = default;
    StreamingException& operator=(const StreamingException& other) = default;
    ~StreamingException() override;
};

// A configuration could not be applied.
class ConfigurationException : public Exception
{
public:
    ConfigurationException();
    explicit ConfigurationException(void* data);
    explicit ConfigurationException(Utils::BinaryReader& reader);
    ConfigurationException(const ConfigurationException& other) = default;
    ConfigurationException& operator=(const ConfigurationException& other) = default;
    ~ConfigurationException() override;
};

// A wait ran out of time; the message is "timeout".
class TimeoutException : public Exception
{
public:
    TimeoutException();
    explicit TimeoutException(void* data);
    explicit TimeoutException(Utils::BinaryReader& reader);
    TimeoutException(const TimeoutException& other) = default;
    TimeoutException& operator=(const TimeoutException& other) = default;
    ~TimeoutException() override;
};

// Talking to a device failed.
class IOException : public Exception
{
public:
    IOException();
    explicit IOException(void* data);
    explicit IOException(Utils::BinaryReader& reader);
    IOException(const IOException& other) = default;
    IOException& operator=(const IOException& other) = default;
    ~IOException() override;
};

// The device or node does not offer the operation: a plug-in operation the camera lacks ("operation not
// supported": setImuLedsColor on a camera without IMU LEDs), and three depth node settings the camera does
// not support, highSensitivityMode, illuminationLevel and enableAccelerometer ("HighSensitivityMode is not
// supported by this device"). The others a camera lacks raise InvalidOperationException with that text: the
// depth node's highSensitivityModeParameter1 and 2, _noFan and enableUvMap, and every colour node control
// (ColorNode.h). A setting's read-only test answers true for a setting the camera lacks.
class NotSupportedException : public Exception
{
public:
    NotSupportedException();
    explicit NotSupportedException(void* data);
    explicit NotSupportedException(Utils::BinaryReader& reader);
    NotSupportedException(const NotSupportedException& other) = default;
    NotSupportedException& operator=(const NotSupportedException& other) = default;
    ~NotSupportedException() override;
};

// A context could not be made. Context::create: no server could be started or reached ("cannot find
// KestravionServer", "KestravionServer was closed prematurely (Some standalone application might be
// running)", "cannot connect to KestravionServer"), the server refused this client's version, or it can make
// no context for any client and says why; Context::create and Context::createStandalone: the installation
// has no device enumerator ("no enumerator found, some dll files are missing"). A camera plug-in's own
// failure of this kind comes as its node opens, and the node is then an UnsupportedNode whose getReason()
// gives the text (a KV290 board without its FPGA image: "Failed to open firmware file '<path>'"); a start
// that cannot find its image (a Molbrin board's) raises StreamingException with that text. A server that
// refuses the connection itself (a client of another user, one past its maximum of connections) raises
// TransportException instead.
class InitializationException : public Exception
{
public:
    InitializationException();
    explicit InitializationException(void* data);
    explicit InitializationException(Utils::BinaryReader& reader);
    InitializationException(const InitializationException& other) = default;
    InitializationException& operator=(const InitializationException& other) = default;
    ~InitializationException() override;
};

// The calling context does not control the node or device.
class UnauthorizedAccessException : public Exception
{
public:
    UnauthorizedAccessException();
    explicit UnauthorizedAccessException(void* data);
    explicit UnauthorizedAccessException(Utils::BinaryReader& reader);
    UnauthorizedAccessException(const UnauthorizedAccessException& other) = default;
    UnauthorizedAccessException& operator=(const UnauthorizedAccessException& other) = default;
    ~UnauthorizedAccessException() override;
};

// A bad argument; it also names the parameter.
class ArgumentException : public Exception
{
public:
    ArgumentException();
    explicit ArgumentException(void* data);
    // Reads the parameter name, then the message.
    explicit ArgumentException(Utils::BinaryReader& reader);
    ArgumentException(const ArgumentException& other) = default;
    ArgumentException& operator=(const ArgumentException& other) = default;
    ~ArgumentException() override;

    std::string getParameterName() const;
    void setParameterName(std::string parameterName);
};

} // namespace Kestravion
