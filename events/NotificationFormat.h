// The wire form of event notifications: one field table a data record, read by the server's writer and the
// client's reader alike.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/PropertyBase.h>
#include <Kestravion/String.h>

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/ClassTable.h"
#include "remote/Client.h"
#include "remote/ContextImpl.h"
#include "remote/HandleAccess.h"
#include "remote/PointerPrivate.h"
#include "remote/ValueWire.h"
#include "types/TypePrivate.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace KVR {

// An event notification is the event id (int32), the acknowledge flag (bool), the sender as an object
// reference (type id, instance id) and the record's fields in the order of its table below. A release
// notification is the id -1 and the instance id of an object that died.
inline constexpr std::int32_t releaseNotificationID = -1;
inline constexpr int notificationHeadSize = 13;

// The fields of each event's data record, in wire order.
template <typename D>
struct NotificationFields;

template <>
struct NotificationFields<Kestravion::Interface::PropertyChangedData>
{
    using D = Kestravion::Interface::PropertyChangedData;
    static constexpr auto members = std::tuple{&D::property};
};

template <>
struct NotificationFields<Kestravion::AudioNode::NewSampleReceivedData>
{
    using D = Kestravion::AudioNode::NewSampleReceivedData;
    static constexpr auto members =
            std::tuple{&D::audioData,     &D::captureConfiguration, &D::timeOfCapture,
                       &D::timeOfArrival, &D::droppedSampleCount,   &D::cumulativeDroppedSampleCount};
};

template <>
struct NotificationFields<Kestravion::ColorNode::NewSampleReceivedData>
{
    using D = Kestravion::ColorNode::NewSampleReceivedData;
    static constexpr auto members = std::tuple{
            &D::colorMap,      &D::compressedData,     &D::captureConfiguration,        &D::timeOfCapture,
            &D::timeOfArrival, &D::droppedSampleCount, &D::cumulativeDroppedSampleCount};
};

template <>
struct NotificationFields<Kestravion::DepthNode::NewSampleReceivedData>
{
    using D = Kestravion::DepthNode::NewSampleReceivedData;
    static constexpr auto members = std::tuple{&D::confidenceMap,
                                               &D::phaseMap,
                                               &D::depthMap,
                                               &D::depthMapFloatingPoint,
                                               &D::vertices,
                                               &D::verticesFloatingPoint,
                                               &D::uvMap,
                                               &D::acceleration,
                                               &D::stereoCameraParameters,
                                               &D::captureConfiguration,
                                               &D::timeOfCapture,
                                               &D::timeOfArrival,
                                               &D::droppedSampleCount,
                                               &D::cumulativeDroppedSampleCount};
};

// The records of one handle, and the two client records of four fields.
#define KESTRAVION_NOTIFICATION_FIELDS(Record, ...)                                                          \
    template <>                                                                                              \
    struct NotificationFields<Kestravion::Record>                                                            \
    {                                                                                                        \
        using D = Kestravion::Record;                                                                        \
        static constexpr auto members = std::tuple{__VA_ARGS__};                                             \
    };
KESTRAVION_NOTIFICATION_FIELDS(AudioNode::NewSampleReceived2Data, &D::sampleData)
KESTRAVION_NOTIFICATION_FIELDS(ColorNode::NewSampleReceived2Data, &D::sampleData)
KESTRAVION_NOTIFICATION_FIELDS(DepthNode::NewSampleReceived2Data, &D::sampleData)
KESTRAVION_NOTIFICATION_FIELDS(DepthNode::ButtonPressedData, &D::buttonEventData)
KESTRAVION_NOTIFICATION_FIELDS(DepthNode::ButtonReleasedData, &D::buttonEventData)
KESTRAVION_NOTIFICATION_FIELDS(Device::NodeAddedData, &D::node)
KESTRAVION_NOTIFICATION_FIELDS(Device::NodeRemovedData, &D::node)
KESTRAVION_NOTIFICATION_FIELDS(Context::DeviceAddedData, &D::device)
KESTRAVION_NOTIFICATION_FIELDS(Context::DeviceRemovedData, &D::device)
KESTRAVION_NOTIFICATION_FIELDS(Context::ClientConnectedData_p, &D::processName, &D::processId, &D::ipAddress,
                               &D::port)
