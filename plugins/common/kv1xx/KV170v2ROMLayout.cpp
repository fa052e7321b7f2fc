// The ROM layout of the KV170v2 camera: every item of its EEPROM, the image registration with its
// corrections.
#include "plugins/common/kv1xx/KV170v2ROMLayout.h"

#include "foundation/messages/ZQLogger.h"

#include <cmath>

namespace Kestravion::Plugin {
namespace {

using Utils::writeLog;
using Utils::ZQ_LOG_INFO;

// Cameras of one production run store this translation (in metres) with colour focal lengths that are too
// short; the fix was measured on those cameras.
constexpr float s_faultyTranslation = 0.024492104F;
constexpr float s_fixedTranslation = 0.026F;
constexpr float s_colorFocalFix = 1.0075F;

} // namespace

KV170v2ROMLayout::KV170v2ROMLayout(uint16_t defaultPrvNumber, Core::DescriptorStore* store,
                                   KV1xxEEPROM* eeprom)
    : KV1xxROMLayout(store, eeprom, defaultPrvNumber)
{
    loadLayout();
}

void KV170v2ROMLayout::loadLayout()
{
    readSerialNumber();
    readPhaseCalibration();
    readProductionID();
    readPrvNumber();
    readAccelerometerCalibration();
    readTemperatureCalibration();
    readTemperatureCompensation();
    readImageRegistration();
    readDiagnosticData();
}

void KV170v2ROMLayout::setDiagnosticData(DiagnosticData data)
{
    m_diagnosticData = data;
}

void KV170v2ROMLayout::readImageRegistration()
{
    ImageRegistrationCalibration record = emptyRegistration();
    if (!readRegistrationArea(
                record, {"Camera is not calibrated for image registration, using default camera model"}))
        return;

    ExtrinsicParametersInternal& extrinsics = record.extrinsics;
    // A compensation from the ROM marks the cameras whose rotation was stored with the other handedness.
    if (m_temperatureCompensation.comesFromRom()) {
        extrinsics.R12 = -extrinsics.R12;
        extrinsics.R21 = -extrinsics.R21;
        extrinsics.R23 = -extrinsics.R23;
        extrinsics.R32 = -extrinsics.R32;
    }
    m_hasImageRegistrationCalibration = true;

    if (std::fabs(extrinsics.T1 - s_faultyTranslation) < 0.0001F) {
        writeLog(ZQ_LOG_INFO, "Fixing color intrinsics and translation");
        extrinsics.T1 = s_fixedTranslation;
        for (CameraIntrinsics& intrinsics : record.colorIntrinsics) {
            intrinsics.parameters.fx *= s_colorFocalFix;
            intrinsics.parameters.fy *= s_colorFocalFix;
        }
    }

    writeLog(ZQ_LOG_INFO, "depth intrinsics:");
    for (const CameraIntrinsics& intrinsics : record.depthIntrinsics) {
        const IntrinsicParametersInternal& p = intrinsics.parameters;
        writeLog(ZQ_LOG_INFO,
                 "\n{\n    cx=%\n    cy=%\n    fx=%\n    fy=%\n    k1=%\n    k2=%\n    k3=%\n    p1=%\n    "
                 "p2=%\n}",
                 p.cx, p.cy, p.fx, p.fy, p.k1, p.k2, p.k3, p.p1, p.p2);
    }
    m_imageRegistration = record;
}

} // namespace Kestravion::Plugin
