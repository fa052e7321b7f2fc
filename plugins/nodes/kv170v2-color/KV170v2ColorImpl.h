// The KV170v2 colour node: a start that proves frames flow, and exposure steps translated to absolute values.
#pragma once

#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"

#include <vector>

namespace Kestravion::IO {
class VideoDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

// Works only through the node's video device proxy. Exposure values reach it as steps (n for 2^n seconds)
// and are sent as the 100 µs units of an absolute exposure control, unless the node descriptor's back end
// takes steps itself; which of the two is decided once per process, by the first node that asks.
//
// Threads: the colour node server calls the operations from its threads. m_lock serialises startStreaming,
// stopStreaming, setCameraControl, getCameraControlRanges and getConfigurations of one node (a start holds it
// for up to three attempts); getDefaultConfiguration and getDefaultCameraControls only read the descriptor
// store and take no lock. The proxy runs every request on the "AVDeviceProxyThread" except readBuffer and
// the per-thread set-up, which run on the caller's thread.
class KV170v2ColorImpl : public Core::ColorNodeInterface
{
public:
    KV170v2ColorImpl();
    ~KV170v2ColorImpl() override;

    // Opens the device, then up to three attempts of (up to three enables, up to fifteen reads); returns once
    // a frame was read, with the streaming left enabled. Throws StreamingPluginException "failed to get color
    // streaming data after starting device" when no attempt delivered a frame (streaming disabled, device
    // closed), and the last failure's kind after three failed enables of one attempt.
    void startStreaming(ConfigurationPtr configuration, CameraControls controls) override
            KESTRAVION_EXCLUDES(m_lock);
    // Stops streaming and closes the device.
    void stopStreaming() override KESTRAVION_EXCLUDES(m_lock);
    ConfigurationPtr getDefaultConfiguration() override;
    // The device's configurations that the descriptor lists.
    std::vector<ConfigurationPtr> getConfigurations() override KESTRAVION_EXCLUDES(m_lock);
    // Exposure (control 7) gets its mode mapped (Manual to ShutterPriority, AperturePriority to Auto) and its
    // step converted; other controls pass unchanged.
    void setCameraControl(IO::CameraControlsEnum control, IO::CameraControlValue value) override
            KESTRAVION_EXCLUDES(m_lock);
    // All ten records the control flags request, with the exposure range given in steps.
    CameraControlRanges getCameraControlRanges() override KESTRAVION_EXCLUDES(m_lock);
    CameraControls getDefaultCameraControls() override;

    // The exposure table's translations; a value outside the table gives the first entry's (156, -6).
    static int stepToAbsolute(int step);
    static int absoluteToStep(int absolute);

private:
    // One attempt of the start: enables, reads, and the exposure settings after each read; the last read's
    // result (1 a frame arrived).
    int startAttempt(IO::VideoDeviceProxy& proxy, const ConfigurationPtr& configuration,
                     const CameraControls& controls, bool autoExposure, std::vector<unsigned char>& frame)
            KESTRAVION_REQUIRES(m_lock);
    bool takesAbsoluteValues() const;

    Utils::Threading::Mutex m_lock;
};

} // namespace Kestravion::Plugin