KESTRAVION_NOTIFICATION_FIELDS(Context::ClientDisconnectedData_p, &D::processName, &D::processId,
                               &D::ipAddress, &D::port)
#undef KESTRAVION_NOTIFICATION_FIELDS

namespace NotificationDetail {

template <typename F>
struct IsPointer : std::false_type
{};
template <typename T>
struct IsPointer<Kestravion::Pointer<T>> : std::true_type
{};

// Handles are the classes with an id in the class table.
template <typename F>
inline constexpr bool isHandle = Kestravion::typeIDOf<F> >= 0;

// The object behind a handle as an implementation object; null for an unset handle.
template <typename H>
Kestravion::InterfaceImpl* implementationOf(const H& handle)
{
    return dynamic_cast<Kestravion::InterfaceImpl*>(HandleAccess::instance(handle));
}

} // namespace NotificationDetail

// An object reference as the recipient's registry knows it; each one written adds a transit reference
// there, which the client gives back.
inline void writeObjectReference(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& recipient,
                                 Kestravion::InterfaceImpl* object)
{
    writer.write(static_cast<int>(object ? object->typeID() : -1));
    writer.write(static_cast<int>(recipient.getObjectID(object)));
}

template <typename F>
void writeField(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& recipient, const F& field)
{
    using namespace NotificationDetail;
    if constexpr (IsPointer<F>::value)
        field.serialize(writer);
    else if constexpr (isHandle<F>)
        writeObjectReference(writer, recipient, implementationOf(field));
    else if constexpr (std::is_same_v<F, Kestravion::PropertyBase>)
        Kestravion::PropertyBase::serialize(field, writer);
    else if constexpr (std::is_same_v<F, KVR::String>)
        writer.write(toStdString(field));
    else if constexpr (std::is_same_v<F, std::uint64_t>)
        writer.write(static_cast<unsigned long long>(field));
    else if constexpr (std::is_same_v<F, std::int32_t>)
        writer.write(static_cast<int>(field));
    else
        writeValue(writer, field);
}

// The whole notification of an event raised by sender to recipient.
template <typename D>
Kestravion::Utils::ByteArray writeNotification(std::int32_t eventID, bool synchronous,
                                               Kestravion::ContextImpl& recipient,
                                               Kestravion::InterfaceImpl& sender, const D& data)
{
    Kestravion::Utils::BinaryWriter writer;
    writer.write(static_cast<int>(eventID));
    writer.write(synchronous);
    writeObjectReference(writer, recipient, &sender);
    std::apply([&](auto... member) { (writeField(writer, recipient, data.*member), ...); },
               NotificationFields<D>::members);
    return writer.toByteArray();
}

// Reading is done in two steps, so that a payload that is cut short or names a class that does not fit
// fails before any proxy is made: WireRecord::read() reads and checks every field, then resolve() gives
// each object reference its handle and builds the record. The record is built in one piece from the
// resolved fields, since copying a client handle would cost a request pair.

// An object reference's class does not fit its place: the notification is dropped with this text.
struct UnfitReference
{
    std::string text;
};

// Whether an object reference of this type id may stand where a handle of class H belongs.
template <typename H>
bool referenceFits(std::int32_t typeID)
{
    return (Kestravion::TypePrivate::fromTypeID(typeID).typeMask() >> Kestravion::typeIDOf<H>)&1;
}

// The handle of an object reference, holding the reference the server counted for it in the notification.
template <typename H>
H receiveReference(Client& client, std::int32_t typeID, std::int32_t instanceID)
{
    return client.receiveObject<H>(Kestravion::TypePrivate::fromTypeID(typeID), instanceID);
}

