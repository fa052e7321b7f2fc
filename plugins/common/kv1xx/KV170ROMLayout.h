// The ROM layout of the first-generation KV170 camera (the KV170V1) in the memories of its VC0258 bridge.
#pragma once

#include "plugins/common/kv1xx/VCBridgeROMLayout.h"

namespace Kestravion::Plugin {

// Reads the serial number, its phase table of 4 or 8 values, the image registration and the production id, in
// this order; every other item keeps the base layout's defaults. The constructor loads once; loadLayout
// again. Threads and failures as VCBridgeROMLayout.
class KV170ROMLayout final : public VCBridgeROMLayout
{
public:
    // eeprom: the bridge's memories, not owned (the node keeps them alive while the layout lives).
    KV170ROMLayout(Core::DescriptorStore* store, KV1xxEEPROM* eeprom);

    void loadLayout() override;
};

} // namespace Kestravion::Plugin
