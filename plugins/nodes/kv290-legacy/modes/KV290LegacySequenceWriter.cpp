// The legacy KV290 modes' programming records, read from the sequence rows with one call's quantities.
#include "plugins/nodes/kv290-legacy/modes/KV290LegacySequenceWriter.h"
#include "device-io/chips/RegisterMap.h"
#include "foundation/messages/Format.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"
#include "plugin-framework/requests/sleepRequest.h"
#include "plugins/nodes/kv290-legacy/KV290DepthLegacyImpl.h"
#include "plugins/nodes/kv290-legacy/modes/KV290LegacyTiming.h"
#include "rom/records/SystemInfoTypes.h"

#include <utility>

namespace Kestravion::Plugin {
namespace {

using namespace LegacyModes;

constexpr unsigned int tofController = 0x21;
constexpr uint64_t accelerometerScaleCapability = 0x2;
// The HQVGA high-power modes' fixed quad: 2083.33 us.
constexpr uint32_t hqvgaHighPowerQuadTicks = 100000;
constexpr int hqvgaHighPowerMicroFrames = 4;
// QQVGA's frame set-up reads its lines in another mode than the windowed formats.
constexpr uint32_t quarterLineMode = 256;
constexpr uint32_t windowedLineMode = 222;
constexpr uint32_t shortRangeBytesPerPixel = 2;
constexpr uint32_t longRangeBytesPerPixel = 4;

// Strobe numbers of the KV290 register map: register 7's lens strobe and register 6's frame strobes.
constexpr int lensStrobe = 20;
constexpr std::initializer_list<int> frameStrobes{30, 38, 24};
constexpr int evenMicroFrameStrobe = 31;
constexpr std::initializer_list<int> longRangeIlluminationStrobes{13, 17};
constexpr int autoDealiasingStrobe = 6;
constexpr std::initializer_list<int> setOneStrobes{17, 13, 6, 19, 12};
constexpr int setOneEvenStrobe = 7;

bool windowed(FrameFormat format)
{
    return format == FRAME_FORMAT_HQVGA || format == FRAME_FORMAT_QVGA;
}

bool even(int count)
{
    return (count & 1) == 0;
}

} // namespace

std::string formatMessageWithInt(const std::string& format, int lensType)
{
    return Utils::Format(format) % static_cast<ROM::LensType>(lensType);
}

KV290LegacySequenceWriter::KV290LegacySequenceWriter(const KV290LegacyModeSources& sources)
    : m_sources(sources)
{}

namespace {

// One record kind each, held with the owner's library.
class RecordAppender
{
public:
    RecordAppender(const Core::Plugin& owner, DepthBaseConfiguration::CommandList& commands)
        : m_owner(owner)
        , m_commands(commands)
    {}

    void controller(unsigned int address, uint32_t value)
    {
        append<IO::setI2CRegisterRequest>(tofController, address, value, 1u, 2u);
    }

    template <typename Rows>
    void controllers(const Rows& rows, const DerivedQuantities& quantities, unsigned int base = 0)
    {
        for (const ControllerRow& row : rows)
            controller(base + row.address, quantities.valueOf(row));
    }

    template <typename Rows>
    void fields(const Rows& rows, const DerivedQuantities& quantities)
    {
        for (const FieldRow& row : rows) {
            if (row.isPause())
                append<IO::sleepRequest>(row.operand);
            else
                append<IO::setI2CRegisterRequest>(qvgadPseudoSlave, qvgadFieldBase + row.field,
                                                  quantities.valueOf(row), 1u, 4u);
        }
    }

    template <typename Rows>
    void auxiliary(const Rows& rows)
    {
        for (const AuxiliaryRow& row : rows)
            append<IO::setI2CRegisterRequest>(auxiliaryPseudoSlave, row.address, row.value, 1u, 1u);
    }

private:
    template <typename Request, typename... Args>
    void append(Args&&... args)
    {
        m_commands.push_back(m_owner.makeCounted<Request>(std::forward<Args>(args)...));
    }

