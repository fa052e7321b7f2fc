// The configuration section payload: serialising, reading, comparing and printing the calibration records.
#include "rom/calibration/Configuration.h"

#include "foundation/messages/ZQLogger.h"
#include "rom/sections/FloatVectorText.h"
#include "rom/sections/RomBytes.h"
#include "rom/sections/SerializedDataBlock.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace Kestravion::ROM {

namespace {

// Turns the eight calibration records of a configuration into a run of typed, versioned blocks and
// back, and compares and prints them. serialize() writes a block for each record whose source is
// not OBJECT_SOURCE_IMPLEMENTATION. deserialize() first parses the blocks into optionals, then has
// the factory create the object, and last copies in the records it found and marks them
// OBJECT_SOURCE_DEVICE. A block that cannot be read costs a warning and its own data, not the rest
// of the section. The functions that build block data and those that read it mirror each other
// field by field and must change together.
enum BlockType : uint8_t
{
    TemperatureCalibration1Block = 0x22,
    PhaseOffset1Block = 0x40,
    PhaseOffset2Block = 0x41,
    TemperatureCompensation1Block = 0x42,
    CyclicErrorCorrection1Block = 0x43,
    GradientDistortionCorrection1Block = 0x45,
    CyclicErrorCorrection2Block = 0x46,
    GradientDistortionCorrection2Block = 0x47,
};

// Ties a block type to the warning logged when such a block has another version or cannot be
// parsed.
struct BlockFailure
{
    BlockType type;
    const char* message;
};

// Also serves as the list of known types: deserialize() drops a block whose type has no row before
// it reaches the switch. A new block type therefore needs a row here, a case there and a branch in
// serialize(). The order of rows does not matter, since the search goes by type.
constexpr std::array<BlockFailure, 8> s_blockFailures{{
        {TemperatureCalibration1Block, "Failed to deserialized TemperatureCalibrationData1"},
        {PhaseOffset1Block, "Failed to deserialized PhaseOffset1"},
        {PhaseOffset2Block, "Failed to deserialized PhaseOffset2"},
        {TemperatureCompensation1Block, "Failed to deserialized TemperatureCompensationData1"},
        {CyclicErrorCorrection1Block, "Failed to deserialized CyclicErrorCorrectionData1"},
        {GradientDistortionCorrection1Block, "Failed to deserialized GradientDistortionCorrectionData1"},
        {CyclicErrorCorrection2Block, "Failed to deserialized CyclicErrorCorrectionData2"},
        {GradientDistortionCorrection2Block, "Failed to deserialized GradientDistortionCorrectionData2"},
}};

// The warning of a block type of the table, or null for any other type.
const char* failureMessage(uint8_t type)
{
    const auto entry = std::find_if(s_blockFailures.begin(), s_blockFailures.end(),
                                    [type](const BlockFailure& failure) { return failure.type == type; });
    return entry == s_blockFailures.end() ? nullptr : entry->message;
}

// Coefficients a gradient-distortion algorithm stores.
std::size_t gradientCoefficientCount(GradientDistortionAlgorithmID algorithm)
{
    // The block stores no count for these coefficients, so the numbers here are part of the stored
    // layout: the reader takes them as the number of floats to read. NONE and INVALID fall to the
    // default and have none.
    switch (algorithm) {
    case GRADIENT_DISTORTION_POLY55:
        return 21;
    case GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS:
        return 42;
    default:
        return 0;
    }
}

void appendBlock(std::vector<uint8_t>& payload, uint8_t type, std::vector<uint8_t> data)
{
    // Every block gets the current s_version, the one version deserialize() accepts. Blocks stand
    // in the payload in the order of the calls.
    const std::vector<uint8_t> block =
            SerializedDataBlock(type, SerializedDataBlock::s_version, std::move(data)).serialize();
    payload.insert(payload.end(), block.begin(), block.end());
}

// A count byte and the values; a count byte cannot say more than 255.
void appendCountedFloats(std::vector<uint8_t>& data, const std::vector<float>& values)
{
    // With a limit of 255, a record of 300 values stores its first 255 and logs a warning; the
    // record itself stays as it is.
    const std::size_t count = std::min(values.size(), Configuration::s_maximumStoredValues);
    if (count < values.size())
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "calibration record holds % values; only the first % are stored",
                        static_cast<unsigned long>(values.size()), static_cast<unsigned long>(count));
    // The count goes before the values because the readers need it to know how many floats follow.
    // The limit above keeps the cast from cutting it off.
    appendBigEndian(data, static_cast<uint8_t>(count));
    // Runs to count and not to values.size(), so that the count byte always agrees with the floats
    // behind it.
    for (std::size_t i = 0; i < count; ++i)
        appendBigEndian(data, values[i]);
}

