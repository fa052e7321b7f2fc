// The PropertyChanged notifications a context of the server was sent, read back as its client reads them:
// the sender's class and the property found by its declaring type and name.
#pragma once

#include <Kestravion/InterfaceEvents.h>
#include <Kestravion/PropertyBase.h>
#include <Kestravion/Type.h>

#include "foundation/serialisation/BinaryReader.h"
#include "types/TypePrivate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion::Test {

// "<sender class>: <declaring class>.<property>", as heardChanges gives each change; the declaring class is
// the sender's unless given.
inline std::string changeText(const Type& sender, const char* property, const Type& declaring)
{
    return sender.name() + ": " + declaring.name() + "." + property;
}

inline std::string changeText(const Type& sender, const char* property)
{
    return changeText(sender, property, sender);
}

// The property changes among payloads, in order. The property is looked up as the client's decoder does,
// so a name its declaring class lacks fails here as it would there (TransportException).
inline std::vector<std::string> heardChanges(const std::vector<std::vector<unsigned char>>& payloads)
{
    std::vector<std::string> changes;
    for (const auto& payload : payloads) {
        Utils::BinaryReader reader(payload.data(), static_cast<int>(payload.size()));
        if (reader.readInt() != InterfaceEvents::PropertyChangedEvent::eventID)
            continue;
        reader.readBool();
        const Type sender = TypePrivate::fromTypeID(reader.readInt());
        reader.readInt();
        const PropertyBase property = PropertyBase::deserialize(reader, &TypePrivate::fromTypeID);
        changes.push_back(changeText(sender, property.name().c_str(), property.declaringType()));
    }
    return changes;
}

} // namespace Kestravion::Test
