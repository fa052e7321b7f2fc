// The wire form of every argument and result encoding of the method table as C++ types: what a handler
// reads from a request and writes into its reply.
#pragma once

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/counting/SmartPtr.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/HandlerFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/ClassTable.h"
#include "remote/ContextImpl.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"
#include "remote/ValueWire.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace KVR::Wire {

// The row class of each implementation class and the type id of its public class, which a null object
// result carries so that the client knows what kind of handle stays unset.
template <typename Impl>
struct ImplClass
{
    static constexpr bool defined = false;
};

#define KESTRAVION_IMPL_CLASS(Impl, Owner, Handle)                                                           \
    template <>                                                                                              \
    struct ImplClass<Impl>                                                                                   \
    {                                                                                                        \
        static constexpr bool defined = true;                                                                \
        static constexpr MethodClass owner = MethodClass::Owner;                                             \
        static constexpr std::int32_t typeID = Kestravion::typeIDOf<Handle>;                                 \
    };
KESTRAVION_IMPL_CLASS(Kestravion::ContextImpl, Context, Kestravion::Context)
KESTRAVION_IMPL_CLASS(Kestravion::DeviceImpl, Device, Kestravion::Device)
KESTRAVION_IMPL_CLASS(Kestravion::NodeImpl, Node, Kestravion::Node)
KESTRAVION_IMPL_CLASS(Kestravion::DepthNodeImpl, DepthNode, Kestravion::DepthNode)
KESTRAVION_IMPL_CLASS(Kestravion::ColorNodeImpl, ColorNode, Kestravion::ColorNode)
KESTRAVION_IMPL_CLASS(Kestravion::AudioNodeImpl, AudioNode, Kestravion::AudioNode)
KESTRAVION_IMPL_CLASS(Kestravion::UnsupportedNodeImpl, UnsupportedNode, Kestravion::UnsupportedNode)
KESTRAVION_IMPL_CLASS(Kestravion::Depth::SampleDataImpl, DepthSampleData, Kestravion::Depth::SampleData)
KESTRAVION_IMPL_CLASS(Kestravion::Color::SampleDataImpl, ColorSampleData, Kestravion::Color::SampleData)
KESTRAVION_IMPL_CLASS(Kestravion::Audio::SampleDataImpl, AudioSampleData, Kestravion::Audio::SampleData)
KESTRAVION_IMPL_CLASS(Kestravion::Depth::IMUDataImpl, DepthIMUData, Kestravion::Depth::IMUData)
KESTRAVION_IMPL_CLASS(Kestravion::Depth::ButtonEventDataImpl, DepthButtonEventData,
                      Kestravion::Depth::ButtonEventData)
KESTRAVION_IMPL_CLASS(Kestravion::InterfaceImpl, Interface, Kestravion::Interface)
#undef KESTRAVION_IMPL_CLASS

// Form<E, T>: reads (request arguments) and writes (results) a T in encoding E. The primary template says
// that T does not travel in E, which the frame's static checks turn into a compile error.
template <Encoding E, typename T>
struct Form
{
    static constexpr bool defined = false;
};

// Fixed-width scalars, little-endian; bool is one byte.
template <typename T, typename Wire, Wire (Kestravion::Utils::BinaryReader::*readWire)()>
struct ScalarForm
{
    static constexpr bool defined = true;
    static T read(Kestravion::Utils::BinaryReader& reader, Kestravion::ContextImpl&)
    {
        return static_cast<T>((reader.*readWire)());
    }
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl&, const T& value)
    {
        writer.write(static_cast<Wire>(value));
    }
};

template <>
struct Form<Encoding::Bool, bool> : ScalarForm<bool, bool, &Kestravion::Utils::BinaryReader::readBool>
{};
template <>
struct Form<Encoding::Int32, std::int32_t>
    : ScalarForm<std::int32_t, int, &Kestravion::Utils::BinaryReader::readInt>
{};
template <>
struct Form<Encoding::UInt32, std::uint32_t>
    : ScalarForm<std::uint32_t, unsigned int, &Kestravion::Utils::BinaryReader::readUInt>
{};
template <>
struct Form<Encoding::UInt64, std::uint64_t>
    : ScalarForm<std::uint64_t, unsigned long long, &Kestravion::Utils::BinaryReader::readULong>
{};
template <>
struct Form<Encoding::Float, float> : ScalarForm<float, float, &Kestravion::Utils::BinaryReader::readFloat>
{};

