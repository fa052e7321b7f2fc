// KVR::Vector<T>: the carrier in which sequences cross the boundary between the library and a client program.
#pragma once

#include <vector>

namespace KVR {

template <typename T>
class Box;

// A handle on a counted box holding a std::vector<T>. Copies share the box and there is no copy-on-write:
// an element appended through one handle is seen through every handle of that box. The members are
// defined in the library for a fixed list of element types (unsigned int, float, KVR::String, the node,
// device and property handles, the three node configurations), so the boxed vector is always allocated,
// grown and freed by the library's code.
//
// Counts are atomic: handles sharing a box may be copied and dropped on different threads. The contents
// are not guarded: while push_back, reserve or capacity runs, no other thread may use that box or handle.
template <typename T>
class Vector
{
public:
    // No box: size() is 0.
    Vector();
    // Copies of the items in order, in storage for exactly their number; an empty list still makes a box.
    Vector(std::vector<T> items);
    Vector(const Vector& other);
    Vector& operator=(const Vector& other);
    ~Vector();

    int size() const;
    // Element index of the box; needs a box and 0 <= index < size(), which is not checked.
    const T& operator[](int index) const;
    // capacity, reserve and push_back make an empty box first when there is none; only this handle sees it.
    int capacity();
    // A negative count raises std::length_error "vector::reserve".
    void reserve(int count);
    void push_back(T item);

    // Vector(), reserve(items.size()), then push_back of every item in order.
    static Vector marshal(std::vector<T> items);
    // A standard vector with a copy of every element, in order.
    std::vector<T> unmarshal() const;

private:
    Box<std::vector<T>>* box;
};

} // namespace KVR
