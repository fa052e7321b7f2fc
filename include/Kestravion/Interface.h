// Kestravion::Interface: the handle on any object of the system, with the type tests of every class.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/InterfaceEvents.h>

namespace Kestravion {

class Node;
class AudioNode;
class ColorNode;
class DepthNode;
class UnsupportedNode;
class Context;
class Device;
namespace Depth {
class SampleData;
class IMUData;
class ButtonEventData;
} // namespace Depth
namespace Color {
class SampleData;
}
namespace Audio {
class SampleData;
}

// Every other handle class converts to Interface; back from it, a handle converts to a class its object
// belongs to (raising std::bad_cast otherwise), or is<T>() and as<T>() test and convert without raising.
// The tests are answered locally in a client process, from the type that came with the object.
class Interface : public KVR::Handle<Interface>, public InterfaceEvents
{
public:
    Interface() = default;
    using Handle::Handle;

    // Widening: the same object, one more reference.
    Interface(const Node& other);
    Interface(const AudioNode& other);
    Interface(const ColorNode& other);
    Interface(const DepthNode& other);
    Interface(const UnsupportedNode& other);
    Interface(const Context& other);
    Interface(const Device& other);
    Interface(const Depth::SampleData& other);
    Interface(const Depth::IMUData& other);
    Interface(const Depth::ButtonEventData& other);
    Interface(const Color::SampleData& other);
    Interface(const Audio::SampleData& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    PropertyChangedEvent& propertyChangedEvent() const;

    // Whether the handle is set and its object is a T or derives from T; T is one of the twelve classes
    // above.
    template <typename T>
    bool is() const;
    // A T handle on the same object when is<T>(), else an unset T.
    template <typename T>
    T as() const;
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::Interface> : KVR::HandleHash<Kestravion::Interface>
{};
