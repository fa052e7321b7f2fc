// The emulated CDK board: the CDK board model with the frames its sensor measures.
#include "emulation/preload/CdkCameraBoard.h"

#include "camera-model/frames/RawDepthFrames.h"
#include "emulation/EmulatedScene.h"
#include "emulation/RingImage.h"
#include "plugin-framework/configurations/FourCC.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace Kestravion::Emulation {
namespace {

constexpr int sensorWidth = 320;
constexpr int sensorHeight = 240;
constexpr uint32_t i8iq = Core::FOURCC_I8IQ;
constexpr auto unprogrammedPeriod = std::chrono::microseconds(1000000 / 30);

} // namespace

CdkCameraBoard::CdkCameraBoard(CameraModel::CdkStack stack)
    : m_model(CameraModel::makeCdkBoard(stack))
{}

int CdkCameraBoard::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                            uint8_t* data, uint16_t length)
{
    const int result = m_model->control(requestType, request, value, index, data, length);
    // The model keeps every request and transfer for the suites that look at them; a long run's starts
    // would grow them without end.
    m_model->clearRequests();
    m_model->sensor().clearTransfers();
    return result;
}

int CdkCameraBoard::bulkOut(uint8_t endpoint, const uint8_t* data, int length)
{
    return m_model->bulkOut(endpoint, data, length);
}

uint32_t CdkCameraBoard::measureScene(uint32_t, Test::DepthScene& scene) const
{
    const float modulation = m_model->sensor().measurement().modulationMHz;
    scene.width = sensorWidth;
    scene.height = sensorHeight;
    scene.frequency1 = modulation;
    // Light and pixels modulated at no frequency correlate to nothing.
    if (!std::isfinite(modulation) || modulation <= 0.0F) {
        scene.amplitude = 0;
        scene.frequency1 = 1.0F;
    }
    seeThrough(CameraModel::cdkBoardLens, scene);
    return i8iq;
}

int CdkCameraBoard::bulkIn(uint8_t endpoint, uint8_t* data, int length)
{
    if ((endpoint | 0x80) != CameraModel::CdkBoardModel::frameEndpoint || length < 0 || (length > 0 && !data))
        return -1;
    if (length == 0 || !m_model->sensor().measurement().streaming)
        return 0;
    try {
        Test::DepthScene scene = barePlane();
        scene.width = sensorWidth;
        scene.height = sensorHeight;
        const RingImage& ring = m_rings.ring(
                *this, scene, i8iq, Test::rawDepthFrameSize(Core::FOURCC_I8IQ, sensorWidth, sensorHeight));
        fillRingTransfer(ring, m_frame++, data, static_cast<std::size_t>(length));
        return length;
    } catch (const std::exception& failure) {
        // A frame the board cannot make goes out empty, as no frame.
        if (!m_failureTold)
            std::fprintf(stderr, "emulated CDK board: no depth frames: %s\n", failure.what());
        m_failureTold = true;
        return 0;
    }
}

std::chrono::microseconds CdkCameraBoard::framePeriod() const
{
    const uint64_t micros = m_model->sensor().measurement().framePeriodMicros;
    return micros > 0 ? std::chrono::microseconds(micros) : unprogrammedPeriod;
}

} // namespace Kestravion::Emulation
