// makeCounted: the one way to create a reference-counted object.
#pragma once

#include "foundation/SmartPtr.h"

#include <utility>

namespace Kestravion::Utils {

// A new T(args...) whose creation reference the returned pointer holds, so that nothing leaks when the
// caller throws before handing it on. Code that adopts a plain reference (a clone, a plug-in factory, a
// handle) takes it with detach().
template <typename T, typename... Args>
SmartPtr<T> makeCounted(Args&&... args)
{
    return SmartPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace Kestravion::Utils
