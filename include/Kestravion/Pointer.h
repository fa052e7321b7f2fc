// Kestravion::Pointer<T>: a reference to one map of a sample inside a shared-memory frame buffer.
#pragma once

namespace Kestravion {

namespace Utils {
class BinaryReader;
class BinaryWriter;
} // namespace Utils

class PointerData;
class PointerPrivate;

// Names a map (depth, confidence, vertices, a colour image, audio...) that the producer wrote into a frame
// buffer in shared memory: the buffer, the map's offset and length in it and the buffer's length. The
// conversion to const T* maps the buffer read-only into this process on first use and gives the map's
// first element; the elements lie back to back. The mapping stays valid while any reference that converted
// through it lives, whatever happens to the node or the connection meanwhile.
//
// The members are defined in the library for T = unsigned char, short, float, Vertex, FPVertex and UV.
// Copies share one counted record, which may be copied and dropped on any thread; concurrent first
// conversions of one reference give the same address.
template <typename T>
class Pointer
{
public:
    // No map: converts to null, size() 0.
    Pointer();
    // A map the caller's process wrote: buffer family segmentId, buffer bufferIndex (0 to 127), the map
    // at byte offset in it, byteSize bytes long, in a buffer of bufferSize bytes.
    Pointer(unsigned long long segmentId, int bufferIndex, int offset, int byteSize, int bufferSize);
    // Reads the wire form: the segment id (all 64 bits set: no map), then buffer index, offset, byte size
    // and buffer size as int32. A reply that ends early ("unexpected end of stream"), or a map that does not
    // lie inside its buffer ("invalid frame-buffer reference: ..."), raises Kestravion::Utils::UIOException:
    // no public header declares it, and a program catches it as the std::exception it derives from (what()
    // gives the text), never as a Kestravion::Exception. The reader is the library's own, which no public
    // header defines.
    explicit Pointer(Utils::BinaryReader& reader);
    Pointer(const Pointer& other);
    Pointer& operator=(const Pointer& other);
    ~Pointer();

    // Null without a map or for segment id 0. Raises std::bad_alloc when the buffer cannot be mapped (it
    // does not exist, is shorter than its stated size, the map lies outside it, or the process has no file
    // descriptor left); when the system refused it, what() names the segment and the system's reason
    // ("... cannot be mapped: Too many open files"). A later call tries again.
    operator const T*() const;
    // Elements in the map: byte size / element size.
    int size() const;
    // 24 bytes, or 8 (the id with all bits set) without a map.
    void serialize(Utils::BinaryWriter& writer) const;
    // The segment id; all 64 bits set without a map.
    unsigned long long name() const;

private:
    friend class PointerPrivate;
    explicit Pointer(PointerData* adopted);

    PointerData* data;
};

} // namespace Kestravion
