// The item readers and EEPROM record formats that the ROM layouts of the KV1xx depth cameras share.
#include "plugins/common/kv1xx/KV1xxROMLayout.h"

#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/Crc.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV1xxEEPROM.h"
#include "plugins/common/rom-layout/TaggedElementException.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_CRITICAL;
using Utils::ZQ_LOG_INFO;
using Utils::ZQ_LOG_WARNING;

// Decodes the raw bytes of the camera's configuration and firmware memories into the items of the
// base layout. Readers that work by element id get address and size from the descriptor store,
// fetch the bytes through readConfiguration or readFirmware and decode them as little-endian
// values. Temperature compensation and the diagnostic blocks pass through readTaggedElement, which
// adds a marker and CRC check. Image registration sits at fixed addresses instead:
// readRegistrationArea fills a record that the caller finishes and stores, or falls back to the
// descriptor's defaults. No reader here uses an item that another one loaded, so they do not
// depend on each other's order.
constexpr uint16_t s_taggedElementMarker = 0xAA55;
constexpr uint32_t s_taggedElementHeadSize = 6;
constexpr uint8_t s_stringDescriptorType = 3;

uint16_t littleEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Builds the word by shifts, so the result does not depend on the host's byte order: bytes 00 00
// 80 3F give 0x3F800000, which is 1.0.
float littleEndianFloat(const uint8_t* bytes)
{
    // Each byte is widened to unsigned first, because shifting a promoted int left by 24 could run
    // into its sign bit.
    const uint32_t word = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                          (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    float value = 0.0F;
    // Copying the bits avoids the undefined behaviour of reading the word through a float pointer.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// Erased memory reads as 0xFF, so a run of such bytes means nothing was ever written there. A
// length of 0 also answers true.
bool allErased(const uint8_t* bytes, std::size_t length)
{
    return std::all_of(bytes, bytes + length, [](uint8_t byte) { return byte == 0xFF; });
}

// One 37-byte intrinsics record; ArgumentPluginException for a frame format without a resolution.
CameraIntrinsics decodeIntrinsics(const uint8_t* record)
{
    CameraIntrinsics intrinsics;
    intrinsics.frameFormat = static_cast<FrameFormat>(record[0]);
    IntrinsicParametersInternal& parameters = intrinsics.parameters;
    // Width and height are not stored in the record; they follow from the frame format.
    FrameFormat_toResolution(intrinsics.frameFormat, &parameters.width, &parameters.height);
    // The stored order is fx, cx, fy, cy, and k3 comes after p1 and p2, so the offsets must not be
    // rearranged to match a more usual order.
    parameters.fx = littleEndianFloat(record + 1);
    parameters.cx = littleEndianFloat(record + 5);
    parameters.fy = littleEndianFloat(record + 9);
    parameters.cy = littleEndianFloat(record + 13);
    parameters.k1 = littleEndianFloat(record + 17);
    parameters.k2 = littleEndianFloat(record + 21);
    parameters.p1 = littleEndianFloat(record + 25);
    parameters.p2 = littleEndianFloat(record + 29);
    parameters.k3 = littleEndianFloat(record + 33);
    return intrinsics;
}

} // namespace

KV1xxROMLayout::KV1xxROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom, uint16_t defaultPrvNumber)
    : BaseROMLayout(store)
    , m_eeprom(eeprom)
    , m_defaultPrvNumber(defaultPrvNumber)
{}

KV1xxROMLayout::~KV1xxROMLayout() = default;

// Turns the store's exception for an undefined element into an empty result, so that a reader can
// skip its item and the load goes on. Other exceptions pass through.
std::optional<Core::ROMElement> KV1xxROMLayout::findElement(uint64_t id, const char* failureWarning) const
{
    try {
        return m_descriptorStore->getROMElement(id);
    } catch (const NotSupportedPluginException&) {
        writeLog(ZQ_LOG_WARNING, failureWarning);
        return std::nullopt;
    }
}

