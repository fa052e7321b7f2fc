// The fifteen event kinds, as one list for the code that instantiates or names each of them.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>

// X(sender class, event class, data record) once per event kind, the classes nested in the sender class,
// in the order of the table of their ids.
#define KESTRAVION_EVENT_KINDS(X)                                                                            \
    X(Interface, PropertyChangedEvent, PropertyChangedData)                                                  \
    X(AudioNode, NewSampleReceivedEvent, NewSampleReceivedData)                                              \
    X(AudioNode, NewSampleReceived2Event, NewSampleReceived2Data)                                            \
    X(ColorNode, NewSampleReceivedEvent, NewSampleReceivedData)                                              \
    X(ColorNode, NewSampleReceived2Event, NewSampleReceived2Data)                                            \
    X(DepthNode, NewSampleReceivedEvent, NewSampleReceivedData)                                              \
    X(DepthNode, NewSampleReceived2Event, NewSampleReceived2Data)                                            \
    X(DepthNode, ButtonPressedEvent, ButtonPressedData)                                                      \
    X(DepthNode, ButtonReleasedEvent, ButtonReleasedData)                                                    \
    X(Device, NodeAddedEvent, NodeAddedData)                                                                 \
    X(Device, NodeRemovedEvent, NodeRemovedData)                                                             \
    X(Context, ClientConnectedEvent, ClientConnectedData_p)                                                  \
    X(Context, ClientDisconnectedEvent, ClientDisconnectedData_p)                                            \
    X(Context, DeviceAddedEvent, DeviceAddedData)                                                            \
    X(Context, DeviceRemovedEvent, DeviceRemovedData)
