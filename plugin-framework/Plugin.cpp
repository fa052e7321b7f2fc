// Plug-in objects: their manager reference and the library use that moves with each object reference.
#include "plugin-framework/Plugin.h"

#include "plugin-framework/PluginManager.h"

namespace Kestravion::Core {
namespace {

// Keeps the plug-in manager alive for a scope, for a caller that holds a reference already.
class ManagerReference
{
public:
    ManagerReference() { PluginManager::incref(); }
    ~ManagerReference() { PluginManager::release(); }
    ManagerReference(const ManagerReference&) = delete;
    ManagerReference& operator=(const ManagerReference&) = delete;
};

} // namespace

struct Plugin::PluginPrivate
{
    ImplType implType = IMPL_TYPE_NONE;
    GUID guid{};
    PluginManager* manager = nullptr;
    // The constructor counted the creation reference's use itself: no factory of createInstance() made it.
    bool ownCreationUse = false;
};

Plugin::Plugin(ImplType implType, GUID guid)
    : d(std::make_unique<PluginPrivate>())
{
    d->implType = implType;
    d->guid = guid;
    d->manager = PluginManager::instance();
    if (SharedLibrary::claimFactoryUse())
        return;
    try {
        d->manager->incref(guid);
    } catch (...) {
        PluginManager::release();
        throw;
    }
    d->ownCreationUse = true;
}

Plugin::~Plugin()
{
    if (d->ownCreationUse && diesReferenced())
        d->manager->decref(d->guid);
    PluginManager::release();
}

void Plugin::incref()
{
    d->manager->incref(d->guid);
    Utils::Refcounted::incref();
}

void Plugin::decref()
{
    // Read before the object may be gone.
    const GUID guid = d->guid;
    PluginManager* const manager = d->manager;
    // The object's own manager reference goes with it; this one keeps the manager until the library's use
    // has been dropped.
    const ManagerReference keepManager;
    Utils::Refcounted::decref();
    manager->decref(guid);
}

SharedLibrary* Plugin::getSharedLibrary() const
{
    return d->manager->getSharedLibrary(d->guid);
}

GUID Plugin::getGUID() const
{
    return d->guid;
}

} // namespace Kestravion::Core
