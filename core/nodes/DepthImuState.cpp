// A depth node's IMU state: firmware version, LED colours and button states under one lock.
#include "core/nodes/DepthImuState.h"

#include <algorithm>
#include <utility>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

DepthImuState::DepthImuState()
{
    AutoLock lock(m_lock);
    m_buttons.assign(buttonCount, Meta::ButtonData{});
}

std::uint32_t DepthImuState::firmwareVersion()
{
    AutoLock lock(m_lock);
    return m_firmwareVersion;
}

bool DepthImuState::setFirmwareVersion(std::uint32_t version)
{
    AutoLock lock(m_lock);
    if (m_firmwareVersion == version)
        return false;
    m_firmwareVersion = version;
    return true;
}

std::vector<std::uint32_t> DepthImuState::ledsColor()
{
    AutoLock lock(m_lock);
    return m_ledsColor;
}

void DepthImuState::setLedCount(std::size_t count)
{
    AutoLock lock(m_lock);
    m_ledsColor.resize(count, 0);
}

bool DepthImuState::setLedsColor(const std::vector<std::uint32_t>& colors)
{
    AutoLock lock(m_lock);
    if (colors == m_ledsColor)
        return false;
    const std::size_t common = std::min(colors.size(), m_ledsColor.size());
    std::copy_n(colors.begin(), common, m_ledsColor.begin());
    return true;
}

std::vector<ButtonEventDataServer::Change> DepthImuState::updateButtons(std::vector<Meta::ButtonData> buttons)
{
    AutoLock lock(m_lock);
    if (buttons == m_buttons)
        return {};
    std::vector<ButtonEventDataServer::Change> changes =
            ButtonEventDataServer::changesBetween(m_buttons, buttons);
    m_buttons = std::move(buttons);
    return changes;
}

} // namespace Kestravion::Core
