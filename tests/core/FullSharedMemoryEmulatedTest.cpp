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

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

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

// The program runs the cameras itself (standalone), or is the client of a server started by hand.
class FullSharedMemory : public EmulatedCameraTest, public testing::WithParamInterface<bool>
{};

TEST_P(FullSharedMemory, FailsTheFramesWithTheCauseAndTheSamplesComeBackWithRoom)
{
    const bool standalone = GetParam();
    const ScratchDirectory scratch;
    const std::string serverLog = scratch.file("server.log");
    std::optional<WarningLog> log;
    std::optional<ChildProcess> server;
    if (standalone) {
        log.emplace(WarningLog::ExceptionLines::Skipped);
    } else {
        server.emplace(ChildProcess::Options{.arguments = {"-n", "-o", serverLog}});
        ASSERT_TRUE(eventually([] { return listensOn(6809); })) << fileText(serverLog);
    }
    const auto logText = [&] { return standalone ? log->text() : fileText(serverLog); };

    Filler filler(roomLeft);
    ASSERT_TRUE(filler.filled());
    {
        Context context = standalone ? Context::createStandalone() : Context::create();
        DepthNode depth = listedDepthNode(context);
        ASSERT_TRUE(depth.isSet());
        ColorNode color;
        for (Device device : context.getDevices()) {
            for (const Node& node : device.getNodes()) {
                if (node.is<ColorNode>())
                    color = node.as<ColorNode>();
            }
        }
        ASSERT_TRUE(color.isSet());
        std::atomic<int> depthMaps{0};
        std::atomic<int> colorMaps{0};
        depth.newSampleReceivedEvent().connect(new CallHandler<DepthNode, DepthNode::NewSampleReceivedData>(
                [&](DepthNode, DepthNode::NewSampleReceivedData sample) {
                    depthMaps += touchEnds(sample.depthMap) ? 1 : 0;
                }));
        color.newSampleReceivedEvent().connect(new CallHandler<ColorNode, ColorNode::NewSampleReceivedData>(
                [&](ColorNode, ColorNode::NewSampleReceivedData sample) {
                    colorMaps += touchEnds(sample.colorMap) ? 1 : 0;
                }));
        depth.setEnableDepthMap(true);
        color.setEnableColorMap(true);
        context.registerNode(depth);
        context.registerNode(color);
        context.startNodes();
        std::thread loop([&context] { context.run(); });

        // Told once for each node while its frames fail, with the system's reason.
        const std::string failed = "failed: the shared-memory segment ";
        const std::string reason = "No space left on device";
        const auto toldLines = [&] {
            int lines = 0;
            std::istringstream text(logText());
            for (std::string line; std::getline(text, line);)
                lines += line.find(failed) != std::string::npos && line.ends_with(reason);
            return lines;
        };
        EXPECT_TRUE(eventually([&] { return toldLines() == 2; })) << logText();
        EXPECT_EQ(depthMaps, 0);
        EXPECT_EQ(colorMaps, 0);

        filler.remove();
        EXPECT_TRUE(eventually([&] { return depthMaps >= 10 && colorMaps >= 10; }))
                << depthMaps << " depth maps, " << colorMaps << " colour maps\n"
                << logText();
        EXPECT_EQ(toldLines(), 2);

        context.quit();
        loop.join();
        context.stopNodes();
        context.unregisterNode(color);
        context.unregisterNode(depth);
    }
    if (server) {
        EXPECT_EQ(::waitpid(server->pid(), nullptr, WNOHANG), 0) << "the server ended";
        ASSERT_EQ(::kill(server->pid(), SIGTERM), 0);
        EXPECT_EQ(server->waitForExit(), 0) << fileText(serverLog);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, FullSharedMemory, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "standalone" : "client";
                         });

} // namespace
} // namespace Kestravion::Test
