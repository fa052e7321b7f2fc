// The configuration of a colour stream.
#include "plugin-framework/configurations/ColorConfiguration.h"

#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"

namespace Kestravion {

ColorConfiguration::ColorConfiguration()
    : ColorConfiguration(FRAME_FORMAT_UNKNOWN, 0, POWER_LINE_FREQUENCY_DISABLED, COMPRESSION_TYPE_YUY2)
{}

ColorConfiguration::ColorConfiguration(FrameFormat frameFormat, int framerate,
                                       PowerLineFrequency powerLineFrequency, CompressionType compressionType)
    : Configuration(CONFIGURATION_TYPE_COLOR, std::string())
    , m_frameFormat(frameFormat)
    , m_framerate(framerate)
    , m_powerLineFrequency(powerLineFrequency)
    , m_compressionType(compressionType)
{
    // Runs in the body, once all four members hold their values; the base could only be given an
    // empty name before that.
    updateConfigName();
}

// The name comes across with the base and is not rebuilt, so it matches other's name even where
// setName had replaced the generated one.
ColorConfiguration::ColorConfiguration(const ColorConfiguration* other)
    : Configuration(other)
    , m_frameFormat(other->m_frameFormat)
    , m_framerate(other->m_framerate)
    , m_powerLineFrequency(other->m_powerLineFrequency)
    , m_compressionType(other->m_compressionType)
{}

ColorConfiguration::~ColorConfiguration() = default;

void ColorConfiguration::setFrameFormat(FrameFormat frameFormat)
{
    m_frameFormat = frameFormat;
    updateConfigName();
}

void ColorConfiguration::setFramerate(int framerate)
{
    m_framerate = framerate;
    updateConfigName();
}

void ColorConfiguration::setPowerLineFrequency(PowerLineFrequency powerLineFrequency)
{
    m_powerLineFrequency = powerLineFrequency;
    updateConfigName();
}

void ColorConfiguration::setCompressionType(CompressionType compressionType)
{
    m_compressionType = compressionType;
    updateConfigName();
}

// other must not be null. Since setName can change a name without touching the fields, equal
// configurations may carry different names.
bool ColorConfiguration::isEqual(const ColorConfiguration* other) const
{
    return m_frameFormat == other->m_frameFormat && m_framerate == other->m_framerate &&
           m_powerLineFrequency == other->m_powerLineFrequency &&
           m_compressionType == other->m_compressionType;
}

// detach gives up the smart pointer's hold without dropping the count, so the caller has to take
// the reference over or the copy is never freed.
ColorConfiguration* ColorConfiguration::clone() const
{
    return Utils::makeCounted<ColorConfiguration>(this).detach();
}

void ColorConfiguration::updateConfigName()
{
    // The enumerations go in as their numeric values, so renumbering an enumerator changes the
    // names. A rate of 30 with MJPEG, which is 1, gives a name containing "FR30" and ending in
    // "COMP1".
    setName(Utils::Format("COFF%FR%PLF%COMP%") % static_cast<int>(m_frameFormat) % m_framerate %
            static_cast<int>(m_powerLineFrequency) % static_cast<int>(m_compressionType));
}

} // namespace Kestravion
