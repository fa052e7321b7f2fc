// The base class of every object a plug-in library makes.
#pragma once

#include "foundation/Refcounted.h"
#include "foundation/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/SharedLibrary.h"

#include <memory>

namespace Kestravion::Core {

class PluginManager;

// A plug-in object keeps its library loaded: each of its references holds one use of the library, and the
// object holds a reference on the plug-in manager from construction to destruction. The use of the creation
// reference is counted by SharedLibrary::createInstance() for an object its factory makes, and by the
// constructor for one made any other way (a test or a benchmark building the node whose code it links), so
// that no release drops a use that another holder counts. Its last decref() destroys it while the library is
// still loaded and closes the library afterwards when that was the library's last use; an object that dies
// otherwise (on the stack, in a failed constructor) gives back the use its constructor took. Interface
// classes (node, device, enumerator, descriptor store) derive from it and add their virtual operations after
// getSharedLibrary().
//
// Threads: references may be taken and dropped on any thread.
class Plugin : public Utils::Refcounted
{
public:
    // One use of the library, then one reference on the object.
    void incref() override;
    // Drops the reference, which may destroy the object, then the use of the library, which may close it.
    void decref() override;
    ~Plugin() override;

    // The record of the library whose code made the object; no reference is taken.
    virtual SharedLibrary* getSharedLibrary() const;

    GUID getGUID() const;

    // Takes over the creation reference of an object the plug-in allocated (descriptors, configurations,
    // requests handed to the core) together with one use of the library, so that the library stays loaded
    // until the object has been released.
    template <typename T>
    Utils::SmartPtr<T> makeSmartPtr(T* object) const
    {
        return Utils::SmartPtr<T>(object, getSharedLibrary());
    }

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

protected:
    // guid: the implementation GUID of the library whose code makes the object. Takes a plug-in manager
    // reference, so it throws as PluginManager::instance() does; outside a factory also the creation use, so
    // it throws as PluginManager::incref(guid) does for an unregistered GUID.
    Plugin(ImplType implType, GUID guid);

private:
    struct PluginPrivate;
    std::unique_ptr<PluginPrivate> d;
};

} // namespace Kestravion::Core
