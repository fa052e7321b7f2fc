// The descriptor store plug-in: the camera database, built afresh from the descriptor tables on every call.
#include "plugins/descriptor-store/DescriptorStore.h"

#include "plugin-framework/PluginExport.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/DescriptorBuilders.h"
#include "plugins/descriptor-store/DeviceTable.h"

namespace Kestravion::Plugin {

// The base receives the same GUID constant that the plug-in registration below uses, so both
// change together.
DescriptorStore::DescriptorStore()
    : DescriptorStoreInterface(descriptorStoreGUID)
{}

DescriptorStore::~DescriptorStore() = default;

void DescriptorStore::getNodeDescriptors(std::vector<Utils::SmartPtr<Core::NodeDescriptor>>& descriptors)
{
    // Records follow call-order sequence; the null test must precede the dereference, since an
    // entry may carry no row.
    for (const CallOrderEntry& entry : callOrder()) {
        if (entry.row)
            descriptors.push_back(buildNodeDescriptor(*this, *entry.row));
    }
}

void DescriptorStore::getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors)
{
    // No row is filtered or merged, so a completed call adds 38 records behind whatever the list
    // already held.
    for (const Core::DeviceDescriptor::Fields& row : deviceTable)
        descriptors.push_back(buildDeviceDescriptor(*this, row));
}

} // namespace Kestravion::Plugin

// Stands outside the namespace, hence the fully qualified names.
KESTRAVION_PLUGIN(Kestravion::Plugin::DescriptorStore, Kestravion::Plugin::descriptorStoreGUID,
                  Kestravion::IMPL_TYPE_DESCRIPTOR_STORE)
