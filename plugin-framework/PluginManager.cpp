// The plug-in manager: its counted lifetime, the scan of the plug-in directory and object creation by GUID.
#include "plugin-framework/PluginManager.h"

#include "foundation/counting/CountedSingleton.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/StringUtils.h"
#include "foundation/messages/ToldFailures.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/DynamicLibrary.h"
#include "foundation/system/FileUtils.h"
#include "plugin-framework/CheckedLoad.h"
#include "plugin-framework/JudgedLibrary.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/SharedLibrary.h"
#include "plugin-framework/SharedObjectCheck.h"
#include "plugin-framework/scanner/PluginScanner.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Kestravion::Core {
namespace {

constexpr ImplType acceptedImplTypes[] = {
        IMPL_TYPE_DEPTH_NODE,       IMPL_TYPE_COLOR_NODE,
        IMPL_TYPE_AUDIO_NODE,       IMPL_TYPE_AUDIO_DEVICE,
        IMPL_TYPE_VIDEO_DEVICE,     IMPL_TYPE_ENUMERATOR,
        IMPL_TYPE_DESCRIPTOR_STORE, IMPL_TYPE_PARAMETER_INTERPRETER,
};

// How often a file that changed since its judgement is judged again before it is given up: a file that
// keeps changing is being written.
constexpr int judgements = 3;

// What the failures of a plug-in file, or of the folder, are told under.
std::string plugInResource(const std::string& path)
{
    return "plug-in file " + path;
}

// Whether error is this process's shortage of a resource (a descriptor, memory) that has not been told for
// the file or folder at path while it fails so; it then counts as told. A standalone program scans at every
// context, and would otherwise tell it each time.
bool isNewShortage(const std::string& path, int error)
{
    return Utils::isResourceShortage(error) && Utils::ToldFailures::isNew(plugInResource(path), error);
}

// reason names the file and the system's text.
void tellSkipped(const std::string& reason)
{
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "PluginManager: % - the plug-in is skipped", reason);
}

} // namespace

struct PluginManager::PluginManagerPrivate
{
    // Each record is held by one plain reference, taken at registration and dropped by the destructor.
    std::unordered_map<GUID, SharedLibrary*> libraries;
    std::vector<SharedLibrary*> scanOrder;
};

namespace {

Utils::CountedSingleton<PluginManager>& singleton()
{
    static Utils::CountedSingleton<PluginManager> holder("PluginManager");
    return holder;
}

} // namespace

PluginManager* PluginManager::instance()
{
    return singleton().acquire([] { return std::unique_ptr<PluginManager>(new PluginManager()); });
}

void PluginManager::incref()
{
    singleton().share();
}

void PluginManager::release()
{
    singleton().release();
}

PluginManager::PluginManager()
    : d(std::make_unique<PluginManagerPrivate>())
{
    loadImplGUIDs();
}

// Records still in use live on through their own reference until their last use.
PluginManager::~PluginManager()
{
    for (SharedLibrary* library : d->scanOrder)
        library->release();
}

namespace {

std::string installationRoot()
{
    std::string root;
    if (Utils::getNativeKVRootDirectory(root) != 0)
        throw Kestravion::Plugin::InitializationPluginException("couldn't get bin directory");
    return root;
}

} // namespace

std::string PluginManager::pluginDirectory()
{
    return installationRoot() + "bin/Plugins/";
}

namespace {

PluginScanner installedScanner()
{
    return PluginScanner(installationRoot() + "bin/" + PluginScanner::programName);
}

} // namespace

PluginScanner::Fate PluginManager::judge(const std::string& path, Utils::FileIdentity& identity)
{
    // The file may change again while the scanner loads it, and then has no fate under the identity read.
    for (int judgement = 0; judgement < judgements; ++judgement) {
        if (!isLoadableSharedObject(path, &identity))
            return PluginScanner::Fate::Refused;
        const PluginScanner::Fate fate = installedScanner().fates({{path, identity}}).front();
        if (fate != PluginScanner::Fate::Changed)
            return fate;
    }
    return PluginScanner::Fate::Changed;
}

