// Utils::CountedHandle: copying, assigning and dropping the one counted pointer behind a handle class.
#pragma once

#include <utility>

namespace Kestravion::Utils {

// The special members of a handle whose only field is a pointer to a counted object (anything with incref()
// and decref()), for classes whose layout is fixed and so cannot hold a SmartPtr: each copy owns one
// reference, and null is a handle without an object.
struct CountedHandle
{
    // The pointer for a new copy, with a reference of its own.
    template <typename T>
    static T* share(T* object)
    {
        if (object)
            object->incref();
        return object;
    }

    // What field should hold after copying from incoming. The new reference is taken before the old one is
    // dropped, so assigning a handle to itself, or from one that only the old reference keeps alive, is safe.
    template <typename T>
    static T* replace(T* field, T* incoming)
    {
        share(incoming);
        drop(field);
        return incoming;
    }

    // Gives back the reference a handle holds.
    template <typename T>
    static void drop(T* object)
    {
        if (object)
            object->decref();
    }
};

} // namespace Kestravion::Utils
