// The ROM layout of the first-generation KV170 camera (the KV170V1) in the memories of its VC0258 bridge.
#include "plugins/common/kv1xx/KV170ROMLayout.h"

namespace Kestravion::Plugin {

KV170ROMLayout::KV170ROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom)
    : VCBridgeROMLayout(store, eeprom)
{
    loadLayout();
}

void KV170ROMLayout::loadLayout()
{
    readSerialNumber();
    readPhaseList();
    readImageRegistration();
    readProductionID();
}

} // namespace Kestravion::Plugin
