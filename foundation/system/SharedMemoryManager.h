// The producer's front end to the shared-memory table: unique buffer ids, segment creation and release.
#pragma once

#include "foundation/counting/Immortal.h"
#include "foundation/threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kestravion::Utils {

class SharedMemory;

// Static only. A buffer id holds the creating process's id in its upper 32 bits and a counter, from 1, in
// its lower 32 bits; the buffer name is its decimal text, so the segments of a buffer are named
// "/KestravionSDK_<id>_<index>". Ids are unique within a process namespace only: a producer of another one
// that shares /dev/shm may hand out the same, and while it lives get() refuses its names here
// (SharedMemoryNameTaken) rather than taking its segments away; the caller moves on to another id. The
// process that drives the cameras calls initialize() once (the server with false, a standalone application
// with true), counts its users with incref() and decref(), and release() at the end. All operations may be
// called from any thread: initialize, release, incref, decref and getUniqueID hold _lock; get and
// release(name) rely on the table's own lock.
class SharedMemoryManager
{
public:
    // The first call only: user count 0, the table made, ids from (process id << 32) | 1, mode recorded.
    static void initialize(bool mode);
    // When initialised: releases and unlinks every segment, destroys the table, back to uninitialised.
    static void release();
    static void incref();
    // The last user gone, every segment is released and unlinked; get() keeps working afterwards.
    static void decref();
    static uint64_t getUniqueID();
    static std::string getName(uint64_t id);
    // Creates (or returns the existing) segment (name, index) of size bytes, mapped for reading and
    // writing. Throws std::bad_alloc as SharedMemory::getPtr does, and before initialize().
    static void* get(std::string name, unsigned int index, unsigned int size);
    // Gives length bytes at offset of a segment get() made their room before they are written, as
    // SharedMemory::reserve does, and throws as it does (std::bad_alloc before initialize()).
    static void reserve(const std::string& name, unsigned int index, std::size_t offset, std::size_t length);
    // Releases and unlinks every segment of the buffer name.
    static void release(std::string name);

private:
    static SharedMemory* initialisedTable();

    static Utils::Immortal<Utils::Threading::Mutex> _lock;
    static int32_t _refCount KESTRAVION_GUARDED_BY(_lock.get());
    static SharedMemory* _sharedMemory KESTRAVION_GUARDED_BY(_lock.get()); // null while uninitialised
    static uint64_t _shmID KESTRAVION_GUARDED_BY(_lock.get());             // the next buffer id
};

} // namespace Kestravion::Utils