// Returns exactly length bytes. A length of 0 gives an empty vector without touching the EEPROM,
// which lets callers pass a zero count or size unchecked.
std::vector<uint8_t> KV1xxROMLayout::readConfiguration(uint32_t address, uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    if (length > 0)
        m_eeprom->readConfiguration(address, bytes.data(), length);
    return bytes;
}

std::vector<uint8_t> KV1xxROMLayout::readFirmware(uint32_t address, uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    if (length > 0)
        m_eeprom->readFirmware(address, bytes.data(), length);
    return bytes;
}

// Keeps the low byte of each 16-bit character and drops the high one. A length of 10 takes offsets
// 2, 4, 6 and 8, so four characters; the second bound protects against a descriptor shorter than
// its length claims.
std::string KV1xxROMLayout::lowBytesOfString(const std::vector<uint8_t>& descriptor, uint32_t length)
{
    std::string text;
    for (uint32_t offset = 2; offset < length && offset < descriptor.size(); offset += 2)
        text += static_cast<char>(descriptor[offset]);
    return text;
}

// The head is marker at bytes 0 and 1, CRC at 2 and 3, data length at 4 and 5, with the data from
// byte 6. The checks run in that order, and callers tell the exception types apart: a wrong marker
// can mean the block was never written, a CRC error that it was damaged.
std::vector<uint8_t> KV1xxROMLayout::readTaggedElement(const Core::ROMElement& element)
{
    if (element.size < s_taggedElementHeadSize)
        throw RomElementNotSupportedTaggedElementException();
    const std::vector<uint8_t> head = readConfiguration(element.address, s_taggedElementHeadSize);
    if (littleEndian16(head.data()) != s_taggedElementMarker)
        throw WrongMarkerTaggedElementException();
    const uint32_t length = littleEndian16(head.data() + 4);
    // Checked before the data is read, so a bad length cannot lead outside the element. An element
    // of 32 bytes allows at most 26 bytes of data. The sum cannot wrap, since length has 16 bits.
    if (length + s_taggedElementHeadSize > element.size)
        throw DataSizeOutOfBoundsTaggedElementException();
    std::vector<uint8_t> data = readConfiguration(element.address + s_taggedElementHeadSize, length);
    // The CRC covers the length bytes too, so a block whose length was damaged fails here.
    unsigned short crc = Utils::Crc16::compute(head.data() + 4, 2, 0);
    // Continues from the CRC of the length bytes, so both parts count as one run.
    crc = Utils::Crc16::compute(data.data(), length, crc);
    if (crc != littleEndian16(head.data() + 2))
        throw CrcErrorTaggedElementException();
    return data;
}

void KV1xxROMLayout::readSerialNumber()
{
    const auto element = findElement(SERIAL_NUMBER_ELEMENT, "Failed to get Serial Number");
    if (!element)
        return;
    if (element->size < 4) {
        writeLog(ZQ_LOG_WARNING, "Failed to get Serial Number: element of % bytes", element->size);
        return;
    }
    // The descriptor's bytes are stored reversed within each 4-byte group: length and type are bytes 3 and 2.
    const std::vector<uint8_t> head = readFirmware(element->address, 4);
    m_serialNumber.clear();
    const uint32_t length = head[3];
    if (length <= 3 || head[2] != s_stringDescriptorType)
        return;
    // Rounds the length up to whole 4-byte groups, because the last characters may sit at the far
    // end of their group: 10 gives 13 & 0x1FC = 12. The largest length, 255, gives 256.
    const uint32_t stored = (length + 3) & 0x1FC;
    if (stored > element->size) {
        writeLog(ZQ_LOG_WARNING, "Failed to get Serial Number: string of % bytes in an element of %", length,
                 element->size);
        return;
    }
    const std::vector<uint8_t> groups = readFirmware(element->address, stored);
    std::vector<uint8_t> descriptor(stored);
    // Undoes the reversal within each group: k = 0 takes byte 3, k = 3 takes byte 0, and k = 5
    // takes byte 4 + 3 - 1 = 6.
    for (uint32_t k = 0; k < stored; ++k)
        descriptor[k] = groups[4 * (k / 4) + 3 - (k % 4)];
    // The unrounded length is passed, so the padding of the last group does not end up in the
    // text.
    m_serialNumber = lowBytesOfString(descriptor, length);
    m_hasSerialNumber = true;
}