std::unique_ptr<JudgedLibrary> PluginManager::loadJudged(const std::string& path,
                                                         Utils::FileIdentity& identity, LoadFailure& failure,
                                                         JudgedLibrary::Outcome& outcome)
{
    for (int judgement = 0; judgement < judgements; ++judgement) {
        std::unique_ptr<JudgedLibrary> library =
                JudgedLibrary::load(path, identity, RTLD_NOW, outcome, failure);
        if (outcome != JudgedLibrary::Outcome::Changed)
            return library;
        const PluginScanner::Fate fate = judge(path, identity);
        if (fate == PluginScanner::Fate::Changed)
            break;
        if (!PluginScanner::loadsInProcess(fate)) {
            failure = {path + " changed since it was judged and is no longer accepted", 0};
            return nullptr;
        }
    }
    failure = {path + " keeps changing", 0};
    return nullptr;
}

namespace {

template <typename Function>
Function exported(void* handle, const char* name)
{
    return reinterpret_cast<Function>(Utils::getFunction(handle, name));
}

} // namespace

std::optional<PluginManager::Exports>
PluginManager::readExports(void* handle, const std::function<bool(const GUID&)>& accepted)
{
    const auto getImplGUID = exported<GetImplGUIDFunction>(handle, "getImplGUID");
    if (!getImplGUID)
        return std::nullopt;
    const GUID guid = getImplGUID();
    if (!accepted(guid))
        return std::nullopt;

    const auto getImplType = exported<GetImplTypeFunction>(handle, "getImplType");
    if (!getImplType)
        return std::nullopt;
    const ImplType type = getImplType();
    if (std::ranges::find(acceptedImplTypes, type) == std::end(acceptedImplTypes))
        return std::nullopt;

    const auto getPluginVersion = exported<GetPluginVersionFunction>(handle, "getPluginVersion");
    if (!getPluginVersion)
        return std::nullopt;
    int pluginVersion[3] = {};
    getPluginVersion(&pluginVersion[0], &pluginVersion[1], &pluginVersion[2]);

    const auto getSDKVersion = exported<GetSDKVersionFunction>(handle, "getSDKVersion");
    if (!getSDKVersion)
        return std::nullopt;
    // Filled with a value no version has, so that a library that writes nothing is not taken.
    int version[4] = {-1, -1, -1, -1};
    getSDKVersion(&version[0], &version[1], &version[2], &version[3]);
    if (!std::ranges::equal(version, pluginSDKVersion))
        return std::nullopt;
    return Exports{guid, type};
}

// A file the loader could not map whole or relocate (a truncated copy, or a zeroed dynamic section, would
// end the process inside the loader) or one of another kind or machine is not even given to the scanner; a
// file that lacks an entry point in the scanner, or that crashed or hung it, is not opened here. Each is
// skipped as any other rejected file is. A file the scanner's loader refused is tried by this process's
// own, which may find what the library needs where the scanner cannot (a symbol of the program's). A file
// whose fate the scanner filed under another identity than the one the file check read changed meanwhile
// and is judged again. Every load is compared through /proc/self/maps: without it nothing is loaded.
void PluginManager::loadImplGUIDs()
{
    std::string reason;
    if (!CheckedLoad::canCompare(reason)) {
        // Said once a process: a standalone program scans again at every context.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            Utils::writeLog(
                    Utils::ZQ_LOG_WARNING,
                    "PluginManager: % - no plug-in of % is loaded, as this process compares each file "
                    "it loads with the one judged through /proc",
                    reason, pluginDirectory());
        return;
    }
    const std::string folder = pluginDirectory();
    int folderError = 0;
    const std::vector<std::string> paths = Utils::getFileList(folder, "so", folderError);
    if (Utils::isResourceShortage(folderError)) {
        if (isNewShortage(folder, folderError))
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "PluginManager: %: % - no plug-in of it is loaded", folder,
                            Utils::errorText(folderError));
        return;
    }
    Utils::ToldFailures::cleared(plugInResource(folder));
    std::vector<PluginScanner::File> candidates;
    for (const std::string& path : paths) {
        if (path.find("-d.so") != std::string::npos)
            continue;
        Utils::FileIdentity identity;
        int openError = 0;
        if (isLoadableSharedObject(path, &identity, &openError))
            candidates.push_back({path, identity});
        else if (isNewShortage(path, openError))
            tellSkipped(path + ": " + Utils::errorText(openError));
    }
    const std::vector<PluginScanner::Fate> fates = installedScanner().fates(candidates);
    for (std::size_t index = 0; index < candidates.size(); ++index) {
        PluginScanner::File& candidate = candidates[index];
        const PluginScanner::Fate fate = fates[index] == PluginScanner::Fate::Changed
                                                 ? judge(candidate.path, candidate.identity)
                                                 : fates[index];
        if (PluginScanner::loadsInProcess(fate))
            probe(candidate.path, candidate.identity, fate);
    }
}

