// The base class of every object a plug-in library makes.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/SharedLibrary.h"

#include <memory>
#include <utility>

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

    // The one way a plug-in makes an object that may outlive the call making it (descriptors,
    // configurations, requests, periodic operations handed to the core): a new T(args...) whose pointer holds
    // the creation reference and one use of the library, so that the library stays loaded until the object
    // has been released, and nothing leaks when the caller throws before handing it on. A plug-in object's
    // constructor may use it too: inside the factory's call the use is counted under the library lock that
    // call already holds.
    template <typename T, typename... Args>
    Utils::SmartPtr<T> makeCounted(Args&&... args) const
    {
        SharedLibrary* const library = getSharedLibrary();
        return Utils::SmartPtr<T>(Utils::makeCounted<T>(std::forward<Args>(args)...).detach(), library);
    }

    // Takes over the creation reference of an object the plug-in's code made by other means (a clone)
    // together with one use of the library, as makeCounted does.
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
