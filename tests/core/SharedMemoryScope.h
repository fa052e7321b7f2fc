// The process's own shared memory for a test or benchmark: the manager set up as the creating side, and
// every segment gone at the end.
#pragma once

#include "foundation/system/SharedMemory.h"
#include "foundation/system/SharedMemoryManager.h"

namespace Kestravion::Test {

class SharedMemoryScope
{
public:
    SharedMemoryScope() { Utils::SharedMemoryManager::initialize(true); }
    ~SharedMemoryScope()
    {
        Utils::SharedMemoryManager::release();
        Utils::SharedMemory::getSharedMemory()->releaseAll(true);
        Utils::SharedMemory::release();
    }
    SharedMemoryScope(const SharedMemoryScope&) = delete;
    SharedMemoryScope& operator=(const SharedMemoryScope&) = delete;
};

} // namespace Kestravion::Test
