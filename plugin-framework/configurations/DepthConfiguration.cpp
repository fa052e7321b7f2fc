// The configuration of a depth stream with its camera mode and processing settings.
#include "plugin-framework/configurations/DepthConfiguration.h"

#include "foundation/counting/MakeCounted.h"

#include <string>
#include <utility>

namespace Kestravion {

DepthConfiguration::DepthConfiguration()
    : DepthBaseConfiguration(CONFIGURATION_TYPE_DEPTH)
{
    // The base constructor left the name empty; this builds it from the values the members start
    // with.
    updateConfigName();
}

DepthConfiguration::DepthConfiguration(FrameFormat frameFormat, int framerate, CameraMode cameraMode,
                                       bool saturation, FourCC fourCC, uint16_t sectionUID,
                                       int16_t phaseDelayOffset)
    : DepthBaseConfiguration(frameFormat, framerate, fourCC, sectionUID, phaseDelayOffset, std::string(),
                             CONFIGURATION_TYPE_DEPTH)
    , m_cameraMode(cameraMode)
    , m_saturation(saturation)
{
    // Has to wait for the body, because the base is constructed before m_cameraMode and
    // m_saturation. Dealiasing and the accumulation count are not parameters, yet their starting
    // values enter the name too.
    updateConfigName();
}

// The name arrives through the base classes, and the commands are cloned there. A field added to
// this class must be added to this list as well, or clone() silently loses it.
DepthConfiguration::DepthConfiguration(const DepthConfiguration* other)
    : DepthBaseConfiguration(other)
    , m_cameraMode(other->m_cameraMode)
    , m_saturation(other->m_saturation)
    , m_autoswitch(other->m_autoswitch)
    , m_dealiasing(other->m_dealiasing)
    , m_frameAccumulationCount(other->m_frameAccumulationCount)
    , m_modulationFrequency1(other->m_modulationFrequency1)
    , m_modulationFrequency2(other->m_modulationFrequency2)
{}

DepthConfiguration::~DepthConfiguration() = default;

void DepthConfiguration::setFrameFormat(FrameFormat frameFormat)
{
    // Store first, rename second: updateConfigName reads the format back through getFrameFormat,
    // so the reverse order would leave the old format in the name.
    DepthBaseConfiguration::setFrameFormat(frameFormat);
    updateConfigName();
}

void DepthConfiguration::setFramerate(int framerate)
{
    DepthBaseConfiguration::setFramerate(framerate);
    updateConfigName();
}

void DepthConfiguration::setCameraMode(CameraMode cameraMode)
{
    m_cameraMode = cameraMode;
    updateConfigName();
}

void DepthConfiguration::setSaturation(bool saturation)
{
    m_saturation = saturation;
    updateConfigName();
}

// Dealiasing is part of the name, so changing it makes this configuration unequal to an otherwise
// identical one.
void DepthConfiguration::setDealiasing(bool dealiasing)
{
    m_dealiasing = dealiasing;
    updateConfigName();
}

void DepthConfiguration::setFrameAccumulationCount(int count)
{
    m_frameAccumulationCount = count;
    updateConfigName();
}

// No rename here: the frequencies are not in the name, so configurations that differ only in them
// still compare equal.
void DepthConfiguration::setModulationFrequencies(float frequency1, float frequency2)
{
    m_modulationFrequency1 = frequency1;
    m_modulationFrequency2 = frequency2;
}

// Called through a DepthBaseConfiguration pointer, this still copies the whole object, camera mode
// and processing settings included.
DepthConfiguration* DepthConfiguration::clone() const
{
    return Utils::makeCounted<DepthConfiguration>(this).detach();
}

// The letters between the numbers keep neighbouring values apart: rate 1 with mode 11 gives
// "FR1CM11", rate 11 with mode 1 gives "FR11CM1".
void DepthConfiguration::updateConfigName()
{
    // Built by hand rather than by Utils::Format: a depth node renames a clone for every frame that reports
    // its configuration.
    std::string name = "DEFF";
    name += std::to_string(static_cast<int>(getFrameFormat()));
    name += "FR";
    name += std::to_string(getFramerate());
    name += "CM";
    name += std::to_string(static_cast<int>(m_cameraMode));
    name += "S";
    name += std::to_string(static_cast<int>(m_saturation));
    name += "D";
    name += std::to_string(static_cast<int>(m_dealiasing));
    name += "A";
    name += std::to_string(m_frameAccumulationCount);
    // With saturation on, dealiasing off and an accumulation count of 1, the name ends in
    // "S1D0A1".
    setName(std::move(name));
}

} // namespace Kestravion
