// Fuzz target: frame-buffer references decoded from arbitrary bytes, as replies and notifications carry them.
#include <Kestravion/Pointer.h>
#include <Kestravion/Values.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using Kestravion::Utils::BinaryReader;
using Kestravion::Utils::BinaryWriter;

// A reference that was accepted writes back exactly the bytes it was read from, and counts no more
// elements than its bytes can hold. Nothing is mapped: that needs the producer's shared memory.
template <typename T>
void decode(BinaryReader& reader, const std::uint8_t* data)
{
    const int start = reader.position();
    const Kestravion::Pointer<T> reference(reader);
    BinaryWriter writer;
    reference.serialize(writer);
    int size = 0;
    const std::unique_ptr<unsigned char[]> written(writer.toBuffer(&size));
    if (size != reader.position() - start ||
        std::memcmp(written.get(), data + start, static_cast<std::size_t>(size)) != 0)
        std::abort();
    if (reference.size() < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BinaryReader reader(data, static_cast<int>(size));
    try {
        for (int kind = 0; reader.position() < reader.size(); ++kind) {
            switch (kind % 6) {
            case 0:
                decode<unsigned char>(reader, data);
                break;
            case 1:
                decode<short>(reader, data);
                break;
            case 2:
                decode<float>(reader, data);
                break;
            case 3:
                decode<Kestravion::Vertex>(reader, data);
                break;
            case 4:
                decode<Kestravion::FPVertex>(reader, data);
                break;
            default:
                decode<Kestravion::UV>(reader, data);
                break;
            }
        }
    } catch (const Kestravion::Utils::UIOException&) {
        // Short or malformed input is reported as such.
    }
    return 0;
}