std::vector<uint8_t> phaseOffsetData(const PhaseOffset& record)
{
    std::vector<uint8_t> data;
    // The cast to unsigned keeps the bit pattern: -2 is written as 0xFFFE, and readPhaseOffset
    // casts it back to -2.
    appendBigEndian(data, static_cast<uint16_t>(record.value));
    return data;
}

// Count byte and values, with no algorithm byte in front.
std::vector<uint8_t> temperatureCalibrationData(const TemperatureCalibrationData& record)
{
    std::vector<uint8_t> data;
    appendCountedFloats(data, record.values);
    return data;
}

// Shared by temperature compensation and cyclic error: algorithm byte, count byte, values. An
// INVALID id (-1) is stored as 0xFF, which reads back as NONE with a warning.
template <typename Algorithm>
std::vector<uint8_t> algorithmAndValuesData(Algorithm algorithm, const std::vector<float>& values)
{
    // The braces make a vector of one byte holding the id; parentheses would make a vector of that
    // many zero bytes.
    std::vector<uint8_t> data{static_cast<uint8_t>(algorithm)};
    appendCountedFloats(data, values);
    return data;
}

// Algorithm byte, then the coefficients without a count byte, unlike the other records with an
// algorithm. The reader expects 21 or 42 floats according to the algorithm, so the record must
// hold as many to be read back.
std::vector<uint8_t> gradientDistortionData(const GradientDistortionCorrectionData& record)
{
    std::vector<uint8_t> data{static_cast<uint8_t>(record.algorithm)};
    const bool storesCoefficients = gradientCoefficientCount(record.algorithm) != 0;
    // For an algorithm without stored coefficients the block keeps its length, but zeros take the
    // place of the values. Three coefficients under NONE become three zeros, and reading the block
    // gives a record with no coefficients.
    for (const float coefficient : record.coefficients)
        appendBigEndian(data, storesCoefficients ? coefficient : 0.0f);
    return data;
}

// Like the other readers here, returns an empty optional when the data does not suffice, and
// leaves the warning to deserialize().
std::optional<PhaseOffset> readPhaseOffset(std::span<const uint8_t> data)
{
    BigEndianReader reader(data);
    // The value may be meaningless when the data is too short; it is used only after ok() has been
    // asked.
    const auto value = static_cast<int16_t>(reader.u16());
    if (!reader.ok())
        return std::nullopt;
    return PhaseOffset(value);
}

std::optional<TemperatureCalibrationData> readTemperatureCalibration(std::span<const uint8_t> data)
{
    BigEndianReader reader(data);
    const uint8_t count = reader.u8();
    std::vector<float> values = reader.floats(count);
    // One check after the last read covers the count as well as the values, so a block that
    // promises more floats than it holds is refused whole.
    if (!reader.ok())
        return std::nullopt;
    return TemperatureCalibrationData(std::move(values));
}

// The algorithm byte through enum_cast; an unknown one is logged and read as the NONE algorithm.
template <typename Algorithm>
Algorithm readAlgorithm(uint8_t stored, Algorithm none, const char* unsupported)
{
    // Every algorithm enumeration here uses -1 for INVALID, which lets one template serve them
    // all. Temperature byte 9, for example, becomes -1, logs the caller's text and returns
    // TEMP_NONE.
    const auto algorithm = enum_cast<Algorithm, unsigned char>(stored);
    if (algorithm != static_cast<Algorithm>(-1))
        return algorithm;
    Utils::writeLog(Utils::ZQ_LOG_WARNING, unsupported);
    return none;
}

std::optional<TemperatureCompensationData> readTemperatureCompensation(std::span<const uint8_t> data)
{
    BigEndianReader reader(data);
    const uint8_t algorithm = reader.u8();
    const uint8_t count = reader.u8();
    std::vector<float> parameters = reader.floats(count);
    // Checked before readAlgorithm is called, so a block that is too short does not also log an
    // unsupported algorithm.
    if (!reader.ok())
        return std::nullopt;
    // An unknown algorithm does not lose the parameters: their number comes from the count byte,
    // so they are kept under TEMP_NONE.
    return TemperatureCompensationData(
            readAlgorithm(algorithm, TEMP_NONE,
                          "Unsupported temperature correction algorithm - defaulting to NONE"),
            std::move(parameters));
}

