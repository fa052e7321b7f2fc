// KVR::Stub::call: the one body of every public method, in-process or through the server.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/String.h>
#include <Kestravion/UnsupportedNode.h>
#include <Kestravion/Vector.h>

#include "api/ControlWait.h"
#include "foundation/counting/SmartPtr.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"
#include "ipc/dispatch/OperationFrame.h"
#include "ipc/transport/ReplyTimeout.h"
#include "remote/Client.h"
#include "remote/ContextImpl.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "remote/Instance.h"
#include "remote/ReplyStatus.h"
#include "remote/ValueWire.h"
#include "types/TypePrivate.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace KVR::Stub {

namespace FrameDetail {

// The public class as the caller wrote it ("Depth::SampleData"), from its type's name
// ("Kestravion.Depth.SampleData"), for the messages about a handle.
template <typename Self>
std::string className()
{
    std::string name = Self::type().name();
    const std::string prefix = "Kestravion.";
    if (name.starts_with(prefix))
        name.erase(0, prefix.size());
    for (std::size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 2))
        name.replace(dot, 1, "::");
    return name;
}

// A public handle class: something whose object HandleAccess can read.
template <typename T>
concept PublicHandle = requires(const T& handle)
{
    KVR::HandleAccess::instance(handle);
};

template <typename T>
struct IsVector : std::false_type
{};
template <typename T>
struct IsVector<KVR::Vector<T>> : std::true_type
{
    using Element = T;
};

template <typename T>
struct IsStdVector : std::false_type
{};
template <typename T>
struct IsStdVector<std::vector<T>> : std::true_type
{
    using Element = T;
};

template <typename T>
struct IsPointer : std::false_type
{};
template <typename T>
struct IsPointer<Kestravion::Pointer<T>> : std::true_type
{};

template <typename T>
struct IsSmartPtr : std::false_type
{};
template <typename T>
struct IsSmartPtr<Kestravion::Utils::SmartPtr<T>> : std::true_type
{};

// An argument as the frame passes it on: a string literal as its pointer, everything else by reference, as
// a copy of a client handle would cost a request pair.
template <typename T>
decltype(auto) passed(const T& value)
{
    if constexpr (std::is_array_v<T>)
        return static_cast<const std::remove_extent_t<T>*>(value);
    else
        return (value);
}

// ---- In-process forms ----

// A C string argument; the one method that takes one names it "name". Its body refuses null in its own
// words first; this keeps a missed check from becoming a crash.
inline const char* checkedText(const char* text)
{
    if (!text)
        throw Kestravion::PArgumentException::create("name", "must not be null");
    return text;
}

// A public argument as the operation takes it: a handle as its implementation object (null for an unset
// handle or an object of another class, which the operation refuses in its own words), the carriers as
// standard containers, everything else as it is.
template <typename Parameter, typename Public>
decltype(auto) toImplementation(const Public& value)
{
    using Target = std::remove_cvref_t<Parameter>;
    if constexpr (PublicHandle<Public>) {
        return dynamic_cast<Target>(KVR::HandleAccess::instance(value));
    } else if constexpr (std::is_same_v<Public, KVR::String>) {
        return KVR::toStdString(value);
    } else if constexpr (std::is_same_v<Public, const char*>) {
        return std::string(checkedText(value));
    } else if constexpr (IsVector<Public>::value) {
        return value.unmarshal();
    } else if constexpr (std::is_same_v<Target, Public>) {
        return (value);
    } else {
        return static_cast<Target>(value);
    }
}

// A public handle on an implementation object; the handle takes its own reference, the caller's SmartPtr
// gives back the one the operation passed on.
template <typename H, typename Impl>
H handleOn(const Kestravion::Utils::SmartPtr<Impl>& object)
{
    return H(static_cast<void*>(static_cast<KVR::InstanceBase*>(object.get())));
}

// An operation's result as the public method returns it.
template <typename Result, typename Value>
Result toPublic(const Value& value)
{
    if constexpr (IsSmartPtr<Value>::value) {
        return handleOn<Result>(value);
    } else if constexpr (IsStdVector<Value>::value) {
        using Element = typename IsVector<Result>::Element;
        KVR::Vector<Element> values;
        values.reserve(static_cast<int>(value.size()));
        for (const auto& item : value) {
            if constexpr (IsSmartPtr<typename IsStdVector<Value>::Element>::value)
                values.push_back(handleOn<Element>(item));
            else
                values.push_back(Element(item));
        }
        return values;
    } else if constexpr (std::is_same_v<Value, std::string>) {
        return KVR::String(value);
    } else {
        return static_cast<Result>(value);
    }
}

