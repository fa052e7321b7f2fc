// The ROM layout the KV170 and KV150 cameras share: serial number, production id, phase delays and the
// image-registration record in the memories of their VC bridge.
#include "plugins/common/kv1xx/VCBridgeROMLayout.h"

#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/configurations/FrameFormats.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <array>
#include <bit>
#include <cstring>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_WARNING;

// Decodes calibration items from ROM elements that the descriptor store locates and the base class
// reads. readPhaseList and readPhaseWord are two ways to read the same element. The registration
// path starts from the descriptor's defaults, checks the element's size and the fixed matrix
// entries, then overlays the record's values on a local copy. That copy becomes the layout's item
// only at the end, so an exception on the way leaves the previous registration in place.
constexpr std::size_t s_registrationFloats = VCBridgeROMLayout::s_imageRegistrationSize / 4;
constexpr std::size_t s_cameraBlockFloats = 14;
// Two camera blocks of 14 floats put the rotation at 28; its nine values put the translation at
// 37, and three more end the record at 40.
constexpr std::size_t s_rotationFloat = 28;
constexpr std::size_t s_translationFloat = 37;

// Twice the truncated centre; an image of more than 32767 pixels a side cannot be, and a NaN or negative
// centre would not convert, so those give size 0, which no frame format has.
int sizeFromCentre(float centre)
{
    // Both comparisons are false for a NaN, so the cast only sees values an int can hold. A centre
    // of 320.7 gives 2 x 320 = 640; -1 or 16384 gives 0.
    return centre >= 0.0F && centre < 16384.0F ? 2 * static_cast<int>(centre) : 0;
}

} // namespace

VCBridgeROMLayout::VCBridgeROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom)
    : KV1xxROMLayout(store, eeprom, 0)
{}

void VCBridgeROMLayout::readSerialNumber()
{
    readStringDescriptor(SERIAL_NUMBER_ELEMENT, "Failed to get Serial Number", false, m_serialNumber,
                         m_hasSerialNumber);
}

void VCBridgeROMLayout::readPhaseList()
{
    readPhaseTable(m_descriptorStore->getROMElement(PHASE_CALIBRATION_ELEMENT));
}

std::pair<int16_t, int16_t> VCBridgeROMLayout::phaseWordDelays(uint16_t v)
{
    constexpr uint32_t offset = 24576;
    // The product fits an unsigned 32-bit number even at v = 65535, where it is 2147450880 and d
    // becomes 32768; a signed type would be nearly full.
    const uint32_t d = static_cast<uint32_t>(v) * 32768 / 65535;
    // A sum of exactly 32768 is kept and only larger ones wrap: v = 65535 gives 32768 + 6057 =
    // 38825, reduced to 6057, the same as for v = 0.
    uint32_t w = d + 6057;
    if (w >= 32769)
        w -= 32768;
    // The step through uint16_t keeps the low 16 bits before the sign is applied. For v = 65535
    // the close mode is 30633, and the long range 57344 becomes -8192.
    return {static_cast<int16_t>(static_cast<uint16_t>(w + offset)),
            static_cast<int16_t>(static_cast<uint16_t>(d + offset))};
}

