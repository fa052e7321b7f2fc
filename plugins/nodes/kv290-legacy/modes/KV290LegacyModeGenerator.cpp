// The legacy KV290 configuration generator: mode lists by board type and the one builder of the mode rows.
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyModeGenerator.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/fx2/FX2NodeSteps.h"
#include "plugins/nodes/kv290-legacy/KV290RomLayout.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyModeTable.h"

namespace Kestravion::Plugin {
namespace {

using namespace LegacyModes;
using Generator = KV290LegacyModeGenerator;

enum class ModeList : uint8_t
{
    Standard,
    Runa
};

// One row of the board table: all three types have to match exactly for its mode list to be used.
struct TypeCombination
{
    ROM::LensType lens;
    ROM::SensorType sensor;
    ROM::IlluminationType illumination;
    ModeList list;
};

// Just the first row leads to the standard list. KV290RomLayout reports PELI_75X51 whatever the
// ROM holds, so the Runa rows need a layout that reports a Runa illumination. The array size is
// written out: a new row needs a larger count, and a count that is too large adds zero-filled rows
// without an error.
constexpr std::array<TypeCombination, 5> typeCombinations{{
        {ROM::LENS_TYPE_L7P_QK420915C, ROM::SENSOR_TYPE_X7310, ROM::ILLUMINATION_TYPE_PELI_75X51,
         ModeList::Standard},
        {ROM::LENS_TYPE_L7P_QK420915C, ROM::SENSOR_TYPE_X7310, ROM::ILLUMINATION_TYPE_RUNA_75X51,
         ModeList::Runa},
        {ROM::LENS_TYPE_L7P_QK420915C, ROM::SENSOR_TYPE_OPT8241, ROM::ILLUMINATION_TYPE_RUNA_75X51,
         ModeList::Runa},
        {ROM::LENS_TYPE_NEWMAX_KV_8365A, ROM::SENSOR_TYPE_X7310, ROM::ILLUMINATION_TYPE_RUNA_59X45,
         ModeList::Runa},
        {ROM::LENS_TYPE_NEWMAX_KV_8365A, ROM::SENSOR_TYPE_OPT8241, ROM::ILLUMINATION_TYPE_RUNA_59X45,
         ModeList::Runa},
}};

// Bit 9 of the descriptor's depth flags. It is tested for the standard list alone; the Runa list
// contains its long-range modes regardless.
constexpr uint64_t longRangeModesFlag = 0x200;

// Build orders, highest mode id first: each goes to the front of the list.
constexpr std::array standardLongRangeBuilders{
        &Generator::buildModeFps10HqvgaLongRangeDealias,
        &Generator::buildModeFps30HqvgaLongRangeDealias,
        &Generator::buildModeFps5HqvgaLongRangeDealiasAuto,
        &Generator::buildModeFps5HqvgaLongRangeDealiasRobust,
        &Generator::buildModeFps5HqvgaLongRangeDealiasSensitive,
};

// Built as 0x104, 0x103, 0x102, 0x101, so the finished list starts with 0x101. The function names
// do not show this order, because the frame rates do not rise with the ids.
constexpr std::array standardShortRangeBuilders{
        &Generator::buildModeFps50QvgaShortRange,
        &Generator::buildModeFps25QvgaShortRange,
        &Generator::buildModeFps30QvgaShortRange,
        &Generator::buildModeFps60QvgaShortRange,
};

// Runs from row 0xF0D down to 0xF01, which leaves 0xF01 at the front. A new mode belongs at the
// place its id gives it, or the list is no longer sorted.
constexpr std::array runaBuilders{
        &Generator::buildModeFps60QvgaShortRangeHpLaserMp,
        &Generator::buildModeFps50QvgaShortRangeHpLaserMp,
        &Generator::buildModeFps10HqvgaLongRangeRunaIslHpDealias,
        &Generator::buildModeFps30HqvgaLongRangeRunaIslHpDealias,
        &Generator::buildModeFps5HqvgaLongRangeRunaIslHpDealiasRobust,
        &Generator::buildModeFps5HqvgaLongRangeRunaIslHpDealiasSensitive,
        &Generator::buildModeFps10HqvgaLongRangeRunaIslLpDealias,
        &Generator::buildModeFps30HqvgaLongRangeRunaIslLpDealias,
        &Generator::buildModeFps5HqvgaLongRangeRunaIslLpDealiasRobust,
        &Generator::buildModeFps5HqvgaLongRangeRunaIslLpDealiasSensitive,
        &Generator::buildModeFps30HqvgaShortRangeHpLaserHp,
        &Generator::buildModeFps30HqvgaShortRangeHpLaserLp,
        &Generator::buildModeFps30HqvgaShortRangeHpLaserMp,
};

} // namespace

// No mode is built here. The default mark is written later, when buildMode meets a row that
// carries it.
KV290LegacyModeGenerator::KV290LegacyModeGenerator(const KV290LegacyModeSources& sources,
                                                   KV290LegacyDefaultMark mark)
    : m_sources(sources)
    , m_mark(mark)
    , m_sequences(sources)
{}

// Looks up the board's three types in the table and builds the list of the matching row. New modes
// go in front of whatever the vector already holds; it is not cleared first.
void KV290LegacyModeGenerator::buildModeList(std::vector<ConfigurationPtr>& configurations)
{
    const ROM::LensType lens = m_sources.romLayout.getLensType();
    const ROM::SensorType sensor = m_sources.romLayout.getSensorType();
    const ROM::IlluminationType illumination = m_sources.romLayout.getIlluminationType();
    for (const TypeCombination& combination : typeCombinations) {
        if (combination.lens != lens || combination.sensor != sensor ||
            combination.illumination != illumination)
            continue;
        // Returning here ends the search, so one row at most contributes modes. The depth flags
        // are not consulted on this path.
        if (combination.list == ModeList::Runa)
            return buildRunaIlluminationModes(configurations);
        // Long-range modes are built first so that the short-range ones land in front of them.
        // With the flag set, the result is 0x101 to 0x104 followed by 0x220 to 0x224; without it,
        // just the first four.
        if (m_sources.store.getDepthFlags() & longRangeModesFlag)
            buildInto(configurations, standardLongRangeBuilders);
        return buildInto(configurations, standardShortRangeBuilders);
    }
    // Reached when no row matches. The vector stays as it was passed in, and the caller learns of
    // it through the log alone.
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "KV290: invalid lens, sensor and illumination types combination");
}

