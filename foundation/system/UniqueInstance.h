// The machine-wide single-instance lock: an abstract-namespace local socket bound to a name.
#pragma once

namespace Kestravion::Utils {

// The first UniqueInstance made with a name holds it until it is destroyed; every later one, in this or any
// other process of the same network namespace, reports that another instance is running. The operating
// system frees the name when the holder closes its socket or dies, so a crash leaves no stale lock.
// Names are compared on their first 107 characters. Any failure (no socket, no name) counts as another
// instance; one that is not the name being held (no descriptor left: "Too many open files") is also logged at
// ERROR, "UniqueInstance: the single-instance socket <name> cannot be made: <reason>" (or "bound"), once
// while the lock fails with the same error. An object is used by one thread at a time.
class UniqueInstance
{
public:
    explicit UniqueInstance(const char* name);
    ~UniqueInstance();
    UniqueInstance(const UniqueInstance&) = delete;
    UniqueInstance& operator=(const UniqueInstance&) = delete;

    bool isAnotherInstanceRunning() const { return m_anotherInstanceRunning; }

private:
    bool m_anotherInstanceRunning = true;
    int m_socket = -1;
};

} // namespace Kestravion::Utils
