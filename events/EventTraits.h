// The sender and data classes of an event class, read off its Event<C, D> base.
#pragma once

#include <Kestravion/Event.h>

#include "remote/HandleAccess.h"

namespace KVR {

namespace EventTraitsDetail {
template <typename C, typename D>
C senderOf(const Kestravion::Event<C, D>*);
template <typename C, typename D>
D dataOf(const Kestravion::Event<C, D>*);
} // namespace EventTraitsDetail

// The handle class of the sender (Interface, AudioNode, ..., Context).
template <typename EventClass>
using SenderOf = decltype(EventTraitsDetail::senderOf(static_cast<const EventClass*>(nullptr)));
// The data record.
template <typename EventClass>
using DataOf = decltype(EventTraitsDetail::dataOf(static_cast<const EventClass*>(nullptr)));
// The implementation class that raises it in a process that runs the cameras.
template <typename EventClass>
using SenderImplementationOf = Implementation<SenderOf<EventClass>>;

} // namespace KVR
