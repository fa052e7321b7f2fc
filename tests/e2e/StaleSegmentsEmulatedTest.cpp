// The shared memory of a program that is killed, on the emulated default camera: the next owner of the
// cameras, a standalone program or the server, removes what the killed one left in /dev/shm and leaves
// what a client that still runs maps, and what a live server makes when the next owner runs in process and
// network namespaces of its own; two standalone programs of namespaces of their own, whose buffer ids are
// the same, both stream. A sandbox a case, so /dev/shm starts empty.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include "foundation/system/SharedMemory.h"
#include "server/support/ChildProcess.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

const std::string benchmarkProgram = "/opt/quillomatic/KestravionSDK/bin/benchmark";
const std::string segmentPrefix = std::string(Utils::SharedMemory::defaultBaseName).substr(1);

using Names = std::set<std::string>;

// The SDK's segments in /dev/shm, by file name.
Names sdkSegments()
{
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(Utils::SharedMemory::segmentDirectory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(segmentPrefix))
            names.insert(name);
    }
    return names;
}

// The SDK's segments this process maps.
Names segmentsMappedHere()
{
    const std::string directory = std::string(Utils::SharedMemory::segmentDirectory) + "/";
    Names names;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t path = line.find(directory + segmentPrefix);
        if (path != std::string::npos)
            names.insert(line.substr(path + directory.size()));
    }
    return names;
}

// A run of the benchmark program streaming depth maps; with a sample limit it ends by itself.
std::unique_ptr<ChildProcess> benchmark(std::vector<std::string> arguments)
{
    arguments.insert(arguments.end(), {"-q", "--depth", "-d"});
    return std::make_unique<ChildProcess>(benchmarkProgram,
                                          ChildProcess::Options{.arguments = arguments, .feedInput = true});
}

// A program starts the camera before it streams or reaches its sample limit, which takes a while under the
// sanitizers on a small machine.
constexpr std::chrono::seconds startBound{120};

