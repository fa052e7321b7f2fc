// The producer's front end to the shared-memory table: unique buffer ids, segment creation and release.
#include "foundation/system/SharedMemoryManager.h"

#include "foundation/system/SharedMemory.h"

#include <unistd.h>

#include <new>

namespace Kestravion::Utils {

Utils::Immortal<Utils::Threading::Mutex> SharedMemoryManager::_lock;
int32_t SharedMemoryManager::_refCount = 0;
SharedMemory* SharedMemoryManager::_sharedMemory = nullptr;
uint64_t SharedMemoryManager::_shmID = 1;

void SharedMemoryManager::initialize(bool mode)
{
    Threading::AutoLock guard(_lock);
    if (_sharedMemory)
        return;
    _refCount = 0;
    _sharedMemory = SharedMemory::getSharedMemory();
    _shmID = (static_cast<uint64_t>(static_cast<uint32_t>(getpid())) << 32) | 1;
    _sharedMemory->setMode(mode);
}

void SharedMemoryManager::release()
{
    Threading::AutoLock guard(_lock);
    if (!_sharedMemory)
        return;
    _sharedMemory->releaseAll(true);
    SharedMemory::release();
    _sharedMemory = nullptr;
    _refCount = 0;
    _shmID = 1;
}

void SharedMemoryManager::incref()
{
    Threading::AutoLock guard(_lock);
    ++_refCount;
}

void SharedMemoryManager::decref()
{
    Threading::AutoLock guard(_lock);
    if (--_refCount == 0 && _sharedMemory)
        _sharedMemory->releaseAll(true);
}

uint64_t SharedMemoryManager::getUniqueID()
{
    Threading::AutoLock guard(_lock);
    return _shmID++;
}

std::string SharedMemoryManager::getName(uint64_t id)
{
    return std::to_string(id);
}

SharedMemory* SharedMemoryManager::initialisedTable()
{
    Threading::AutoLock guard(_lock);
    return _sharedMemory;
}

void* SharedMemoryManager::get(std::string name, unsigned int index, unsigned int size)
{
    SharedMemory* table = initialisedTable();
    if (!table)
        throw std::bad_alloc();
    return table->getPtr(std::move(name), index, size, true);
}

void SharedMemoryManager::reserve(const std::string& name, unsigned int index, std::size_t offset,
                                  std::size_t length)
{
    SharedMemory* table = initialisedTable();
    if (!table)
        throw std::bad_alloc();
    table->reserve(name, index, offset, length);
}

void SharedMemoryManager::release(std::string name)
{
    if (SharedMemory* table = initialisedTable())
        table->releaseAll(std::move(name), true);
}

} // namespace Kestravion::Utils
