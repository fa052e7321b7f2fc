// The KV290 depth nodes' shared overrides: range, low latency and the start's frame-rate check.
#include "plugins/common/fx2/KV290NodeBase.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugins/common/fx2/FX2NodeSteps.h"

namespace Kestravion::Plugin {
namespace {

constexpr int lowLatencyFramerateLimit = 30;

} // namespace

void KV290NodeBase::setEnableLowLatency(bool enable)
{
    // No method of this class sets m_streaming; the check relies on the deriving node to keep it
    // current.
    if (m_streaming)
        throw InvalidOperationPluginException("Cannot set low latency while streaming");
    m_lowLatency = enable;
}

float KV290NodeBase::getRange()
{
    // Until a depth configuration has been kept the frequency is 0, and so is the range.
    return rangeOf(m_modulationFrequency);
}

int32_t KV290NodeBase::getModeFrameCount(ConfigurationPtr)
{
    return 1;
}

bool KV290NodeBase::keepModulationFrequency(const DepthBaseConfiguration* configuration)
{
    // The cast also gives null for a null pointer, so a missing configuration returns false as
    // well.
    const auto* depth = dynamic_cast<const DepthConfiguration*>(configuration);
    if (!depth)
        return false;
    // With dealiasing and frequencies of 80 and 60 MHz, 60000000 Hz is kept and getRange answers
    // about 2.498 m.
    m_modulationFrequency = hertzOf(depth->getDealiasing() ? depth->getModulationFrequency2()
                                                           : depth->getModulationFrequency1());
    return true;
}

void KV290NodeBase::checkLowLatency(const ConfigurationPtr& configuration) const
{
    // A missing configuration counts as 0 fps and passes. Without low latency 30 fps still passes
    // and 31 throws; with it the rate is not limited here.
    const int framerate = configuration ? configuration->getFramerate() : 0;
    if (!m_lowLatency && framerate > lowLatencyFramerateLimit)
        throw StreamingPluginException(Utils::Format("Cannot % low latency with framerate %") % "disable" %
                                       framerate);
}

} // namespace Kestravion::Plugin
