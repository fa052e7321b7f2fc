// The emulated CDK board: its model's vendor requests, memories and controller-firmware upload, and raw
// depth frames of the scene, measured as its sensor is programmed, on the board's frame endpoint.
#pragma once

#include "camera-model/CdkBoardModel.h"
#include "camera-model/CdkBoardStacks.h"
#include "camera-model/MeasuringCamera.h"
#include "camera-model/frames/DepthScene.h"
#include "emulation/MeasuredDepthRings.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace Kestravion::Emulation {

// The board's sensor sends QVGA frames of four bytes a pixel (I8IQ) of the bare plane of the emulated scene
// through its board's lens (CameraModel::cdkBoardLens), at the modulation its PLL runs and at the rate its
// frame period makes (CameraModel::CdkSensorModel::measurement), and only while its stream is enabled: an
// empty transfer otherwise. A sensor whose PLL makes no frequency sends frames without echo. A transfer of
// another length than the frame's (a region of interest, a raw output mode of more bytes a pixel) gets the
// frame repeated or cut to its length; a dealiasing mode is not measured as such, its frames are the
// modulation frequency's.
//
// Threads: none of its own; the usbdevfs node's board mutex guards it.
class CdkCameraBoard final : public CameraModel::MeasuringCamera
{
public:
    explicit CdkCameraBoard(CameraModel::CdkStack stack);

    // The contracts of CdkBoardModel's.
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length);
    // The next frame, repeated or cut to the transfer's length; 0 (an empty transfer) while the sensor does
    // not stream or for a frame it cannot make, -1 for another endpoint.
    int bulkIn(uint8_t endpoint, uint8_t* data, int length);

    // The length of a frame of the sensor's programming; 30 frames a second for a clock of 0.
    std::chrono::microseconds framePeriod() const;

    // The modulation and lens the sensor measures with now; rawFourCC is not looked at.
    uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const override;

private:
    std::unique_ptr<CameraModel::CdkBoardModel> m_model;
    MeasuredDepthRings m_rings;
    uint64_t m_frame = 0;
    bool m_failureTold = false;
};

} // namespace Kestravion::Emulation
