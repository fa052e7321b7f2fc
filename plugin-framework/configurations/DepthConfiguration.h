// The configuration of a depth stream with its camera mode and the settings of the depth processing.
#pragma once

#include "plugin-framework/configurations/DepthBaseConfiguration.h"

#include "include/Kestravion/EnumerationValues.h"

namespace Kestravion {

// Named "DEFF<frame format>FR<frame rate>CM<camera mode>S<saturation>D<dealiasing>A<accumulation count>",
// numbers in decimal and flags as 0 or 1; the setters of those six fields rename it, the others (autoswitch,
// modulation frequencies, and everything of the base but frame format and rate) leave the name alone.
// The camera mode is the depth node's (DepthNode::CameraMode of the public interface, the same type).
class DepthConfiguration : public DepthBaseConfiguration
{
public:
    using CameraMode = DepthNodeEnumerationValues::CameraMode;

    // Camera mode 0, every flag false, accumulation count 1, frequencies 0.
    DepthConfiguration();
    // Dealiasing and autoswitch false, accumulation count 1, frequencies 0.
    DepthConfiguration(FrameFormat frameFormat, int framerate, CameraMode cameraMode, bool saturation,
                       FourCC fourCC, uint16_t sectionUID, int16_t phaseDelayOffset);
    // A deep copy, the name included.
    explicit DepthConfiguration(const DepthConfiguration* other);
    ~DepthConfiguration() override;

    CameraMode getCameraMode() const { return m_cameraMode; }
    bool getSaturation() const { return m_saturation; }
    bool getAutoswitch() const { return m_autoswitch; }
    bool getDealiasing() const { return m_dealiasing; }
    int getFrameAccumulationCount() const { return m_frameAccumulationCount; }
    float getModulationFrequency1() const { return m_modulationFrequency1; }
    float getModulationFrequency2() const { return m_modulationFrequency2; }

    void setFrameFormat(FrameFormat frameFormat) override;
    void setFramerate(int framerate) override;
    void setCameraMode(CameraMode cameraMode);
    void setSaturation(bool saturation);
    void setDealiasing(bool dealiasing);
    void setFrameAccumulationCount(int count);
    // In MHz.
    void setModulationFrequencies(float frequency1, float frequency2);
    void setAutoswitch(bool autoswitch) { m_autoswitch = autoswitch; }

    DepthConfiguration* clone() const override;

private:
    void updateConfigName();

    CameraMode m_cameraMode = DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE;
    bool m_saturation = false;
    bool m_autoswitch = false;
    bool m_dealiasing = false;
    int m_frameAccumulationCount = 1;
    float m_modulationFrequency1 = 0.0F;
    float m_modulationFrequency2 = 0.0F;
};

} // namespace Kestravion
