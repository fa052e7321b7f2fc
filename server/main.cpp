// KestravionServer: owns the cameras for every client program of the machine.
//
// Start-up: settings from the environment and the command line, the logger, the daemon, the starter's
// descriptor closed, the machine-wide single-instance lock, the shared memory, the plug-in scan, then the
// connection listener on the thread "ConnectListener" until it ends: idle after its last client, no first
// client in time when the library started the server, a termination signal, or a failure to listen or to
// open the devices.
// Whatever ended it, everything taken is given back in reverse order.
//
// Exit status: 0 after a normal end and after --package-info; 1 when another instance holds the lock; 2
// when the listener failed (its ERROR line says why); the value of daemon() when becoming a daemon failed.
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/SharedMemoryManager.h"
#include "foundation/system/StaleSegments.h"
#include "foundation/system/UniqueInstance.h"
#include "foundation/threads/Thread.h"
#include "ipc/dispatch/Dispatcher.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/PluginManager.h"
#include "server/PackageInfo.h"
#include "server/ServerConnectionListener.h"
#include "server/ServerSettings.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

using namespace Kestravion;

constexpr const char* lockName = "KestravionSDK-FFD84CBD-BB98-4080-A487-597E2211A334";
constexpr int listenerFailedStatus = 2;
constexpr int lockHeldStatus = 1;
// The allocator's default threshold for blocks that come straight from the system.
constexpr int mmapThreshold = 128 * 1024;
// How often main looks whether the listener has ended while it waits for a termination signal.
constexpr long signalWaitStepNs = 200'000'000;

// Termination signals are taken by main from its wait (below), so that they end the server through its
// releases; blocked before any thread exists, every thread inherits the mask. A write to a pipe or socket
// whose reader has gone then fails with EPIPE instead of ending the server.
sigset_t blockedSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGPIPE);
    return signals;
}

sigset_t terminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// The log target, or /dev/null for a file that cannot be opened for appending, which is said on the standard
// error while that is still the caller's: a daemon could no longer tell anyone.
std::string openableLogTarget(const std::string& target)
{
    if (target == "-" || target == "STDOUT" || target == "STDERR")
        return target;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(target.c_str(), "a"), &std::fclose);
    if (file)
        return target;
    std::cerr << "KestravionServer: cannot open the log file " << target << ": " << std::strerror(errno)
              << " - logging to /dev/null" << std::endl;
    return "/dev/null";
}

// Waits until the listener's loop has returned; a termination signal meanwhile asks it to end.
void waitForListener(ServerConnectionListener& listener)
{
    const sigset_t signals = terminationSignals();
    while (listener.running()) {
        const timespec step{0, signalWaitStepNs};
        const int received = sigtimedwait(&signals, nullptr, &step);
        if (received == SIGTERM || received == SIGINT) {
            Utils::writeLog(Utils::ZQ_LOG_INFO, "signal % received - exiting", received);
            listener.exit();
        }
    }
}

// The plug-in manager, built (so the plug-in directory scanned) before the server listens and held until it
// ends. The scanner may spend its bound of seconds over a library that blocks: a client that started the
// server waits for the server to listen far longer than for the reply to its set-up, inside which the scan
// would otherwise run. Nothing is held when the installation root is unknown: the first client's device
// manager then fails with that reason, as before.
class ScannedPlugins
{
public:
    ScannedPlugins()
    {
        try {
            m_held = Core::PluginManager::instance() != nullptr;
        } catch (const Kestravion::Plugin::PluginException&) {
            // Logged as a WARNING when it was built; the first client's device manager meets it again.
        }
    }
    ~ScannedPlugins()
    {
        if (m_held)
            Core::PluginManager::release();
    }
    ScannedPlugins(const ScannedPlugins&) = delete;
    ScannedPlugins& operator=(const ScannedPlugins&) = delete;

private:
    bool m_held = false;
};

// Steps from the lock on: the segments a killed owner of the cameras left, the shared memory, the plug-in
// scan, the listener's run, and their release. Returns the status.
int serve(const ServerSettings& settings)
{
    Utils::StaleSegments::remove();
    Utils::SharedMemoryManager::initialize(false);
    const ScannedPlugins plugins;
    if (settings.maxSecondsWithNoClient != 0)
        Utils::writeLog(Utils::ZQ_LOG_INFO, "connection timeout set to % seconds",
                        settings.maxSecondsWithNoClient);
    else
        Utils::writeLog(Utils::ZQ_LOG_INFO, "using default connection timeout");
    Utils::writeLog(Utils::ZQ_LOG_INFO, "listening on port %", static_cast<unsigned>(settings.port));

    auto listener = std::make_unique<ServerConnectionListener>(
            &KVR::dispatchRequest, settings.maxSecondsWithNoClient, settings.port);
    if (settings.startedByLibrary)
        listener->setFirstClientTimeout(settings.firstClientTimeout);
    auto thread = std::make_unique<Utils::Threading::Thread>(listener.get(), nullptr, "ConnectListener");
    thread->start(true);
    waitForListener(*listener);
    thread->join();
    const bool failed = IPC::ConnectionListener::isFailure(listener->endReason());
    thread.reset();
    listener.reset();
    Utils::SharedMemoryManager::release();
    return failed ? listenerFailedStatus : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Blocks of a frame's size come straight from the system and go back to it when freed. By default the
    // allocator raises this threshold to the size of the largest block freed so far, so that after one
    // large frame every later one stayed in the heap, which kept the server at its high-water mark.
    mallopt(M_MMAP_THRESHOLD, mmapThreshold);
    const ServerSettings settings =
            ServerSettings::parse(ServerEnvironment::read(), std::vector<std::string>(argv + 1, argv + argc));
    if (settings.packageInfoOnly) {
        PackageInfo::print(std::cout);
        return 0;
    }

    const sigset_t blocked = blockedSignals();
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    const std::string logTarget = openableLogTarget(settings.logTarget);
    Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "KestravionServer", logTarget.c_str());
    Utils::writeLog(Utils::ZQ_LOG_INFO, "KestravionServer version %",
                    std::string(PackageInfo::serverVersionText));
    if (settings.keepsStandardStreams())
        Utils::writeLog(Utils::ZQ_LOG_INFO, "logging to %", settings.logTarget);

    if (!settings.foreground) {
        const int result = daemon(0, settings.keepsStandardStreams() ? 1 : 0);
        if (result != 0) {
            Utils::ZQLogger::release();
            return result;
        }
    }
    // Only now, in the daemon: the starter's wait on this descriptor ends once the process it started has
    // ended and the daemon has let go of its copy.
    if (settings.descriptorToClose > 2)
        close(settings.descriptorToClose);

    auto lock = std::make_unique<Utils::UniqueInstance>(lockName);
    if (lock->isAnotherInstanceRunning()) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "Another instance of KestravionSDK is already running");
        Utils::ZQLogger::release();
        return lockHeldStatus;
    }

    const int status = serve(settings);
    Utils::ZQLogger::release();
    lock.reset();
    return status;
}
