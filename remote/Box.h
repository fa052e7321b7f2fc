// KVR::Box<T>: the counted object behind the KVR::String and KVR::Vector carriers.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/Refcounted.h"

#include <utility>

namespace KVR {

// One value owned by a reference count; the last decref() destroys the value and the box. Boxes are made
// and freed only by library code, whichever side of the library boundary drops the last handle.
template <typename T>
class Box : public Kestravion::Utils::Refcounted
{
public:
    // A new box holding T(args...), with the count 1 owned by the caller.
    template <typename... Args>
    static Box* create(Args&&... args)
    {
        return Kestravion::Utils::makeCounted<Box>(std::forward<Args>(args)...).detach();
    }

    template <typename... Args>
    explicit Box(Args&&... args)
        : value(std::forward<Args>(args)...)
    {}

    T value;
};

} // namespace KVR