void KV1xxROMLayout::readPhaseCalibration()
{
    const auto element = findElement(PHASE_CALIBRATION_ELEMENT, "Failed to get Phase Calibration");
    if (element)
        readPhaseTable(*element);
}

// Takes the element's whole size as the table. The loop needs two bytes for each value, so an odd
// last byte is ignored: 9 bytes give four delays.
void KV1xxROMLayout::readPhaseTable(const Core::ROMElement& element)
{
    const std::vector<uint8_t> bytes = readConfiguration(element.address, element.size);
    std::vector<short> delays;
    for (std::size_t offset = 0; offset + 1 < bytes.size(); offset += 2)
        delays.push_back(static_cast<short>(littleEndian16(bytes.data() + offset)));
    try {
        // The constructor rejects a table it cannot use by throwing before the assignment, which
        // keeps the former delays and the flag as they were.
        m_phaseDelay = IO::CalibrationData(delays);
    } catch (const ArgumentPluginException& exception) {
        writeLog(ZQ_LOG_WARNING, "Failed to get Phase Calibration: %", exception.what());
        return;
    }
    m_hasPhaseDelay = true;
}

void KV1xxROMLayout::readProductionID()
{
    // The header is taken from the configuration memory, while the text itself is read from the
    // firmware memory at the same address.
    readStringDescriptor(PRODUCTION_ID_ELEMENT, "Failed to get Production Id", true, m_productionId,
                         m_hasProductionID);
}

void KV1xxROMLayout::readStringDescriptor(uint64_t id, const char* failureWarning,
                                          bool headerFromConfiguration, std::string& text, bool& flag)
{
    const auto element = findElement(id, failureWarning);
    if (!element)
        return;
    if (element->size < 2) {
        writeLog(ZQ_LOG_WARNING, "%: element of % bytes", failureWarning, element->size);
        return;
    }
    const std::vector<uint8_t> head = headerFromConfiguration ? readConfiguration(element->address, 2)
                                                              : readFirmware(element->address, 2);
    text.clear();
    // The length is the descriptor's own and counts its two header bytes, so a length of 3 or less
    // holds no complete character.
    const uint32_t length = head[0];
    if (length <= 3 || head[1] != s_stringDescriptorType)
        return;
    if (length > element->size) {
        writeLog(ZQ_LOG_WARNING, "%: string of % bytes in an element of %", failureWarning, length,
                 element->size);
        return;
    }
    text = lowBytesOfString(readFirmware(element->address, length), length);
    flag = true;
}

// Falls back to the default number when the element is undefined, too short or does not hold a
// year-like value. The flag stays untouched in the first two cases and is set once the two bytes
// have been read.
void KV1xxROMLayout::readPrvNumber()
{
    Core::ROMElement element;
    try {
        element = m_descriptorStore->getROMElement(PRV_NUMBER_ELEMENT);
    } catch (const NotSupportedPluginException&) {
        m_prvNumber = m_defaultPrvNumber;
        return;
    }
    if (element.size < 2) {
        writeLog(ZQ_LOG_WARNING, "readPrvNumber: element of % bytes", element.size);
        m_prvNumber = m_defaultPrvNumber;
        return;
    }
    const std::vector<uint8_t> bytes = readConfiguration(element.address, 2);
    // The number is stored as four decimal digits, one per half byte, and is accepted only with a
    // leading 2: bytes 0x20 0x13 give 2000 + 0 + 10 + 3 = 2013.
    if ((bytes[0] >> 4) == 2) {
        m_prvNumber = static_cast<uint16_t>(1000 * (bytes[0] >> 4) + 100 * (bytes[0] & 0xF) +
                                            10 * (bytes[1] >> 4) + (bytes[1] & 0xF));
    } else {
        m_prvNumber = m_defaultPrvNumber;
    }
    m_hasPrvNumber = true;
}

