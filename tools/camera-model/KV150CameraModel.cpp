// The KV150 camera's FPGA reset line and ready handshake.
#include "camera-model/KV150CameraModel.h"

#include <utility>

namespace Kestravion::CameraModel {

KV150CameraModel::KV150CameraModel(std::chrono::milliseconds readyDelay, TimeSource now)
    : m_readyDelay(readyDelay)
    , m_now(std::move(now))
    , m_released(m_now() - readyDelay)
    , m_lineWritten(m_now())
{
    setBridgeRegister(resetRegister, 0x01);
    bridgeRegisterFile().onWrite(resetRegister, [this](uint32_t value) { resetLineWritten(value); });
    bridgeRegisterFile().onRead(resetRegister, [this](uint32_t stored) { return resetLineRead(stored); });
    controllerRegisterFile().onWrite(readyRegister,
                                     [this](uint32_t) { m_answered = m_released.has_value(); });
    controllerRegisterFile().onRead(readyRegister, [this](uint32_t stored) { return readyRead(stored); });
}

KV150CameraModel::~KV150CameraModel() = default;

bool KV150CameraModel::heldInReset()
{
    const auto lock = guard();
    settleLine();
    return !m_released;
}

void KV150CameraModel::setReadyBehaviour(KV150ReadyBehaviour behaviour)
{
    const auto lock = guard();
    m_readyBehaviour = behaviour;
}

void KV150CameraModel::setResetReadBackDelay(std::optional<std::chrono::milliseconds> delay)
{
    const auto lock = guard();
    m_readBackDelay = delay;
}

void KV150CameraModel::queueReadyReads(std::vector<uint16_t> values)
{
    const auto lock = guard();
    controllerRegisterFile().queueReads(readyRegister, std::vector<uint32_t>(values.begin(), values.end()));
}

std::vector<uint16_t> KV150CameraModel::readyWrites() const
{
    std::vector<uint16_t> values;
    for (const RegisterFile::Write& write : controllerRegisterWrites()) {
        if (write.address == readyRegister)
            values.push_back(static_cast<uint16_t>(write.value));
    }
    return values;
}

void KV150CameraModel::settleLine()
{
    if (!m_pendingLevel || !m_readBackDelay)
        return;
    const Clock::time_point settled = m_lineWritten + *m_readBackDelay;
    if (m_now() < settled)
        return;
    if (*m_pendingLevel == 0) {
        m_released.reset();
        m_answered = false;
        controllerRegisterFile().set(readyRegister, 0);
    } else if (!m_released) {
        m_released = settled;
    }
    m_lineLevel = *m_pendingLevel;
    m_pendingLevel.reset();
}

void KV150CameraModel::resetLineWritten(uint32_t value)
{
    settleLine();
    // A write of the level already on its way does not restart the delay; one of the line's present level
    // takes back a change still on its way.
    const uint32_t level = value & 0x01;
    if (level == m_lineLevel) {
        m_pendingLevel.reset();
    } else if (!m_pendingLevel) {
        m_pendingLevel = level;
        m_lineWritten = m_now();
    }
    settleLine();
}

uint32_t KV150CameraModel::resetLineRead(uint32_t stored)
{
    settleLine();
    return (stored & ~0x01U) | m_lineLevel;
}

uint32_t KV150CameraModel::readyRead(uint32_t stored)
{
    settleLine();
    if (!m_released || m_readyBehaviour == KV150ReadyBehaviour::Never)
        return 0;
    if (m_answered)
        return m_readyBehaviour == KV150ReadyBehaviour::WrongEcho ? stored ^ 0x0001 : stored;
    return m_now() - *m_released >= m_readyDelay ? readyValue : 0;
}

} // namespace Kestravion::CameraModel