// A file that this process cannot load for want of a resource is said, whatever the scanner found, and so is
// a file the scanner loaded that this process's loader refuses, unlike any other rejected file: the
// scanner's judgement does not explain it (a library the file needs is gone since).
void PluginManager::probe(const std::string& path, Utils::FileIdentity identity, PluginScanner::Fate fate)
{
    LoadFailure failure;
    JudgedLibrary::Outcome outcome = JudgedLibrary::Outcome::Failed;
    const std::unique_ptr<JudgedLibrary> library = loadJudged(path, identity, failure, outcome);
    if (!library) {
        if (failure.shortage != 0) {
            if (isNewShortage(path, failure.shortage))
                tellSkipped(failure.text);
        } else if (fate == PluginScanner::Fate::Loads && outcome == JudgedLibrary::Outcome::Failed) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "PluginManager: % loaded in the plug-in scanner but not in this process and is "
                            "skipped: %",
                            path, failure.text);
        }
        return;
    }
    Utils::ToldFailures::cleared(plugInResource(path));
    const std::optional<Exports> exports =
            readExports(library->handle(), [this](const GUID& guid) { return !d->libraries.contains(guid); });
    if (!exports)
        return;
    auto* record = Utils::makeCounted<SharedLibrary>(path, exports->type, exports->guid, identity).detach();
    d->libraries.emplace(exports->guid, record);
    d->scanOrder.push_back(record);
}

std::vector<GUID> PluginManager::getGUIDs(ImplType type) const
{
    std::vector<GUID> guids;
    for (const SharedLibrary* library : d->scanOrder) {
        if (library->getImplType() == type)
            guids.push_back(library->getGUID());
    }
    return guids;
}

void PluginManager::checkGUID(GUID guid) const
{
    if (!d->libraries.contains(guid))
        throw Kestravion::Plugin::InitializationPluginException(Utils::Format("couldn't find GUID %") %
                                                                GUID_toString(guid));
}

SharedLibrary* PluginManager::getSharedLibrary(GUID guid) const
{
    checkGUID(guid);
    return d->libraries.at(guid);
}

void* PluginManager::createInstance(GUID guid, ImplType type)
{
    SharedLibrary* library = nullptr;
    try {
        library = getSharedLibrary(guid);
        if (library->getImplType() != type)
            throw Kestravion::Plugin::InitializationPluginException("ImplType mismatch");
        return library->createInstance();
    } catch (const Kestravion::Plugin::PluginException&) {
        // Logged as a WARNING when it was built; the caller is told by the null result.
    }
    // Only now that the exception is gone may the library that threw it be closed.
    if (library)
        library->unloadIfUnused();
    return nullptr;
}

void PluginManager::incref(GUID guid)
{
    getSharedLibrary(guid)->incref();
}

void PluginManager::decref(GUID guid)
{
    getSharedLibrary(guid)->decref();
}

} // namespace Kestravion::Core
