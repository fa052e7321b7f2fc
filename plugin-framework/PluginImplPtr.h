// The holder through which the core keeps a plug-in object it created by GUID.
#pragma once

#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginManager.h"

#include <utility>

namespace Kestravion::Core {

// Holds one plug-in manager reference and one reference on a plug-in object of interface T (a class with a
// static getImplType()), and drops them in that order reversed: the object first, then the manager. An
// empty holder holds neither; a holder built from a GUID always holds the manager and may hold no object:
// test it before use. Like a plain pointer, one holder is not to be changed by two threads at once.
template <typename T>
class PluginImplPtr
{
public:
    PluginImplPtr() = default;

    // Creates an object of the library registered under guid, with T's kind. Throws as
    // PluginManager::instance() does; a failed creation leaves the holder without an object.
    explicit PluginImplPtr(GUID guid)
        : m_manager(PluginManager::instance())
    {
        try {
            m_instance = adopt(m_manager->createInstance(guid, T::getImplType()), guid);
        } catch (...) {
            PluginManager::release();
            throw;
        }
    }

    PluginImplPtr(const PluginImplPtr& other)
        : m_manager(other.m_manager)
        , m_instance(other.m_instance)
    {
        if (m_manager)
            PluginManager::incref();
        if (m_instance)
            m_instance->incref();
    }

    PluginImplPtr(PluginImplPtr&& other) noexcept
        : m_manager(std::exchange(other.m_manager, nullptr))
        , m_instance(std::exchange(other.m_instance, nullptr))
    {}

    // The new references are taken before the old ones are dropped.
    PluginImplPtr& operator=(const PluginImplPtr& other)
    {
        PluginImplPtr(other).swap(*this);
        return *this;
    }

    PluginImplPtr& operator=(PluginImplPtr&& other) noexcept
    {
        PluginImplPtr(std::move(other)).swap(*this);
        return *this;
    }

    virtual ~PluginImplPtr()
    {
        if (m_instance) {
            m_instance->decref();
            m_instance = nullptr;
        }
        if (m_manager) {
            PluginManager::release();
            m_manager = nullptr;
        }
    }

    void swap(PluginImplPtr& other) noexcept
    {
        std::swap(m_manager, other.m_manager);
        std::swap(m_instance, other.m_instance);
    }

    T* get() const { return m_instance; }
    T* operator->() const { return m_instance; }
    T& operator*() const { return *m_instance; }
    explicit operator bool() const { return m_instance != nullptr; }
    PluginManager* manager() const { return m_manager; }

private:
    // The object the factory made, as a T. A library whose object is not a T for all its reported kind is
    // not trusted with the caller's calls: its object is released again.
    static T* adopt(void* created, GUID guid)
    {
        if (!created)
            return nullptr;
        Plugin* object = static_cast<Plugin*>(created);
        if (T* typed = dynamic_cast<T*>(object))
            return typed;
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "plug-in % made an object that is not of its kind's interface",
                        GUID_toString(guid));
        object->decref();
        return nullptr;
    }

    PluginManager* m_manager = nullptr;
    T* m_instance = nullptr;
};

} // namespace Kestravion::Core
