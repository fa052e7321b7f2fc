// A /dev/shm without room for the frames, through the public API in both modes, on the emulated KV150: in
// the suite's small /dev/shm a file leaves less room than a depth or colour frame fills, so the frames'
// segments cannot have their bytes. Each such frame fails with a line that says why, the process that
// converts them (the program, or the server) lives on, and once the file goes the samples come again.
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/CountedDepthStream.h"
#include "server/support/ChildProcess.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

// Less than the depth map's regions (about 410 KiB of the KV150's) or a VGA colour frame (600 KiB) take, and
// more than a segment's first page.
constexpr std::size_t roomLeft = 256 << 10;

// A file of /dev/shm that takes all of its room but `left` bytes, until it is removed.
class Filler
{
public:
    explicit Filler(std::size_t left)
    {
        struct statvfs status = {};
        if (::statvfs("/dev/shm", &status) != 0)
            return;
        const std::size_t room = static_cast<std::size_t>(status.f_bavail) * status.f_frsize;
        m_descriptor = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_descriptor >= 0 && room > left &&
            ::posix_fallocate(m_descriptor, 0, static_cast<off_t>(room - left)) == 0)
            m_filled = true;
    }
    ~Filler() { remove(); }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    bool filled() const { return m_filled; }

    void remove()
    {
        if (m_descriptor < 0)
            return;
        ::close(m_descriptor);
        ::unlink(path);
        m_descriptor = -1;
    }

private:
    static constexpr const char* path = "/dev/shm/filler";
    int m_descriptor = -1;
    bool m_filled = false;
};

// Counts the samples of the node whose map of that member could be read.
template <typename Node, typename Map>
void countMaps(Node& node, Map Node::NewSampleReceivedData::*map, std::atomic<int>& maps)
{
    using Data = typename Node::NewSampleReceivedData;
    node.newSampleReceivedEvent().connect(new CallHandler<Node, Data>(
            [map, &maps](Node, Data sample) { maps += touchEnds(sample.*map) ? 1 : 0; }));
}

// The nodes registered and started, and the program's loop running on a thread of its own, while the object
// lives; then the loop ends, and the nodes stop and leave the program.
class Streaming
{
public:
    Streaming(Context& program, std::vector<Node> nodes)
        : m_program(program)
        , m_nodes(std::move(nodes))
    {
        for (const Node& node : m_nodes)
            m_program.registerNode(node);
        m_program.startNodes();
        m_loop = std::thread([this] { m_program.run(); });
    }
    ~Streaming()
    {
        m_program.quit();
        m_loop.join();
        m_program.stopNodes();
        for (auto node = m_nodes.rbegin(); node != m_nodes.rend(); ++node)
            m_program.unregisterNode(*node);
    }
    Streaming(const Streaming&) = delete;
    Streaming& operator=(const Streaming&) = delete;

private:
    Context& m_program;
    std::vector<Node> m_nodes;
    std::thread m_loop;
};

// The program runs the cameras itself (standalone), or is the client of a server started by hand; either way
// the log of the process that converts the frames is read, and a server must live through the case and end
// cleanly.
class FullSharedMemory : public EmulatedCameraTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        EmulatedCameraTest::SetUp();
        if (standalone()) {
            m_log.emplace(WarningLog::ExceptionLines::Skipped);
            return;
        }
        m_server.emplace(ChildProcess::Options{.arguments = {"-n", "-o", m_serverLog}});
        ASSERT_TRUE(eventually([] { return listensOn(6809); })) << fileText(m_serverLog);
    }

    void TearDown() override
    {
        if (!m_server)
            return;
        EXPECT_EQ(::waitpid(m_server->pid(), nullptr, WNOHANG), 0) << "the server ended";
        ASSERT_EQ(::kill(m_server->pid(), SIGTERM), 0);
        EXPECT_EQ(m_server->waitForExit(), 0) << fileText(m_serverLog);
    }

    bool standalone() const { return GetParam(); }
    Context context() const { return standalone() ? Context::createStandalone() : Context::create(); }
    std::string logText() const { return standalone() ? m_log->text() : fileText(m_serverLog); }

    // The lines that tell of a frame that failed for the system's reason.
    int toldLines(const std::string& reason) const
    {
        const std::string failed = "NsrEventGenerator: processing a frame of node ";
        int lines = 0;
        std::istringstream text(logText());
        for (std::string line; std::getline(text, line);)
            lines += line.find(failed) != std::string::npos && line.ends_with(reason);
        return lines;
    }