template <typename Result, auto operation, typename Impl, typename... Args>
Result callInProcess(Kestravion::ContextImpl* standalone, Impl* object, const Args&... args)
{
    using Operation = KVR::Skeleton::FrameDetail::OperationOf<decltype(operation)>;
    using Parameters = typename Operation::Arguments;
    const auto run = [&]<std::size_t... index>(std::index_sequence<index...>)
    {
        return (object->*operation)(standalone,
                                    toImplementation<std::tuple_element_t<index, Parameters>>(args)...);
    };
    if constexpr (std::is_void_v<Result>)
        run(std::index_sequence_for<Args...>());
    else
        return toPublic<Result>(run(std::index_sequence_for<Args...>()));
}

// ---- Remote forms ----

// 64-bit integers travel as uint64 (sample times), every other integer and enumeration as 32 bits.
template <typename T>
inline constexpr bool isWide = std::is_integral_v<T> && sizeof(T) == 8;

// The fewest bytes one element of T takes in a reply: a count above what is left cannot be right and is
// refused before anything is reserved for it.
template <typename T>
int smallestWireSize()
{
    if constexpr (std::is_same_v<T, bool>)
        return 1;
    else if constexpr (isWide<T> || PublicHandle<T> || IsPointer<T>::value)
        return 8;
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, KVR::String> ||
                       IsVector<T>::value)
        return 4;
    else {
        Kestravion::Utils::BinaryWriter writer;
        KVR::writeValue(writer, T());
        return std::max(1, static_cast<int>(writer.size()));
    }
}

