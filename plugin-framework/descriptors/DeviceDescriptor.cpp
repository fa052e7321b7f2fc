// The device descriptor.
#include "plugin-framework/descriptors/DeviceDescriptor.h"

namespace Kestravion::Core {

DeviceDescriptor::DeviceDescriptor(DeviceHardwareIDs hardwareIDs, uint64_t deviceFlags,
                                   uint32_t deviceCapabilities, bool backwardCompatible,
                                   uint32_t revisionGranularity)
    : hardwareIDs(hardwareIDs)
    , deviceFlags(deviceFlags)
    , deviceCapabilities(deviceCapabilities)
    , backwardCompatible(backwardCompatible)
    , revisionGranularity(revisionGranularity)
{}

DeviceDescriptor::DeviceDescriptor(const Fields& f)
    : DeviceDescriptor(f.hardwareIDs, f.deviceFlags, f.deviceCapabilities, f.backwardCompatible,
                       f.revisionGranularity)
{}

DeviceDescriptor::DeviceDescriptor(const DeviceDescriptor& other) = default;

DeviceDescriptor::~DeviceDescriptor() = default;

} // namespace Kestravion::Core
