// The EEPROM of a KV1xx camera read through its OV0570 chip object.
#pragma once

#include "device-io/chips/OV0570Impl.h"
#include "plugins/common/kv1xx/ChipEEPROM.h"

namespace Kestravion::Plugin {

using OV0570EEPROM = ChipEEPROM<IO::OV0570Impl>;

} // namespace Kestravion::Plugin
