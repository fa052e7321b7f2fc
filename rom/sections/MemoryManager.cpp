// The block-store interface; its destructor is the key function of the class.
#include "rom/sections/MemoryManager.h"

namespace Kestravion::ROM {

MemoryManager::~MemoryManager() = default;

} // namespace Kestravion::ROM