// Same layout and order of checks as the temperature compensation; here too the coefficients
// outlive an unknown algorithm.
std::optional<CyclicErrorCorrectionData> readCyclicErrorCorrection(std::span<const uint8_t> data)
{
    BigEndianReader reader(data);
    const uint8_t algorithm = reader.u8();
    const uint8_t count = reader.u8();
    std::vector<float> coefficients = reader.floats(count);
    if (!reader.ok())
        return std::nullopt;
    return CyclicErrorCorrectionData(readAlgorithm(algorithm, CYCLIC_ERROR_NONE,
                                                   "Unsupported cyclic error algorithm - defaulting to NONE"),
                                     std::move(coefficients));
}

std::optional<GradientDistortionCorrectionData>
readGradientDistortionCorrection(std::span<const uint8_t> data)
{
    BigEndianReader reader(data);
    const uint8_t stored = reader.u8();
    // An early check, since the algorithm decides how many floats come next and a byte that was
    // not there must not be interpreted.
    if (!reader.ok())
        return std::nullopt;
    const GradientDistortionAlgorithmID algorithm =
            readAlgorithm(stored, GRADIENT_DISTORTION_NONE,
                          "Unsupported gradient distortion algorithm - defaulting to NONE");
    // Byte 1 asks for 21 floats and byte 2 for 42. Byte 7 is read as NONE with a warning and asks
    // for 0, so that record is accepted without coefficients.
    std::vector<float> coefficients = reader.floats(gradientCoefficientCount(algorithm));
    if (!reader.ok())
        return std::nullopt;
    return GradientDistortionCorrectionData(algorithm, std::move(coefficients));
}

// Copies a record that was read into the object and marks it as read from the device.
template <typename Record>
void takeRecord(const std::optional<Record>& found, Record& record, ObjectSource& source)
{
    // With nothing read, both the record and its source stay as the factory delivered them.
    if (!found)
        return;
    record = *found;
    // Record and source change together; the source is what makes serialize() write the record
    // again.
    source = OBJECT_SOURCE_DEVICE;
}

} // namespace

Configuration::Configuration() = default;

Configuration::~Configuration() = default;

ContainerSectionType Configuration::getType() const
{
    // The same type that deserialize() gives to the factory.
    return ContainerSectionType::Configuration;
}

// Returns the blocks one after another, or an empty payload when every source is
// OBJECT_SOURCE_IMPLEMENTATION. The reader accepts the blocks in any order.
std::vector<uint8_t> Configuration::serialize() const
{
    std::vector<uint8_t> payload;
    if (m_temperatureCalibration1Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, TemperatureCalibration1Block,
                    temperatureCalibrationData(m_temperatureCalibration1));
    if (m_phaseOffset1Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, PhaseOffset1Block, phaseOffsetData(m_phaseOffset1));
    if (m_phaseOffset2Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, PhaseOffset2Block, phaseOffsetData(m_phaseOffset2));
    if (m_temperatureCompensation1Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, TemperatureCompensation1Block,
                    algorithmAndValuesData(m_temperatureCompensation1.algorithm,
                                           m_temperatureCompensation1.parameters));
    if (m_cyclicErrorCorrection1Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, CyclicErrorCorrection1Block,
                    algorithmAndValuesData(m_cyclicErrorCorrection1.algorithm,
                                           m_cyclicErrorCorrection1.coefficients));
    // Type 0x46 is written before 0x45: the blocks are grouped by kind of record and do not follow
    // the type numbers throughout.
    if (m_cyclicErrorCorrection2Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, CyclicErrorCorrection2Block,
                    algorithmAndValuesData(m_cyclicErrorCorrection2.algorithm,
                                           m_cyclicErrorCorrection2.coefficients));
    if (m_gradientDistortionCorrection1Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, GradientDistortionCorrection1Block,
                    gradientDistortionData(m_gradientDistortionCorrection1));
    if (m_gradientDistortionCorrection2Source != OBJECT_SOURCE_IMPLEMENTATION)
        appendBlock(payload, GradientDistortionCorrection2Block,
                    gradientDistortionData(m_gradientDistortionCorrection2));
    return payload;
}

