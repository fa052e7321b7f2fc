// The depth-to-colour registration of a camera: depth and colour intrinsics per frame format and extrinsics.
#pragma once

#include "plugin-framework/descriptors/DescriptorValueRecords.h"
#include "rom/sections/ObjectSource.h"

#include <vector>

namespace Kestravion {

// What a depth node plug-in answers from getImageRegistrationCalibration; the default (empty lists,
// identity extrinsics) is the answer of a camera that has none. Each item carries where its value came
// from, which the ROM layouts of the plug-ins set; nothing here reads them. A plain value.
struct ImageRegistrationCalibration
{
    ROM::ObjectSource depthIntrinsicsSource = ROM::OBJECT_SOURCE_IMPLEMENTATION;
    std::vector<CameraIntrinsics> depthIntrinsics;
    ROM::ObjectSource colorIntrinsicsSource = ROM::OBJECT_SOURCE_IMPLEMENTATION;
    std::vector<CameraIntrinsics> colorIntrinsics;
    ROM::ObjectSource extrinsicsSource = ROM::OBJECT_SOURCE_IMPLEMENTATION;
    ExtrinsicParametersInternal extrinsics;
};

} // namespace Kestravion
