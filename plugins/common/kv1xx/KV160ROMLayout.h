// The ROM layout of the KV160 camera: serial number, phase calibration, image registration, production id,
// accelerometer and temperature calibration.
#pragma once

#include "plugins/common/kv1xx/KV1xxROMLayout.h"

namespace Kestravion::Plugin {

// Reads no PRV number, temperature compensation or diagnostic data: those keep the base layout's defaults.
// The image registration is taken as stored, with no correction. The constructor loads once; loadLayout
// again. Threads and failures as KV1xxROMLayout.
class KV160ROMLayout final : public KV1xxROMLayout
{
public:
    KV160ROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom);

    void loadLayout() override;
    void readImageRegistration() override;
};

} // namespace Kestravion::Plugin
