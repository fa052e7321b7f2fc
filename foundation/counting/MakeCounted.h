// makeCounted: the one way to create a reference-counted object, and shareCounted to hand out one more
// reference on it.
#pragma once

#include "foundation/counting/SmartPtr.h"

#include <utility>
#include <vector>

namespace Kestravion::Utils {

// A new T(args...) whose creation reference the returned pointer holds, so that nothing leaks when the
// caller throws before handing it on. Code that adopts a plain reference (a clone, a plug-in factory, a
// handle) takes it with detach().
template <typename T, typename... Args>
SmartPtr<T> makeCounted(Args&&... args)
{
    return SmartPtr<T>(new T(std::forward<Args>(args)...));
}

// One more reference on an object the caller can reach already (one a list holds), for handing it out.
template <typename T>
SmartPtr<T> shareCounted(T* object)
{
    object->incref();
    return SmartPtr<T>(object);
}

// One more reference on each object of a list, in order: the copy a caller walks outside the list's lock.
template <typename T>
std::vector<SmartPtr<T>> shareCounted(const std::vector<T*>& objects)
{
    std::vector<SmartPtr<T>> shared;
    shared.reserve(objects.size());
    for (T* object : objects)
        shared.push_back(shareCounted(object));
    return shared;
}

} // namespace Kestravion::Utils