template <typename T>
void writeArgument(Kestravion::Utils::BinaryWriter& writer, const T& value)
{
    if constexpr (PublicHandle<T>) {
        KVR::InstanceBase* instance = KVR::HandleAccess::instance(value);
        writer.write(static_cast<int>(instance ? instance->getInstanceID() : -1));
    } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, float>) {
        writer.write(value);
    } else if constexpr (isWide<T>) {
        writer.write(static_cast<unsigned long long>(value));
    } else if constexpr (std::is_unsigned_v<T>) {
        writer.write(static_cast<unsigned int>(value));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        writer.write(static_cast<int>(value));
    } else if constexpr (std::is_same_v<T, KVR::String>) {
        writer.write(KVR::toStdString(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        writer.write(value);
    } else if constexpr (std::is_same_v<T, const char*>) {
        writer.write(std::string(checkedText(value)));
    } else if constexpr (IsVector<T>::value) {
        writer.write(value.size());
        for (int index = 0; index < value.size(); ++index)
            writeArgument(writer, value[index]);
    } else {
        KVR::writeValue(writer, value);
    }
}

// The class of an object reference must be one the result handle can hold; an unknown id or another
// class is a broken reply.
template <typename H>
Kestravion::Type referencedType(std::int32_t typeID)
{
    const Kestravion::Type type = Kestravion::TypePrivate::fromTypeID(typeID);
    if (type.typeID() == -1 || ((type.typeMask() >> Kestravion::typeIDOf<H>)&1) == 0)
        throw Kestravion::PTransportException::create("reply names an object of unknown type id " +
                                                      std::to_string(typeID));
    return type;
}

template <typename T>
T readResult(Kestravion::Utils::BinaryReader& reader, KVR::Client& client);

// A list's count, bounded by the bytes left.
template <typename Element>
int readCount(Kestravion::Utils::BinaryReader& reader)
{
    const int count = reader.readInt();
    if (count < 0 || count > (reader.size() - reader.position()) / smallestWireSize<Element>())
        throw Kestravion::PTransportException::create("reply lists " + std::to_string(count) +
                                                      " elements, which it cannot hold");
    return count;
}

// A list of handles is filled in place: a handle has no move, and each copy of a client handle would cost
// a request pair. Each element takes over the reference the server counted for it in the reply.
template <typename H>
KVR::Vector<H> readHandles(Kestravion::Utils::BinaryReader& reader, KVR::Client& client)
{
    const int count = readCount<H>(reader);
    KVR::Vector<H> values;
    values.reserve(count);
    for (int index = 0; index < count; ++index) {
        const std::int32_t typeID = reader.readInt();
        const std::int32_t instanceID = reader.readInt();
        values.push_back(H());
        if (instanceID == -1)
            continue;
        KVR::Instance* proxy = client.getInstance(instanceID, referencedType<H>(typeID));
        proxy->localIncref();
        // The element lies in the carrier's own storage, which is not const.
        KVR::HandleAccess::adopt(const_cast<H&>(values[index]), proxy);
    }
    return values;
}

template <typename T>
T readResult(Kestravion::Utils::BinaryReader& reader, KVR::Client& client)
{
    if constexpr (PublicHandle<T>) {
        const std::int32_t typeID = reader.readInt();
        const std::int32_t instanceID = reader.readInt();
        if (instanceID != -1)
            referencedType<T>(typeID);
        return client.receiveObject<T>(Kestravion::TypePrivate::fromTypeID(typeID), instanceID);
    } else if constexpr (std::is_same_v<T, bool>) {
        return reader.readBool();
    } else if constexpr (std::is_same_v<T, float>) {
        return reader.readFloat();
    } else if constexpr (isWide<T>) {
        return static_cast<T>(reader.readULong());
    } else if constexpr (std::is_unsigned_v<T>) {
        return static_cast<T>(reader.readUInt());
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return static_cast<T>(reader.readInt());
    } else if constexpr (std::is_same_v<T, KVR::String>) {
        return KVR::String(reader.readString());
    } else if constexpr (IsPointer<T>::value) {
        return T(reader);
    } else if constexpr (IsVector<T>::value) {
        using Element = typename IsVector<T>::Element;
        if constexpr (PublicHandle<Element>) {
            return readHandles<Element>(reader, client);
        } else {
            const int count = readCount<Element>(reader);
            T values;
            values.reserve(count);
            for (int index = 0; index < count; ++index)
                values.push_back(readResult<Element>(reader, client));
            return values;
        }
    } else {
        return KVR::readValue<T>(reader);
    }
}

// Sends the request and reads its reply. The public failures that the reply carries leave as they are; a
// failure of the transport or of the reply's bytes leaves as the Utils::UException it is (ReplyTimeout
// among them), for asPublicFailure.
template <typename Result, std::int32_t id, typename... Args>
Result exchange(KVR::Client::ReplyWait wait, KVR::InstanceBase& target, const Args&... args)
{
    KVR::Client* client = target.getClient();
    if (!client)
        throw Kestravion::PTransportException::create("the object has no connection");
    Kestravion::Utils::BinaryWriter writer;
    writer.write(static_cast<int>(id));
    writer.write(static_cast<int>(target.getInstanceID()));
    (writeArgument(writer, args), ...);
    const Kestravion::Utils::ByteArray request = writer.toByteArray();

    const Kestravion::Utils::ByteArray reply = client->callWithin(request, wait);
    Kestravion::Utils::BinaryReader reader(reply.data(), static_cast<int>(reply.size()));
    // Every public failure is decoded whatever the method's list, so that it reaches the caller as the
    // same exception in both modes.
    KVR::readReplyStatus(reader,
                         {KVR::ReplyStatus::ArgumentException, KVR::ReplyStatus::InvalidOperationException,
                          KVR::ReplyStatus::StreamingException, KVR::ReplyStatus::ConfigurationException,
                          KVR::ReplyStatus::VersionRefused, KVR::ReplyStatus::UnauthorizedAccessException,
                          KVR::ReplyStatus::NotSupportedException, KVR::ReplyStatus::IOException,
                          KVR::ReplyStatus::TimeoutException});
    if constexpr (!std::is_void_v<Result>)
        return readResult<Result>(reader, *client);
}

// Runs an exchange: a utility failure is a broken connection or reply, and a reply that does not come in
// time a time-out.
template <typename Run>
decltype(auto) asPublicFailure(const Run& run)
{
    try {
        return run();
    } catch (const Kestravion::IPC::ReplyTimeout&) {
        throw Kestravion::PTimeoutException::create();
    } catch (const Kestravion::Utils::UException& failure) {
        throw Kestravion::PTransportException::create(failure.message());
    }
}

template <typename Result, std::int32_t id, typename... Args>
Result callRemote(KVR::Client::ReplyWait wait, KVR::InstanceBase& target, const Args&... args)
{
    return asPublicFailure([&]() -> Result { return exchange<Result, id>(wait, target, args...); });
}

// The body of call and callForControl, whose caller waits for its reply as wait says.
template <typename Result, std::int32_t id, auto operation, typename Self, typename... Args>
Result callWaiting(KVR::Client::ReplyWait wait, const Handle<Self>& target, const Args&... args)
{
    using Operation = KVR::Skeleton::FrameDetail::OperationOf<decltype(operation)>;
    using Impl = typename Operation::Impl;
    constexpr const KVR::MethodRow& row = KVR::Skeleton::FrameDetail::rowAt<id>;
    static_assert(row.servedBy == KVR::ServedBy::Handler || row.servedBy == KVR::ServedBy::Dispatcher,
                  "the row is not a method");
    static_assert(KVR::Wire::ImplClass<Impl>::defined && KVR::Wire::ImplClass<Impl>::owner == row.owner,
                  "the operation belongs to another class than the row");
    static_assert(std::tuple_size_v<typename Operation::Arguments> == sizeof...(Args),
                  "the method passes another number of arguments than the operation takes");
    static_assert(KVR::Skeleton::FrameDetail::argumentCount(row) == sizeof...(Args),
                  "the method passes another number of arguments than the row carries");

    KVR::InstanceBase* instance = KVR::HandleAccess::instance(target);
    if (!instance)
        throw Kestravion::PInvalidOperationException::create("% handle is unset", className<Self>());
    if (auto* object = dynamic_cast<Kestravion::InterfaceImpl*>(instance)) {
        Kestravion::ContextImpl* standalone = Kestravion::ContextImpl::getStandalone();
        const auto* context = dynamic_cast<Kestravion::ContextImpl*>(object);
        if (!standalone || (context && context != standalone))
            throw Kestravion::PInvalidOperationException::create(
                    "the standalone context of this object is gone");
        auto* implementation = dynamic_cast<Impl*>(object);
        if (!implementation)
            throw Kestravion::PInvalidOperationException::create("the object is not a %", className<Self>());
        return callInProcess<Result, operation>(standalone, implementation, passed(args)...);
    }
    return callRemote<Result, id>(wait, *instance, passed(args)...);
}

} // namespace FrameDetail

