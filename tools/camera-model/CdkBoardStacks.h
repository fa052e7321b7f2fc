// The board stacks of the emulated CDK cameras: board models whose memories the image writer filled.
#pragma once

#include "camera-model/CdkBoardModel.h"

#include <memory>

namespace Kestravion::CameraModel {

// QVGA_D and QVGA_A: the boards each interpreter library accepts; FOREIGN: a controller board neither
// accepts. Every stack: USB firmware 6, TFC firmware, an empty intrinsics table, the serial number "cdk0001"
// and one stored configuration "stored" (QVGA at 30 frames a second, region 0, 0, 160 x 120).
enum class CdkStack
{
    QVGA_D,
    QVGA_A,
    FOREIGN,
};

std::unique_ptr<CdkBoardModel> makeCdkBoard(CdkStack stack);

} // namespace Kestravion::CameraModel
