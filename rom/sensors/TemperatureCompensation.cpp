// Temperature drift compensation per camera mode, and the loading of the older cameras' raw ROM block.
#include "rom/sensors/TemperatureCompensation.h"

#include "foundation/messages/ZQLogger.h"

#include <bit>

namespace Kestravion {
namespace {

using CameraMode = TemperatureCompensation::CameraMode;

// Holds one set of drift correction data per camera mode, filled from a ROM block, a fixed
// coefficient or a caller's map. Range 0 of a block belongs to the close mode and every later
// range to the long-range mode, so with more than two ranges the last one wins. Both init() forms
// end in load() when there is a block to read. The getters go through currentEntry(), so
// setCurrentMode() has to succeed with a mode that has an entry before they give real data; init()
// and setTemperatureCompensationData() reset that choice.
constexpr CameraMode modeOfRange(unsigned int range)
{
    return range == 0 ? DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE
                      : DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE;
}

// A byte outside the range of known algorithms becomes TEMP_NONE, so the block still loads and its
// parameters are still read.
ROM::TemperatureAlgorithmID algorithmOfByte(unsigned char value)
{
    return value >= ROM::TEMP_ONE_FACTOR && value <= ROM::TEMP_SMOOTHING_FACTORS
                   ? static_cast<ROM::TemperatureAlgorithmID>(value)
                   : ROM::TEMP_NONE;
}

// The block's floats are little-endian, unlike the big-endian section payloads.
float littleEndianFloat(const unsigned char* bytes)
{
    // Each byte is widened before its shift, so the top byte cannot run into the sign bit of an
    // int. Bytes 00 00 80 3F give 0x3F800000, which is 1.0, whatever the byte order of the host.
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return std::bit_cast<float>(bits);
}

// The parameter count that load() gives range i: later ranges overwrite mode 1, so every range after the
// first reads as many floats as the last range announces.
unsigned int countOfRange(unsigned int n, const unsigned char* bytes, unsigned int range)
{
    // With n = 3 the counts lie at bytes 3, 4 and 5: range 0 uses byte 3, ranges 1 and 2 both use
    // byte 5.
    return range == 0 ? bytes[n] : bytes[n + n - 1];
}

} // namespace

TemperatureCompensation::TemperatureCompensation() = default;

TemperatureCompensation::TemperatureCompensation(const void* block)
{
    if (block)
        init(2, block);
}

TemperatureCompensation::TemperatureCompensation(unsigned int n, const void* block)
{
    init(n, block);
}

// The current mode stays unknown, so the getters answer neutral values until setCurrentMode() is
// called.
TemperatureCompensation::TemperatureCompensation(float coefficient, int sensorId)
{
    TemperatureCompensationData entry;
    entry.algorithm = ROM::TEMP_ONE_FACTOR;
    entry.parameterCount = 1;
    entry.parameters = {coefficient};
    entry.sensorIdCount = 1;
    entry.sensorIds = {sensorId};
    m_data[DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE] = entry;
    m_data[DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE] = entry;
}

std::size_t TemperatureCompensation::requiredBlockLength(unsigned int n, const void* block)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    std::size_t length = 2 * static_cast<std::size_t>(n);
    // Has to add up the same counts that load() will use, or the length check would not match what
    // is read. For n = 3 with counts 1, 2 and 4 the sum is 6 + 4 + 16 + 16 = 42 bytes, the middle
    // count being passed over.
    for (unsigned int range = 0; range < n; ++range)
        length += 4 * static_cast<std::size_t>(countOfRange(n, bytes, range));
    return length;
}

bool TemperatureCompensation::init(unsigned int n, const void* block)
{
    // Reset before the checks below, so a failed call also drops the current mode and the ROM
    // flag. A null block with n above 0 leaves the entries themselves in place, whereas n = 0
    // empties them.
    m_fromRom = false;
    m_currentMode = DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN;
    if (n == 0) {
        m_data.clear();
        return false;
    }
    if (!block)
        return false;
    load(n, static_cast<const unsigned char*>(block));
    return true;
}

bool TemperatureCompensation::init(unsigned int n, const void* block, std::size_t length)
{
    // The test against 2n must stay first, because requiredBlockLength() itself reads the first 2n
    // bytes. A null block or n = 0 skips the check and is handled by the other init().
    if (n != 0 && block &&
        (length < 2 * static_cast<std::size_t>(n) || length < requiredBlockLength(n, block))) {
        m_fromRom = false;
        m_currentMode = DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN;
        m_data.clear();
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "TemperatureCompensation: ROM block too short");
        return false;
    }
    return init(n, block);
}

