// Core::DepthImuState, what a depth node knows of its camera's IMU: the firmware version and LED colours
// its frames report, and the buttons' last states.
#pragma once

#include "core/nodes/DepthSampleDataServer.h"
#include "foundation/threads/Mutex.h"
#include "rom/metadata/Metadata.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kestravion::Core {

// Written on the thread converting a frame (with the node's data-buffer lock held), on the "DeviceManager"
// thread (open) and read on the callers' threads. Its lock is a leaf: each operation takes it alone and
// calls out of none, so the node raises what a change announces after it returns.
class DepthImuState
{
public:
    // The camera reports five buttons; their first states count as released.
    static constexpr std::size_t buttonCount = 5;

    DepthImuState();
    DepthImuState(const DepthImuState&) = delete;
    DepthImuState& operator=(const DepthImuState&) = delete;

    std::uint32_t firmwareVersion();
    // True when version differs from the one stored, which it then replaces.
    bool setFirmwareVersion(std::uint32_t version);
    std::vector<std::uint32_t> ledsColor();
    // The descriptor's LED count: the stored list takes that length, new LEDs at 0.
    void setLedCount(std::size_t count);
    // False when colors equals the stored list; otherwise copies the colours of the LEDs both have, so the
    // stored list keeps the descriptor's length, and returns true.
    bool setLedsColor(const std::vector<std::uint32_t>& colors);
    // The presses and releases between the stored states and buttons (ButtonEventDataServer::changesBetween),
    // which then replace them; none when they are equal.
    std::vector<ButtonEventDataServer::Change> updateButtons(std::vector<Meta::ButtonData> buttons);

private:
    Utils::Threading::Mutex m_lock;
    std::vector<std::uint32_t> m_ledsColor KESTRAVION_GUARDED_BY(m_lock);
    std::uint32_t m_firmwareVersion KESTRAVION_GUARDED_BY(m_lock) = 0;
    std::vector<Meta::ButtonData> m_buttons KESTRAVION_GUARDED_BY(m_lock);
};

} // namespace Kestravion::Core
