// KVR::String: the library side of the text carrier.
#include <Kestravion/String.h>

#include "foundation/counting/CountedHandle.h"
#include "remote/Box.h"

#include <stdexcept>

namespace KVR {

using Kestravion::Utils::CountedHandle;

// The carrier's layout is part of the client ABI: one pointer.
static_assert(sizeof(String) == sizeof(void*));

String::String()
    : box(nullptr)
{}

String::String(const char* text)
    : box(nullptr)
{
    if (!text)
        throw std::logic_error("basic_string: construction from null is not valid");
    box = Box<std::string>::create(text);
}

// The argument belongs to the caller, who may be a client with its own allocator: copy it, never move it.
String::String(std::string text)
    : box(Box<std::string>::create(static_cast<const std::string&>(text)))
{}

String::String(const String& other)
    : box(CountedHandle::share(other.box))
{}

String& String::operator=(const String& other)
{
    box = CountedHandle::replace(box, other.box);
    return *this;
}

String::~String()
{
    CountedHandle::drop(box);
}

const char* String::c_str() const
{
    return box ? box->value.c_str() : "";
}

int String::length() const
{
    return box ? static_cast<int>(box->value.size()) : 0;
}

} // namespace KVR
