// Fuzz target: every read operation of the binary reader over arbitrary bytes, chosen by the input itself.
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Kestravion::Utils::BinaryReader;
using Kestravion::Utils::BinaryWriter;
using Kestravion::Utils::UIOException;

// The input written again as it is read: every value read is written back, so that after each operation the
// writer holds exactly the bytes the reader consumed. What cannot give back its bytes (a bool other than 0 or
// 1, a list of them, a list with a negative count, which reads as empty) is checked on its own and its bytes
// copied as they stand. One writer for the whole input spares an operation the allocations of its own.
class Echo
{
public:
    explicit Echo(const std::uint8_t* data)
        : m_data(data)
    {}

    template <typename T>
    void write(const T& value)
    {
        m_writer.write(value);
    }

    void write(const unsigned char* bytes, int length) { m_writer.write(bytes, length); }

    void copy(int start, int end) { write(m_data + start, end - start); }

    // A list that read as empty has only its count to give back.
    template <typename T>
    void writeList(const std::vector<T>& list, int start, int end)
    {
        if (list.empty())
            copy(start, end);
        else
            write(list);
    }

    // The bytes before from were checked after the operations before this one.
    void expectConsumed(int from, int position) const
    {
        const auto size = static_cast<std::size_t>(position);
        if (m_writer.size() != size ||
            std::memcmp(m_writer.data() + from, m_data + from, size - static_cast<std::size_t>(from)) != 0)
            __builtin_trap();
    }

private:
    const std::uint8_t* m_data;
    BinaryWriter m_writer;
};

// Runs the operation numbered by the next input byte; the bytes after it are its operands.
void readOne(BinaryReader& reader, const std::uint8_t* data, Echo& echo)
{
    const int from = reader.position();
    const unsigned char selector = reader.readUByte();
    echo.write(selector);
    const int start = reader.position();
    const auto list = [&](const auto& read) { echo.writeList(read, start, reader.position()); };
    switch (selector % 24) {
    case 0: {
        const bool value = reader.readBool();
        if (value != (data[start] != 0))
            __builtin_trap();
        echo.copy(start, reader.position());
        break;
    }
    case 1:
        echo.write(reader.readByte());
        break;
    case 2:
        echo.write(reader.readUByte());
        break;
    case 3:
        echo.write(reader.readShort());
        break;
    case 4:
        echo.write(reader.readUShort());
        break;
    case 5:
        echo.write(reader.readInt());
        break;
    case 6:
        echo.write(reader.readUInt());
        break;
    case 7:
        echo.write(reader.readLong());
        break;
    case 8:
        echo.write(reader.readULong());
        break;
    case 9:
        echo.write(reader.readFloat());
        break;
    case 10:
        echo.write(reader.readString());
        break;
    case 11: {
        const std::vector<bool> bools = reader.readBools();
        if (!bools.empty() && reader.position() - start != 4 + static_cast<int>(bools.size()))
            __builtin_trap();
        echo.copy(start, reader.position());
        break;
    }
    case 12:
        list(reader.readBytes());
        break;
    case 13:
        list(reader.readUBytes());
        break;
    case 14:
        list(reader.readShorts());
        break;
    case 15:
        list(reader.readUShorts());
        break;
    case 16:
        list(reader.readInts());
        break;
    case 17:
        list(reader.readUInts());
        break;
    case 18:
        list(reader.readLongs());
        break;
    case 19:
        list(reader.readULongs());
        break;
    case 20:
        list(reader.readFloats());
        break;
    case 21:
        list(reader.readStrings());
        break;
    case 22:
    case 23: {
        // A destination only as large as the input can fill: copying more than remains overflows it. What
        // it was given goes back, so that the copy is checked too.
        const int length = reader.readInt();
        const int remaining = reader.size() - reader.position();
        std::vector<unsigned char> destination(
                static_cast<std::size_t>(length < 0 ? 0 : std::min(length, remaining)));
        reader.read(destination.data(), length);
        echo.write(length);
        echo.write(destination.data(), length);
        break;
    }
    }
    echo.expectConsumed(from, reader.position());
}

// An operation depends only on where the one before it ended and the bytes from there on, which an input
// starting there checks as well; an input runs at most 64 of them, more than two of each of the 24 kinds.
// Unbounded, the inputs grew to several hundred operations that reached no further code, and libFuzzer's
// bookkeeping of the hit counts of the same lines took half of the time.
constexpr int maximumOperations = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return 0;
    BinaryReader reader(data, static_cast<int>(size));
    Echo echo(data);
    for (int operation = 0; operation < maximumOperations && reader.position() < reader.size(); ++operation) {
        const int before = reader.position();
        bool refused = false;
        try {
            readOne(reader, data, echo);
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
