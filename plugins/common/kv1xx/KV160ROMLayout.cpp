// The ROM layout of the KV160 camera: serial number, phase calibration, image registration, production id,
// accelerometer and temperature calibration.
#include "plugins/common/kv1xx/KV160ROMLayout.h"

namespace Kestravion::Plugin {

KV160ROMLayout::KV160ROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom)
    : KV1xxROMLayout(store, eeprom, 0)
{
    loadLayout();
}

void KV160ROMLayout::loadLayout()
{
    readSerialNumber();
    readPhaseCalibration();
    readImageRegistration();
    readProductionID();
    readAccelerometerCalibration();
    readTemperatureCalibration();
}

void KV160ROMLayout::readImageRegistration()
{
    ImageRegistrationCalibration record = emptyRegistration();
    if (!readRegistrationArea(
                record, {"Camera is not calibrated for image registration", "Using default camera model"}))
        return;
    m_hasImageRegistrationCalibration = true;
    m_imageRegistration = record;
}

} // namespace Kestravion::Plugin