void KV290LegacyModeGenerator::buildRunaIlluminationModes(std::vector<ConfigurationPtr>& configurations)
{
    buildInto(configurations, runaBuilders);
}

// A template because the builder arrays differ in size (5, 4 and 13 entries).
template <std::size_t Size>
void KV290LegacyModeGenerator::buildInto(std::vector<ConfigurationPtr>& configurations,
                                         const std::array<Builder, Size>& builders)
{
    // Inserting at the front reverses the build order: builders A, B, C leave C, B, A. The
    // iterator from begin() may be taken before the builder runs, so a builder must not change
    // this vector. If a builder throws, the modes inserted before it remain.
    for (const Builder builder : builders)
        configurations.insert(configurations.begin(), (this->*builder)());
}

// clang-format off
Generator::ConfigurationPtr Generator::buildModeFps60QvgaShortRange() { return buildMode(modeRow(0x101)); }
// These builders differ in nothing but the row id. The row decides what is built, so a wrong id
// here gives a mode that does not fit the function's name without any error.
Generator::ConfigurationPtr Generator::buildModeFps30QvgaShortRange() { return buildMode(modeRow(0x102)); }
Generator::ConfigurationPtr Generator::buildModeFps25QvgaShortRange() { return buildMode(modeRow(0x103)); }
Generator::ConfigurationPtr Generator::buildModeFps50QvgaShortRange() { return buildMode(modeRow(0x104)); }
// The 0xF.. rows are built through runaBuilders, short-range and long-range alike.
Generator::ConfigurationPtr Generator::buildModeFps30HqvgaShortRangeHpLaserMp() { return buildMode(modeRow(0xF01)); }
Generator::ConfigurationPtr Generator::buildModeFps30HqvgaShortRangeHpLaserLp() { return buildMode(modeRow(0xF02)); }
Generator::ConfigurationPtr Generator::buildModeFps30HqvgaShortRangeHpLaserHp() { return buildMode(modeRow(0xF03)); }
Generator::ConfigurationPtr Generator::buildModeFps50QvgaShortRangeHpLaserMp() { return buildMode(modeRow(0xF0C)); }
Generator::ConfigurationPtr Generator::buildModeFps60QvgaShortRangeHpLaserMp() { return buildMode(modeRow(0xF0D)); }
// buildModeList reaches the rows 0x220 to 0x224 just when the long-range flag is set.
Generator::ConfigurationPtr Generator::buildModeFps10HqvgaLongRangeDealias() { return buildMode(modeRow(0x224)); }
Generator::ConfigurationPtr Generator::buildModeFps30HqvgaLongRangeDealias() { return buildMode(modeRow(0x223)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeDealiasAuto() { return buildMode(modeRow(0x222)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeDealiasRobust() { return buildMode(modeRow(0x221)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeDealiasSensitive() { return buildMode(modeRow(0x220)); }
Generator::ConfigurationPtr Generator::buildModeFps10HqvgaLongRangeRunaIslHpDealias() { return buildMode(modeRow(0xF0B)); }
Generator::ConfigurationPtr Generator::buildModeFps30HqvgaLongRangeRunaIslHpDealias() { return buildMode(modeRow(0xF0A)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeRunaIslHpDealiasRobust() { return buildMode(modeRow(0xF09)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeRunaIslHpDealiasSensitive() { return buildMode(modeRow(0xF08)); }
Generator::ConfigurationPtr Generator::buildModeFps10HqvgaLongRangeRunaIslLpDealias() { return buildMode(modeRow(0xF07)); }
Generator::ConfigurationPtr Generator::buildModeFps30HqvgaLongRangeRunaIslLpDealias() { return buildMode(modeRow(0xF06)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeRunaIslLpDealiasRobust() { return buildMode(modeRow(0xF05)); }
Generator::ConfigurationPtr Generator::buildModeFps5HqvgaLongRangeRunaIslLpDealiasSensitive() { return buildMode(modeRow(0xF04)); }
// clang-format on

Generator::ConfigurationPtr KV290LegacyModeGenerator::buildMode(const ModeRow& row)
{
    // The mark is set as a side effect of building, so a marked row counts only if its list is
    // built for this board. Should two built rows be marked, the later one wins, which is the one
    // nearer the front of the list.
    if (row.marksDefault) {
        m_mark.sectionUid = row.id;
        m_mark.isSet = true;
    }
    // The row holds what is particular to one mode; the family adds what several rows can share:
    // camera mode, pixel code, dealiasing and the two modulation frequencies.
    const ModeFamily& family = familyOf(row);
    const auto depth = m_sources.owner.makeCounted<DepthConfiguration>(
            row.frameFormat, row.framerate, family.cameraMode, true, Core::createFourCC(family.fourCC),
            row.id, 0);
    // The system state reads the dealiasing flag from the configuration; the name is set last, so the
    // earlier rename is lost as the later ones are.
    depth->setDealiasing(family.dealiasing);
    appendSystemState(m_sources.owner, *depth);
    // Works on the configuration's own command list, so these commands follow those already in it.
    // Swapping this call with the system state would change the order in which the list is
    // replayed.
    appendProgramming(depth->getCommands(), row);
    // Looked up by calibrationUid, not by the row's own id, so a mode can use the calibration of
    // another.
    depth->setCalibration(calibrationOf(row, family.modulationFrequency1, family.modulationFrequency2));
    depth->setModulationFrequencies(family.modulationFrequency1, family.modulationFrequency2);
    depth->setFrameAccumulationCount(row.accumulation);
    depth->setAutoswitch(row.autoswitch);
    // The mask keeps the low 16 bits of the product id: 0x00010042 would appear in the name as
    // 0x0042. The pattern takes the product id first and the row id second.
    depth->setName(Utils::Format(row.namePattern) % static_cast<uint16_t>(m_sources.productId & 0xFFFF) %
                   row.id);
    return depth;
}

// Appends in a fixed order: frame setup, sensor timing, illumination. The commands are replayed
// from the list at the start of streaming, so the order of the calls here is the order on the
// device.
void KV290LegacyModeGenerator::appendProgramming(DepthBaseConfiguration::CommandList& commands,
                                                 const ModeRow& row)
{
    const KV290LegacySequenceWriter& sequences = m_sequences;
    // There is no default branch. A new SensorTiming value without a case would get illumination
    // commands but no frame setup and no timing.
    switch (row.timing) {
    case SensorTiming::ShortRange:
        sequences.appendShortRangeFrameSetup(commands, row.frameFormat, row.microFrameCount);
        sequences.appendShortRangeSensorTiming(commands, row.frameFormat, row.microFrameCount, row.quadLength,
                                               row.burstLength, row.microFrameDeadTime, row.frameDeadTime,
                                               row.spare3Pulse);
        break;
    // Shares the frame setup with ShortRange, but its timing takes just the burst length from the
    // row. Changing the quad length or the dead times of such a row has no effect here.
    case SensorTiming::HqvgaShortRange:
        sequences.appendShortRangeFrameSetup(commands, row.frameFormat, row.microFrameCount);
        sequences.appendHqvgaShortRangeSensorTiming(commands, row.burstLength);
        break;
    case SensorTiming::LongRange: {
        const ModeFamily& family = familyOf(row);
        sequences.appendLongRangeFrameSetup(commands, row.frameFormat, row.microFrameCount,
                                            row.autoDealiasing);
        // The extra timing sets bring their own micro frame count, quad length and burst length
        // from autoDealiasingSets; just the frame format comes from the row. They stand between
        // the frame setup and the row's own timing, which is still appended below.
        if (row.autoDealiasing) {
            for (const TimingSetRow& set : autoDealiasingSets)
                sequences.appendAutoDealiasingTimingSet(commands, set.setIndex, row.frameFormat,
                                                        set.microFrameCount, set.quadLength, set.burstLength);
        }
        // The auto dealiasing flag goes to this call as well as to the frame setup, so both
        // describe the same mode. The frequencies are the family's, the same ones buildMode stores
        // in the configuration.
        sequences.appendLongRangeSensorTiming(commands, row.frameFormat, row.microFrameCount, row.quadLength,
                                              row.burstLength, family.modulationFrequency1,
                                              family.modulationFrequency2, row.microFrameDeadTime,
                                              row.frameDeadTime, row.autoDealiasing, row.spare3Pulse);
        break;
    }
    }
    // Depends on the row alone, not on the board's illumination type. A value other than HighPower
    // gets the standard commands.
    if (row.illumination == Illumination::HighPower)
        sequences.appendHighPowerIlluminationCommands(commands);
    else
        sequences.appendStandardIlluminationCommands(commands);
}

// The cast is needed because the overload with frequencies belongs to KV290RomLayout and not to
// the interface. Going through the uid-only call would pass 0 as second frequency, so a
// dual-frequency mode with a uid from 0x101 to 0x104 would receive the phase offset instead of the
// default.
ROM::Configuration KV290LegacyModeGenerator::calibrationOf(const ModeRow& row, float frequency1,
                                                           float frequency2)
{
    // The legacy layout answers by frequency as well (a dual-frequency mode gets the default with its
    // warning); the tagged layout by UID alone.
    if (const auto* legacy = dynamic_cast<const KV290RomLayout*>(&m_sources.romLayout))
        return legacy->getCalibration(row.calibrationUid, frequency1, frequency2);
    // Taken when the cast gives null, that is for a layout other than the legacy one.
    return m_sources.romLayout.getCalibration(row.calibrationUid);
}

} // namespace Kestravion::Plugin