// Runs one public method: in-process when the handle holds an implementation object (the operation is
// called with the standalone context as the caller), through the handle's connection when it holds a
// proxy. Result is the method's public result type; handle arguments and results, KVR::String and
// KVR::Vector are converted both ways. The target is checked first: an unset handle, or an implementation
// object whose standalone context has gone, raises InvalidOperationException without a request or a call.
template <typename Result, std::int32_t id, auto operation, typename Self, typename... Args>
Result call(const Handle<Self>& target, const Args&... args)
{
    return FrameDetail::callWaiting<Result, id, operation>({}, target, args...);
}

// As call, for a request of control of a device or a node that waits up to timeoutMs for the holder to let
// go (-1: without limit). In-process the operation waits, called with the arguments as call passes them
// (the subject, and the time-out for a timed operation). Through the server the wait goes in rounds of the
// timed row timedID with a time-out of 0 (waitForControl), so that it holds the connection only for a
// round at a time.
template <std::int32_t id, auto operation, std::int32_t timedID, typename Self, typename Subject,
          typename... Rest>
void callForControl(std::int32_t timeoutMs, const Handle<Self>& target, const Subject& subject,
                    const Rest&... rest)
{
    constexpr const KVR::MethodRow& timed = KVR::Skeleton::FrameDetail::rowAt<timedID>;
    static_assert(KVR::Skeleton::FrameDetail::argumentCount(timed) == 2 &&
                          timed.arguments[1] == KVR::Encoding::Int32,
                  "the timed request carries the subject and its time-out");
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(target);
    if (!instance || dynamic_cast<Kestravion::InterfaceImpl*>(instance)) {
        FrameDetail::callWaiting<void, id, operation>({}, target, subject, rest...);
        return;
    }
    FrameDetail::asPublicFailure([&] {
        waitForControl(timeoutMs, [&] {
            constexpr std::int32_t atOnce = 0;
            FrameDetail::exchange<void, timedID>({KVR::Client::ReplyWait::Kind::Control, atOnce}, *instance,
                                                 FrameDetail::passed(subject), atOnce);
        });
    });
}

} // namespace KVR::Stub
