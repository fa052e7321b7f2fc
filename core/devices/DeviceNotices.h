// What the device manager and device servers tell others: property changes by name, and the text of a
// failure they log instead of passing it on.
#pragma once

#include "events/EventRaise.h"

#include <Kestravion/Exception.h>
#include <Kestravion/InterfaceEvents.h>

#include <exception>
#include <string>

namespace Kestravion::Core {

// The public failures' own message, any other exception's what().
inline std::string messageOf(const std::exception& failure)
{
    if (const auto* public_ = dynamic_cast<const Exception*>(&failure))
        return public_->getMessage();
    return failure.what();
}

// PropertyChanged for the sender's property of that name, to every context that enabled it. A name the
// sender's class does not have raises nothing (the raise logs it).
inline void raisePropertyChanged(InterfaceImpl& sender, const char* name, bool synchronous)
{
    KVR::raiseEvent<InterfaceEvents::PropertyChangedEvent>(
            sender, InterfaceEvents::PropertyChangedData{sender.getType().getProperty(name)}, synchronous);
}

// The same to one context.
inline void raisePropertyChangedTo(InterfaceImpl& sender, ContextImpl* context, const char* name,
                                   bool synchronous)
{
    KVR::raiseEventTo<InterfaceEvents::PropertyChangedEvent>(
            sender, context, InterfaceEvents::PropertyChangedData{sender.getType().getProperty(name)},
            synchronous);
}

} // namespace Kestravion::Core
