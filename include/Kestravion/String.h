// KVR::String: the carrier in which text crosses the boundary between the library and a client program.
#pragma once

#include <string>

namespace KVR {

template <typename T>
class Box;

// A handle on a counted box holding a byte string. Copies share the box; the last handle to go frees it.
// Every operation that makes, reads or frees a box runs in the library, so a client never frees a string
// the library allocated, or the reverse.
//
// Counts are atomic: handles sharing a box may be copied and dropped on different threads.
class String
{
public:
    // No box: c_str() is "" and length() 0.
    String();
    // A copy of text up to its NUL byte; a null text raises std::logic_error.
    String(const char* text);
    String(std::string text);
    String(const String& other);
    String& operator=(const String& other);
    ~String();

    // NUL-terminated, never null; valid while the box lives.
    const char* c_str() const;
    // Bytes of the text, without the terminating NUL.
    int length() const;

private:
    Box<std::string>* box;
};

// The text as a std::string made in the caller's code; NUL bytes inside the text survive.
inline std::string toStdString(const String& text)
{
    return std::string(text.c_str(), static_cast<std::string::size_type>(text.length()));
}

} // namespace KVR
