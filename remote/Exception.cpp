// The public exception family: shared private data, copying, and reading an exception from a reply.
#include <Kestravion/Exception.h>

#include "foundation/counting/CountedHandle.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/BinaryReader.h"
#include "remote/ExceptionData.h"

#include <memory>
#include <type_traits>

namespace Kestravion {

// The layout is part of the client ABI: the std::exception part and one pointer.
static_assert(sizeof(Exception) == sizeof(std::exception) + sizeof(void*));

namespace {

ExceptionData* dataOf(void* data)
{
    return static_cast<ExceptionData*>(data);
}

// A new data object of the given kind, count 1, empty texts.
template <typename Data>
void* newData()
{
    return static_cast<ExceptionData*>(Utils::makeCounted<Data>().detach());
}

// A new data object of the given kind with its texts read in wire order; a short reply frees it and lets
// the reader's failure through.
template <typename Data>
void* readData(Utils::BinaryReader& reader)
{
    auto data = Utils::makeCounted<Data>();
    if constexpr (std::is_same_v<Data, ArgumentExceptionData>)
        data->parameterName = reader.readString();
    data->message = reader.readString();
    return static_cast<ExceptionData*>(data.detach());
}

} // namespace

Exception::Exception()
    : data(newData<ExceptionData>())
{}

Exception::Exception(void* data)
    : data(data ? data : newData<ExceptionData>())
{}

Exception::Exception(Utils::BinaryReader& reader)
    : data(readData<ExceptionData>(reader))
{}

Exception::Exception(const Exception& other)
    : std::exception(other)
    , data(Utils::CountedHandle::share(dataOf(other.data)))
{}

Exception& Exception::operator=(const Exception& other)
{
    data = Utils::CountedHandle::replace(dataOf(data), dataOf(other.data));
    return *this;
}

Exception::~Exception()
{
    Utils::CountedHandle::drop(dataOf(data));
}

const char* Exception::what() const noexcept
{
    return dataOf(data)->message.c_str();
}

std::string Exception::getMessage() const
{
    return dataOf(data)->message;
}

void Exception::setMessage(std::string message)
{
    dataOf(data)->message = std::move(message);
}

// The ten classes differ only in the data kind they allocate and read.
#define KESTRAVION_DEFINE_EXCEPTION(Name)                                                                    \
    Name::Name()                                                                                             \
        : Exception(newData<Name##Data>())                                                                   \
    {}                                                                                                       \
    Name::Name(void* data)                                                                                   \
        : Exception(data ? data : newData<Name##Data>())                                                     \
    {}                                                                                                       \
    Name::Name(Utils::BinaryReader& reader)                                                                  \
        : Exception(readData<Name##Data>(reader))                                                            \
    {}                                                                                                       \
    Name::~Name() = default;

KESTRAVION_DEFINE_EXCEPTION(ArgumentException)
KESTRAVION_DEFINE_EXCEPTION(InvalidOperationException)
KESTRAVION_DEFINE_EXCEPTION(TransportException)
KESTRAVION_DEFINE_EXCEPTION(StreamingException)
KESTRAVION_DEFINE_EXCEPTION(ConfigurationException)
KESTRAVION_DEFINE_EXCEPTION(TimeoutException)
KESTRAVION_DEFINE_EXCEPTION(IOException)
KESTRAVION_DEFINE_EXCEPTION(NotSupportedException)
KESTRAVION_DEFINE_EXCEPTION(InitializationException)
KESTRAVION_DEFINE_EXCEPTION(UnauthorizedAccessException)

#undef KESTRAVION_DEFINE_EXCEPTION

// An ArgumentException adopted from data of another kind has no parameter name to keep.
std::string ArgumentException::getParameterName() const
{
    const auto* argumentData = dynamic_cast<const ArgumentExceptionData*>(dataOf(data));
    return argumentData ? argumentData->parameterName : std::string();
}

void ArgumentException::setParameterName(std::string parameterName)
{
    if (auto* argumentData = dynamic_cast<ArgumentExceptionData*>(dataOf(data)))
        argumentData->parameterName = std::move(parameterName);
}

} // namespace Kestravion