// Whether a data record holds a handle; the records that do hold nothing else.
template <typename D>
inline constexpr bool holdsHandles = std::apply(
        [](auto... member) {
            return (NotificationDetail::isHandle<std::remove_cvref_t<decltype(std::declval<D&>().*member)>> ||
                    ...);
        },
        NotificationFields<D>::members);

// A record that holds source's objects with source's references, leaving source's handles unset. Returned as
// one named result on the only path, so that it is built in the caller's place without a copy.
template <typename D>
requires holdsHandles<D> D handOverRecord(D& source)
{
    D target{};
    std::apply(
            [&](auto... member) {
                static_assert(sizeof...(member) == 1, "a record with a handle holds nothing else");
                (HandleAccess::handOver(target.*member, source.*member), ...);
            },
            NotificationFields<D>::members);
    return target;
}

// A record without handles is copied, as that sends nothing.
template <typename D>
requires(!holdsHandles<D>) D handOverRecord(D& source)
{
    return source;
}

// One field as read off the wire, before its references are taken.
template <typename F>
struct WireField
{
    F value;

    void read(Kestravion::Utils::BinaryReader& reader)
    {
        if constexpr (std::is_same_v<F, Kestravion::PropertyBase>)
            value = Kestravion::PropertyBase::deserialize(reader, &Kestravion::TypePrivate::fromTypeID);
        else if constexpr (std::is_same_v<F, KVR::String>)
            value = KVR::String(reader.readString());
        else if constexpr (std::is_same_v<F, std::uint64_t>)
            value = reader.readULong();
        else if constexpr (std::is_same_v<F, std::int32_t>)
            value = reader.readInt();
        else
            value = readValue<F>(reader);
    }
    F resolve(Client&, InstanceBase*) const { return value; }
};

template <typename T>
struct WireField<Kestravion::Pointer<T>>
{
    Kestravion::Pointer<T> value;

    void read(Kestravion::Utils::BinaryReader& reader) { value = Kestravion::Pointer<T>(reader); }
    Kestravion::Pointer<T> resolve(Client&, InstanceBase* owner) const
    {
        Kestravion::PointerPrivate::recordFamily(value, owner);
        return value;
    }
};

template <typename H>
requires NotificationDetail::isHandle<H>
struct WireField<H>
{
    std::int32_t typeID = -1;
    std::int32_t instanceID = -1;

    void read(Kestravion::Utils::BinaryReader& reader)
    {
        typeID = reader.readInt();
        instanceID = reader.readInt();
        if (instanceID != -1 && !referenceFits<H>(typeID))
            throw UnfitReference{"object reference of type " + std::to_string(typeID) + " where a " +
                                 H::type().name() + " belongs"};
    }
    H resolve(Client& client, InstanceBase*) const { return receiveReference<H>(client, typeID, instanceID); }
};

namespace NotificationDetail {
template <typename D, typename F>
F memberType(F D::*);
template <typename D, typename Members>
struct WireFieldsOf;
template <typename D, typename... Members>
struct WireFieldsOf<D, std::tuple<Members...>>
{
    using type = std::tuple<WireField<decltype(memberType(std::declval<Members>()))>...>;
};
} // namespace NotificationDetail

// A data record as read off the wire.
template <typename D>
class WireRecord
{
public:
    void read(Kestravion::Utils::BinaryReader& reader)
    {
        std::apply([&](auto&... field) { (field.read(reader), ...); }, m_fields);
    }
    // Takes each object reference's handle in wire order and registers each frame buffer's family for owner
    // (the sender's proxy).
    D resolve(Client& client, InstanceBase* owner) const
    {
        return std::apply([&](const auto&... field) { return D{field.resolve(client, owner)...}; }, m_fields);
    }

private:
    typename NotificationDetail::WireFieldsOf<
            D, std::remove_const_t<decltype(NotificationFields<D>::members)>>::type m_fields;
};

} // namespace KVR
