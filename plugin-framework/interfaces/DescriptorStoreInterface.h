// The base class of descriptor-store plug-ins, which hand the camera database to the descriptor store host.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <vector>

namespace Kestravion::Core {

// Kind 8. The host (DescriptorStore) creates every descriptor-store plug-in once, when the first
// DescriptorStore is made, asks it for its two lists under DescriptorStore's lock and keeps the object until
// the tables go; it calls neither initialize() nor dispose().
class DescriptorStoreInterface : public Plugin
{
public:
    static ImplType getImplType() { return IMPL_TYPE_DESCRIPTOR_STORE; }

    ~DescriptorStoreInterface() override;

    // Append every node (device) descriptor of the store, in its fixed order, each wrapped with
    // makeSmartPtr so that it keeps the plug-in's code loaded.
    virtual void getNodeDescriptors(std::vector<Utils::SmartPtr<NodeDescriptor>>& descriptors) = 0;
    virtual void getDeviceDescriptors(std::vector<Utils::SmartPtr<DeviceDescriptor>>& descriptors) = 0;
    // Do nothing unless overridden.
    virtual void initialize();
    virtual void dispose();

protected:
    explicit DescriptorStoreInterface(GUID guid);
};

} // namespace Kestravion::Core
