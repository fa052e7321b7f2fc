// The ROM layout of the KV170v2 camera: every item of its EEPROM, the image registration with its
// corrections.
#pragma once

#include "plugins/common/kv1xx/KV1xxROMLayout.h"

namespace Kestravion::Plugin {

// Loads in the order serial number, phase calibration, production id, PRV number, accelerometer and
// temperature calibration, temperature compensation, image registration (which needs to know whether the
// compensation came from the ROM), diagnostic data. The constructor loads once; loadLayout again.
// Threads and failures as KV1xxROMLayout.
class KV170v2ROMLayout final : public KV1xxROMLayout
{
public:
    // defaultPrvNumber: the node's USB revision (bcdDevice read as a decimal number).
    KV170v2ROMLayout(uint16_t defaultPrvNumber, Core::DescriptorStore* store, KV1xxEEPROM* eeprom);

    void loadLayout() override;
    // Keeps a copy in memory only: nothing is written to the camera.
    void setDiagnosticData(DiagnosticData data) override;
    void readImageRegistration() override;
};

} // namespace Kestravion::Plugin