void KV1xxROMLayout::readAccelerometerCalibration()
{
    const auto element =
            findElement(ACCELEROMETER_CALIBRATION_ELEMENT, "Failed to get Accelerometer Calibration");
    if (!element)
        return;
    if (element->size < 12) {
        writeLog(ZQ_LOG_WARNING, "Failed to get Accelerometer Calibration: element of % bytes",
                 element->size);
        return;
    }
    const std::vector<uint8_t> bytes = readConfiguration(element->address, element->size);
    // This check has to come before decoding, because four 0xFF bytes read as a float are NaN. An
    // erased element resets the item to zeros and clears its flag.
    if (allErased(bytes.data(), bytes.size())) {
        m_accelerometerCalibration = ROM::AccelerometerData(0.0F, 0.0F, 0.0F);
        m_hasAccelerometerCalibration = false;
        return;
    }
    float z = littleEndianFloat(bytes.data() + 8);
    // A z stored about 2 means the sensor was calibrated upside down.
    if (z > 1.5F)
        z = 2.0F - z;
    m_accelerometerCalibration =
            ROM::AccelerometerData(littleEndianFloat(bytes.data()), littleEndianFloat(bytes.data() + 4), z);
    m_hasAccelerometerCalibration = true;
}

// Works on blocks of 16 bytes, each with one float for each of four sensors. Missing or erased
// parts are filled in before the values are handed to the close and long-range modes.
void KV1xxROMLayout::readTemperatureCalibration()
{
    const auto element =
            findElement(TEMPERATURE_CALIBRATION_ELEMENT, "Failed to get Temperature Calibration");
    if (!element)
        return;
    constexpr std::size_t blockSize = 16;
    // Only whole 4-byte words are read; an element of 18 bytes gives 16.
    const uint32_t stored = element->size & ~3U;
    // The buffer holds at least three blocks and starts out as 0xFF, so whatever a short element
    // does not cover looks erased and takes the same path below.
    std::vector<uint8_t> buffer(std::max<std::size_t>(3 * blockSize, stored), 0xFF);
    if (stored > 0)
        m_eeprom->readConfiguration(element->address, buffer.data(), stored);

    if (allErased(buffer.data(), buffer.size())) {
        m_hasTemperatureCalibration = false;
    } else {
        // An erased second or third block takes over the values of the first. With an element of
        // 16 bytes, both become copies of block 0.
        for (std::size_t block = 1; block < 3; ++block) {
            if (allErased(buffer.data() + block * blockSize, blockSize))
                std::copy_n(buffer.data(), blockSize, buffer.data() + block * blockSize);
        }
        m_hasTemperatureCalibration = true;
    }

    std::vector<float> words(buffer.size() / 4);
    // An erased word becomes 0 instead of NaN. When the whole element is erased, the sensors are
    // therefore set to 0 although the flag is false.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = allErased(buffer.data() + 4 * i, 4) ? 0.0F : littleEndianFloat(buffer.data() + 4 * i);

    // Each mode's block lists its sensors in the order 13, 12, 10, 11.
    constexpr std::array<uint32_t, 4> sensorOfWord{13, 12, 10, 11};
    // The mode's enumeration value selects the block: word i of mode m is words[4 * m + i]. The
    // minimum of 12 words covers the values 0 to 2.
    for (const auto mode : {DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
                            DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE}) {
        SensorValueArray values = m_temperatureCalibration.getSensorValues(mode);
        for (std::size_t i = 0; i < sensorOfWord.size(); ++i) {
            // Only sensors already present in the mode's array get a value; the array's set of ids
            // is not extended here.
            if (values.contains(sensorOfWord[i]))
                values.set(sensorOfWord[i], words[4 * static_cast<std::size_t>(mode) + i]);
        }
        m_temperatureCalibration.setSensorValues(mode, values);
    }
}

