// Fuzz target: every read operation of the binary reader over arbitrary bytes, chosen by the input itself.
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kestravion::Utils::BinaryReader;
using Kestravion::Utils::BinaryWriter;
using Kestravion::Utils::UIOException;

// A value that was read, written again, must give back exactly the bytes the reader consumed.
template <typename T>
void expectSameBytes(const T& value, const std::uint8_t* consumed, int length)
{
    BinaryWriter writer;
    writer.write(value);
    int size = 0;
    const std::unique_ptr<unsigned char[]> bytes(writer.toBuffer(&size));
    if (size != length ||
        (size > 0 && std::memcmp(bytes.get(), consumed, static_cast<std::size_t>(size)) != 0))
        __builtin_trap();
}

// Lists with a negative count read as empty and so cannot be written back to the same bytes.
template <typename T>
void expectSameListBytes(const std::vector<T>& list, const std::uint8_t* consumed, int length)
{
    if (!list.empty())
        expectSameBytes(list, consumed, length);
}

// Runs the operation numbered by the next input byte; the bytes after it are its operands.
void readOne(BinaryReader& reader, const std::uint8_t* data)
{
    const int operation = reader.readUByte() % 24;
    const int start = reader.position();
    const auto check = [&](const auto& value) {
        expectSameBytes(value, data + start, reader.position() - start);
    };
    const auto checkList = [&](const auto& list) {
        expectSameListBytes(list, data + start, reader.position() - start);
    };
    switch (operation) {
    case 0: {
        const bool value = reader.readBool();
        if (value != (data[start] != 0))
            __builtin_trap();
        break;
    }
    case 1:
        check(reader.readByte());
        break;
    case 2:
        check(reader.readUByte());
        break;
    case 3:
        check(reader.readShort());
        break;
    case 4:
        check(reader.readUShort());
        break;
    case 5:
        check(reader.readInt());
        break;
    case 6:
        check(reader.readUInt());
        break;
    case 7:
        check(reader.readLong());
        break;
    case 8:
        check(reader.readULong());
        break;
    case 9:
        check(reader.readFloat());
        break;
    case 10:
        check(reader.readString());
        break;
    case 11: {
        const std::vector<bool> list = reader.readBools();
        if (!list.empty() && reader.position() - start != 4 + static_cast<int>(list.size()))
            __builtin_trap();
        break;
    }
    case 12:
        checkList(reader.readBytes());
        break;
    case 13:
        checkList(reader.readUBytes());
        break;
    case 14:
        checkList(reader.readShorts());
        break;
    case 15:
        checkList(reader.readUShorts());
        break;
    case 16:
        checkList(reader.readInts());
        break;
    case 17:
        checkList(reader.readUInts());
        break;
    case 18:
        checkList(reader.readLongs());
        break;
    case 19:
        checkList(reader.readULongs());
        break;
    case 20:
        checkList(reader.readFloats());
        break;
    case 21:
        checkList(reader.readStrings());
        break;
    case 22:
    case 23: {
        // A destination only as large as the input can fill: copying more than remains overflows it.
        const int length = reader.readInt();
        const int remaining = reader.size() - reader.position();
        std::vector<unsigned char> destination(
                static_cast<std::size_t>(length < 0 ? 0 : std::min(length, remaining)));
        reader.read(destination.data(), length);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;
    BinaryReader reader(data, static_cast<int>(size));
    while (reader.position() < reader.size()) {
        const int before = reader.position();
        bool refused = false;
        try {
            readOne(reader, data);
        } catch (const UIOException&) {
            // Short or malformed input: the expected outcome for most inputs. The operations after it would
            // repeat what a shorter input starting there checks, at the cost of a throw each.
            refused = true;
        }
        if (reader.position() <= before || reader.position() > reader.size())
            __builtin_trap();
        if (refused)
            break;
    }
    return 0;
}
