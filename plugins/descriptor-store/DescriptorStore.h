// The descriptor store plug-in: the camera database, built afresh from the descriptor tables on every call.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"

#include <vector>

namespace Kestravion::Plugin {

inline constexpr GUID descriptorStoreGUID = findImplTypeRegistryEntry("DESCRIPTOR_STORE").guid;

// Holds no state, opens no file and starts no thread: each call appends new records, built from the rows the
// call-order table names (positions whose table has not landed are skipped) and from the device table, so
// two calls append equal but distinct records. Any thread; the host calls each operation once, under its own
// lock. Nothing is caught: a builder that throws leaves the records appended so far in the list.
class DescriptorStore : public Core::DescriptorStoreInterface
{
public:
    DescriptorStore();
    ~DescriptorStore() override;

    void getNodeDescriptors(std::vector<Utils::SmartPtr<Core::NodeDescriptor>>& descriptors) override;
    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors) override;
};

} // namespace Kestravion::Plugin
