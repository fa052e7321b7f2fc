// The property tables of Context and Device.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/Device.h>

#include "types/PropertyTables.h"

#include <tuple>

namespace Kestravion {

template <>
struct PropertyTable<Context>
{
    static constexpr auto rows = std::tuple{
            readOnly("registeredNodes", &Context::getRegisteredNodes),
            readOnly("devices", &Context::getDevices),
    };
};

// "serialNumber" is Device's own: a device is not a node and repeats none of Node's rows.
template <>
struct PropertyTable<Device>
{
    using C = Device;
    static constexpr auto rows = std::tuple{
            readOnly("serialNumber", &C::getSerialNumber),
            readOnly("model", &C::getModel),
            readOnly("tofControllerVersion", &C::getTofControllerVersion),
            readOnly("usbBackendVersion", &C::getUsbBackendVersion),
            readOnly("overheating", &C::getOverheating),
            readOnly("overheated", &C::getOverheated),
            readOnly("capabilities", &C::getCapabilities),
            readOnly("nodes", &C::getNodes),
            readOnly("stereoCameraParameters", &C::getStereoCameraParameters),
    };
};

} // namespace Kestravion