// Compares the records and not their sources, so two equal configurations can still serialise
// differently. A NaN among the floats makes a configuration unequal even to itself. The
// gradient-distortion records use their own operator==, which brings in the table references.
bool Configuration::operator==(const Configuration& other) const
{
    return m_temperatureCalibration1.values == other.m_temperatureCalibration1.values &&
           m_phaseOffset1.value == other.m_phaseOffset1.value &&
           m_phaseOffset2.value == other.m_phaseOffset2.value &&
           m_temperatureCompensation1.parameters == other.m_temperatureCompensation1.parameters &&
           m_temperatureCompensation1.algorithm == other.m_temperatureCompensation1.algorithm &&
           m_cyclicErrorCorrection1.coefficients == other.m_cyclicErrorCorrection1.coefficients &&
           m_cyclicErrorCorrection1.algorithm == other.m_cyclicErrorCorrection1.algorithm &&
           m_cyclicErrorCorrection2.coefficients == other.m_cyclicErrorCorrection2.coefficients &&
           m_cyclicErrorCorrection2.algorithm == other.m_cyclicErrorCorrection2.algorithm &&
           m_gradientDistortionCorrection1 == other.m_gradientDistortionCorrection1 &&
           m_gradientDistortionCorrection2 == other.m_gradientDistortionCorrection2;
}

// Changes the record but not m_cyclicErrorCorrection1Source, and serialize() goes by the source: a
// record set while that is OBJECT_SOURCE_IMPLEMENTATION is not written. Returns the object so that
// calls can be chained.
Configuration& Configuration::cyclicErrorCorrection1(CyclicErrorCorrectionData record)
{
    m_cyclicErrorCorrection1 = std::move(record);
    return *this;
}

// Leaves m_cyclicErrorCorrection2Source as it was, as the setter above does with its own.
Configuration& Configuration::cyclicErrorCorrection2(CyclicErrorCorrectionData record)
{
    m_cyclicErrorCorrection2 = std::move(record);
    return *this;
}

// The table reference comes along with the record. Its bytes are not owned, so they must live as
// long as anything reads them through this configuration. The source stays unchanged.
Configuration& Configuration::gradientDistortionCorrection1(GradientDistortionCorrectionData record)
{
    m_gradientDistortionCorrection1 = std::move(record);
    return *this;
}

// The same rules as for the first gradient-distortion record, with the second one's source left
// alone.
Configuration& Configuration::gradientDistortionCorrection2(GradientDistortionCorrectionData record)
{
    m_gradientDistortionCorrection2 = std::move(record);
    return *this;
}