// The exit status of a program of the test's, or none while it runs on.
std::optional<int> exitStatus(ChildProcess& process)
{
    int status = 0;
    pid_t ended = 0;
    within(startBound, [&] { return (ended = ::waitpid(process.pid(), &status, WNOHANG)) != 0; });
    if (ended <= 0)
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The benchmark as process 1 of process and network namespaces of its own, sharing /dev/shm (as a program
// in a container may): the cameras' lock of the namespace it runs in is free, and it sees none of the
// processes outside. The process's id, and so the process-id half of its buffer ids, is that of every
// such program.
std::unique_ptr<ChildProcess> benchmarkElsewhere(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {"--pid", "--net", "--fork", "--mount-proc", benchmarkProgram};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.insert(command.end(), {"-q", "--depth", "-d"});
    return std::make_unique<ChildProcess>("/usr/bin/unshare",
                                          ChildProcess::Options{.arguments = command, .feedInput = true});
}

// The segments' files by name: a name that leads to another file is another segment.
std::map<std::string, ino_t> segmentFiles(const Names& names)
{
    std::map<std::string, ino_t> files;
    for (const std::string& name : names) {
        struct stat status = {};
        if (::stat((std::string(Utils::SharedMemory::segmentDirectory) + "/" + name).c_str(), &status) == 0)
            files[name] = status.st_ino;
    }
    return files;
}

std::optional<int> killWithSigkill(ChildProcess& process)
{
    ::kill(process.pid(), SIGKILL);
    return exitStatus(process);
}

// A client of the server in this process: the depth node streams its maps, and the samples kept hold the
// segments they came in mapped.
class KeepingClient
{
public:
    explicit KeepingClient(int samples)
        : m_context(Context::create("127.0.0.1", 6809))
        , m_wanted(samples)
    {
        for (Device device : m_context.getDevices()) {
            for (const Node& node : device.getNodes()) {
                if (node.is<DepthNode>() && !m_node.isSet())
                    m_node = node.as<DepthNode>();
            }
        }
        if (!m_node.isSet())
            throw std::runtime_error("the emulated camera has no depth node");
        m_node.newSampleReceived2Event().connect(
                new MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, KeepingClient>(
                        this, &KeepingClient::onSample));
        m_node.setEnableDepthMap(true);
        m_context.registerNode(m_node);
        m_context.startNodes();
        // Until the samples wanted have come; the node goes on streaming.
        m_context.run();
    }

private:
    void onSample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        // Reading the map is what maps its segment here.
        if (!data.sampleData.getDepthMap())
            throw std::runtime_error("a sample without its depth map");
        m_samples.push_back(data);
        if (m_samples.size() == m_wanted)
            m_context.quit();
    }

    Context m_context;
    DepthNode m_node;
    const std::size_t m_wanted;
    std::vector<DepthNode::NewSampleReceived2Data> m_samples;
};

class StaleSegments : public testing::Test
{
protected:
    // A server in the foreground, once it listens.
    std::unique_ptr<ChildProcess> startServer(const std::string& log)
    {
        auto server = std::make_unique<ChildProcess>(
                ChildProcess::Options{.arguments = {"-n", "-o", scratch.file(log)}});
        EXPECT_TRUE(eventually([] { return listensOn(6809); })) << fileText(scratch.file(log));
        return server;
    }

    ScratchDirectory scratch;
};

TEST_F(StaleSegments, TheNextStandaloneProgramRemovesWhatAKilledOneLeft)
{
    const Names before = sdkSegments();
    const std::unique_ptr<ChildProcess> killed = benchmark({"--standalone"});
    ASSERT_TRUE(within(startBound, [&] { return sdkSegments().size() > before.size(); }));
    EXPECT_EQ(killWithSigkill(*killed), 128 + SIGKILL);
    ASSERT_NE(sdkSegments(), before) << "the killed program left its segments";

    const std::unique_ptr<ChildProcess> next = benchmark({"--standalone", "--max-samples", "5"});
    EXPECT_EQ(exitStatus(*next), 0);
    EXPECT_EQ(sdkSegments(), before);
}

// A server killed while a client program streams: the next server removes what both left. A server killed
// while a client of this process streams, which lives on and still maps the segment of the samples it keeps:
// the next server leaves that segment. Once the live client has let go, the next owner of the cameras leaves
// /dev/shm as it was at first.
TEST_F(StaleSegments, TheNextServerRemovesWhatAKilledOneLeftButWhatALiveClientMaps)
{
    const Names before = sdkSegments();
    {
        const std::unique_ptr<ChildProcess> killedServer = startServer("killed.log");
        const std::unique_ptr<ChildProcess> killedClient = benchmark({});
        ASSERT_TRUE(within(startBound, [&] { return sdkSegments().size() > before.size(); }));
        EXPECT_EQ(killWithSigkill(*killedServer), 128 + SIGKILL);
        EXPECT_EQ(killWithSigkill(*killedClient), 128 + SIGKILL);
    }
    const std::size_t left = sdkSegments().size() - before.size();
    ASSERT_GT(left, 0U) << "the killed server left its segments";

    const std::unique_ptr<ChildProcess> secondServer = startServer("second.log");
    EXPECT_EQ(sdkSegments(), before);
    EXPECT_NE(fileText(scratch.file("second.log"))
                      .find("INFO:     removed " + std::to_string(left) +
                            " shared-memory segments that ended processes left"),
              std::string::npos)
            << fileText(scratch.file("second.log"));
    auto liveClient = std::make_unique<KeepingClient>(10);
    const Names live = segmentsMappedHere();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(killWithSigkill(*secondServer), 128 + SIGKILL);
    ASSERT_EQ(segmentsMappedHere(), live);

    const std::unique_ptr<ChildProcess> thirdServer = startServer("third.log");
    EXPECT_EQ(sdkSegments(), live);
    ::kill(thirdServer->pid(), SIGTERM);
    EXPECT_EQ(exitStatus(*thirdServer), 0);
    EXPECT_EQ(sdkSegments(), live);

    liveClient.reset();
    EXPECT_TRUE(segmentsMappedHere().empty());
    const std::unique_ptr<ChildProcess> last = benchmark({"--standalone", "--max-samples", "5"});
    EXPECT_EQ(exitStatus(*last), 0);
    EXPECT_EQ(sdkSegments(), before);
}

// A standalone program of another namespace (benchmarkElsewhere) leaves the live server's segments, so a new
// client of the server maps its frames.
TEST_F(StaleSegments, AStandaloneProgramOfAnotherNamespaceLeavesALiveServersSegments)
{
    const Names before = sdkSegments();
    const std::unique_ptr<ChildProcess> server = startServer("live.log");
    const std::unique_ptr<ChildProcess> streaming = benchmark({});
    ASSERT_TRUE(within(startBound, [&] { return sdkSegments().size() > before.size(); }));
    const Names live = sdkSegments();

    const auto elsewhere = benchmarkElsewhere({"--standalone", "--max-samples", "5"});
    EXPECT_EQ(exitStatus(*elsewhere), 0) << "the standalone program took its namespace's lock and streamed";
    const Names after = sdkSegments();
    EXPECT_TRUE(std::includes(after.begin(), after.end(), live.begin(), live.end()))
            << "the server's segments are all there";

    const std::unique_ptr<ChildProcess> newClient = benchmark({"--max-samples", "5"});
    EXPECT_EQ(exitStatus(*newClient), 0) << "the new client mapped the server's frames";
    EXPECT_EQ(::waitpid(streaming->pid(), nullptr, WNOHANG), 0) << "the first client streams on";

    EXPECT_EQ(killWithSigkill(*streaming), 128 + SIGKILL);
    ::kill(server->pid(), SIGTERM);
    EXPECT_EQ(exitStatus(*server), 0);
    EXPECT_EQ(sdkSegments(), before);
}

// Two standalone programs, each process 1 of namespaces of its own, sharing /dev/shm: both hand out the same
// buffer ids. The second streams while the first lives, under ids that no live producer holds, and leaves
// the first's segments as they were; the first streams on.
TEST_F(StaleSegments, TwoStandaloneProgramsOfTheSameProcessIdBothStream)
{
    const Names before = sdkSegments();
    const auto first = benchmarkElsewhere({"--standalone"});
    ASSERT_TRUE(within(startBound, [&] { return sdkSegments().size() > before.size(); }));
    const Names firsts = sdkSegments();
    const std::string firstId = std::to_string((std::uint64_t{1} << 32) | 1);
    ASSERT_TRUE(firsts.contains(segmentPrefix + firstId + "_0")) << "the first program is process 1";
    const auto firstFiles = segmentFiles(firsts);

    const auto second = benchmarkElsewhere({"--standalone", "--max-samples", "5"});
    EXPECT_EQ(exitStatus(*second), 0) << "the second program streamed while the first lives";
    EXPECT_EQ(segmentFiles(firsts), firstFiles) << "the first's segments are the first's";
    EXPECT_EQ(::waitpid(first->pid(), nullptr, WNOHANG), 0) << "the first program streams on";

    EXPECT_EQ(killWithSigkill(*first), 128 + SIGKILL);
}

} // namespace
