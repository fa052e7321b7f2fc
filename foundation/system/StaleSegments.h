// Removing the shared-memory segments that processes which have ended left behind.
#pragma once

#include "foundation/system/SharedMemory.h"

#include <string>
#include <vector>

namespace Kestravion::Utils {

// A process that is killed never unlinks its segments, and nothing else would: they stay in /dev/shm until
// the machine restarts. The process that has just taken the cameras' single-instance lock (the server, or a
// standalone application) calls remove() before it makes segments of its own, so that the next owner of
// the cameras clears what an earlier one left. That lock is one per network namespace, so the caller may
// share the segment directory with a live owner of another namespace, whose processes it does not see.
//
// A segment under the base name goes only when all of these hold:
// - it is a regular file of this process's effective user (another user's segments are never touched);
// - it carries the mark of its producer's lock and that lock can be taken (SharedMemoryLock): its producer
//   has ended, whichever process namespace it ran in. The creator's id in the name is not asked: it is an
//   id of the creator's process namespace, which this /proc may not show, or show for another process.
//   A segment without the mark (made by an earlier build, which took no lock) cannot be judged and stays:
//   judging it by its name's id would remove a live producer's segments whenever that producer runs in
//   another process namespace, while keeping it costs only what an earlier build's killed producer left,
//   until the machine restarts;
// - no process whose /proc entries this one can read maps it or holds it open, by device and inode (a
//   reader that still maps the segments of a producer that died keeps them; so does a descriptor that
//   shm_open gave and mmap has not used yet);
// - right before the unlink, with the lock held, the name still leads to the file that was judged.
// A process whose maps cannot be read (another user's, one that made itself undumpable, or one of another
// process namespace) is not seen as a reader. Removing a name never unmaps anything: a mapping already made
// stays readable.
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
