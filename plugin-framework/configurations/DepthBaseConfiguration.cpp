// The configuration of a depth stream: its fields, its identity and its deep copy.
#include "plugin-framework/configurations/DepthBaseConfiguration.h"

namespace Kestravion {

// The name stays empty until a derived class sets it, as DepthConfiguration does in its
// constructor body.
DepthBaseConfiguration::DepthBaseConfiguration(ConfigurationType type)
    : Configuration(type, std::string())
{}

DepthBaseConfiguration::DepthBaseConfiguration(FrameFormat frameFormat, int framerate, FourCC fourCC,
                                               uint16_t sectionUID, int16_t phaseDelayOffset,
                                               std::string name, ConfigurationType type)
    : Configuration(type, std::move(name))
    , m_sectionUID(sectionUID)
    , m_fourCC(fourCC)
    , m_frameFormat(frameFormat)
    , m_framerate(framerate)
    , m_phaseDelayOffset(phaseDelayOffset)
{}

// m_commands is left out of the initialiser list on purpose: copying the vector there would share
// the requests with other instead of cloning them.
DepthBaseConfiguration::DepthBaseConfiguration(const DepthBaseConfiguration* other)
    : Configuration(other)
    , m_calibrationHardwareVersion(other->m_calibrationHardwareVersion)
    , m_sectionUID(other->m_sectionUID)
    , m_fourCC(other->m_fourCC)
    , m_calibration(other->m_calibration)
    , m_frameFormat(other->m_frameFormat)
    , m_framerate(other->m_framerate)
    , m_phaseDelayOffset(other->m_phaseDelayOffset)
    , m_calibrationUIDs(other->m_calibrationUIDs)
    , m_lensType(other->m_lensType)
    , m_sensorType(other->m_sensorType)
    , m_illuminationType(other->m_illuminationType)
    , m_fourthTypeWord(other->m_fourthTypeWord)
{
    // The copy owns its own requests, each run by the code of the library that made the original.
    m_commands.reserve(other->m_commands.size());
    // A null entry is kept as a null entry, so the copy has the same length and order: request,
    // null, request becomes clone, null, clone.
    for (const Utils::SmartPtr<IO::xuRequest>& command : other->m_commands) {
        if (command)
            m_commands.emplace_back(command->clone(), command.owner());
        else
            m_commands.emplace_back();
    }
}

DepthBaseConfiguration::~DepthBaseConfiguration() = default;

void DepthBaseConfiguration::setCommands(const CommandList& commands)
{
    m_commands = commands;
}

// Only stores the value. DepthConfiguration's override calls this first and then rebuilds the name
// from what was stored.
void DepthBaseConfiguration::setFrameFormat(FrameFormat frameFormat)
{
    m_frameFormat = frameFormat;
}

void DepthBaseConfiguration::setFramerate(int framerate)
{
    m_framerate = framerate;
}

// The name DepthConfiguration generates leaves this offset out, so changing it does not affect
// isEqual.
void DepthBaseConfiguration::setPhaseDelayOffset(int16_t phaseDelayOffset)
{
    m_phaseDelayOffset = phaseDelayOffset;
}

bool DepthBaseConfiguration::isEqual(const DepthBaseConfiguration* other) const
{
    // Format and rate count only through the name: two generated depth names with "FR30" and
    // "FR45" differ here, while a configuration whose name was given by hand is compared by that
    // name, whatever its rate.
    return getName() == other->getName() && m_lensType == other->m_lensType &&
           m_sensorType == other->m_sensorType && m_illuminationType == other->m_illuminationType &&
           m_fourthTypeWord == other->m_fourthTypeWord;
}

} // namespace Kestravion
