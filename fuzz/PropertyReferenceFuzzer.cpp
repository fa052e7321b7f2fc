// Fuzz target: property references (declaring type id and property name) decoded from arbitrary bytes, as a
// request names the property it reads or writes.
#include <Kestravion/Exception.h>
#include <Kestravion/PropertyBase.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "types/TypePrivate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Kestravion::Utils::BinaryReader reader(data, static_cast<int>(size));
    while (reader.position() < reader.size()) {
        const int before = reader.position();
        try {
            const Kestravion::PropertyBase property =
                    Kestravion::PropertyBase::deserialize(reader, &Kestravion::TypePrivate::fromTypeID);
            // A reference that decodes names a registered property.
            if (!property.isSet())
                std::abort();
        } catch (const Kestravion::Utils::UIOException&) {
            return 0;
        } catch (const Kestravion::Exception&) {
            // Refused, as a request naming no property is: the references after it would repeat what a
            // shorter input starting there checks, at the cost of a throw each.
            return 0;
        }
        if (reader.position() <= before)
            return 0;
    }
    return 0;
}
