// Removing the shared-memory segments that processes which have ended left behind.
#pragma once

#include "foundation/system/SharedMemory.h"

#include <string>
#include <vector>

namespace Kestravion::Utils {

// A process that is killed never unlinks its segments, and nothing else would: they stay in /dev/shm until
// the machine restarts. The process that has just taken the cameras' single-instance lock (the server, or a
// standalone application) calls remove() before it makes segments of its own, so that the next owner of
// the cameras clears what an earlier one left.
//
// A segment under the base name goes only when all of these hold:
// - it is a regular file of this process's effective user (another user's segments are never touched);
// - when its name carries a creator's process id (a buffer name of SharedMemoryManager::getName), that is
//   not this process and no live process has that id: a producer keeps its segments while it lives, even in
//   the moment between creating a segment and mapping it;
// - no process whose /proc entries this one can read maps it or holds it open, by device and inode (a
//   reader that still maps the segments of a producer that died keeps them; so does a descriptor that
//   shm_open gave and mmap has not used yet);
// - right before the unlink, the name still leads to the file that was checked.
// A process whose maps cannot be read (another user's, or one that made itself undumpable) is not seen;
// such a process can map a segment of mode 0600 only as root. Removing a name never unmaps anything:
// a mapping already made stays readable.
//
// Static only; reads /proc and /dev/shm and keeps no state. Any thread.
class StaleSegments
{
public:
    // The system names ("/KestravionSDK_...") of the segments removed, in the order they were found; one
    // INFO line says how many when there are any.
    static std::vector<std::string> remove(const std::string& baseName = SharedMemory::currentBaseName());
};

} // namespace Kestravion::Utils
