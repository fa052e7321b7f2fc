// Reply statuses: one table of the public exception classes drives both the server's and the client's side.
#include "remote/ReplyStatus.h"

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/Format.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <algorithm>
#include <new>

namespace KVR {

namespace {

using Kestravion::Exception;
using Kestravion::Utils::BinaryReader;
using Kestravion::Utils::BinaryWriter;

struct ExceptionKind
{
    ReplyStatus status;
    bool (*isKind)(const Exception& exception);
    void (*raise)(BinaryReader& reader); // never returns
};

template <typename E>
bool isKind(const Exception& exception)
{
    return dynamic_cast<const E*>(&exception) != nullptr;
}

template <typename E>
void raise(BinaryReader& reader)
{
    throw E(reader);
}

// The refused handshake is raised through its factory, so the client logs it.
void raiseVersionRefused(BinaryReader& reader)
{
    throw Kestravion::PInitializationException::create(reader.readString());
}

constexpr ExceptionKind exceptionKinds[] = {
        {ReplyStatus::ArgumentException, isKind<Kestravion::ArgumentException>,
         raise<Kestravion::ArgumentException>},
        {ReplyStatus::InvalidOperationException, isKind<Kestravion::InvalidOperationException>,
         raise<Kestravion::InvalidOperationException>},
        {ReplyStatus::StreamingException, isKind<Kestravion::StreamingException>,
         raise<Kestravion::StreamingException>},
        {ReplyStatus::ConfigurationException, isKind<Kestravion::ConfigurationException>,
         raise<Kestravion::ConfigurationException>},
        {ReplyStatus::UnauthorizedAccessException, isKind<Kestravion::UnauthorizedAccessException>,
         raise<Kestravion::UnauthorizedAccessException>},
        {ReplyStatus::TransportException, isKind<Kestravion::TransportException>,
         raise<Kestravion::TransportException>},
        {ReplyStatus::NotSupportedException, isKind<Kestravion::NotSupportedException>,
         raise<Kestravion::NotSupportedException>},
        {ReplyStatus::IOException, isKind<Kestravion::IOException>, raise<Kestravion::IOException>},
        {ReplyStatus::TimeoutException, isKind<Kestravion::TimeoutException>,
         raise<Kestravion::TimeoutException>},
        {ReplyStatus::VersionRefused, isKind<Kestravion::InitializationException>, raiseVersionRefused},
};

bool always(ReplyStatus status)
{
    return status == ReplyStatus::OutOfMemory || status == ReplyStatus::TransportException;
}

} // namespace

void readReplyStatus(BinaryReader& reader, std::initializer_list<ReplyStatus> raised)
{
    // A server answers a request it does not serve with no bytes at all, which a receiver cannot tell from
    // its own mark of a broken connection; the connection itself stays usable.
    if (reader.position() >= reader.size())
        throw Kestravion::PTransportException::create(
                "unable to receive message (connection broken by peer)");
    const int value = reader.readInt();
    const auto status = static_cast<ReplyStatus>(value);
    if (status == ReplyStatus::Success)
        return;
    if (always(status) || std::find(raised.begin(), raised.end(), status) != raised.end()) {
        if (status == ReplyStatus::OutOfMemory)
            throw std::bad_alloc();
        for (const ExceptionKind& kind : exceptionKinds) {
            if (kind.status == status)
                kind.raise(reader);
        }
    }
    throw Kestravion::PTransportException::create(Kestravion::Utils::Format("unexpected reply status %") %
                                                  value);
}

bool writeException(BinaryWriter& writer, const Exception& exception)
{
    for (const ExceptionKind& kind : exceptionKinds) {
        if (!kind.isKind(exception))
            continue;
        writer.write(static_cast<int>(kind.status));
        if (const auto* argument = dynamic_cast<const Kestravion::ArgumentException*>(&exception))
            writer.write(argument->getParameterName());
        writer.write(exception.getMessage());
        return true;
    }
    return false;
}

} // namespace KVR
