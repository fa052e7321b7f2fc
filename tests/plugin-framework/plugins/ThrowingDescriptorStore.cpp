// A test descriptor-store plug-in that fails while the tables load, when the test asks it to.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginExport.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/interfaces/DescriptorStoreInterface.h"
#include "plugin-framework/plugins/TestDescriptors.h"
#include "plugin-framework/support/LifecycleRecord.h"

#include <cstdlib>
#include <string>

namespace Kestravion::Test::Descriptors {
namespace {

// Built when the loader runs the library's initialisers and destroyed when it closes the library,
// so the record brackets the object's own events: load, construct, destroy, unload.
const LibraryLifetime lifetime("ThrowingDescriptorStore");

// The list operation that throws now: "node", "device" or none.
std::string failingList()
{
    // Read afresh on each call rather than kept, so a test can change the variable between two
    // table loads while the library stays loaded.
    const char* value = std::getenv(throwVariable);
    if (!value)
        return "";
    // Any set value other than "device" selects the node list, even an empty one: "1" gives
    // "node". To have neither list throw, a test must unset the variable, not blank it.
    return std::string(value) == "device" ? "device" : "node";
}

// Appends its one node and one device descriptor, then throws from the list the test chose.
class ThrowingDescriptorStore : public Core::DescriptorStoreInterface
{
public:
    ThrowingDescriptorStore()
        : DescriptorStoreInterface(throwingStoreGUID)
    {
        LifecycleRecord::append("construct ThrowingDescriptorStore");
    }

    // This destructor is code of the plug-in's library, so the last reference to the store must go
    // before the library is closed.
    ~ThrowingDescriptorStore() override { LifecycleRecord::append("destroy ThrowingDescriptorStore"); }

    void getNodeDescriptors(std::vector<Utils::SmartPtr<Core::NodeDescriptor>>& descriptors) override
    {
        // The device descriptor below takes its vendor, product and revision from the same key, so
        // the two tables describe the same hardware; the node adds the interface.
        const HardwareIDs& key = throwingStoreKey;
        descriptors.push_back(makeCounted<Core::DepthNodeDescriptor>(
                Core::DepthNodeDescriptor::Fields{.node = {.vendorId = key.vendorId,
                                                           .productId = key.productId,
                                                           .revision = key.revision,
                                                           .interface = key.interface,
                                                           .maxParentLevel = 1,
                                                           .model = 1,
                                                           .implementationID = {productGUID, "KV7E57"},
                                                           .nodeImplGUID = nodeGUID,
                                                           .avDeviceImplGUID = deviceGUID,
                                                           .revisionGranularity = 100},
                                                  .confidenceThresholdRange = confidenceRange}));
        // Thrown after the append, so the caller's vector already holds this node when the
        // exception arrives. A test can thus see whether a half-read table is dropped; throwing
        // first would leave nothing to drop.
        if (failingList() == "node")
            throw Kestravion::Plugin::IOPluginException("node table unreadable");
    }

    void getDeviceDescriptors(std::vector<Utils::SmartPtr<Core::DeviceDescriptor>>& descriptors) override
    {
        descriptors.push_back(makeCounted<Core::DeviceDescriptor>(Core::DeviceDescriptor::Fields{
                .hardwareIDs = {throwingStoreKey.vendorId, throwingStoreKey.productId,
                                throwingStoreKey.revision},
                .deviceCapabilities = 2,
                .revisionGranularity = 100}));
        // With "device" chosen, getNodeDescriptors returns normally, so the failure strikes a
        // store whose other list is good.
        if (failingList() == "device")
            throw Kestravion::Plugin::IOPluginException("device table unreadable");
    }
};

} // namespace
} // namespace Kestravion::Test::Descriptors

// Stands outside the namespaces, hence the full names; the class in the unnamed namespace is still
// reachable because this is the same source file. The GUID must stay the one the constructor
// passes to its base, or library and object would disagree about their identity.
KESTRAVION_PLUGIN(Kestravion::Test::Descriptors::ThrowingDescriptorStore,
                  Kestravion::Test::Descriptors::throwingStoreGUID, Kestravion::IMPL_TYPE_DESCRIPTOR_STORE)
