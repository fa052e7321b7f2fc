// The members of KVR::Vector<T>, for the library files that instantiate the carrier for an element type.
#pragma once

#include <Kestravion/Vector.h>

#include "foundation/counting/CountedHandle.h"
#include "remote/Box.h"

#include <stdexcept>

namespace KVR {

// Elements and argument vectors may come from a client with its own allocator: they are copied into
// library-owned storage, never moved.

template <typename T>
Vector<T>::Vector()
    : box(nullptr)
{}

template <typename T>
Vector<T>::Vector(std::vector<T> items)
    : box(Box<std::vector<T>>::create(items.cbegin(), items.cend()))
{}

template <typename T>
Vector<T>::Vector(const Vector& other)
    : box(Kestravion::Utils::CountedHandle::share(other.box))
{}

template <typename T>
Vector<T>& Vector<T>::operator=(const Vector& other)
{
    box = Kestravion::Utils::CountedHandle::replace(box, other.box);
    return *this;
}

template <typename T>
Vector<T>::~Vector()
{
    // The carrier's layout is part of the client ABI: one pointer.
    static_assert(sizeof(Vector) == sizeof(void*));
    Kestravion::Utils::CountedHandle::drop(box);
}

template <typename T>
int Vector<T>::size() const
{
    return box ? static_cast<int>(box->value.size()) : 0;
}

template <typename T>
const T& Vector<T>::operator[](int index) const
{
    return box->value[static_cast<typename std::vector<T>::size_type>(index)];
}

template <typename T>
int Vector<T>::capacity()
{
    if (!box)
        box = Box<std::vector<T>>::create();
    return static_cast<int>(box->value.capacity());
}

template <typename T>
void Vector<T>::reserve(int count)
{
    if (!box)
        box = Box<std::vector<T>>::create();
    if (count < 0)
        throw std::length_error("vector::reserve");
    box->value.reserve(static_cast<typename std::vector<T>::size_type>(count));
}

template <typename T>
void Vector<T>::push_back(T item)
{
    if (!box)
        box = Box<std::vector<T>>::create();
    box->value.push_back(static_cast<const T&>(item));
}

template <typename T>
Vector<T> Vector<T>::marshal(std::vector<T> items)
{
    Vector result;
    result.reserve(static_cast<int>(items.size()));
    for (const T& item : items)
        result.push_back(item);
    return result;
}

template <typename T>
std::vector<T> Vector<T>::unmarshal() const
{
    std::vector<T> result;
    const int count = size();
    result.reserve(static_cast<typename std::vector<T>::size_type>(count));
    for (int index = 0; index < count; ++index)
        result.push_back((*this)[index]);
    return result;
}

} // namespace KVR
