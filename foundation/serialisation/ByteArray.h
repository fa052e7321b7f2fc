// A counted, shared byte buffer handed between owners of serialised data.
#pragma once

namespace Kestravion::Utils {

// A value handle to bytes shared by every copy: copying never copies the bytes, and the last handle to go
// frees them. Handles to one buffer may be copied and dropped on different threads; the bytes themselves
// are treated as read-only once wrapped.
class ByteArray
{
public:
    ByteArray() = default;
    // Takes ownership of data, which must come from an array allocation (new[]).
    ByteArray(unsigned char* data, int size);
    ByteArray(const ByteArray& other);
    ByteArray& operator=(const ByteArray& other);
    ~ByteArray();

    // Null and 0 for an empty array.
    unsigned char* data() const;
    int size() const;

private:
    struct Holder;

    Holder* m_holder = nullptr;
};

} // namespace Kestravion::Utils
