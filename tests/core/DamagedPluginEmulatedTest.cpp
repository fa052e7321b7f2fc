// Damaged files beside the real plug-ins of the installation, as a broken copy or an unpacked archive leaves
// them: the emulated KV150's depth plug-in cut short at 20,000, 50,000 and 100,000 bytes, an empty file,
// random bytes, and ELF headers of a 32-bit and of an aarch64 library; files whose headers are whole but
// whose dynamic section the loader would relocate through and crash on: the plug-in's first 4 KiB then zeros
// up to its size (a copy cut by a crash), the plug-in with its dynamic section zeroed, with its dynamic
// section's address outside its segments, and a 4 GiB sparse file that begins with its first 4 KiB; and two
// libraries that pass every check of the file but whose initialisers crash and block for ever (a short
// bound set for the scanner). The scan skips them all, the plug-in scanner's warnings name the two it met,
// the process that scanned maps none of them, and a program streams the camera's depth node, standalone and
// through a server started by hand (whose own scan meets them at its first client).
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "core/CountedDepthStream.h"
#include "e2e/emulated/CameraCase.h"
#include "plugin-framework/scanner/PluginScanner.h"
#include "support/ElfFiles.h"
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Kestravion::Test {
namespace {

const std::string pluginDirectory = "/opt/quillomatic/KestravionSDK/bin/Plugins/";
constexpr const char* scannerBound = "1000";

// The files planted beside the product plug-ins, each of which no process of the program may map.
const char* const plantedFiles[] = {
        "libCut20000.so",
        "libCut50000.so",
        "libCut100000.so",
        "libEmpty.so",
        "libRandom.so",
        "libThirtyTwoBits.so",
        "libAarch64.so",
        "libCopyCutByACrash.so",
        "libZeroedDynamicSection.so",
        "libDynamicSectionOutside.so",
        "libSparseFourGibibytes.so",
        "libTestCrashingLoad.so",
        "libTestBlockingLoad.so",
};

// KestravionServer started by hand in the foreground, logging to a file; killed if the case leaves it.
class HandStartedServer
{
public:
    explicit HandStartedServer(const std::string& log)
    {
        std::string program = serverProgram;
        std::string foreground = "-n";
        std::string target = "-o";
        std::string path = log;
        char* const arguments[] = {program.data(), foreground.data(), target.data(), path.data(), nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
            m_pid = -1;
    }
    ~HandStartedServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    HandStartedServer(const HandStartedServer&) = delete;
    HandStartedServer& operator=(const HandStartedServer&) = delete;

    pid_t pid() const { return m_pid; }

    // Whether it accepts connections on the default port; it drops one that announces nothing.
    static bool listening()
    {
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(6809);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool accepted =
                ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(socket);
        return accepted;
    }

    // Ends it with SIGTERM: its wait status (0 for an exit with 0).
    int stop()
    {
        int status = -1;
        if (::kill(m_pid, SIGTERM) == 0)
            ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
};

std::string fileText(const std::string& path)
{
    const Bytes bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class DamagedPlugins : public EmulatedCameraTest, public testing::WithParamInterface<CameraMode>
{
public:
    // The sandbox's plug-in directory is the suite's own: the files go where the scan looks, before any
    // context of the process or server exists. The libraries whose initialisers crash and block are the
    // suite's plug-ins.
    static void SetUpTestSuite()
    {
        ::setenv(Core::PluginScanner::boundVariable, scannerBound, 1);
        const Bytes depth = readFileBytes(pluginDirectory + "libKV150Depth.so");
        ASSERT_GT(depth.size(), 100000u);
        const Bytes header = cutTo(depth, sizeof(ElfHeader));
        const std::pair<const char*, Bytes> files[] = {
                {"libCut20000.so", cutTo(depth, 20000)},
                {"libCut50000.so", cutTo(depth, 50000)},
                {"libCut100000.so", cutTo(depth, 100000)},
                {"libEmpty.so", {}},
                {"libRandom.so", randomBytes(4096)},
                {"libThirtyTwoBits.so",
                 withHeader(header, [](ElfHeader& elf) { elf.e_ident[EI_CLASS] = ELFCLASS32; })},
                {"libAarch64.so", withHeader(header, [](ElfHeader& elf) { elf.e_machine = EM_AARCH64; })},
        };
        for (const auto& [name, bytes] : files)
            writeBytes(pluginDirectory + name, bytes);

        const Bytes firstPage = cutTo(depth, 4096);
        const ElfSegment dynamic = dynamicSegment(depth);
        ASSERT_EQ(dynamic.p_type, PT_DYNAMIC);
        const std::size_t segmentsEnd = endOfLoadableSegments(depth);
        writeSparse(pluginDirectory + "libCopyCutByACrash.so", firstPage, depth.size());
        writeBytes(pluginDirectory + "libZeroedDynamicSection.so",
                   zeroed(depth, dynamic.p_offset, dynamic.p_filesz));
        writeBytes(pluginDirectory + "libDynamicSectionOutside.so",
                   withSegments(depth, [segmentsEnd](ElfSegment& segment) {
                       if (segment.p_type == PT_DYNAMIC)
                           segment.p_vaddr = segment.p_paddr = segmentsEnd + 0x100000;
                   }));
        writeSparse(pluginDirectory + "libSparseFourGibibytes.so", firstPage, std::uint64_t{4} << 30);
    }

    static void TearDownTestSuite() { ::unsetenv(Core::PluginScanner::boundVariable); }
};

TEST_P(DamagedPlugins, AreSkippedThoseThatCrashOrHangTheScannerNamedAndTheCameraStreams)
{
    const bool standalone = GetParam() == CameraMode::Standalone;
    const ScratchDirectory scratch;
    const std::string serverLog = scratch.file("server.log");
    std::optional<WarningLog> log;
    std::optional<HandStartedServer> server;
    if (standalone) {
        log.emplace(WarningLog::ExceptionLines::Skipped);
    } else {
        server.emplace(serverLog);
        ASSERT_GT(server->pid(), 0);
        ASSERT_TRUE(eventually(&HandStartedServer::listening));
    }
    {
        Context context = standalone ? Context::createStandalone() : Context::create();
        DepthNode depth = listedDepthNode(context);
        ASSERT_TRUE(depth.isSet());
        std::atomic<int> samples{0};
        streamCounted(context, depth, samples);
        std::thread loop([&context] { context.run(); });
        EXPECT_TRUE(eventually([&] { return samples >= 10; }));

        // The process that scanned maps the depth node's library and none of the planted files, by their
        // names: the sandbox's plug-ins are links into the build tree.
        const std::string maps =
                fileText("/proc/" + std::to_string(standalone ? ::getpid() : server->pid()) + "/maps");
        EXPECT_NE(maps.find("/libKV150Depth.so\n"), std::string::npos);
        for (const char* planted : plantedFiles)
            EXPECT_EQ(maps.find("/" + std::string(planted) + "\n"), std::string::npos) << planted;

        context.quit();
        loop.join();
        context.stopNodes();
        context.unregisterNode(depth);
    }

    // The scanner met only the two libraries that pass the file check, and names both; the others were
    // skipped without a word.
    const std::string text = standalone ? log->text() : fileText(serverLog);
    EXPECT_NE(text.find("WARNING:  PluginScanner: " + pluginDirectory +
                        "libTestCrashingLoad.so crashed the scanner and is skipped"),
              std::string::npos)
            << text;
    EXPECT_NE(text.find("WARNING:  PluginScanner: " + pluginDirectory +
                        "libTestBlockingLoad.so hung the scanner for " + scannerBound + " ms and is skipped"),
              std::string::npos)
            << text;
    EXPECT_EQ(occurrences(text, "PluginScanner:"), 2u) << text;
    if (server) {
        EXPECT_EQ(server->stop(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, DamagedPlugins,
                         testing::Values(CameraMode::Standalone, CameraMode::Client),
                         [](const testing::TestParamInfo<CameraMode>& info) { return modeName(info.param); });

} // namespace
} // namespace Kestravion::Test
