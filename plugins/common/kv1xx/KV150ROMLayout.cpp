// The ROM layout of the KV150 camera in the memories of its VC0345 bridge.
#include "plugins/common/kv1xx/KV150ROMLayout.h"

namespace Kestravion::Plugin {

KV150ROMLayout::KV150ROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom)
    : VCBridgeROMLayout(store, eeprom)
{
    loadLayout();
}

void KV150ROMLayout::loadLayout()
{
    readSerialNumber();
    readPhaseWord();
    readImageRegistration();
    readProductionID();
}

} // namespace Kestravion::Plugin