// Enumerations travel as their int32 value; operations that hand back an enumeration's value as a plain
// int32 (a device's model, a sample's coordinate system) use the same form.
template <typename T>
requires(std::is_same_v<T, std::int32_t> ||
         (std::is_enum_v<T> &&
          std::is_same_v<std::underlying_type_t<T>, std::int32_t>)) struct Form<Encoding::Enum, T>
    : ScalarForm<T, int, &Kestravion::Utils::BinaryReader::readInt>
{};

template <>
struct Form<Encoding::String, std::string>
{
    static constexpr bool defined = true;
    static std::string read(Kestravion::Utils::BinaryReader& reader, Kestravion::ContextImpl&)
    {
        return reader.readString();
    }
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl&,
                      const std::string& value)
    {
        writer.write(value);
    }
};

// The value records, field by field as the public records declare them.
template <typename T>
struct RecordForm
{
    static constexpr bool defined = true;
    static T read(Kestravion::Utils::BinaryReader& reader, Kestravion::ContextImpl&)
    {
        return readValue<T>(reader);
    }
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl&, const T& value)
    {
        writeValue(writer, value);
    }
};

template <>
struct Form<Encoding::Version, Kestravion::Version> : RecordForm<Kestravion::Version>
{};
template <>
struct Form<Encoding::Acceleration, Kestravion::DepthNodeValues::Acceleration>
    : RecordForm<Kestravion::DepthNodeValues::Acceleration>
{};
template <>
struct Form<Encoding::StereoCameraParameters, Kestravion::StereoCameraParameters>
    : RecordForm<Kestravion::StereoCameraParameters>
{};
template <>
struct Form<Encoding::DepthConfiguration, Kestravion::DepthNodeValues::Configuration>
    : RecordForm<Kestravion::DepthNodeValues::Configuration>
{};
template <>
struct Form<Encoding::ColorConfiguration, Kestravion::ColorNodeValues::Configuration>
    : RecordForm<Kestravion::ColorNodeValues::Configuration>
{};
template <>
struct Form<Encoding::ColorConfiguration, Kestravion::Color::Configuration>
    : RecordForm<Kestravion::Color::Configuration>
{};
template <>
struct Form<Encoding::AudioConfiguration, Kestravion::AudioNodeValues::Configuration>
    : RecordForm<Kestravion::AudioNodeValues::Configuration>
{};
template <>
struct Form<Encoding::AudioConfiguration, Kestravion::Audio::Configuration>
    : RecordForm<Kestravion::Audio::Configuration>
{};

// An int32 count and the elements. The count comes from the client, so nothing is reserved for it: each
// element takes at least one byte of the request, and a count beyond the request's end runs into its end
// (Utils::UIOException "unexpected end of stream"). A negative count reads as empty.
template <typename Element, typename ElementForm>
struct VectorForm
{
    static constexpr bool defined = true;
    static std::vector<Element> read(Kestravion::Utils::BinaryReader& reader,
                                     Kestravion::ContextImpl& context)
    {
        const int count = reader.readInt();
        std::vector<Element> values;
        for (int index = 0; index < count; ++index)
            values.push_back(ElementForm::read(reader, context));
        return values;
    }
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& context,
                      const std::vector<Element>& values)
    {
        writer.write(static_cast<int>(values.size()));
        for (const Element& value : values)
            ElementForm::write(writer, context, value);
    }
};

template <>
struct Form<Encoding::Strings, std::vector<std::string>>
    : VectorForm<std::string, Form<Encoding::String, std::string>>
{};
template <>
struct Form<Encoding::UInt32s, std::vector<std::uint32_t>>
    : VectorForm<std::uint32_t, Form<Encoding::UInt32, std::uint32_t>>
{};
template <>
struct Form<Encoding::Floats, std::vector<float>> : VectorForm<float, Form<Encoding::Float, float>>
{};
template <typename T>
requires Form<Encoding::DepthConfiguration, T>::defined struct Form<Encoding::DepthConfigurations,
                                                                    std::vector<T>>
    : VectorForm<T, Form<Encoding::DepthConfiguration, T>>
{};
template <typename T>
requires Form<Encoding::ColorConfiguration, T>::defined struct Form<Encoding::ColorConfigurations,
                                                                    std::vector<T>>
    : VectorForm<T, Form<Encoding::ColorConfiguration, T>>
{};
template <typename T>
requires Form<Encoding::AudioConfiguration, T>::defined struct Form<Encoding::AudioConfigurations,
                                                                    std::vector<T>>
    : VectorForm<T, Form<Encoding::AudioConfiguration, T>>
{};

