// The descriptor lookups: how a camera function and a camera are matched to their descriptors.
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <algorithm>

namespace Kestravion::Core {

namespace {

// Whether a descriptor at revision candidate, with that granularity, lies in the revision group of revision
// and not after it. A granularity of 0 would divide by zero: such a descriptor forms groups of one revision,
// as a granularity of 1 does.
bool servesRevision(uint32_t candidate, uint32_t granularity, uint32_t revision)
{
    const uint32_t group = std::max(granularity, 1U);
    return candidate <= revision && candidate / group == revision / group;
}

bool sameFunction(const HardwareIDs& descriptor, const HardwareIDs& ids)
{
    return descriptor.vendorId == ids.vendorId && descriptor.productId == ids.productId &&
           descriptor.interface == ids.interface;
}

bool sameProduct(const DeviceHardwareIDs& descriptor, const DeviceHardwareIDs& ids)
{
    return descriptor.vendorId == ids.vendorId && descriptor.productId == ids.productId;
}

// The greatest revision among the candidates of table, the first of equals; null for none.
template <typename Table, typename IsCandidate>
auto greatestRevision(const Table& table, IsCandidate isCandidate) -> decltype(table.front().get())
{
    decltype(table.front().get()) best = nullptr;
    for (const auto& descriptor : table) {
        if (isCandidate(*descriptor) &&
            (!best || descriptor->hardwareIDs.revision > best->hardwareIDs.revision))
            best = descriptor.get();
    }
    return best;
}

} // namespace

bool DescriptorStore::selectNodeDescriptor(const HardwareIDs& ids, Profile profile)
{
    const NodeDescriptor* found = nullptr;
    const NodeTable& nodes = m_tables->nodes;
    const auto exact = std::find_if(nodes.begin(), nodes.end(), [&ids](const auto& d) {
        return d->type != NodeDescriptor::TYPE_UNSUPPORTED && d->hardwareIDs == ids;
    });
    if (exact != nodes.end())
        found = exact->get();
    if (!found)
        found = findBackwardCompatibleDescriptor(ids);
    if (!found)
        found = findUnsupportedDescriptor({ids.vendorId, ids.productId, 0, ids.interface});

    setNodeDescriptor(found);
    if (!found)
        return false;
    setProfile(profile);
    return true;
}

bool DescriptorStore::selectDeviceDescriptor(const DeviceHardwareIDs& ids)
{
    const DeviceDescriptor* found = nullptr;
    const DeviceTable& devices = m_tables->devices;
    const auto exact = std::find_if(devices.begin(), devices.end(),
                                    [&ids](const auto& d) { return d->hardwareIDs == ids; });
    if (exact != devices.end()) {
        found = exact->get();
    } else if (std::any_of(devices.begin(), devices.end(),
                           [&ids](const auto& d) { return sameProduct(d->hardwareIDs, ids); })) {
        found = findBackwardCompatibleDescriptor(ids);
    }
    setDeviceDescriptor(found);
    return found != nullptr;
}

const NodeDescriptor* DescriptorStore::findBackwardCompatibleDescriptor(HardwareIDs ids) const
{
    return greatestRevision(m_tables->nodes, [&ids](const NodeDescriptor& d) {
        return d.type != NodeDescriptor::TYPE_UNSUPPORTED && d.backwardCompatible &&
               sameFunction(d.hardwareIDs, ids) &&
               servesRevision(d.hardwareIDs.revision, d.revisionGranularity, ids.revision);
    });
}

const DeviceDescriptor* DescriptorStore::findBackwardCompatibleDescriptor(DeviceHardwareIDs ids) const
{
    return greatestRevision(m_tables->devices, [&ids](const DeviceDescriptor& d) {
        return d.backwardCompatible && sameProduct(d.hardwareIDs, ids) &&
               servesRevision(d.hardwareIDs.revision, d.revisionGranularity, ids.revision);
    });
}

const NodeDescriptor* DescriptorStore::findUnsupportedDescriptor(HardwareIDs ids) const
{
    const NodeTable& nodes = m_tables->nodes;
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&ids](const auto& d) {
        return d->type == NodeDescriptor::TYPE_UNSUPPORTED && sameFunction(d->hardwareIDs, ids);
    });
    return found != nodes.end() ? found->get() : nullptr;
}

} // namespace Kestravion::Core
