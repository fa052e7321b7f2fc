// The per-process table of the POSIX shared-memory segments this process has created or mapped.
#pragma once

#include "foundation/threads/RecursiveMutex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Utils {

// A segment is addressed by a buffer name and an index below 128; its system name is the base name, the
// buffer name, "_" and the decimal index ("/KestravionSDK_" + name + "_" + index by default). The producer
// creates a segment exclusively (mode 0600), locks it for its life (SharedMemoryLock) and maps it for
// reading and writing; a consumer opens it read-only. Frame buffers travel between processes this way.
//
// Sizing a segment takes no room in /dev/shm: a page is taken at its first write, and a write that finds
// the filesystem full raises SIGBUS. So the producer reserves each range before it writes it (reserve),
// and a full /dev/shm fails that call instead; only what is written takes room, as before.
//
// One instance per process, made by getSharedMemory() and destroyed by release(). Every table operation
// holds m_lock for its whole duration and may be called from any thread.
class SharedMemory
{
public:
    // Bytes [begin, end) of a segment.
    struct Range
    {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    // One slot of the table; all zero while empty. reserved: the ranges that reserve() has given room,
    // disjoint.
    struct SharedMemoryData
    {
        void* address = nullptr;
        int32_t descriptor = 0;
        uint32_t size = 0;
        std::vector<Range> reserved;
    };

    static constexpr unsigned int maximumSegments = 128; // per buffer name: indices 0 to 127
    static constexpr const char* defaultBaseName = "/KestravionSDK_";
    // Where the system keeps the segments: segment "/X" is the file X there.
    static constexpr const char* segmentDirectory = "/dev/shm";

    // One open and mapped segment: what has to be unmapped and closed when it is let go.
    struct Segment
    {
        void* address = nullptr;
        int descriptor = -1;
        std::size_t size = 0;
    };

    // The system name of segment (name, index) under baseName.
    static std::string segmentName(const std::string& baseName, const std::string& name, unsigned int index);
    // The base name of this process's table, or the default one while there is no table; never makes the
    // table, so a process that only reads segments does not build the producer's state.
    static std::string currentBaseName();
    // Opens segment (name, index) under baseName and maps its first size bytes. With create, makes it as an
    // unnamed file, takes its producer's lock (SharedMemoryLock) for as long as the descriptor stays open,
    // sizes it with the lock's mark after the size bytes, gives it the name exclusively (a leftover of the
    // same name is unlinked and the naming retried, unless the leftover's lock shows that its producer
    // lives) and maps it for reading and writing; without create, opens an existing segment read-only and
    // maps it read-only after checking that it holds size bytes (the size comes from another process: reading
    // past the segment's end would raise SIGBUS). Throws std::bad_alloc for an index above 127,
    // SharedMemoryNameTaken (an allocation failure too) when a live producer holds the name; a segment made
    // here is then removed again. A segment that cannot be made, opened, sized or mapped otherwise throws
    // SharedMemoryFailure, an allocation failure too, with the system's reason ("... cannot be made: ...",
    // "... cannot be mapped: Too many open files").
    static Segment openSegment(const std::string& baseName, const std::string& name, unsigned int index,
                               std::size_t size, bool create);
    // Unmaps and closes what openSegment gave; failures of the system calls are ignored.
    static void closeSegment(const Segment& segment);

    // The process's instance, made on first use (once, even when threads ask at the same time).
    static SharedMemory* getSharedMemory();
    // Destroys the instance. Mappings still in the table stay mapped and open, so that addresses handed
    // out remain readable: callers release what they no longer need first.
    static void release();

    // Not thread-safe: set the base name before any segment is mapped.
    void setBaseName(const std::string& name) { m_baseName = name; }
    const std::string& getBaseName() const { return m_baseName; }

    // Recorded by SharedMemoryManager::initialize; nothing here depends on it.
    void setMode(bool mode) { m_mode = mode; }
    bool getMode() const { return m_mode; }

    // The mapping of segment (name, index). A slot already mapped returns its address whatever size and
    // mode are asked. Otherwise, with create, makes the segment as openSegment does (a leftover of the same
    // name goes unless its producer lives) and holds its lock until the slot is released; without create,
    // opens an existing segment read-only and maps size bytes of it, which it must hold. Throws as
    // openSegment does.
    void* getPtr(std::string name, unsigned int index, unsigned int size, bool create);
    // Gives length bytes at offset of segment (name, index), which getPtr made here, their room in /dev/shm
    // before they are written; a range reserved before costs no system call. Throws SharedMemoryFailure
    // with the system's reason ("No space left on device") when there is no room, and std::bad_alloc for
    // a slot not mapped or a range beyond the segment.
    void reserve(const std::string& name, unsigned int index, std::size_t offset, std::size_t length);
    // Unmaps and closes one segment and, with unlink, removes its name from the system first. An empty
    // slot or an unknown name does nothing; failures of the system calls are ignored. A segment made here
    // and released without unlink has no producer any more: the next owner of the cameras removes it.
    void releasePtr(std::string name, unsigned int index, bool unlink);
    // Releases every slot of one buffer name, then forgets the name.
    void releaseAll(std::string name, bool unlink);
    // Releases every buffer name in the table.
    void releaseAll(bool unlink);

    // Only getSharedMemory() can make the key.
    class ConstructionKey
    {
        friend class SharedMemory;
        ConstructionKey() = default;
    };
    explicit SharedMemory(ConstructionKey);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

private:
    bool m_mode = false;
    std::string m_baseName = defaultBaseName;
    std::map<std::string, std::vector<SharedMemoryData>> m_table KESTRAVION_GUARDED_BY(m_lock);
    Threading::RecursiveMutex m_lock;

    static std::unique_ptr<SharedMemory> m_SharedMemory; // guarded by the instance lock in the source
};

} // namespace Kestravion::Utils
