// The legacy KV290 ROM layout: its three load steps, the calibration it answers and its refusals.
#include "plugins/nodes/kv290-legacy/KV290RomLayout.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace Kestravion::Plugin {
namespace {

// These three are element ids, not addresses: each goes to getROMElement, and the descriptor says
// where the element starts.
constexpr unsigned long long phaseElement = 0;
constexpr unsigned long long hardwareElement = 10;
constexpr unsigned long long versionElement = 11;
// A fixed address that needs no descriptor element. readWord takes two bytes from it, so the word
// covers 0xFFFE and 0xFFFF, the top of a 16-bit address range.
constexpr uint32_t unversionedPhaseAddress = 0xFFFE;
constexpr uint16_t versionMarker = 0xAA55;
constexpr uint32_t hardwareBytes = 6;
constexpr uint16_t firstShortRangeUid = 0x101;
constexpr uint16_t lastShortRangeUid = 0x104;

CameraIntrinsics intrinsics(FrameFormat format, IntrinsicParametersInternal parameters)
{
    return {format, parameters};
}

} // namespace

// Takes a plain int, so a value without a branch here still gets an answer: a calibration with no
// depth intrinsics plus the warning, not an exception. Callers must be ready for an empty
// intrinsics list.
ImageRegistrationCalibration getSystemCalibration_fallback(int lensType)
{
    ImageRegistrationCalibration calibration;
    if (lensType == ROM::LENS_TYPE_L7P_QK420915C) {
        // HQVGA repeats the focal lengths and distortion of QVGA and moves the principal point
        // from (160, 120) to (112, 80), as for a window cut out of the larger image. QQVGA has
        // about half the focal length for half the width, 112.2633 against 224.502.
        calibration.depthIntrinsics = {
                intrinsics(FRAME_FORMAT_QQVGA, {160, 120, 112.2633F, 112.2633F, 80.0F, 60.0F}),
                intrinsics(FRAME_FORMAT_QVGA, {320, 240, 224.502F, 230.494F, 160.0F, 120.0F, -0.170103F,
                                               0.144064F, -0.0476994F}),
                intrinsics(FRAME_FORMAT_HQVGA,
                           {240, 160, 224.502F, 230.494F, 112.0F, 80.0F, -0.170103F, 0.144064F, -0.0476994F}),
        };
    } else if (lensType == ROM::LENS_TYPE_NEWMAX_KV_8365A) {
        calibration.depthIntrinsics = {intrinsics(
                FRAME_FORMAT_HQVGA, {240, 160, 227.17F, 226.928F, 115.2019F, 79.2489F, -0.1707F, 0.0162F})};
    } else {
        std::ostringstream name;
        name << static_cast<ROM::LensType>(lensType);
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "getSystemCalibration_fallback: Unsupported Lens Type %",
                        name.str());
    }
    return calibration;
}

KV290RomLayout::KV290RomLayout(Core::DescriptorStore* store, ROMReader readROM)
    : BaseROMLayout(store)
    , m_readROM(std::move(readROM))
{
    // m_readROM has to be set before this call, since the load steps read through it. The call
    // runs this class's loadLayout even if a derived class overrides it, because virtual calls in
    // a constructor do not reach further down.
    loadLayout();
}

KV290RomLayout::~KV290RomLayout() = default;

void KV290RomLayout::loadLayout()
{
    // The version comes first because both later steps branch on it. None of the steps resets the
    // fields, so a second load keeps the old value wherever a step returns early.
    readLayoutVersion();
    readPhaseCalibration();
    readHardwareInfo();
}

uint16_t KV290RomLayout::readWord(uint32_t address) const
{
    uint8_t bytes[2] = {};
    m_readROM(address, bytes, 2);
    // Low byte first: the bytes 0x55, 0xAA become 0x55 | 0xAA00 = 0xAA55, the version marker.
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

void KV290RomLayout::readLayoutVersion()
{
    Core::ROMElement element;
    // Just the lookup is guarded. A missing element leaves version 0, while the reads after the
    // block let their failures pass to the caller.
    try {
        element = m_descriptorStore->getROMElement(versionElement);
    } catch (const NotSupportedPluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "KV290RomLayout: failed to get ROM layout version");
        return;
    }
    // The version word is read after the marker has matched. The bytes 55 AA 02 00 give version 2;
    // another marker, or a stored version of 0, gives 0, which the later steps take as an
    // unversioned ROM.
    m_layoutVersion = readWord(element.address) == versionMarker ? readWord(element.address + 2) : 0;
}

