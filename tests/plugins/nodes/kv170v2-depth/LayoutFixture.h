// The fixture of the KV1xx ROM layout tests: a descriptor with the family's ROM elements and defaults, an
// EEPROM image written by the camera model's image maker, and the log.
#pragma once

#include "camera-model/KV1xxEEPROMImage.h"
#include "plugin-framework/DepthNodeDescriptor.h"
#include "plugin-framework/DescriptorStore.h"
#include "plugins/nodes/kv170v2-depth/ImageEEPROM.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

// The descriptor's default colour intrinsics (fx 500), depth intrinsics (fx 200) and extrinsics (a
// translation of 25 mm).
inline Core::DepthNodeDescriptor layoutDescriptor(bool withDefaults, bool withCompensationElement = true)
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

// A test writes the image, then builds the layout with load<Layout>(); the log holds only the layout's own
// lines (the exceptions' construction lines are left out).
class LayoutFixture : public testing::Test
{
protected:
    explicit LayoutFixture(bool withDefaults = true, bool withCompensationElement = true)
    {
        const Core::DepthNodeDescriptor descriptor = layoutDescriptor(withDefaults, withCompensationElement);
        store.setNodeDescriptor(&descriptor);
    }

    template <typename Layout, typename... Args>
    std::unique_ptr<Layout> load(Args... args)
    {
        eeprom.emplace(image.bytes());
        return std::make_unique<Layout>(args..., &store, &*eeprom);
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore store;
    CameraModel::KV1xxEEPROMImage image;
    std::optional<ImageEEPROM> eeprom;
};

} // namespace Kestravion::Test
