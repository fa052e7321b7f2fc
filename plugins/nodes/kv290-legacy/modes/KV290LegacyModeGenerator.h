// The legacy KV290 configuration generator: the choice of a board's mode list from its lens, sensor and
// illumination types, and the assembly of each mode's configuration from its row of the mode table.
#pragma once

#include "plugins/nodes/kv290-legacy/modes/KV290LegacySequenceWriter.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Kestravion::Plugin {

namespace LegacyModes {
struct ModeRow;
} // namespace LegacyModes

// The node's default-mode mark, which the marking builders set before they build anything and which keeps
// its value across rebuilds.
struct KV290LegacyDefaultMark
{
    bool& isSet;
    uint16_t& sectionUid;
};

// Every configuration and record is new and held with the owner's library; nothing touches the device. A
// failure of a sequence (InitializationPluginException) or of the ROM layout leaves the builder, releasing
// the configuration under construction, and ends the list building with the modes built before it.
//
// Threads: the thread that initialises the node, under the node's mutex.
class KV290LegacyModeGenerator
{
public:
    using ConfigurationPtr = Utils::SmartPtr<DepthBaseConfiguration>;

    KV290LegacyModeGenerator(const KV290LegacyModeSources& sources, KV290LegacyDefaultMark mark);

    // Reads the three types and builds the standard list (the long-range modes first when depth flag 0x200
    // is set) or the RUNA list into configurations, each mode at the front, so that it ends in ascending
    // mode id. Any other combination warns "KV290: invalid lens, sensor and illumination types combination"
    // and builds nothing.
    void buildModeList(std::vector<ConfigurationPtr>& configurations);
    void buildRunaIlluminationModes(std::vector<ConfigurationPtr>& configurations);

    ConfigurationPtr buildModeFps60QvgaShortRange();
    ConfigurationPtr buildModeFps30QvgaShortRange();
    ConfigurationPtr buildModeFps25QvgaShortRange();
    ConfigurationPtr buildModeFps50QvgaShortRange();
    ConfigurationPtr buildModeFps30HqvgaShortRangeHpLaserMp();
    ConfigurationPtr buildModeFps30HqvgaShortRangeHpLaserLp();
    ConfigurationPtr buildModeFps30HqvgaShortRangeHpLaserHp();
    ConfigurationPtr buildModeFps50QvgaShortRangeHpLaserMp();
    ConfigurationPtr buildModeFps60QvgaShortRangeHpLaserMp();

    ConfigurationPtr buildModeFps10HqvgaLongRangeDealias();
    ConfigurationPtr buildModeFps30HqvgaLongRangeDealias();
    ConfigurationPtr buildModeFps5HqvgaLongRangeDealiasAuto();
    ConfigurationPtr buildModeFps5HqvgaLongRangeDealiasRobust();
    ConfigurationPtr buildModeFps5HqvgaLongRangeDealiasSensitive();
    ConfigurationPtr buildModeFps10HqvgaLongRangeRunaIslHpDealias();
    ConfigurationPtr buildModeFps30HqvgaLongRangeRunaIslHpDealias();
    ConfigurationPtr buildModeFps5HqvgaLongRangeRunaIslHpDealiasRobust();
    ConfigurationPtr buildModeFps5HqvgaLongRangeRunaIslHpDealiasSensitive();
    ConfigurationPtr buildModeFps10HqvgaLongRangeRunaIslLpDealias();
    ConfigurationPtr buildModeFps30HqvgaLongRangeRunaIslLpDealias();
    ConfigurationPtr buildModeFps5HqvgaLongRangeRunaIslLpDealiasRobust();
    ConfigurationPtr buildModeFps5HqvgaLongRangeRunaIslLpDealiasSensitive();

private:
    using Builder = ConfigurationPtr (KV290LegacyModeGenerator::*)();

    template <std::size_t Size>
    void buildInto(std::vector<ConfigurationPtr>& configurations, const std::array<Builder, Size>& builders);
    // The template every builder follows: mark, configuration, system state, programming, illumination,
    // calibration, fields, and the name last.
    ConfigurationPtr buildMode(const LegacyModes::ModeRow& row);
    void appendProgramming(DepthBaseConfiguration::CommandList& commands, const LegacyModes::ModeRow& row);
    ROM::Configuration calibrationOf(const LegacyModes::ModeRow& row, float frequency1, float frequency2);

    KV290LegacyModeSources m_sources;
    KV290LegacyDefaultMark m_mark;
    KV290LegacySequenceWriter m_sequences;
};

} // namespace Kestravion::Plugin