    const Core::Plugin& m_owner;
    DepthBaseConfiguration::CommandList& m_commands;
};

} // namespace

uint16_t KV290LegacySequenceWriter::strobes(std::initializer_list<int> numbers) const
{
    uint16_t value = 0;
    for (const int number : numbers)
        value = static_cast<uint16_t>(value | m_sources.registerMap.getStrobeValue(number));
    return value;
}

void KV290LegacySequenceWriter::appendAccelerometerScale(CommandList& commands) const
{
    if (!(m_sources.store.getDepthCapabilities() & accelerometerScaleCapability))
        return;
    unsigned int scale = LegacyModes::defaultAccelerometerScale;
    m_sources.store.getValue(LegacyModes::accelerometerScaleRegister, scale);
    RecordAppender(m_sources.owner, commands).controller(LegacyModes::accelerometerScaleRegister, scale);
}

// --- Short range -----------------------------------------------------------------------------------------

void KV290LegacySequenceWriter::appendShortRangeFrameSetup(CommandList& commands, FrameFormat frameFormat,
                                                           int microFrameCount) const
{
    if (!windowed(frameFormat) && frameFormat != FRAME_FORMAT_QQVGA)
        throw InitializationPluginException("Unsupported format");
    const bool lensStrobed = frameFormat == FRAME_FORMAT_QQVGA &&
                             m_sources.romLayout.getLensType() == ROM::LENS_TYPE_L7P_QK420915C;
    appendFrameSetup(commands, false, frameFormat, microFrameCount,
                     lensStrobed ? m_sources.registerMap.getStrobeValue(lensStrobe) : 0);
}

void KV290LegacySequenceWriter::appendFrameSetup(CommandList& commands, bool longRange,
                                                 FrameFormat frameFormat, int microFrameCount,
                                                 uint16_t register7) const
{
    DerivedQuantities quantities;
    quantities.setGeometry(frameFormat, longRange ? longRangeBytesPerPixel : shortRangeBytesPerPixel);
    quantities[Quantity::MicroFrameCount] = static_cast<uint32_t>(microFrameCount);
    quantities[Quantity::LineMode] = windowed(frameFormat) ? windowedLineMode : quarterLineMode;
    quantities[Quantity::Register7] = register7;
    quantities[Quantity::Register6] =
            strobes(frameStrobes) | (even(microFrameCount) ? strobes({evenMicroFrameStrobe}) : 0);
    RecordAppender(m_sources.owner, commands)
            .controllers(longRange ? longRangeFrameSetup : shortRangeFrameSetup, quantities);
    appendAccelerometerScale(commands);
}

void KV290LegacySequenceWriter::appendShortRangeSensorTiming(CommandList& commands, FrameFormat frameFormat,
                                                             int microFrameCount, float quadLength,
                                                             float burstLength, int microFrameDeadTime,
                                                             int frameDeadTime, bool spare3Pulse) const
{
    if (!windowed(frameFormat) && frameFormat != FRAME_FORMAT_QQVGA)
        throw InitializationPluginException("Unsupported frame format");
    appendSensorTiming(commands, frameFormat, microFrameCount, quadTicks(quadLength), burstLength,
                       microFrameDeadTime, frameDeadTime, spare3Pulse);
}

void KV290LegacySequenceWriter::appendHqvgaShortRangeSensorTiming(CommandList& commands,
                                                                  float burstLength) const
{
    appendSensorTiming(commands, FRAME_FORMAT_HQVGA, hqvgaHighPowerMicroFrames, hqvgaHighPowerQuadTicks,
                       burstLength, 0, 0, false);
}

void KV290LegacySequenceWriter::appendSensorTiming(CommandList& commands, FrameFormat frameFormat,
                                                   int microFrameCount, uint32_t quadTickCount,
                                                   float burstLength, int microFrameDeadTime,
                                                   int frameDeadTime, bool spare3Pulse) const
{
    DerivedQuantities quantities;
    quantities.setTiming(frameFormat, microFrameCount, quadTickCount, burstLength, microFrameDeadTime,
                         frameDeadTime);
    RecordAppender records(m_sources.owner, commands);
    if (windowed(frameFormat)) {
        records.fields(shortRangeWindowed, quantities);
    } else {
        records.fields(quarterHold, quantities);
        const int lensType = m_sources.romLayout.getLensType();
        if (lensType != ROM::LENS_TYPE_L7P_QK420915C && lensType != ROM::LENS_TYPE_NEWMAX_KV_8365A)
            throw InitializationPluginException(formatMessageWithInt("Unsupported Lens Type: %", lensType));
        records.fields(quarterWindowByLens[static_cast<std::size_t>(lensType)], quantities);
        records.fields(quarterPhases, quantities);
    }
    records.fields(illuminationPhaseEnable, quantities);
    appendSensorTypePart(commands, quantities[Quantity::PhaseEnd], spare3Pulse);
    records.fields(shortRangeRelease, quantities);
}

void KV290LegacySequenceWriter::appendSensorTypePart(CommandList& commands, uint32_t pulsePhaseEnd,
                                                     bool spare3Pulse) const
{
    DerivedQuantities quantities;
    quantities[Quantity::PhaseEnd] = pulsePhaseEnd;
    RecordAppender records(m_sources.owner, commands);
    const ROM::SensorType sensorType = m_sources.romLayout.getSensorType();
    if (sensorType == ROM::SENSOR_TYPE_X7310) {
        records.fields(clockStart, quantities);
        for (int i = 0; i < clockPulseRepeats; ++i)
            records.fields(clockPulse, quantities);
    } else if (sensorType == ROM::SENSOR_TYPE_OPT8241) {
        // Meant as it is: this sensor's timing generator stays at the 0 written here, nothing after it
        // enables it again.
        records.fields(pllReset, quantities);
        if (spare3Pulse)
            records.fields(LegacyModes::spare3Pulse, quantities);
        else
            records.fields(spare3Level, quantities);
        records.fields(powerDownRelease, quantities);
    } else {
        throw InitializationPluginException(Utils::Format("Unsupported Sensor Type: %") % sensorType);
    }
}

// --- Long range ------------------------------------------------------------------------------------------

void KV290LegacySequenceWriter::appendLongRangeFrameSetup(CommandList& commands, FrameFormat frameFormat,
                                                          int microFrameCount, bool autoDealiasing) const
{
    if (!windowed(frameFormat))
        throw InitializationPluginException("Unsupported format");
    appendFrameSetup(commands, true, frameFormat, microFrameCount,
                     strobes(longRangeIlluminationStrobes) |
                             (autoDealiasing ? strobes({autoDealiasingStrobe}) : 0));
}

void KV290LegacySequenceWriter::appendLongRangeSensorTiming(CommandList& commands, FrameFormat frameFormat,
                                                            int microFrameCount, float quadLength,
                                                            float burstLength, float modulationFrequency1,
                                                            float modulationFrequency2,
                                                            int microFrameDeadTime, int frameDeadTime,
                                                            bool autoDealiasing, bool spare3Pulse) const
{
    if (!windowed(frameFormat))
        throw InitializationPluginException("Unsupported frame format");
    DerivedQuantities quantities;
    quantities.setTiming(frameFormat, microFrameCount, quadTicks(quadLength), burstLength, microFrameDeadTime,
                         frameDeadTime);
    const PllSetting first = firstPllSetting(modulationFrequency1);
    const PllSetting second = secondPllSetting(modulationFrequency2);
    quantities[Quantity::FeedbackDivider1] = first.feedbackDivider;
    quantities[Quantity::FeedbackDivider2] = second.feedbackDivider;
    quantities[Quantity::Decimation1] = first.decimation;
    quantities[Quantity::Decimation2] = second.decimation;
    quantities[Quantity::Fraction1] = first.fraction;
    quantities[Quantity::Fraction2] = second.fraction;
    // The auto-dealiasing mode's timing sets update the sensor themselves.
    quantities[Quantity::TimingUpdate] = autoDealiasing ? 0 : 1;
    RecordAppender records(m_sources.owner, commands);
    records.fields(longRangeCommon, quantities);
    appendSensorTypePart(commands, quantities[Quantity::PhaseEnd], spare3Pulse);
    records.fields(longRangeRelease, quantities);
}

void KV290LegacySequenceWriter::appendAutoDealiasingTimingSet(CommandList& commands, unsigned int setIndex,
                                                              FrameFormat frameFormat, int microFrameCount,
                                                              float quadLength, float burstLength) const
{
    if (!windowed(frameFormat))
        throw InitializationPluginException("Unsupported format");
    DerivedQuantities quantities;
    quantities.setTiming(frameFormat, microFrameCount, quadTicks(quadLength), burstLength);
    quantities[Quantity::MicroFrameWord] = static_cast<uint32_t>(microFrameCount) * 16 + 8;
    quantities[Quantity::SetOneRegister7] =
            strobes(setOneStrobes) | (even(microFrameCount) ? strobes({setOneEvenStrobe}) : 0);
    RecordAppender records(m_sources.owner, commands);
    records.controllers(autoDealiasingTimingSet, quantities,
                        setIndex == 0 ? firstTimingSetBase : secondTimingSetBase);
    // Only set 1 carries the switching parameters; a set index of 2 writes the second set's registers
    // without them, as the board's tools do.
    if (setIndex == 1)
        records.controllers(setOneParameters, quantities);
}

// --- Illumination ----------------------------------------------------------------------------------------

void KV290LegacySequenceWriter::appendStandardIlluminationCommands(CommandList& commands) const
{
    RecordAppender(m_sources.owner, commands).auxiliary(standardIllumination);
}

void KV290LegacySequenceWriter::appendHighPowerIlluminationCommands(CommandList& commands) const
{
    RecordAppender(m_sources.owner, commands).auxiliary(highPowerIllumination);
}

} // namespace Kestravion::Plugin
