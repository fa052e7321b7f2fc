// The process-wide registry of plug-in libraries: the scan of the plug-in directory and creation of plug-in
// objects by GUID.
#pragma once

#include "foundation/system/RegularFile.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/JudgedLibrary.h"
#include "plugin-framework/scanner/PluginScanner.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Core {

class SharedLibrary;

// A counted singleton. The first instance() builds it, which scans "bin/Plugins/" under the installation
// root once: every "*.so" library there (except debug builds named "*-d.so") that exports getImplGUID,
// getImplType (1-6, 8 or 9), getPluginVersion and getSDKVersion (exactly 1.9.0.5) is registered under its
// GUID, the first one found winning; any other file is skipped silently. Before this process opens a file,
// the file passes a check of its headers and dynamic section (SharedObjectCheck.h) and has been loaded by
// the plug-in scanner program (scanner/PluginScanner.h), which logs a file that crashed or hung it: a file
// that would end or block the process inside the dynamic loader is skipped. Every load in this process, the
// scan's and a record's later one, loads the file by its path and compares the file the loader mapped with
// the one judged (JudgedLibrary.h); a file changed since is judged again first. A file the scanner loaded
// that this process's loader refuses at the scan, for another reason than the shortage below, is named in a
// WARNING ("PluginManager: <path> loaded in the plug-in scanner but not in this process and is skipped: <the
// loader's text>"); without /proc (which the
// comparison reads) no file is loaded, with a WARNING once a process. A file, or the folder, that this
// process cannot open or load for want of a resource (no descriptor left: "Too many open files") is named
// with the system's reason, whatever the scanner found, in the WARNING "PluginManager: <path>: <reason> -
// the plug-in is skipped" ("PluginManager: <folder>: <reason> - no plug-in of it is loaded"), once while
// the file fails with the same error. The last release() destroys the
// manager; a later instance() builds and scans anew (the scanner's findings are kept for the process). A
// release() without a reference is refused and logged.
//
// Threads: any. The singleton's lock is held while the manager is built (so the scan, and the initialisers
// of every probed library, run under it) and destroyed.
// The registry is written by the scan only, so lookups take no lock.
class PluginManager
{
public:
    // The manager with one more reference, built and scanned when there was none. Throws
    // Plugin::InitializationPluginException "couldn't get bin directory" when the installation root is
    // unknown; nothing is counted then. Every call is balanced by one release().
    static PluginManager* instance();
    // One more reference on the manager, for a caller that already holds one.
    static void incref();
    // The folder the scan reads, "bin/Plugins/" under the installation root; throws as instance() does.
    static std::string pluginDirectory();
    // Drops one reference; the last one destroys the manager.
    static void release();

    // The plug-in file at path loaded as it was judged (identity): a file changed since is judged again
    // first (the file check and the plug-in scanner) and identity then takes its new one. Null, with failure
    // saying why, when the loader refuses it or this process is short of what the load needs (outcome
    // Failed) or the changed file is no longer accepted or keeps changing (outcome Changed). Any thread;
    // runs the scanner only for a changed file.
    static std::unique_ptr<JudgedLibrary> loadJudged(const std::string& path, Utils::FileIdentity& identity,
                                                     LoadFailure& failure, JudgedLibrary::Outcome& outcome);
    // What the scan reads from a loaded library, in its order, and accepts.
    struct Exports
    {
        GUID guid;
        ImplType type;
    };
    // The GUID and kind of the library when it exports all four, accepted(guid) holds (asked before the
    // others are read), the kind is one the scan accepts and the SDK version is 1.9.0.5; none otherwise.
    static std::optional<Exports> readExports(void* handle, const std::function<bool(const GUID&)>& accepted);

    // One manager reference for a scope: taken by instance(), so it throws as instance() does.
    class Reference
    {
    public:
        Reference()
            : m_manager(instance())
        {}
        ~Reference() { release(); }
        Reference(const Reference&) = delete;
        Reference& operator=(const Reference&) = delete;

        PluginManager* operator->() const { return m_manager; }

    private:
        PluginManager* m_manager;
    };

    // The GUIDs of the registered libraries of that kind, in the order the scan found them.
    std::vector<GUID> getGUIDs(ImplType type) const;
    // Throws Plugin::InitializationPluginException "couldn't find GUID <GUID_toString>" for an unregistered
    // GUID.
    void checkGUID(GUID guid) const;
    // The record of a registered GUID, without a reference taken; throws as checkGUID() does.
    SharedLibrary* getSharedLibrary(GUID guid) const;
    // A new object of the library registered under guid (pointing at its Core::Plugin part), with one use of
    // the library counted for its one reference; the library is loaded on first use. Null, after the
    // exception's WARNING line, for an unknown GUID, a kind other than type, a library that cannot be loaded
    // and a plug-in exception from the plug-in's constructor; other exceptions pass to the caller.
    void* createInstance(GUID guid, ImplType type);
    // One use of that GUID's library taken or dropped; both throw as checkGUID() does.
    void incref(GUID guid);
    void decref(GUID guid);

    virtual ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

private:
    PluginManager();

    // The scan of the plug-in directory.
    void loadImplGUIDs();
    // The scan's reading of one library in this process, of that fate: registered when its exports say so.
    void probe(const std::string& path, Utils::FileIdentity identity, PluginScanner::Fate fate);
    // The file check and the scanner's fate, for a file that changed since its judgement, identity receiving
    // its new one: Refused when the check fails, Changed when it kept changing while it was judged.
    static PluginScanner::Fate judge(const std::string& path, Utils::FileIdentity& identity);

    struct PluginManagerPrivate;
    std::unique_ptr<PluginManagerPrivate> d;
};

} // namespace Kestravion::Core