private:
    ScratchDirectory m_scratch;
    std::string m_serverLog = m_scratch.file("server.log");
    std::optional<WarningLog> m_log;
    std::optional<ChildProcess> m_server;
};

TEST_P(FullSharedMemory, FailsTheFramesWithTheCauseAndTheSamplesComeBackWithRoom)
{
    Filler filler(roomLeft);
    ASSERT_TRUE(filler.filled());
    Context program = context();
    DepthNode depth = listedDepthNode(program);
    ASSERT_TRUE(depth.isSet());
    ColorNode color;
    for (Device device : program.getDevices()) {
        for (const Node& node : device.getNodes()) {
            if (node.is<ColorNode>())
                color = node.as<ColorNode>();
        }
    }
    ASSERT_TRUE(color.isSet());
    std::atomic<int> depthMaps{0};
    std::atomic<int> colorMaps{0};
    countMaps(depth, &DepthNode::NewSampleReceivedData::depthMap, depthMaps);
    countMaps(color, &ColorNode::NewSampleReceivedData::colorMap, colorMaps);
    depth.setEnableDepthMap(true);
    color.setEnableColorMap(true);
    const Streaming streaming(program, {depth, color});

    // Told once for each node while its frames fail, with the system's reason.
    const std::string reason = "No space left on device";
    EXPECT_TRUE(eventually([&] { return toldLines(reason) == 2; })) << logText();
    EXPECT_EQ(depthMaps, 0);
    EXPECT_EQ(colorMaps, 0);

    filler.remove();
    EXPECT_TRUE(eventually([&] { return depthMaps >= 10 && colorMaps >= 10; }))
            << depthMaps << " depth maps, " << colorMaps << " colour maps\n"
            << logText();
    EXPECT_EQ(toldLines(reason), 2);
}

// Maps switched on and off for a few seconds while /dev/shm has less room than any of the depth node's
// frames: every frame fails, each time for other bytes of another size, and the failure is told once, with
// the system's reason, for as long as its cause stays the same. Once there is room the samples come again.
TEST_P(FullSharedMemory, ToldOnceWhileMapsAreSwitchedOnAndOff)
{
    Filler filler(roomLeft);
    ASSERT_TRUE(filler.filled());
    Context program = context();
    DepthNode depth = listedDepthNode(program);
    ASSERT_TRUE(depth.isSet());
    std::atomic<int> depthMaps{0};
    countMaps(depth, &DepthNode::NewSampleReceivedData::depthMap, depthMaps);
    depth.setEnableDepthMap(true);
    const Streaming streaming(program, {depth});

    const std::string reason = ": No space left on device";
    ASSERT_TRUE(eventually([&] { return toldLines(reason) == 1; })) << logText();
    // The depth map stays on, so that no frame fits; the others move the bytes a frame reserves.
    const std::array<void (DepthNode::*)(bool), 3> switches = {
            &DepthNode::setEnableConfidenceMap, &DepthNode::setEnablePhaseMap, &DepthNode::setEnableVertices};
    std::size_t switched = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        const std::size_t step = switched++;
        (depth.*switches[step % switches.size()])(step / switches.size() % 2 == 0);
    }
    EXPECT_EQ(toldLines(reason), 1) << switched << " switches\n" << logText();
    EXPECT_EQ(depthMaps, 0);

    filler.remove();
    EXPECT_TRUE(eventually([&] { return depthMaps >= 10; })) << depthMaps << " depth maps\n" << logText();
    EXPECT_EQ(toldLines(reason), 1) << logText();
}

INSTANTIATE_TEST_SUITE_P(BothModes, FullSharedMemory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "standalone" : "client";
                         });

} // namespace
} // namespace Kestravion::Test
