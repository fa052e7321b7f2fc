// Plug-in library records: loading, object creation, and the use count that opens and closes the library.
#include "plugin-framework/SharedLibrary.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/DynamicLibrary.h"
#include "plugin-framework/JudgedLibrary.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "plugin-framework/interfaces/ParameterInterpreter.h"

#include <atomic>
#include <dlfcn.h>
#include <utility>

namespace Kestravion::Core {
namespace {

// Set while the thread runs a factory in createInstance() and no plug-in object has claimed its use.
thread_local bool factoryUseUnclaimed = false;
// The record whose factory the thread runs in createInstance(), which holds SharedLibrary::lock throughout;
// null outside a factory call.
thread_local const SharedLibrary* factoryRunning = nullptr;

// Offers the use that createInstance() counts to the object the factory builds, for the factory's call.
class FactoryCall
{
public:
    explicit FactoryCall(const SharedLibrary* record)
    {
        factoryUseUnclaimed = true;
        factoryRunning = record;
    }
    ~FactoryCall()
    {
        factoryUseUnclaimed = false;
        factoryRunning = nullptr;
    }
    FactoryCall(const FactoryCall&) = delete;
    FactoryCall& operator=(const FactoryCall&) = delete;
};

} // namespace

struct SharedLibrary::SharedLibraryPrivate
{
    std::string path;
    Utils::FileIdentity identity KESTRAVION_GUARDED_BY(SharedLibrary::lock.get());
    Factory factory KESTRAVION_GUARDED_BY(SharedLibrary::lock.get()) = nullptr;
    std::unique_ptr<JudgedLibrary> library KESTRAVION_GUARDED_BY(SharedLibrary::lock.get());
    ImplType implType;
    GUID guid;
    bool builtIn = false;
    std::atomic<int32_t> useCount{0}; // changes to and from 0 under SharedLibrary::lock
};

Utils::Immortal<Utils::Threading::Mutex> SharedLibrary::lock;

SharedLibrary::SharedLibrary(std::string path, ImplType implType, GUID guid, Utils::FileIdentity judged)
    : d(std::make_unique<SharedLibraryPrivate>())
{
    d->path = std::move(path);
    d->identity = judged;
    d->implType = implType;
    d->guid = guid;
}

SharedLibrary::SharedLibrary(Factory factory, ImplType implType, GUID guid)
    : d(std::make_unique<SharedLibraryPrivate>())
{
    d->factory = factory;
    d->implType = implType;
    d->guid = guid;
    d->builtIn = true;
}

// Only a factory that failed with an exception other than a plug-in exception leaves a library open without
// a use (see createInstance); nothing of it can be alive once the record goes.
SharedLibrary::~SharedLibrary() = default;

void SharedLibrary::incref()
{
    // The factory's code (a plug-in object's constructor counting its data) runs under the lock already.
    if (factoryRunning) {
        lock.get().assertHeld();
        incref_noLock();
        return;
    }
    Utils::Threading::AutoLock guard(lock);
    incref_noLock();
}

void SharedLibrary::incref_noLock()
{
    if (d->useCount.fetch_add(1) == 0)
        Utils::Refcounted::incref();
}

void SharedLibrary::decref()
{
    bool lastUse = false;
    if (factoryRunning) {
        lock.get().assertHeld();
        lastUse = dropUse();
    } else {
        Utils::Threading::AutoLock guard(lock);
        lastUse = dropUse();
    }
    if (lastUse)
        Utils::Refcounted::decref();
}

bool SharedLibrary::dropUse()
{
    if (d->useCount.load() == 0) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "plug-in library % released without a use counted",
                        GUID_toString(d->guid));
        return false;
    }
    if (d->useCount.fetch_sub(1) != 1)
        return false;
    // Never under the factory that runs: createInstance() closes its library when the factory made nothing.
    if (this != factoryRunning)
        unload();
    return true;
}

bool SharedLibrary::claimFactoryUse()
{
    return std::exchange(factoryUseUnclaimed, false);
}

void SharedLibrary::release()
{
    Utils::Refcounted::decref();
}

ImplType SharedLibrary::getImplType() const
{
    return d->implType;
}

GUID SharedLibrary::getGUID() const
{
    return d->guid;
}

void SharedLibrary::load()
{
    if (d->factory)
        return;
    LoadFailure failure;
    Utils::FileIdentity identity = d->identity;
    JudgedLibrary::Outcome outcome = JudgedLibrary::Outcome::Failed;
    std::unique_ptr<JudgedLibrary> library = PluginManager::loadJudged(d->path, identity, failure, outcome);
    if (!library)
        throw Kestravion::Plugin::InitializationPluginException(failure.text);
    if (identity != d->identity) {
        const std::optional<PluginManager::Exports> exports = PluginManager::readExports(
                library->handle(), [this](const GUID& guid) { return guid == d->guid; });
        if (!exports || exports->type != d->implType)
            throw Kestravion::Plugin::InitializationPluginException(
                    d->path + " changed since it was judged and holds another plug-in");
        d->identity = identity;
    }
    auto factory = reinterpret_cast<Factory>(Utils::getFunction(library->handle(), "createInstance"));
    if (!factory)
        throw Kestravion::Plugin::InitializationPluginException(library->loaderError());
    d->library = std::move(library);
    d->factory = factory;
}

void* SharedLibrary::createInstance()
{
    Utils::Threading::AutoLock guard(lock);
    load();
    // An interpreter library's own createInstance makes the state its plain functions work on, not a
    // plug-in object: the host's wrapper binds the library instead, over the handle this record owns.
    void* object = nullptr;
    {
        const FactoryCall call(this);
        object = d->implType == IMPL_TYPE_PARAMETER_INTERPRETER
                         ? static_cast<Plugin*>(
                                   Utils::makeCounted<IO::ParameterInterpreter>(d->guid, d->library->handle())
                                           .detach())
                         : d->factory();
    }
    // A use is counted only together with an object that drops it again.
    if (!object) {
        if (d->useCount.load() == 0)
            unload();
        return nullptr;
    }
    incref_noLock();
    return object;
}

void SharedLibrary::unloadIfUnused()
{
    Utils::Threading::AutoLock guard(lock);
    if (d->useCount.load() == 0)
        unload();
}

void SharedLibrary::unload()
{
    if (d->builtIn || !d->library)
        return;
    d->library.reset();
    d->factory = nullptr;
}

} // namespace Kestravion::Core
