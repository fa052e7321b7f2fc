// The counted private data shared by all copies of one public exception.
#pragma once

#include <Kestravion/Exception.h>

#include "foundation/counting/Refcounted.h"

#include <string>

namespace Kestravion {

// The data of a Kestravion::Exception; every copy of the exception holds one reference on it.
class ExceptionData : public Utils::Refcounted
{
public:
    std::string message;
};

// The data kind of one exception class E; each class allocates its own kind.
template <typename E>
class ExceptionDataOf : public ExceptionData
{};

template <>
class ExceptionDataOf<ArgumentException> : public ExceptionData
{
public:
    std::string parameterName;
};

using ArgumentExceptionData = ExceptionDataOf<ArgumentException>;
using InvalidOperationExceptionData = ExceptionDataOf<InvalidOperationException>;
using TransportExceptionData = ExceptionDataOf<TransportException>;
using StreamingExceptionData = ExceptionDataOf<StreamingException>;
using ConfigurationExceptionData = ExceptionDataOf<ConfigurationException>;
using TimeoutExceptionData = ExceptionDataOf<TimeoutException>;
using IOExceptionData = ExceptionDataOf<IOException>;
using NotSupportedExceptionData = ExceptionDataOf<NotSupportedException>;
using InitializationExceptionData = ExceptionDataOf<InitializationException>;
using UnauthorizedAccessExceptionData = ExceptionDataOf<UnauthorizedAccessException>;

} // namespace Kestravion
