// The KV150 camera's FPGA reset line and ready handshake.
#include "camera-model/KV150CameraModel.h"

#include <utility>

namespace Kestravion::CameraModel {

KV150CameraModel::KV150CameraModel(std::chrono::milliseconds readyDelay, TimeSource now)
    : m_readyDelay(readyDelay)
    , m_now(std::move(now))
    , m_released(m_now() - readyDelay)
{
    setBridgeRegister(resetRegister, 0x01);
    bridgeRegisterFile().onWrite(resetRegister, [this](uint32_t value) { resetLineWritten(value); });
    controllerRegisterFile().onWrite(readyRegister,
                                     [this](uint32_t) { m_answered = m_released.has_value(); });
    controllerRegisterFile().onRead(readyRegister, [this](uint32_t stored) { return readyRead(stored); });
}

KV150CameraModel::~KV150CameraModel() = default;

bool KV150CameraModel::heldInReset() const
{
    const auto lock = guard();
    return !m_released;
}

void KV150CameraModel::resetLineWritten(uint32_t value)
{
    if (!(value & 0x01)) {
        m_released.reset();
        m_answered = false;
        controllerRegisterFile().set(readyRegister, 0);
    } else if (!m_released) {
        m_released = m_now();
    }
}

uint32_t KV150CameraModel::readyRead(uint32_t stored) const
{
    if (!m_released)
        return 0;
    if (m_answered)
        return stored;
    return m_now() - *m_released >= m_readyDelay ? readyValue : 0;
}

} // namespace Kestravion::CameraModel
