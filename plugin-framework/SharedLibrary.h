// The record of one accepted plug-in library: loading on demand, object creation and the use count that
// keeps the library loaded.
#pragma once

#include "foundation/counting/Immortal.h"
#include "foundation/counting/Refcounted.h"
#include "foundation/system/RegularFile.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"

#include <memory>
#include <string>

namespace Kestravion::Core {

// One record per library accepted by the plug-in scan; the plug-in manager's registry holds one plain
// reference on it. Its incref()/decref() take and drop a use: every reference on an object of the library
// (however the object was made) and every smart pointer to data it allocated holds one. While the use count
// is above 0 the library is loaded and the record holds one reference on itself, so it outlives the
// registry; the last use closes the library, after the object or data holding it has been destroyed. A
// decref() without a use counted is refused and logged: it would close the library under a holder's feet.
//
// Threads: any. SharedLibrary::lock, one mutex for all records, serialises loading, object creation and the
// changes of the use count to and from 0; the factory of a plug-in runs with it held, so the uses taken and
// dropped inside a factory's call (a plug-in object's constructor making or dropping its data) count under
// that hold instead of waiting for the lock, and a last one dropped there leaves the factory's library
// loaded. It may be held while the plug-in manager's singleton lock is taken, never the other way round.
class SharedLibrary : public Utils::Refcounted
{
public:
    using Factory = void* (*)();

    // A library found by the scan at path, not loaded yet; judged is the identity of the file the scan read.
    // Loading it loads that file; a file changed since is judged again (PluginManager::loadJudged) and must
    // still hold this GUID and kind.
    SharedLibrary(std::string path, ImplType implType, GUID guid, Utils::FileIdentity judged);
    // An implementation built into the process: its factory is set from the start, loading does nothing and
    // the last use leaves the factory in place.
    SharedLibrary(Factory factory, ImplType implType, GUID guid);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Takes one use.
    void incref() override;
    // Drops one use; the last one closes the library and drops the record's reference on itself, which may
    // delete the record. Refused, with an ERROR line, when no use is counted.
    void decref() override;
    ~SharedLibrary() override;

    // Opens the library and resolves its factory unless the factory is already set. Throws
    // Plugin::InitializationPluginException with the dynamic loader's text when the library cannot be opened
    // or has no createInstance, and with a text of its own when the file changed since the scan and is no
    // longer accepted or holds another plug-in; the record then stays unloaded. The caller holds
    // SharedLibrary::lock.
    void load() KESTRAVION_REQUIRES(lock.get());
    // Loads the library and returns a new object of it (pointing at its Core::Plugin part) with one use
    // counted for it. For a parameter interpreter (kind 9) the object is a new IO::ParameterInterpreter over
    // the library's handle, which stays this record's to close; the library's factory is never called then.
    // Returns null when the factory makes nothing; no use is counted then. The object's constructor learns
    // through claimFactoryUse() that its creation use is counted here. Exceptions of load() and of the
    // factory pass to the caller, and the library is left loaded, since the exception may be of a type the
    // library implements: unloadIfUnused() closes it once the exception is handled.
    void* createInstance();
    // Closes the library when it is loaded while no use is counted, that is after a failed createInstance().
    void unloadIfUnused();
    // For the constructor of a Core::Plugin, on the thread that builds it: true when that thread runs a
    // factory in createInstance(), which counts the use of the object it returns. The first constructor to
    // ask claims it, so that another plug-in object built meanwhile counts its own use.
    static bool claimFactoryUse();
    // incref() for a caller that holds SharedLibrary::lock.
    void incref_noLock() KESTRAVION_REQUIRES(lock.get());
    // Drops one plain reference on the record (the registry's).
    void release();

    ImplType getImplType() const;
    GUID getGUID() const;

    static Utils::Immortal<Utils::Threading::Mutex> lock;

private:
    // Closes the library, unless it is built in. The caller holds SharedLibrary::lock.
    void unload() KESTRAVION_REQUIRES(lock.get());
    // decref() under the lock: true when it dropped the last use.
    bool dropUse() KESTRAVION_REQUIRES(lock.get());

    struct SharedLibraryPrivate;
    std::unique_ptr<SharedLibraryPrivate> d;
};

} // namespace Kestravion::Core
