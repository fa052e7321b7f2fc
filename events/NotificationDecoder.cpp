// The client's decoder of server notifications: one table row an event kind, one generic decoding.
#include "events/NotificationDecoder.h"

#include "events/EventKinds.h"
#include "events/EventTable.h"
#include "events/EventTraits.h"
#include "events/NotificationFormat.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryReader.h"
#include "remote/Client.h"
#include "remote/HandleAccess.h"
#include "remote/Instance.h"
#include "types/TypePrivate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace KVR {

namespace {

using Kestravion::Utils::BinaryReader;
using Unfit = UnfitReference;

// Gives back the local count taken on the connection's Context proxy for a notification it sent.
struct ContextHold
{
    Instance* proxy;
    ~ContextHold()
    {
        if (proxy)
            proxy->releaseLocal();
    }
};

template <typename EventClass>
bool decodeEvent(Client& client, BinaryReader& reader, bool acknowledge, bool discard)
{
    using C = SenderOf<EventClass>;
    using D = DataOf<EventClass>;

    const std::int32_t senderTypeID = reader.readInt();
    const std::int32_t senderID = reader.readInt();
    if (senderID == -1 || !referenceFits<C>(senderTypeID))
        throw Unfit{"sender of type " + std::to_string(senderTypeID) + " is no " + C::type().name()};
    const bool fromContext = Kestravion::TypePrivate::fromTypeID(senderTypeID) == Kestravion::Context::type();
    if (fromContext && senderID != client.getContextID())
        throw Unfit{"sender is another context than the connection's"};

    WireRecord<D> record;
    record.read(reader);

    // Everything is read and checked: from here the handles hold the references that came with the
    // notification, and give them back as they go. The Context proxy lives by its local count, so it is held
    // across the handles made on it.
    ContextHold hold{fromContext ? client.holdContextInstance() : nullptr};
    if (fromContext && !hold.proxy)
        throw Unfit{"the connection's context is closing"};
    C sender = receiveReference<C>(client, senderTypeID, senderID);
    InstanceBase* proxy = HandleAccess::instance(sender);
    if (discard) {
        const D data = record.resolve(client, proxy);
        return acknowledge;
    }
    // Both are built in the raise's parameters: a copy of a client handle costs a request pair.
    Kestravion::eventOf<EventClass>(*proxy).raise(HandleAccess::handOver(sender),
                                                  record.resolve(client, proxy));
    return acknowledge;
}

struct DecoderRow
{
    std::int32_t eventID;
    bool (*decode)(Client&, BinaryReader&, bool acknowledge, bool discard);
};

#define KESTRAVION_DECODER_ROW(Sender, Kind, Data)                                                           \
    DecoderRow{Kestravion::Sender::Kind::eventID, &decodeEvent<Kestravion::Sender::Kind>},
constexpr std::array decoders{KESTRAVION_EVENT_KINDS(KESTRAVION_DECODER_ROW)};
#undef KESTRAVION_DECODER_ROW

void warnDropped(std::int32_t eventID, const std::string& why)
{
    Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "notification % dropped: %", eventID, why);
}

} // namespace

} // namespace KVR

bool Kestravion_handleServerNotification(KVR::Client* client, Kestravion::Utils::ByteArray payload,
                                         bool discard)
{
    Kestravion::Utils::BinaryReader reader(payload.data(), payload.size());
    const std::int32_t id = reader.readInt();
    if (id == KVR::releaseNotificationID) {
        client->removeInstance(reader.readInt());
        return false;
    }
    const auto row = std::find_if(KVR::decoders.begin(), KVR::decoders.end(),
                                  [id](const KVR::DecoderRow& entry) { return entry.eventID == id; });
    if (row == KVR::decoders.end()) {
        KVR::warnDropped(id, "unknown event id");
        return false;
    }
    const bool acknowledge = reader.readBool();
    try {
        return row->decode(*client, reader, acknowledge, discard);
    } catch (const KVR::UnfitReference& unfit) {
        KVR::warnDropped(id, unfit.text);
        return acknowledge;
    }
}
