// The walk and the search of running processes through /proc, and the console key poll.
#pragma once

#include <functional>
#include <string>

namespace Kestravion::Utils {

// Calls visit with the id of every process that /proc lists (its decimal text), until visit returns true.
// False, after logging "Cannot open /proc" at ERROR, when /proc cannot be read. Any thread.
bool visitProcesses(const std::function<bool(const std::string& id)>& visit);

// Why the walk of /proc cannot show a process that runs although /proc opens: "/proc lists no process" (an
// empty file system mounted over it), "there is no /proc/self" (the /proc of another process namespace);
// empty when it shows the processes, or when /proc cannot be opened (visitProcesses says so itself). Logs
// nothing. Any thread.
std::string hiddenProcessesReason();

// Whether a running process executes exactly this file (both sides compared as canonical absolute paths).
// False when the path cannot be resolved ("failed to get real path: %" at ERROR) or when /proc cannot be
// read ("Cannot open /proc" at ERROR). Any thread.
bool findProcess(std::string executable);

// Whether any running process's executable path contains the fragment. The list is emptied, then receives
// those paths, separated by line feeds. False with an empty list when /proc cannot be read ("Cannot open
// /proc" at ERROR). Any thread.
bool findSimilarProcess(std::string fragment, std::string& list);

// Whether a character is waiting on standard input, without blocking and without echo. A character read
// is pushed back onto standard input for the next read; the terminal attributes and the file status flags
// are restored before returning. Changes process-wide state for its duration: one thread at a time.
bool keyPressed();

} // namespace Kestravion::Utils