// A map in shared memory: its segment id, then where it lies, or the id alone for none.
template <typename T>
struct Form<Encoding::Pointer, Kestravion::Pointer<T>>
{
    static constexpr bool defined = true;
    static Kestravion::Pointer<T> read(Kestravion::Utils::BinaryReader& reader, Kestravion::ContextImpl&)
    {
        return Kestravion::Pointer<T>(reader);
    }
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl&,
                      const Kestravion::Pointer<T>& value)
    {
        value.serialize(writer);
    }
};

// Object arguments: the instance id alone, resolved in the connection's registry; -1 passes null, which
// the operation refuses in its own words. A failed lookup names the parameter.
template <typename Impl, const char* parameterName>
struct ObjectArgumentForm
{
    static constexpr bool defined = true;
    static Impl* read(Kestravion::Utils::BinaryReader& reader, Kestravion::ContextImpl& context)
    {
        return Skeleton::lookupObject<Impl>(context, parameterName, reader.readInt());
    }
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& context, Impl* value)
    {
        writer.write(static_cast<int>(context.getObjectID(value)));
    }
};

inline constexpr char nodeParameter[] = "node";
inline constexpr char deviceParameter[] = "device";

template <>
struct Form<Encoding::NodeArgument, Kestravion::NodeImpl*>
    : ObjectArgumentForm<Kestravion::NodeImpl, nodeParameter>
{};
template <>
struct Form<Encoding::DeviceArgument, Kestravion::DeviceImpl*>
    : ObjectArgumentForm<Kestravion::DeviceImpl, deviceParameter>
{};

// An object reference: the type id of the object's own class and its id in the connection's registry,
// which counts one transit reference the client gives back; a null object goes as the result class's type
// id and -1. Returns the id written.
template <typename Impl>
std::int32_t writeObject(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& context,
                         Impl* object)
{
    static_assert(ImplClass<Impl>::defined, "an object result of a class outside the class table");
    if (!object) {
        writer.write(static_cast<int>(ImplClass<Impl>::typeID));
        writer.write(-1);
        return -1;
    }
    const std::int32_t id = context.getObjectID(object);
    writer.write(static_cast<int>(object->typeID()));
    writer.write(static_cast<int>(id));
    return id;
}

// Results hold the references the operation passed on; the SmartPtrs drop them however the reply ends.
template <typename Impl>
struct Form<Encoding::ObjectReference, Kestravion::Utils::SmartPtr<Impl>>
{
    static constexpr bool defined = true;
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& context,
                      const Kestravion::Utils::SmartPtr<Impl>& value)
    {
        writeObject(writer, context, value.get());
    }
};

// A list that fails part-way (the registry refuses an object, memory runs out) is answered with the
// failure alone, so the transit counts already added for it would never be given back by the client: they
// are given back here.
template <typename Impl>
struct Form<Encoding::ObjectReferences, std::vector<Kestravion::Utils::SmartPtr<Impl>>>
{
    static constexpr bool defined = true;
    static void write(Kestravion::Utils::BinaryWriter& writer, Kestravion::ContextImpl& context,
                      const std::vector<Kestravion::Utils::SmartPtr<Impl>>& values)
    {
        writer.write(static_cast<int>(values.size()));
        std::vector<std::int32_t> written;
        try {
            written.reserve(values.size());
            for (const Kestravion::Utils::SmartPtr<Impl>& value : values) {
                const std::int32_t id = writeObject(writer, context, value.get());
                if (id != -1)
                    written.push_back(id);
            }
        } catch (...) {
            for (const std::int32_t id : written)
                giveBack(context, id);
            throw;
        }
    }

private:
    static void giveBack(Kestravion::ContextImpl& context, std::int32_t id) noexcept
    {
        try {
            context.releaseObject(id);
        } catch (...) {
            // The count was added by this reply and nobody else can take it; a refusal leaves nothing to
            // undo.
        }
    }
};

} // namespace KVR::Wire
