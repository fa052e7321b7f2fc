// The ROM layout of the KV150 camera in the memories of its VC0345 bridge.
#pragma once

#include "plugins/common/kv1xx/VCBridgeROMLayout.h"

namespace Kestravion::Plugin {

// Reads the serial number, its phase word, the image registration and the production id, in this order;
// every other item keeps the base layout's defaults. The constructor loads once; loadLayout again. Threads
// and failures as VCBridgeROMLayout.
class KV150ROMLayout final : public VCBridgeROMLayout
{
public:
    // eeprom: the bridge's memories, not owned (the node keeps them alive while the layout lives).
    KV150ROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom);

    void loadLayout() override;
};

} // namespace Kestravion::Plugin