// Returns null only when the factory step gives no object; unreadable, unknown or missing blocks
// still lead to a configuration, made of what could be read.
std::unique_ptr<Configuration> Configuration::deserialize(const std::vector<uint8_t>& data, uint16_t uid,
                                                          ObjectFactory factory, void* userData)
{
    // An optional tells a record that was absent from one that was stored with default values;
    // takeRecord() depends on that difference.
    std::optional<PhaseOffset> phaseOffset1;
    std::optional<PhaseOffset> phaseOffset2;
    std::optional<TemperatureCalibrationData> temperatureCalibration1;
    std::optional<TemperatureCompensationData> temperatureCompensation1;
    std::optional<CyclicErrorCorrectionData> cyclicErrorCorrection1;
    std::optional<CyclicErrorCorrectionData> cyclicErrorCorrection2;
    std::optional<GradientDistortionCorrectionData> gradientDistortionCorrection1;
    std::optional<GradientDistortionCorrectionData> gradientDistortionCorrection2;

    SerializedDataBlock::forEachBlock(data, [&](const SerializedDataBlockView& block) {
        // Asked first because it both sorts out unknown types and supplies the text for the later
        // warnings.
        const char* failure = failureMessage(block.getType());
        if (!failure) {
            // The type is widened to unsigned so that it is logged as a number; a uint8_t would go
            // to a stream as a character.
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to deserialize data for %",
                            unsigned{block.getType()});
            return;
        }
        // A record that cannot be read keeps what an earlier block of its type gave.
        const auto accept = [&](auto& slot, auto parsed) {
            // Of two good blocks of one type the later wins: phase offsets 5 and then 9 leave 9.
            // If the second is cut short, 5 stays and a warning is logged.
            if (parsed)
                slot = std::move(parsed);
            else
                Utils::writeLog(Utils::ZQ_LOG_WARNING, failure);
        };
        // The readers know the layout of s_version alone, so a block of another version is refused
        // before its bytes are looked at. The return leaves the callback for this block only.
        if (block.getVersion() != SerializedDataBlock::s_version) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, failure);
            return;
        }
        const std::span<const uint8_t> blockData = block.getSerializedData();
        // Needs no default, as types without a row in s_blockFailures have already returned. A
        // type with a row but no case would be dropped here without a warning.
        switch (block.getType()) {
        case TemperatureCalibration1Block:
            accept(temperatureCalibration1, readTemperatureCalibration(blockData));
            break;
        case PhaseOffset1Block:
            accept(phaseOffset1, readPhaseOffset(blockData));
            break;
        case PhaseOffset2Block:
            accept(phaseOffset2, readPhaseOffset(blockData));
            break;
        case TemperatureCompensation1Block:
            accept(temperatureCompensation1, readTemperatureCompensation(blockData));
            break;
        case CyclicErrorCorrection1Block:
            accept(cyclicErrorCorrection1, readCyclicErrorCorrection(blockData));
            break;
        case CyclicErrorCorrection2Block:
            accept(cyclicErrorCorrection2, readCyclicErrorCorrection(blockData));
            break;
        case GradientDistortionCorrection1Block:
            accept(gradientDistortionCorrection1, readGradientDistortionCorrection(blockData));
            break;
        case GradientDistortionCorrection2Block:
            accept(gradientDistortionCorrection2, readGradientDistortionCorrection(blockData));
            break;
        }
    });

    // The object is created after parsing, so the factory is called once whatever the blocks held.
    std::unique_ptr<Configuration> configuration =
            createObjectOfClass<Configuration>(factory, userData, ContainerSectionType::Configuration, uid);
    // The parsed records are discarded with the optionals.
    if (!configuration)
        return nullptr;
    Configuration& target = *configuration;
    // Each call must pair a record with its own source member. The order of the calls has no
    // effect, as they touch different members.
    takeRecord(phaseOffset1, target.m_phaseOffset1, target.m_phaseOffset1Source);
    takeRecord(phaseOffset2, target.m_phaseOffset2, target.m_phaseOffset2Source);
    takeRecord(temperatureCalibration1, target.m_temperatureCalibration1,
               target.m_temperatureCalibration1Source);
    takeRecord(temperatureCompensation1, target.m_temperatureCompensation1,
               target.m_temperatureCompensation1Source);
    takeRecord(cyclicErrorCorrection1, target.m_cyclicErrorCorrection1,
               target.m_cyclicErrorCorrection1Source);
    takeRecord(cyclicErrorCorrection2, target.m_cyclicErrorCorrection2,
               target.m_cyclicErrorCorrection2Source);
    takeRecord(gradientDistortionCorrection1, target.m_gradientDistortionCorrection1,
               target.m_gradientDistortionCorrection1Source);
    takeRecord(gradientDistortionCorrection2, target.m_gradientDistortionCorrection2,
               target.m_gradientDistortionCorrection2Source);
    return configuration;
}

std::ostream& operator<<(std::ostream& stream, const Configuration& configuration)
{
    stream << "Configuration" << std::endl << "{" << std::endl;
    // Generic over the record type, so each record prints through its own stream operator,
    // followed by its source in parentheses. A phase offset of 12 gives a tab, "Phase Offset 1: 12
    // (", the source and ")".
    const auto line = [&stream](std::string_view label, const auto& record, ObjectSource source) {
        stream << "\t" << label << record << " (" << source << ")" << std::endl;
    };
    // Every record is printed, including those that serialize() leaves out because of their
    // source. Phase offsets come first here, while in the payload the temperature calibration
    // does.
    line("Phase Offset 1: ", configuration.m_phaseOffset1, configuration.m_phaseOffset1Source);
    line("Phase Offset 2: ", configuration.m_phaseOffset2, configuration.m_phaseOffset2Source);
    line("Temperature Calibration 1: ", configuration.m_temperatureCalibration1,
         configuration.m_temperatureCalibration1Source);
    line("Temperature Compensation 1: ", configuration.m_temperatureCompensation1,
         configuration.m_temperatureCompensation1Source);
    line("Cyclic Error Correction 1: ", configuration.m_cyclicErrorCorrection1,
         configuration.m_cyclicErrorCorrection1Source);
    line("Cyclic Error Correction 2: ", configuration.m_cyclicErrorCorrection2,
         configuration.m_cyclicErrorCorrection2Source);
    line("Gradient Distortion Correction 1: ", configuration.m_gradientDistortionCorrection1,
         configuration.m_gradientDistortionCorrection1Source);
    line("Gradient Distortion Correction 2: ", configuration.m_gradientDistortionCorrection2,
         configuration.m_gradientDistortionCorrection2Source);
    return stream << "}" << std::endl;
}

} // namespace Kestravion::ROM