void VCBridgeROMLayout::readPhaseWord()
{
    const Core::ROMElement element = m_descriptorStore->getROMElement(PHASE_CALIBRATION_ELEMENT);
    const std::vector<uint8_t> bytes = readConfiguration(element.address, 2);
    // Low byte first: bytes 0x34, 0x12 make v = 0x1234.
    const auto [closeMode, longRange] = phaseWordDelays(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
    m_phaseDelay = IO::CalibrationData(closeMode, longRange);
    m_hasPhaseDelay = true;
}

void VCBridgeROMLayout::replaceIntrinsics(const CameraIntrinsics& intrinsics,
                                          std::vector<CameraIntrinsics>& list)
{
    // Nothing is appended, so the list keeps the length and order of the defaults.
    for (CameraIntrinsics& entry : list) {
        if (entry.frameFormat == intrinsics.frameFormat) {
            entry = intrinsics;
            return;
        }
    }
}

CameraIntrinsics VCBridgeROMLayout::blockIntrinsics(std::span<const float> block)
{
    CameraIntrinsics intrinsics;
    IntrinsicParametersInternal& parameters = intrinsics.parameters;
    // The record holds no image size, so it is derived from the centre, and it must be set before
    // the format lookup below: (320.7, 240.2) gives 640 x 480.
    parameters.width = sizeFromCentre(block[2]);
    parameters.height = sizeFromCentre(block[5]);
    intrinsics.frameFormat = FrameFormat_fromResolution(parameters.width, parameters.height);
    parameters.fx = block[0];
    parameters.cx = block[2];
    parameters.fy = block[4];
    parameters.cy = block[5];
    parameters.k1 = block[9];
    parameters.k2 = block[10];
    parameters.p1 = block[11];
    parameters.p2 = block[12];
    parameters.k3 = block[13];
    return intrinsics;
}

bool VCBridgeROMLayout::isCalibrated(std::span<const float> record)
{
    // The entries of each camera matrix that only a calibrated record holds: exactly 0, and 1 in the corner.
    for (const std::size_t block : {std::size_t{0}, s_cameraBlockFloats}) {
        // For the second block these are floats 15, 17, 20 and 21, with the corner at 22. A NaN
        // equals nothing, so it fails here.
        for (const std::size_t zero : {1, 3, 6, 7}) {
            if (!(record[block + zero] == 0.0F))
                return false;
        }
        if (!(record[block + 8] == 1.0F))
            return false;
    }
    return true;
}

void VCBridgeROMLayout::useDefaultRegistration(const ImageRegistrationCalibration& record)
{
    writeLog(ZQ_LOG_WARNING, "Camera is not calibrated for image registration");
    writeLog(ZQ_LOG_WARNING, "Using default camera model");
    m_imageRegistration = record;
    // Cleared explicitly because an earlier load may have set it.
    m_hasImageRegistrationCalibration = false;
}

void VCBridgeROMLayout::readImageRegistration()
{
    ImageRegistrationCalibration record = emptyRegistration();
    // Loaded first because both outcomes need it: the fallback takes it whole, and a calibrated
    // record replaces only the entries of its own two formats.
    loadDefaultImageRegistration(record);
    const auto element =
            findElement(s_imageRegistrationElement, "Failed to get Image Registration Calibration");
    if (!element)
        return;
    if (element->size < s_imageRegistrationSize) {
        writeLog(ZQ_LOG_WARNING, "Failed to get Image Registration Calibration: element of % bytes",
                 element->size);
        useDefaultRegistration(record);
        return;
    }

    // Exactly the record's size is read, even from a larger element, so the copy below fills the
    // array.
    const std::vector<uint8_t> bytes = readConfiguration(element->address, s_imageRegistrationSize);
    std::array<float, s_registrationFloats> values{};
    static_assert(std::endian::native == std::endian::little, "the record is stored little-endian");
    std::memcpy(values.data(), bytes.data(), s_imageRegistrationSize);
    if (!isCalibrated(values)) {
        useDefaultRegistration(record);
        return;
    }

    const std::span<const float> floats(values);
    replaceIntrinsics(blockIntrinsics(floats.subspan(0, s_cameraBlockFloats)), record.colorIntrinsics);
    replaceIntrinsics(blockIntrinsics(floats.subspan(s_cameraBlockFloats, s_cameraBlockFloats)),
                      record.depthIntrinsics);
    const float* rotation = values.data() + s_rotationFloat;
    const float* translation = values.data() + s_translationFloat;
    // Rotation goes over unchanged; the translation turns from millimetres into metres, 25
    // becoming 0.025.
    record.extrinsics = {rotation[0],
                         rotation[1],
                         rotation[2],
                         rotation[3],
                         rotation[4],
                         rotation[5],
                         rotation[6],
                         rotation[7],
                         rotation[8],
                         translation[0] / 1000.0F,
                         translation[1] / 1000.0F,
                         translation[2] / 1000.0F};
    m_hasImageRegistrationCalibration = true;
    m_imageRegistration = record;
}

} // namespace Kestravion::Plugin
