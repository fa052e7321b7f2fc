// The legacy KV290 modes' programming records: the TOF controller's frame set-ups and timing sets, the
// QVGA-D sequences of both ranges and the illumination writes, appended to a mode's command list.
#pragma once

#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugins/common/rom-layout/ROMLayoutInterface.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace Kestravion::Core {
class DescriptorStore;
class Plugin;
} // namespace Kestravion::Core

namespace Kestravion::IO {
class RegisterMap;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

// What the generator reads of its node: every record is held with the owner's library; the ROM layout
// gives the types and the calibrations, the register map the strobe bits, the store the depth flags,
// capabilities and value 48; the product id goes into the names.
struct KV290LegacyModeSources
{
    const Core::Plugin& owner;
    ROMLayoutInterface& romLayout;
    const IO::RegisterMap& registerMap;
    const Core::DescriptorStore& store;
    uint32_t productId;
};

// Formats the first placeholder of format with the name of lensType as a ROM::LensType; a value the
// enumeration does not name leaves the placeholder empty.
std::string formatMessageWithInt(const std::string& format, int lensType);

// Each operation only appends new records (held with the owner's library) and touches no device. Failures
// are InitializationPluginException, thrown before the record that cannot be made: what was appended stays.
//
// Threads: the thread that builds the node's configurations, under the node's mutex; no state of its own.
class KV290LegacySequenceWriter
{
public:
    using CommandList = DepthBaseConfiguration::CommandList;

    explicit KV290LegacySequenceWriter(const KV290LegacyModeSources& sources);

    // Geometry, strobes, and register 48 with depth capability bit 1. "Unsupported format" for a format
    // other than QQVGA, HQVGA and QVGA.
    void appendShortRangeFrameSetup(CommandList& commands, FrameFormat frameFormat,
                                    int microFrameCount) const;
    // Sequences A (HQVGA, QVGA) or B (QQVGA), C by sensor type, D. "Unsupported frame format" for another
    // format; "Unsupported Lens Type: %" (QQVGA) and "Unsupported Sensor Type: %" after the records before.
    void appendShortRangeSensorTiming(CommandList& commands, FrameFormat frameFormat, int microFrameCount,
                                      float quadLength, float burstLength, int microFrameDeadTime,
                                      int frameDeadTime, bool spare3Pulse) const;
    // The HQVGA sequence with its fixed quad of 100000 ticks.
    void appendHqvgaShortRangeSensorTiming(CommandList& commands, float burstLength) const;

    // "Unsupported format" for a format other than HQVGA and QVGA.
    void appendLongRangeFrameSetup(CommandList& commands, FrameFormat frameFormat, int microFrameCount,
                                   bool autoDealiasing) const;
    // "Unsupported frame format"; "Unsupported Sensor Type: %" after the 107 common writes.
    void appendLongRangeSensorTiming(CommandList& commands, FrameFormat frameFormat, int microFrameCount,
                                     float quadLength, float burstLength, float modulationFrequency1,
                                     float modulationFrequency2, int microFrameDeadTime, int frameDeadTime,
                                     bool autoDealiasing, bool spare3Pulse) const;
    // Set 0 to registers 53-69, any other to 70-86; set 1 alone adds its parameters. "Unsupported format".
    void appendAutoDealiasingTimingSet(CommandList& commands, unsigned int setIndex, FrameFormat frameFormat,
                                       int microFrameCount, float quadLength, float burstLength) const;

    void appendStandardIlluminationCommands(CommandList& commands) const;
    void appendHighPowerIlluminationCommands(CommandList& commands) const;

private:
    void appendFrameSetup(CommandList& commands, bool longRange, FrameFormat frameFormat, int microFrameCount,
                          uint16_t register7) const;
    void appendSensorTiming(CommandList& commands, FrameFormat frameFormat, int microFrameCount,
                            uint32_t quadTickCount, float burstLength, int microFrameDeadTime,
                            int frameDeadTime, bool spare3Pulse) const;
    void appendSensorTypePart(CommandList& commands, uint32_t spare3PulseEnd, bool spare3Pulse) const;
    void appendAccelerometerScale(CommandList& commands) const;
    uint16_t strobes(std::initializer_list<int> strobes) const;

    KV290LegacyModeSources m_sources;
};

} // namespace Kestravion::Plugin