void KV1xxROMLayout::readTemperatureCompensation()
{
    // Asked from the store directly and not through findElement, so an undefined element throws to
    // the caller.
    const Core::ROMElement element = m_descriptorStore->getROMElement(TEMPERATURE_COMPENSATION_ELEMENT);
    std::vector<uint8_t> data;
    try {
        data = readTaggedElement(element);
    } catch (const RomElementNotSupportedTaggedElementException& exception) {
        writeLog(ZQ_LOG_INFO, "readTemperatureCompensation: %", exception.what());
        return;
    } catch (const TaggedElementException& exception) {
        writeLog(ZQ_LOG_WARNING, "readTemperatureCompensation: %", exception.what());
        return;
    }
    // Bytes 2 and 3 count the parameters of the two modes, four bytes each after the 4-byte head.
    if (data.size() < 4 || data.size() != 4 * (static_cast<std::size_t>(data[2]) + data[3]) + 4) {
        writeLog(ZQ_LOG_WARNING,
                 "readTemperatureCompensation: total number of arguments not consistent with SIZE");
        return;
    }
    // Initialised in a local object, so a failed init leaves the compensation loaded earlier in
    // place.
    TemperatureCompensation compensation;
    if (!compensation.init(2, data.data(), data.size()))
        return;
    m_temperatureCompensation = compensation;
    m_temperatureCompensation.setSensorIDs(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, {12, 11});
    m_temperatureCompensation.setSensorIDs(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, {12, 11});
}

// Reads two blocks and prefers block 0; block 1 alone is enough when block 0 is bad. The status
// records whether both were good, one was good or neither was.
void KV1xxROMLayout::readDiagnosticData()
{
    struct Block
    {
        std::vector<uint8_t> data;
        bool absent = false;
        bool bad = false;
    };
    std::array<Block, 2> blocks;
    const std::array<uint64_t, 2> ids{DIAGNOSTIC_BLOCK0_ELEMENT, DIAGNOSTIC_BLOCK1_ELEMENT};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        try {
            blocks[i].data = readTaggedElement(m_descriptorStore->getROMElement(ids[i]));
        } catch (const NotSupportedPluginException& exception) {
            writeLog(ZQ_LOG_INFO, "readDiagnosticData: %", exception.what());
            return;
        } catch (const RomElementNotSupportedTaggedElementException& exception) {
            writeLog(ZQ_LOG_INFO, "readDiagnosticData: %", exception.what());
            return;
        } catch (const WrongMarkerTaggedElementException&) {
            // A wrong marker counts as both absent and bad. Two absent blocks leave the item
            // unchanged, whereas one absent and one damaged block end in the unavailable status.
            blocks[i].absent = blocks[i].bad = true;
        } catch (const TaggedElementException&) {
            blocks[i].bad = true;
        }
        // The counters are the first two bytes: a shorter block cannot hold them.
        if (!blocks[i].bad && blocks[i].data.size() < 2)
            blocks[i].bad = true;
    }
    if (blocks[0].absent && blocks[1].absent) {
        writeLog(ZQ_LOG_WARNING, "readDiagnosticData: diagnostic blocks not present");
        return;
    }
    if (!blocks[0].bad) {
        m_diagnosticData = DiagnosticData(blocks[0].data.data(),
                                          blocks[1].bad ? DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED
                                                        : DiagnosticData::DIAGNOSTIC_DATA_VALID);
    } else if (!blocks[1].bad) {
        m_diagnosticData =
                DiagnosticData(blocks[1].data.data(), DiagnosticData::DIAGNOSTIC_DATA_PARTIALLY_CORRUPTED);
    } else {
        writeLog(ZQ_LOG_CRITICAL, "readDiagnosticData: diagnostic blocks corrupted beyond recovery");
        // Only the status changes here; the counters from an earlier load are not replaced.
        m_diagnosticData.setStatus(DiagnosticData::DIAGNOSTIC_DATA_UNAVAILABLE);
    }
}

ImageRegistrationCalibration KV1xxROMLayout::emptyRegistration()
{
    return ImageRegistrationCalibration{};
}

