// The base class of descriptor-store plug-ins.
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"

namespace Kestravion::Core {

DescriptorStoreInterface::DescriptorStoreInterface(GUID guid)
    : Plugin(IMPL_TYPE_DESCRIPTOR_STORE, guid)
{}

DescriptorStoreInterface::~DescriptorStoreInterface() = default;

void DescriptorStoreInterface::initialize()
{}

void DescriptorStoreInterface::dispose()
{}

} // namespace Kestravion::Core
