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

namespace {

using Kestravion::Utils::BinaryReader;
using Kestravion::Utils::BinaryWriter;

// A reference that was accepted writes back exactly the bytes it was read from, and counts no more
// elements than its bytes can hold. Nothing is mapped: that needs the producer's shared memory. The
// references of an input are written one after the other into one writer, so that after each the writer
// holds what the reader consumed; the bytes before the reference were checked with the ones before it.
template <typename T>
void decode(BinaryReader& reader, const std::uint8_t* data, BinaryWriter& writer)
{
    const int start = reader.position();
    const Kestravion::Pointer<T> reference(reader);
    reference.serialize(writer);
    const auto end = static_cast<std::size_t>(reader.position());
    if (writer.size() != end ||
        std::memcmp(writer.data() + start, data + start, end - static_cast<std::size_t>(start)) != 0)
        std::abort();
    if (reference.size() < 0)
        std::abort();
}

// A message carries at most seven references (a depth sample's maps), each read on its own from where the
// one before ended, so an input decodes at most four of each kind: more of the same reach no further code.
// Unbounded, the inputs grew to a hundred references and more, and libFuzzer's bookkeeping of the hit
// counts of the same lines took half of the time.
constexpr int maximumReferences = 24;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BinaryReader reader(data, static_cast<int>(size));
    BinaryWriter writer;
    try {
        for (int kind = 0; kind < maximumReferences && reader.position() < reader.size(); ++kind) {
            switch (kind % 6) {
            case 0:
                decode<unsigned char>(reader, data, writer);
                break;
            case 1:
                decode<short>(reader, data, writer);
                break;
            case 2:
                decode<float>(reader, data, writer);
                break;
            case 3:
                decode<Kestravion::Vertex>(reader, data, writer);
                break;
            case 4:
                decode<Kestravion::FPVertex>(reader, data, writer);
                break;
            default:
                decode<Kestravion::UV>(reader, data, writer);
                break;
            }
        }
    } catch (const Kestravion::Utils::UIOException&) {
        // Short or malformed input is reported as such.
    }
    return 0;
}
