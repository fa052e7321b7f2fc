// The enumerator base class: its thread, its queue and store, and its access to the selected descriptor.
#include "plugin-framework/interfaces/EnumeratorInterface.h"

#include "foundation/threads/Mutex.h"
#include "foundation/threads/Thread.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

namespace Kestravion::IO {

class EnumeratorInterface::EnumeratorInterfacePrivate
{
public:
    EventQueue* queue = nullptr;
    std::unique_ptr<Core::DescriptorStore> store;
    std::unique_ptr<Utils::Threading::Thread> thread KESTRAVION_GUARDED_BY(mutex);
    Utils::Threading::Mutex mutex;

    // The store, which the descriptor queries need: before initialize and after dispose there is none.
    Core::DescriptorStore& requireStore() const
    {
        if (!store)
            throw Kestravion::Plugin::InvalidOperationPluginException(
                    "the enumerator has no descriptor store");
        return *store;
    }
};

EnumeratorInterface::EnumeratorInterface(GUID guid)
    : Core::Plugin(IMPL_TYPE_ENUMERATOR, guid)
    , d(std::make_unique<EnumeratorInterfacePrivate>())
{}

EnumeratorInterface::~EnumeratorInterface() = default;

void EnumeratorInterface::initialize(EventQueue* queue, Core::DescriptorStore* store)
{
    d->queue = queue;
    d->store.reset(store);
}

void EnumeratorInterface::dispose()
{
    {
        Utils::Threading::AutoLock lock(d->mutex);
        // The Thread's destructor asks a started run to exit (which calls exit() here) and joins the worker.
        d->thread.reset();
    }
    d->queue = nullptr;
    d->store.reset();
}

void EnumeratorInterface::execute()
{
    Utils::Threading::AutoLock lock(d->mutex);
    if (d->thread) {
        d->thread.reset();
        // Ending the earlier thread raised an exit request that the new run must not see.
        Utils::Threading::Runnable::leave();
    }
    d->thread = std::make_unique<Utils::Threading::Thread>(static_cast<Utils::Threading::Runnable*>(this),
                                                           static_cast<void*>(this), "DeviceEnumerator");
    d->thread->start(true);
}

void EnumeratorInterface::exit()
{
    Utils::Threading::Runnable::exit();
    interruptMonitoring();
}

EnumeratorInterface::EventQueue* EnumeratorInterface::getEventQueue() const
{
    return d->queue;
}

Core::DescriptorStore* EnumeratorInterface::getDescriptorStore() const
{
    return d->store.get();
}

bool EnumeratorInterface::selectNodeDescriptor(Core::NodeEvent* event, Core::Profile profile)
{
    return d->requireStore().selectNodeDescriptor(event->hardwareIds, profile);
}

void EnumeratorInterface::fillEvent(Core::NodeEvent* event) const
{
    const Core::DescriptorStore& store = d->requireStore();
    event->nodeType = store.getType();
    event->maxParentLevel = store.getMaxParentLevel();
    event->model = store.getModel();
    event->implementationId = store.getModel2();
}

int32_t EnumeratorInterface::getNodeType() const
{
    return d->requireStore().getType();
}

uint64_t EnumeratorInterface::getNodeFlags() const
{
    const Core::DescriptorStore& store = d->requireStore();
    switch (store.getType()) {
    case Core::NodeDescriptor::TYPE_DEPTH:
        return store.getDepthFlags();
    case Core::NodeDescriptor::TYPE_COLOR:
        return store.getColorFlags();
    default:
        return 0;
    }
}

} // namespace Kestravion::IO
