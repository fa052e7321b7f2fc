// The range and configuration queries every colour node plug-in makes: the requested records from the
// descriptor's control flags, the device's answer, its fallbacks and the filter against the descriptor.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "plugin-framework/nodes/DeviceControlValues.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Core {
class DescriptorStore;
} // namespace Kestravion::Core

namespace Kestravion::IO {
class VideoDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

// Stateless; the caller serialises the calls on one node as it serialises its other proxy operations.
class ColorNodeQueries
{
public:
    using ConfigurationList = std::vector<Utils::SmartPtr<ColorConfiguration>>;

    // Whether the node asks the device for the gain record (control flag bit 12) or leaves it out.
    enum class GainRecord
    {
        Requested,
        LeftOut,
    };

    // A cleared result whose requested flags come from the 64-bit control flags: records 0-4 bits 0-4, white
    // balance bit 6 (auto bit 10), sharpness bit 7, exposure bit 8 (auto bit 9), exposure auto priority
    // bit 11, gain bit 12 when asked for. Bit 5, the power-line frequency, has no record.
    static CameraControlRanges requestedRanges(uint64_t controlFlags, GainRecord gain);

    // The requested records, opened, asked of the device and closed, then masked so that nothing unrequested
    // is reported available. A device without the query (NotSupported) leaves the records as requested; a
    // Configuration failure closes the device and is thrown again as such; any other failure passes on with
    // the device left open.
    static CameraControlRanges cameraControlRanges(IO::VideoDeviceProxy& proxy,
                                                   const Core::DescriptorStore& store, GainRecord gain);

    // The device's configurations that equal one of the descriptor's, in the device's order; the
    // descriptor's own when the device has no such query (NotSupported). Configuration and Streaming
    // failures close the device and are thrown again as their kind; others pass on.
    static ConfigurationList configurations(IO::VideoDeviceProxy& proxy, const Core::DescriptorStore& store);

    // The descriptor's default configuration (empty when it has none) and default camera controls.
    static Utils::SmartPtr<ColorConfiguration> defaultConfiguration(const Core::DescriptorStore& store);
    static CameraControls defaultCameraControls(const Core::DescriptorStore& store);
};

} // namespace Kestravion::Plugin
