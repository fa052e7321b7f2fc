// A program short of what it needs, on the emulated KV150, each case in a process of its own: one resource
// runs out (no file descriptor left, as under a low `ulimit -n`, for a plug-in file, the single-instance
// socket, a device node, a frame's segment, a segment's mapping and the client's pipe; a /proc that shows no
// process), in the mode where the program meets it. What the program gets is the failure it always got, and
// the log has one line that names the resource and the cause in the system's words.
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "core/CountedDepthStream.h"
#include "server/support/ChildProcess.h"
#include "support/CallHandler.h"
#include "support/DescriptorsTaken.h"
#include "support/Eventually.h"
#include "support/SanitizedBuild.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <regex>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kestravion::Test {
namespace {

const std::string lockName = "KestravionSDK-FFD84CBD-BB98-4080-A487-597E2211A334";
const std::string plugIns = "/opt/quillomatic/KestravionSDK/bin/Plugins/";

// What the program got from the call that met the shortage: the failure's kind and text, or for a server
// its exit status.
struct Got
{
    std::string kind;
    std::string text;
};

std::ostream& operator<<(std::ostream& out, const Got& got)
{
    return out << got.kind << " \"" << got.text << "\"";
}

template <typename Call>
Got gotFrom(Call call)
{
    try {
        call();
        return {"nothing", ""};
    } catch (const InitializationException& failure) {
        return {"InitializationException", failure.getMessage()};
    } catch (const InvalidOperationException& failure) {
        return {"InvalidOperationException", failure.getMessage()};
    } catch (const StreamingException& failure) {
        return {"StreamingException", failure.getMessage()};
    } catch (const Exception& failure) {
        return {"another Kestravion::Exception", failure.what()};
    } catch (const std::bad_alloc& failure) {
        return {"std::bad_alloc", failure.what()};
    }
}

// A log file read through a descriptor opened beforehand: the test reads it while its process has no
// descriptor left to open it with.
class HeldFile
{
public:
    explicit HeldFile(const std::string& path)
        : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {}
    ~HeldFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    std::string text() const
    {
        std::string text;
        char buffer[4096];
        for (ssize_t got;
             (got = ::pread(m_descriptor, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    int m_descriptor;
};

class ResourceShortage;

struct Shortage
{
    const char* name;
    // Runs the program up to the call that meets the shortage; what that call gave.
    Got (ResourceShortage::*provoke)();
    // What the program gets, as it always did: the failure's kind and a pattern of its whole text.
    std::string kind;
    std::string text;
    // The line that names the resource and the cause: its level and a pattern of its whole text.
    std::string level;
    std::string line;
};

void PrintTo(const Shortage& shortage, std::ostream* out)
{
    *out << shortage.name;
}

class ResourceShortage : public EmulatedCameraTest, public testing::WithParamInterface<Shortage>
{
protected:
    void TearDown() override
    {
        if (m_server && ::waitpid(m_server->pid(), nullptr, WNOHANG) == 0)
            ::kill(m_server->pid(), SIGTERM);
    }

public:
    // The log the line is looked for in: the program's own, or the server's.
    std::vector<LogEntry> logLines() const
    {
        return m_serverLog.empty() ? m_log.entries() : WarningLog::entriesOf(m_serverLog);
    }
    std::string logText() const { return m_serverLog.empty() ? m_log.text() : fileText(m_serverLog); }

    // The scan has a descriptor for the lock's socket and one more: each plug-in's load, which needs three at
    // once, finds none for one of them.
    Got plugInFile()
    {
        const DescriptorsTaken taken(2);
        return gotFrom([] { Context::createStandalone(); });
    }

    // Every one of the standalone context's ten tries to take the lock.
    Got singleInstanceSocket()
    {
        const DescriptorsTaken taken(0);
        return gotFrom([] { Context::createStandalone(); });
    }

    // The server's: a shell closes every descriptor it has above the standard streams and leaves one for
    // the server's log file.
    Got serverSingleInstanceSocket()
    {
        m_serverLog = m_scratch.file("server.log");
        const std::string script = "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec "
                                   "$n>&-\"; done; ulimit -Sn 4; exec " +
                                   serverProgram + " -n -o " + m_serverLog;
        m_server.emplace("/bin/bash", ChildProcess::Options{.arguments = {"-c", script}});
        const std::optional<int> status = waitForExit(m_server->pid());
        // The server's own report of a lock it did not get follows.
        EXPECT_NE(
                fileText(m_serverLog).find("ERROR:    Another instance of KestravionSDK is already running"),
                std::string::npos)
                << fileText(m_serverLog);
        return {"exit status", status ? std::to_string(*status) : "none"};
    }

    // Starting the colour node opens its device node, which the enumeration closed again; twice, as a
    // program may ask again.
    Got deviceNode()
    {
        Context context = Context::createStandalone();
        ColorNode color;
        eventually([&] {
            for (Device device : context.getDevices()) {
                for (const Node& node : device.getNodes()) {
                    if (node.is<ColorNode>())
                        color = node.as<ColorNode>();
                }
            }
            return color.isSet();
        });
        if (!color.isSet())
            return {"no colour node", ""};
        color.setEnableColorMap(true);
        context.registerNode(color);
        Got got;
        {
            const DescriptorsTaken taken(0);
            got = gotFrom([&] { context.startNodes(); });
            gotFrom([&] { context.startNodes(); });
        }
        context.unregisterNode(color);
        return got;
    }

    // The depth node streams, but its frames' segments are made once the loop runs and the first frame is
    // converted: without a descriptor no frame is delivered. Once descriptors are back the samples come.
    Got segmentCreation()
    {
        Context context = Context::createStandalone();
        DepthNode depth = listedDepthNode(context);
        if (!depth.isSet())
            return {"no depth node", ""};
        std::atomic<int> samples{0};
        streamCounted(context, depth, samples);
        const HeldFile log(m_log.path());
        std::optional<DescriptorsTaken> taken(std::in_place, 0);
        std::thread loop([&context] { context.run(); });
        const bool told = eventually([&] {
            std::istringstream text(log.text());
            return matching(WarningLog::parse(text)) > 0;
        });
        const int whileShort = samples;
        taken.reset();
        EXPECT_TRUE(told) << m_log.text();
        EXPECT_TRUE(eventually([&] { return samples > 3; })) << m_log.text();
        context.quit();
        loop.join();
        context.stopNodes();
        context.unregisterNode(depth);
        return {"samples while short", std::to_string(whileShort)};
    }

    // A client's first conversions of a map, its server's segments made and filled in a process that has
    // descriptors: each fails, and the program gets the allocation failure with the system's reason.
    Got segmentMapping()
    {
        startServer();
        Context context = Context::create();
        DepthNode depth = listedDepthNode(context);
        if (!depth.isSet())
            return {"no depth node", ""};
        std::mutex lock;
        std::optional<Got> first;
        std::atomic<int> failed{0};
        std::atomic<int> mapped{0};
        depth.setEnableDepthMap(true);
        depth.newSampleReceivedEvent().connect(new CallHandler<DepthNode, DepthNode::NewSampleReceivedData>(
                [&](DepthNode, DepthNode::NewSampleReceivedData sample) {
                    const Got got = gotFrom([&] {
                        if (touchEnds(sample.depthMap))
                            ++mapped;
                    });
                    if (got.kind == "nothing")
                        return;
                    const std::lock_guard<std::mutex> guard(lock);
                    if (!first)
                        first = got;
                    ++failed;
                }));
        context.registerNode(depth);
        context.startNodes();
        std::optional<DescriptorsTaken> taken(std::in_place, 0);
        std::thread loop([&context] { context.run(); });
        const bool repeated = eventually([&] { return failed >= 3; });
        taken.reset();
        EXPECT_TRUE(repeated) << failed << " conversions failed\n" << m_log.text();
        EXPECT_TRUE(eventually([&] { return mapped > 0; })) << "no map was read once descriptors were back";
        context.quit();
        loop.join();
        context.stopNodes();
        context.unregisterNode(depth);
        const std::lock_guard<std::mutex> guard(lock);
        return first.value_or(Got{"nothing", ""});
    }

    // A /proc of its own for this process and the server it starts: an empty file system, or one that lists
    // a process but has no /proc/self.
    Got hiddenProcessesListingNone() { return createWithProc({}); }
    Got hiddenProcessesWithoutSelf() { return createWithProc({"1"}); }

    // No server runs, and the client has no descriptor to start one with.
    Got clientPipe()
    {
        const DescriptorsTaken taken(0);
        return gotFrom([] { Context::create(); });
    }

    // The lines of the case's pattern at its level.
    int matchingLines() const { return matching(logLines()); }

    int matching(const std::vector<LogEntry>& entries) const
    {
        const std::regex pattern(GetParam().line);
        int lines = 0;
        for (const LogEntry& entry : entries)
            lines += entry.level == GetParam().level && std::regex_match(entry.text, pattern);
        return lines;
    }

private:
    void startServer()
    {
        m_serverOwnLog = m_scratch.file("server.log");
        m_server.emplace(ChildProcess::Options{.arguments = {"-n", "-o", m_serverOwnLog}});
        ASSERT_TRUE(eventually([] { return listensOn(6809); })) << fileText(m_serverOwnLog);
    }

    Got createWithProc(const std::vector<std::string>& entries)
    {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("hidden", "/proc", "tmpfs", 0, nullptr) != 0)
            return {"no /proc of its own", std::strerror(errno)};
        for (const std::string& entry : entries) {
            if (::mkdir(("/proc/" + entry).c_str(), 0755) != 0)
                return {"no /proc of its own", std::strerror(errno)};
        }
        const Got got = gotFrom([] { Context::create(); });
        // The process's own /proc back, for what reads it at exit (a sanitizer's leak check).
        ::umount("/proc");
        return got;
    }

    ScratchDirectory m_scratch;
    // Made before any context, so that the library's logger writes here.
    WarningLog m_log{WarningLog::ExceptionLines::Kept};
    std::string m_serverLog;
    std::string m_serverOwnLog;
    std::optional<ChildProcess> m_server;
};

TEST_P(ResourceShortage, GivesTheProgramItsFailureAndNamesTheCauseOnce)
{
    const Shortage& shortage = GetParam();
    const Got got = (this->*shortage.provoke)();
    EXPECT_EQ(got.kind, shortage.kind) << got;
    EXPECT_TRUE(std::regex_match(got.text, std::regex(shortage.text))) << got;
    EXPECT_EQ(matchingLines(), 1) << logText();
}

const std::string segment = "the shared-memory segment /KestravionSDK_[0-9]+_[0-9]+ of [0-9]+ bytes ";
const std::string closedPrematurely =
        "KestravionServer was closed prematurely \\(Some standalone application might be running\\)";
const std::string cannotLookFor =
        "cannot look for /opt/quillomatic/KestravionSDK/bin/KestravionServer among the running processes: ";

// A process without a free descriptor is one a sanitizer's runtime cannot work in (its type checks test
// memory through a pipe, its reports and leak check read /proc): the trees without sanitizers run these.
#ifndef KESTRAVION_TEST_SANITIZED
INSTANTIATE_TEST_SUITE_P(
        Descriptors, ResourceShortage,
        testing::Values(
                Shortage{"PlugInFileStandalone", &ResourceShortage::plugInFile, "InitializationException",
                         "no enumerator found, some dll files are missing", "WARNING:",
                         "PluginManager: " + plugIns +
                                 "libUdevEnumerator\\.so: (.*: )?Too many open files - the plug-in is "
                                 "skipped"},
                Shortage{"SingleInstanceSocketStandalone", &ResourceShortage::singleInstanceSocket,
                         "InvalidOperationException", "another instance of KestravionSDK is already running",
                         "ERROR:",
                         "UniqueInstance: the single-instance socket " + lockName +
                                 " cannot be made: Too many open files"},
                Shortage{"SingleInstanceSocketServer", &ResourceShortage::serverSingleInstanceSocket,
                         "exit status", "1", "ERROR:",
                         "UniqueInstance: the single-instance socket " + lockName +
                                 " cannot be made: Too many open files"},
                Shortage{"DeviceNodeStandalone", &ResourceShortage::deviceNode, "StreamingException",
                         "unable to open device \\(Too many open files\\)",
                         "ERROR:", "V4l2Impl: cannot open /dev/video[0-9]+: Too many open files"},
                Shortage{"SegmentCreationStandalone", &ResourceShortage::segmentCreation,
                         "samples while short", "0", "ERROR:",
                         "NsrEventGenerator: processing a frame of node [0-9]+ failed: " + segment +
                                 "cannot be made: Too many open files"},
                Shortage{"SegmentMappingClient", &ResourceShortage::segmentMapping, "std::bad_alloc",
                         segment + "cannot be mapped: Too many open files",
                         "ERROR:", "Pointer: " + segment + "cannot be mapped: Too many open files"},
                Shortage{"PipeClient", &ResourceShortage::clientPipe, "InitializationException",
                         "cannot find KestravionServer",
                         "ERROR:", "could not create pipe: Too many open files"}),
        [](const testing::TestParamInfo<Shortage>& info) { return std::string(info.param.name); });
#endif

INSTANTIATE_TEST_SUITE_P(
        Proc, ResourceShortage,
        testing::Values(Shortage{"ProcListingNoProcessClient", &ResourceShortage::hiddenProcessesListingNone,
                                 "InitializationException", closedPrematurely,
                                 "ERROR:", cannotLookFor + "/proc lists no process"},
                        Shortage{"ProcWithoutSelfClient", &ResourceShortage::hiddenProcessesWithoutSelf,
                                 "InitializationException", closedPrematurely,
                                 "ERROR:", cannotLookFor + "there is no /proc/self"}),
        [](const testing::TestParamInfo<Shortage>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
