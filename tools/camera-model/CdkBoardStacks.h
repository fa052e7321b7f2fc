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

// The lens of every stack's QVGA frames, as its sensor board's memory holds it: focal lengths and principal
// point in pixels, radial (k1, k2, k3) and tangential (p1, p2) distortion. No two fields alike, so that a
// field read from another's bytes shows.
struct CdkLens
{
    float focalLengthX;
    float focalLengthY;
    float principalPointX;
    float principalPointY;
    float k1;
    float k2;
    float k3;
    float p1;
    float p2;
};
inline constexpr CdkLens cdkBoardLens{.focalLengthX = 200.0F,
                                      .focalLengthY = 201.5F,
                                      .principalPointX = 161.0F,
                                      .principalPointY = 118.5F,
                                      .k1 = -0.11F,
                                      .k2 = 0.042F,
                                      .k3 = -0.0075F,
                                      .p1 = 0.0012F,
                                      .p2 = -0.0021F};
inline constexpr float cdkStoredModulationMHz = 20.0F;

std::unique_ptr<CdkBoardModel> makeCdkBoard(CdkStack stack);

} // namespace Kestravion::CameraModel