void KV290RomLayout::readPhaseCalibration()
{
    // This read stands outside the try block, so an I/O failure here ends the load, unlike the
    // same failure on a versioned ROM, where the word stays 0.
    if (m_layoutVersion == 0) {
        m_phaseCalibration = readWord(unversionedPhaseAddress);
        return;
    }
    try {
        m_phaseCalibration = readWord(m_descriptorStore->getROMElement(phaseElement).address);
    } catch (const NotSupportedPluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "KV290RomLayout: failed to get hardware info, assuming no phase calibration");
    } catch (const IOPluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "KV290RomLayout: failed to read hardware info, assuming no phase calibration");
    }
}

void KV290RomLayout::readHardwareInfo()
{
    // Without a version the hardware bytes are not read, and both types keep their INVALID start
    // values.
    if (m_layoutVersion == 0)
        return;
    uint8_t bytes[hardwareBytes] = {};
    try {
        m_readROM(m_descriptorStore->getROMElement(hardwareElement).address, bytes, hardwareBytes);
    } catch (const NotSupportedPluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "KV290RomLayout: failed to get hardware info, assuming old sensor and small lens");
        return;
    } catch (const IOPluginException&) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "KV290RomLayout: failed to read hardware info, assuming old sensor and small lens");
        return;
    }
    // The two bytes are judged independently, and a value other than 1 leaves that type at
    // INVALID. Bytes 0 to 3 are read along with them but not evaluated.
    if (bytes[4] == 1)
        m_sensorType = ROM::SENSOR_TYPE_X7310;
    if (bytes[5] == 1)
        m_lensType = ROM::LENS_TYPE_L7P_QK420915C;
}

ROM::Configuration KV290RomLayout::getCalibration(uint16_t uid, float, float frequency2) const
{
    ROM::Configuration calibration;
    // A NaN compares unequal too: only an exact 0 is a single-frequency mode.
    if (!(frequency2 == 0.0F)) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "KV290: attempt to load dual-frequency mode calibration from ROM v1 -- ignoring");
        return calibration;
    }
    // Both bounds are included, and the four modes share one word. The cast makes it signed:
    // 0xFFF6 becomes -10, not 65526. A uid outside the range, such as 0x105, gets the default
    // configuration.
    if (uid >= firstShortRangeUid && uid <= lastShortRangeUid)
        calibration.m_phaseOffset1 = ROM::PhaseOffset(static_cast<int16_t>(m_phaseCalibration));
    return calibration;
}

ROM::Configuration KV290RomLayout::getCalibration(uint16_t uid)
{
    // The 0.0F matters, as it selects the single-frequency path and so avoids the warning. The
    // overload ignores its first frequency, so 48.0F has no effect on the result.
    return getCalibration(uid, 48.0F, 0.0F);
}

void KV290RomLayout::setCalibration(uint16_t, ROM::Configuration)
{
    throw NotSupportedPluginException("setCalibration is not supported by this device");
}

ImageRegistrationCalibration KV290RomLayout::getSystemCalibration() const
{
    // Nothing is cached: an unsupported lens logs its warning again at each call.
    return getSystemCalibration_fallback(getLensType());
}

void KV290RomLayout::setSystemCalibration(const ImageRegistrationCalibration&)
{
    throw NotSupportedPluginException("Writing system calibration is not supported with this rom layout");
}

uint16_t KV290RomLayout::getPrvNumber() const
{
    return 0;
}

void KV290RomLayout::setPrvNumber(uint16_t)
{
    throw NotSupportedPluginException("not supported");
}

std::string KV290RomLayout::getProductionId() const
{
    return {};
}

void KV290RomLayout::setProductionId(const std::string&)
{
    throw NotSupportedPluginException("not supported");
}

ROM::LensType KV290RomLayout::getLensType() const
{
    return m_lensType;
}

void KV290RomLayout::setLensType(ROM::LensType)
{
    throw NotSupportedPluginException("not supported");
}

ROM::SensorType KV290RomLayout::getSensorType() const
{
    return m_sensorType;
}

void KV290RomLayout::setSensorType(ROM::SensorType)
{
    throw NotSupportedPluginException("not supported");
}

ROM::IlluminationType KV290RomLayout::getIlluminationType() const
{
    // A constant, not a ROM value. It limits the mode generator to the rows of its type table with
    // this illumination, which is the standard mode list.
    return ROM::ILLUMINATION_TYPE_PELI_75X51;
}

void KV290RomLayout::setIlluminationType(ROM::IlluminationType)
{
    throw NotSupportedPluginException("not supported");
}

ROM::DiffuserType KV290RomLayout::getDiffuserType() const
{
    return ROM::DIFFUSER_TYPE_INVALID;
}

void KV290RomLayout::setDiffuserType(ROM::DiffuserType)
{
    throw NotSupportedPluginException("not supported");
}

ROM::SystemInfo KV290RomLayout::getSystemInfo() const
{
    return {};
}

} // namespace Kestravion::Plugin
