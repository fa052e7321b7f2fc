// The board stacks of the emulated CDK cameras: board models whose memories the image writer filled.
#pragma once

#include "camera-model/CdkBoardModel.h"

#include <memory>

namespace Kestravion::CameraModel {

// QVGA_D and QVGA_A: the boards each interpreter library accepts; FOREIGN: a controller board neither
// accepts. Every stack: USB firmware 6, TFC firmware, the sensor board's lens (cdkBoardLens) in its
// intrinsics table, the serial number "cdk0001" and one stored configuration "stored", as storing the
// sensor's whole state makes one: QVGA at 30 frames a second over the whole 320 x 240 frame, 4 micro-frames,
// raw output mode 1, dealiasing off, modulation at cdkStoredModulationMHz, phase offsets 0.
enum class CdkStack
{
    QVGA_D,
    QVGA_A,
    FOREIGN,
};

// The lens of every stack's QVGA frames, as its sensor board's memory holds it (k1, k2, p1, p2, k3 all 0).
struct CdkLens
{
    float focalLengthX;
    float focalLengthY;
    float principalPointX;
    float principalPointY;
};
inline constexpr CdkLens cdkBoardLens{200.0F, 201.5F, 161.0F, 118.5F};
inline constexpr float cdkStoredModulationMHz = 20.0F;

std::unique_ptr<CdkBoardModel> makeCdkBoard(CdkStack stack);

} // namespace Kestravion::CameraModel
