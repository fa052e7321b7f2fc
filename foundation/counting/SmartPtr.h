// Counted pointer to a Refcounted object that also keeps the plug-in library implementing it loaded.
#pragma once

#include "foundation/counting/Refcounted.h"

#include <concepts>
#include <utility>

namespace Kestravion::Utils {

// Holds one reference on the object and, when set, one on its owner: the record of the plug-in library
// whose code implements the object (null for objects of the system's own libraries). The object is always
// released before the owner, so that a plug-in's object is destroyed while the plug-in's code is loaded.
// Like a plain pointer, one SmartPtr is not to be changed by two threads at once; copies are independent.
template <typename T>
class SmartPtr
{
public:
    SmartPtr() = default;

    // Adopts the reference the caller holds on object (normally the creation reference of a new object)
    // and takes one on owner.
    explicit SmartPtr(T* object, Refcounted* owner = nullptr)
        : m_object(object)
        , m_owner(owner)
    {
        if (m_owner)
            m_owner->incref();
    }

    SmartPtr(const SmartPtr& other)
        : SmartPtr(other.get(), other.owner(), Share{})
    {}

    template <typename U>
    requires std::convertible_to<U*, T*> SmartPtr(const SmartPtr<U>& other)
        : SmartPtr(other.get(), other.owner(), Share{})
    {}

    SmartPtr(SmartPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
        , m_owner(std::exchange(other.m_owner, nullptr))
    {}

    template <typename U>
    requires std::convertible_to<U*, T*> SmartPtr(SmartPtr<U>&& other)
    noexcept
        : m_object(other.m_object)
        , m_owner(other.m_owner)
    {
        other.m_object = nullptr;
        other.m_owner = nullptr;
    }

    // The new references are taken before the old ones are dropped, so assigning a SmartPtr to itself (or
    // to another holding the same object) keeps the object alive.
    SmartPtr& operator=(const SmartPtr& other)
    {
        SmartPtr(other).swap(*this);
        return *this;
    }

    template <typename U>
    requires std::convertible_to<U*, T*> SmartPtr& operator=(const SmartPtr<U>& other)
    {
        SmartPtr(other).swap(*this);
        return *this;
    }

    SmartPtr& operator=(SmartPtr&& other) noexcept
    {
        SmartPtr(std::move(other)).swap(*this);
        return *this;
    }

    template <typename U>
    requires std::convertible_to<U*, T*> SmartPtr& operator=(SmartPtr<U>&& other) noexcept
    {
        SmartPtr(std::move(other)).swap(*this);
        return *this;
    }

    virtual ~SmartPtr()
    {
        if (m_object) {
            m_object->decref();
            m_object = nullptr;
        }
        if (m_owner) {
            m_owner->decref();
            m_owner = nullptr;
        }
    }

    void swap(SmartPtr& other) noexcept
    {
        std::swap(m_object, other.m_object);
        std::swap(m_owner, other.m_owner);
    }

    // Hands the object's reference to the caller, who drops it later, and leaves this pointer empty; the
    // owner's reference, if any, is dropped. For passing a new object to code that adopts a plain reference.
    [[nodiscard]] T* detach()
    {
        if (m_owner)
            std::exchange(m_owner, nullptr)->decref();
        return std::exchange(m_object, nullptr);
    }

    T* get() const { return m_object; }
    Refcounted* owner() const { return m_owner; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    template <typename U>
    friend class SmartPtr;

    struct Share
    {};

    // Takes a new reference on each non-null field.
    SmartPtr(T* object, Refcounted* owner, Share)
        : m_object(object)
        , m_owner(owner)
    {
        if (m_object)
            m_object->incref();
        if (m_owner)
            m_owner->incref();
    }

    T* m_object = nullptr;
    Refcounted* m_owner = nullptr;
};

} // namespace Kestravion::Utils