void KV1xxROMLayout::loadDefaultImageRegistration(ImageRegistrationCalibration& record)
{
    try {
        // All three parts are fetched into locals before record is touched, so an exception from
        // any of them leaves it unchanged.
        std::vector<CameraIntrinsics> color = m_descriptorStore->getDefaultColorIntrinsicsArray();
        std::vector<CameraIntrinsics> depth = m_descriptorStore->getDefaultDepthIntrinsicsArray();
        ExtrinsicParametersInternal extrinsics = m_descriptorStore->getDefaultExtrinsics();
        // The descriptor's translation is divided by 1000 to get metres: 52 becomes 0.052.
        extrinsics.T1 /= 1000.0F;
        extrinsics.T2 /= 1000.0F;
        extrinsics.T3 /= 1000.0F;
        record.colorIntrinsics = std::move(color);
        record.depthIntrinsics = std::move(depth);
        record.extrinsics = extrinsics;
    } catch (const NotSupportedPluginException&) {
        writeLog(ZQ_LOG_WARNING, "Couldn't load default calibration for image registration");
    }
}

// Appends to the lists of record, so the caller should pass them empty. After false the record may
// already hold some intrinsics and must not be stored by the caller.
bool KV1xxROMLayout::readRegistrationArea(ImageRegistrationCalibration& record,
                                          std::initializer_list<const char*> notCalibratedWarnings)
{
    const uint8_t depthCount = readConfiguration(s_depthCountAddress, 1)[0];
    const uint8_t colorCount = readConfiguration(s_colorCountAddress, 1)[0];
    // One erased count is enough to drop both lists: the defaults replace the whole record, so
    // calibrated and default parts are never mixed.
    if (depthCount == 0xFF || colorCount == 0xFF) {
        for (const char* warning : notCalibratedWarnings)
            writeLog(ZQ_LOG_WARNING, warning);
        loadDefaultImageRegistration(record);
        m_imageRegistration = record;
        return false;
    }

    // Each list must end before the next count (the colour list before the extrinsics).
    const struct
    {
        uint32_t first;
        uint32_t end;
        uint8_t count;
        std::vector<CameraIntrinsics>* list;
    } lists[] = {{s_depthCountAddress + 1, s_colorCountAddress, depthCount, &record.depthIntrinsics},
                 {s_colorCountAddress + 1, s_extrinsicsAddress, colorCount, &record.colorIntrinsics}};
    for (const auto& list : lists) {
        // The depth area has 0xF200 - 0xF101 = 255 bytes, room for 6 records of 37 bytes; the
        // colour area has 767 bytes, room for 20. A count of 0 passes and leaves its list empty.
        if (list.first + list.count * s_intrinsicsRecordSize > list.end) {
            writeLog(ZQ_LOG_WARNING, "image registration: % intrinsics records at % run past their area",
                     static_cast<unsigned>(list.count), list.first);
            return false;
        }
        const std::vector<uint8_t> bytes = readConfiguration(list.first, list.count * s_intrinsicsRecordSize);
        for (uint32_t i = 0; i < list.count; ++i) {
            try {
                list.list->push_back(decodeIntrinsics(bytes.data() + i * s_intrinsicsRecordSize));
            } catch (const ArgumentPluginException& exception) {
                writeLog(ZQ_LOG_WARNING, "image registration: intrinsics record % at %: %", i, list.first,
                         exception.what());
                return false;
            }
        }
    }

    // The record is read in full, but only its first 48 bytes, twelve floats, are used.
    const std::vector<uint8_t> bytes = readConfiguration(s_extrinsicsAddress, s_extrinsicsRecordSize);
    std::array<float, 12> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = littleEndianFloat(bytes.data() + 4 * i);
    ExtrinsicParametersInternal& extrinsics = record.extrinsics;
    // Values 0 to 8 are the rotation and are taken as they are; values 9 to 11 are the translation
    // and are scaled to metres.
    extrinsics = {values[0],
                  values[1],
                  values[2],
                  values[3],
                  values[4],
                  values[5],
                  values[6],
                  values[7],
                  values[8],
                  values[9] / 1000.0F,
                  values[10] / 1000.0F,
                  values[11] / 1000.0F};
    record.depthIntrinsicsSource = record.colorIntrinsicsSource = record.extrinsicsSource =
            ROM::OBJECT_SOURCE_DEVICE;
    return true;
}

} // namespace Kestravion::Plugin
