// Fuzz target: marshalled strings and vectors, and the value records they carry, decoded from arbitrary
// bytes.
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "remote/CarrierWire.h"
#include "remote/ValueWire.h"
#include "remote/VectorMembers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The carriers of the element types read here, made from the library's own members: the target links the
// remote files it drives, not the library, whose other carriers would bring in every handle class.
template class KVR::Vector<unsigned int>;
template class KVR::Vector<float>;
template class KVR::Vector<KVR::String>;
template class KVR::Vector<Kestravion::DepthNodeValues::Configuration>;

namespace {

using Kestravion::Utils::BinaryReader;

// Reads what the first byte selects from the rest, as the client reads the results of a _p method.
void decode(std::uint8_t selector, BinaryReader& reader)
{
    switch (selector % 6) {
    case 0: {
        const KVR::String text = KVR::readString(reader);
        if (text.c_str()[text.length()] != '\0')
            std::abort();
        break;
    }
    case 1: {
        const KVR::Vector<unsigned int> items =
                KVR::readVector<unsigned int>(reader, 4, [](BinaryReader& in) { return in.readUInt(); });
        if (static_cast<int>(items.unmarshal().size()) != items.size())
            std::abort();
        break;
    }
    case 2:
        KVR::readVector<float>(reader, 4, [](BinaryReader& in) { return in.readFloat(); });
        break;
    case 3:
        KVR::readVector<KVR::String>(reader, 4, [](BinaryReader& in) { return KVR::readString(in); });
        break;
    case 4:
        KVR::readVector<Kestravion::DepthNodeValues::Configuration>(reader, 13, [](BinaryReader& in) {
            return KVR::readValue<Kestravion::DepthNodeValues::Configuration>(in);
        });
        break;
    default:
        KVR::readValue<Kestravion::StereoCameraParameters>(reader);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    BinaryReader reader(data + 1, static_cast<int>(size - 1));
    try {
        while (reader.position() < reader.size())
            decode(data[0], reader);
    } catch (const Kestravion::Utils::UIOException&) {
        // Short input is reported, never read past.
    }
    return 0;
}
