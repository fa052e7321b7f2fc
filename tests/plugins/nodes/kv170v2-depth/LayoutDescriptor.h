// The depth descriptor of the KV1xx ROM layout tests and fuzz target: where it puts the ROM elements, its
// temperature sensors and its image-registration defaults.
#pragma once

#include "plugin-framework/descriptors/DepthNodeDescriptor.h"

namespace Kestravion::Test {

// Where the descriptor puts the elements (id, address, size).
struct LayoutElements
{
    static constexpr Core::ROMElement phase{0x0100, 16};
    static constexpr Core::ROMElement productionId{0x0200, 64};
    static constexpr Core::ROMElement serialNumber{0x0300, 64};
    static constexpr Core::ROMElement accelerometer{0x0400, 12};
    static constexpr Core::ROMElement temperatureCalibration{0x0500, 48};
    static constexpr Core::ROMElement temperatureCompensation{0x0600, 64};
    static constexpr Core::ROMElement diagnostic0{0x0700, 16};
    static constexpr Core::ROMElement diagnostic1{0x0800, 16};
    static constexpr Core::ROMElement prvNumber{0x0900, 2};
};

// The map of those elements; element 7 only when asked for.
inline Core::DepthNodeDescriptor::ROMElementMap layoutElements(bool withCompensationElement)
{
    Core::DepthNodeDescriptor::ROMElementMap elements{
            {0, LayoutElements::phase},
            {3, LayoutElements::productionId},
            {4, LayoutElements::serialNumber},
            {5, LayoutElements::accelerometer},
            {6, LayoutElements::temperatureCalibration},
            {8, LayoutElements::diagnostic0},
            {9, LayoutElements::diagnostic1},
            {12, LayoutElements::prvNumber},
    };
    if (withCompensationElement)
        elements.emplace(7, LayoutElements::temperatureCompensation);
    return elements;
}

// A KV1xx depth descriptor with those elements and sensors 10-13; with defaults, the colour intrinsics (fx
// 500), depth intrinsics (fx 200) and extrinsics (a translation of 25 mm).
inline Core::DepthNodeDescriptor layoutDescriptor(const Core::DepthNodeDescriptor::ROMElementMap& elements,
                                                  bool withDefaults)
{
    Core::DepthNodeDescriptor descriptor(
            {.node = {.vendorId = 0x7E57, .productId = 0x0170, .revision = 1107, .interface = 0},
             .romElements = elements,
             .sensorNames = Core::DepthNodeDescriptor::SensorNameMap{{10, "Temperature Sensor A"},
                                                                     {11, "Temperature Sensor B"},
                                                                     {12, "Temperature Sensor C"},
                                                                     {13, "Temperature Sensor D"}}});
    if (withDefaults) {
        CameraIntrinsics color{FRAME_FORMAT_VGA, {}};
        color.parameters.fx = 500.0F;
        CameraIntrinsics depth{FRAME_FORMAT_QVGA, {}};
        depth.parameters.fx = 200.0F;
        descriptor.colorIntrinsics.emplace({color});
        descriptor.depthIntrinsics.emplace({depth});
        ExtrinsicParametersInternal extrinsics;
        extrinsics.T1 = 25.0F;
        descriptor.extrinsics = extrinsics;
    }
    return descriptor;
}

} // namespace Kestravion::Test