// Fills algorithm and parameters only; sensor ids of the reset entries end up empty, so
// setSensorIDs() has to follow a load, not precede it.
void TemperatureCompensation::load(unsigned int n, const unsigned char* bytes)
{
    for (unsigned int range = 0; range < n; ++range)
        m_data[modeOfRange(range)] = TemperatureCompensationData();
    for (unsigned int range = 0; range < n; ++range)
        m_data[modeOfRange(range)].algorithm = algorithmOfByte(bytes[range]);
    // All counts are stored before any parameter is read: ranges that share mode 1 then see the
    // last count, as countOfRange() assumes.
    for (unsigned int range = 0; range < n; ++range)
        m_data[modeOfRange(range)].parameterCount = bytes[n + range];

    Utils::ScopedLogger logger;
    if (logger)
        logger->info("temperature compensation data loaded from ROM");
    // The floats start right after the n algorithm bytes and n count bytes. From here position
    // runs on through all ranges without being reset.
    const unsigned char* position = bytes + 2 * static_cast<std::size_t>(n);
    for (unsigned int range = 0; range < n; ++range) {
        TemperatureCompensationData& entry = m_data[modeOfRange(range)];
        if (logger)
            logger->info(" - range %: algorithm = %", range, static_cast<int>(entry.algorithm));
        if (entry.parameterCount != 0) {
            // A later range of mode 1 finds the floats of the one before it here; clearing makes
            // it replace them instead of appending, while position has still moved past them.
            entry.parameters.clear();
            for (uint32_t i = 0; i < entry.parameterCount; ++i, position += 4)
                entry.parameters.push_back(littleEndianFloat(position));
        }
        if (logger) {
            for (std::size_t i = 0; i < entry.parameters.size(); ++i)
                logger->info("   * parameter[%] = %", static_cast<unsigned int>(i), entry.parameters[i]);
        }
    }
    m_fromRom = true;
}

void TemperatureCompensation::setTemperatureCompensationData(DataMap data, bool fromRom)
{
    m_data = std::move(data);
    m_fromRom = fromRom;
    // The old mode may have no entry in the new map, so it has to be selected again.
    m_currentMode = DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN;
}

bool TemperatureCompensation::setSensorIDs(CameraMode mode, std::vector<int> ids)
{
    const auto position = m_data.find(mode);
    if (position == m_data.end()) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot set sensor IDs: unsupported camera mode");
        return false;
    }
    // Taken before the move below, after which the size of ids can no longer be relied on.
    position->second.sensorIdCount = static_cast<uint32_t>(ids.size());
    position->second.sensorIds = std::move(ids);
    return true;
}

bool TemperatureCompensation::setCurrentMode(CameraMode mode)
{
    // The unknown mode is accepted without an entry, as the way to deselect. A refused mode leaves
    // the earlier selection in force.
    if (mode == DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN || m_data.find(mode) != m_data.end()) {
        m_currentMode = mode;
        return true;
    }
    if (!m_data.empty())
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot set current mode: unsupported camera mode");
    return false;
}

// Looked up on each call, so the result follows clear() and mode changes. The pointer leads into
// m_data and must not be kept across a change of the entries.
const TemperatureCompensation::TemperatureCompensationData* TemperatureCompensation::currentEntry() const
{
    const auto position = m_data.find(m_currentMode);
    return position != m_data.end() ? &position->second : nullptr;
}

// Unlike the other getters, gives no warning without an entry, since TEMP_NONE is itself a valid
// answer.
ROM::TemperatureAlgorithmID TemperatureCompensation::getAlgorithm() const
{
    const TemperatureCompensationData* entry = currentEntry();
    return entry ? entry->algorithm : ROM::TEMP_NONE;
}

unsigned int TemperatureCompensation::getParameterCount() const
{
    const TemperatureCompensationData* entry = currentEntry();
    if (!entry) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot get parameter count: current mode is not valid");
        return 0;
    }
    return entry->parameterCount;
}

// 0.0 can also be a stored parameter, so the result alone does not reveal a failure; compare i
// with getParameterCount() first.
float TemperatureCompensation::getParameter(unsigned int i) const
{
    const TemperatureCompensationData* entry = currentEntry();
    if (!entry) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot get parameter: current mode is not valid");
        return 0.0F;
    }
    // A count set by a caller may exceed the values it gave: neither bound may be passed.
    if (i >= entry->parameterCount || i >= entry->parameters.size()) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "TemperatureCompensation: parameter index out of range");
        return 0.0F;
    }
    return entry->parameters[i];
}

unsigned int TemperatureCompensation::getSensorIDCount() const
{
    const TemperatureCompensationData* entry = currentEntry();
    if (!entry) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot get sensor ID count: current mode is not valid");
        return 0;
    }
    return entry->sensorIdCount;
}

std::vector<int> TemperatureCompensation::getSensorIds() const
{
    const TemperatureCompensationData* entry = currentEntry();
    if (!entry) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot get sensor Id list: current mode is not valid");
        return {};
    }
    // The whole list, not cut to sensorIdCount, which can differ when a caller supplied the entry.
    return entry->sensorIds;
}

int TemperatureCompensation::getSensorID(unsigned int i) const
{
    const TemperatureCompensationData* entry = currentEntry();
    if (!entry) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "TemperatureCompensation: cannot get sensor ID: current mode is not valid");
        return -1;
    }
    if (i >= entry->sensorIdCount || i >= entry->sensorIds.size()) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "TemperatureCompensation: sensor ID index out of range");
        return -1;
    }
    return entry->sensorIds[i];
}

bool TemperatureCompensation::setTemperatureCalibration(const TemperatureCalibration& calibration)
{
    // Kept apart from the entries: init(), clear() and setTemperatureCompensationData() do not
    // touch it.
    m_temperatureCalibration = calibration;
    return true;
}

} // namespace Kestravion
