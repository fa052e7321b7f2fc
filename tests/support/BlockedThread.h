// Whether another thread of the process sits in a system call, as the kernel reports it: for tests that must
// act only once a thread waits (a push or a set for a waiter, a close that must find a read in its poll).
#pragma once

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace Kestravion::Test {

// The kernel's id of the calling thread, for another thread to watch.
inline pid_t currentThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Whether the thread sits in one of the system calls (SYS_futex for the wait of a lock, a condition or a
// join; SYS_poll and SYS_ppoll for a descriptor wait). The kernel writes "running" for a thread that runs.
inline bool isBlockedIn(pid_t thread, std::initializer_list<long> calls)
{
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string number;
    file >> number;
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::find(calls.begin(), calls.end(), std::stol(number)) != calls.end();
}

} // namespace Kestravion::Test
