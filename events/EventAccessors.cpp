// The event accessors of the public handle classes.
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
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "events/EventTable.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"

namespace Kestravion {

namespace {

// The event of the handle's object; an unset handle has none to give.
template <typename EventClass, typename H>
EventClass& accessEvent(const H& handle, const char* className)
{
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(handle);
    if (!instance)
        throw PInvalidOperationException::create("% handle is unset", className);
    return eventOf<EventClass>(*instance);
}

} // namespace

// Every class yields the one PropertyChanged event of the object.
#define KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Class, name)                                                    \
    InterfaceEvents::PropertyChangedEvent& Class::propertyChangedEvent() const                               \
    {                                                                                                        \
        return accessEvent<InterfaceEvents::PropertyChangedEvent>(*this, name);                              \
    }
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Interface, "Interface")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Node, "Node")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(AudioNode, "AudioNode")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(ColorNode, "ColorNode")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(DepthNode, "DepthNode")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(UnsupportedNode, "UnsupportedNode")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Device, "Device")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Context, "Context")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Depth::SampleData, "Depth::SampleData")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Depth::IMUData, "Depth::IMUData")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Depth::ButtonEventData, "Depth::ButtonEventData")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Color::SampleData, "Color::SampleData")
KESTRAVION_PROPERTY_CHANGED_ACCESSOR(Audio::SampleData, "Audio::SampleData")
#undef KESTRAVION_PROPERTY_CHANGED_ACCESSOR

// The accessor of each other kind: newSampleReceivedEvent() for NewSampleReceivedEvent and so on.
#define KESTRAVION_EVENT_ACCESSOR(Sender, Kind, accessor)                                                    \
    Sender::Kind& Sender::accessor() const                                                                   \
    {                                                                                                        \
        return accessEvent<Sender::Kind>(*this, #Sender);                                                    \
    }
KESTRAVION_EVENT_ACCESSOR(AudioNode, NewSampleReceivedEvent, newSampleReceivedEvent)
KESTRAVION_EVENT_ACCESSOR(AudioNode, NewSampleReceived2Event, newSampleReceived2Event)
KESTRAVION_EVENT_ACCESSOR(ColorNode, NewSampleReceivedEvent, newSampleReceivedEvent)
KESTRAVION_EVENT_ACCESSOR(ColorNode, NewSampleReceived2Event, newSampleReceived2Event)
KESTRAVION_EVENT_ACCESSOR(DepthNode, NewSampleReceivedEvent, newSampleReceivedEvent)
KESTRAVION_EVENT_ACCESSOR(DepthNode, NewSampleReceived2Event, newSampleReceived2Event)
KESTRAVION_EVENT_ACCESSOR(DepthNode, ButtonPressedEvent, buttonPressedEvent)
KESTRAVION_EVENT_ACCESSOR(DepthNode, ButtonReleasedEvent, buttonReleasedEvent)
KESTRAVION_EVENT_ACCESSOR(Device, NodeAddedEvent, nodeAddedEvent)
KESTRAVION_EVENT_ACCESSOR(Device, NodeRemovedEvent, nodeRemovedEvent)
KESTRAVION_EVENT_ACCESSOR(Context, ClientConnectedEvent, clientConnectedEvent)
KESTRAVION_EVENT_ACCESSOR(Context, ClientDisconnectedEvent, clientDisconnectedEvent)
KESTRAVION_EVENT_ACCESSOR(Context, DeviceAddedEvent, deviceAddedEvent)
KESTRAVION_EVENT_ACCESSOR(Context, DeviceRemovedEvent, deviceRemovedEvent)
#undef KESTRAVION_EVENT_ACCESSOR

} // namespace Kestravion
