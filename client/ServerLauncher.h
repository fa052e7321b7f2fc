// Core::ServerLauncher: starts the local server program when a client finds none, and connects to it.
#pragma once

#include <cstdint>
#include <string>

namespace KVR {
class Client;
}

namespace Kestravion::Core {

// Called after a failed first connection, under the lock that keeps two threads of a process from starting
// the server twice. Starts the installed server program when none runs (once per call: a started server that
// vanishes is an error), then tries to connect until it succeeds. Raises InitializationException "cannot
// find KestravionServer" (no access, no pipe, no process), "KestravionServer was closed prematurely (Some
// standalone application might be running)" or "cannot connect to KestravionServer". The search runs through
// /proc: when it cannot see the server it started because /proc shows no process (an empty file system over
// it, or no /proc/self), the ERROR "cannot look for <path> among the running processes: <reason>" comes
// before the "closed prematurely" failure.
//
// The launch leaves the application's SIGCHLD disposition alone: the server runs as a grandchild, so the
// one child made here ends at once and is reaped at once. Between fork and exec only async-signal-safe
// calls run. The wait for the server's start-up signal (its end of a pipe closing) has a deadline.
class ServerLauncher
{
public:
    // Where and with how many channels a client connects: the local server, never "localhost", which may
    // resolve to the IPv6 loopback the server does not listen on.
    static constexpr const char* serverHost = "127.0.0.1";
    static constexpr unsigned channelCount = 2;
    static constexpr int connectAttempts = 301;
    static constexpr int connectRetryMs = 100;
    // The attempts also end once this long has passed since the first: each connect may take up to its own
    // time-out (a server that does not accept), which would stretch 301 of them to 25 minutes.
    static constexpr int connectWindowMs = connectAttempts * connectRetryMs;
    static constexpr int startSignalTimeoutMs = 30000;

    // The server is started on the port the client connects to (0 means 6809, as for the client).
    static void ensureServerRunning(KVR::Client& client, std::uint16_t port);

    // The server program's path under an installation root.
    static std::string serverPath(const std::string& root);

private:
    static constexpr std::uint16_t defaultPort = 6809;

    // Starts the server for the port with its end of a new pipe and waits until it closes that end.
    static void launch(const std::string& path, std::uint16_t port);
};

} // namespace Kestravion::Core
