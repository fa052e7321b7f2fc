// Tests of the process search through /proc and of the console key poll under a pseudo-terminal.
#include "foundation/system/ProcessUtils.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/FileUtils.h"

#include "support/ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Test::ScratchDirectory;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

constexpr auto patience = std::chrono::seconds(20);

bool waitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string executableOf(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::string::size_type start = 0;
    while (start <= text.size()) {
        const std::string::size_type end = std::min(text.find('\n', start), text.size());
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// The process logger, writing to a file of the test's scratch directory while it exists.
class LogFile
{
public:
    explicit LogFile(std::string path)
        : m_path(std::move(path))
    {
        ZQLogger::createInstance(ZQ_LOG_INFO, "ProcessUtilsTest", m_path.c_str());
    }
    ~LogFile() { ZQLogger::release(); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    std::string text() const { return readFile(m_path); }

private:
    std::string m_path;
};

// A copy of a small system program, under a name of the test's own, running until destroyed.
class RunningCopy
{
public:
    explicit RunningCopy(const std::string& path)
        : m_path(path)
    {
        std::filesystem::copy_file(std::filesystem::canonical("/bin/sleep"), path);
        m_pid = fork();
        if (m_pid == 0) {
            execl(path.c_str(), path.c_str(), "600", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~RunningCopy() { stop(); }
    RunningCopy(const RunningCopy&) = delete;
    RunningCopy& operator=(const RunningCopy&) = delete;

    // Whether the child has replaced its image by the copy.
    bool started() const
    {
        return m_pid > 0 && waitUntil([this] { return executableOf(m_pid) == m_path; });
    }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    std::string m_path;
    pid_t m_pid = -1;
};

class ProcessSearchTest : public ::testing::Test
{
protected:
    ScratchDirectory m_scratch;
    // Process executables are reported as canonical paths.
    std::string m_directory = std::filesystem::canonical(m_scratch.path()).string();
};

TEST_F(ProcessSearchTest, FindProcessMatchesTheCanonicalExecutable)
{
    const std::string self = executableOf(getpid());
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(findProcess(self));

    const std::string alias = m_directory + "/alias";
    std::filesystem::create_symlink(self, alias);
    EXPECT_TRUE(findProcess(alias));

    const std::string copy = m_directory + "/kvprobe-idle";
    RunningCopy running(copy);
    ASSERT_TRUE(running.started());
    EXPECT_TRUE(findProcess(copy));
    running.stop();
    EXPECT_FALSE(findProcess(copy));
}

TEST_F(ProcessSearchTest, FindProcessLogsAPathThatDoesNotExist)
{
    LogFile log(m_scratch.file("log"));
    EXPECT_FALSE(findProcess(m_directory + "/no-such-program"));
    EXPECT_THAT(log.text(), HasSubstr("failed to get real path: No such file or directory"));
}

TEST_F(ProcessSearchTest, FindSimilarProcessListsEveryMatchOnItsOwnLine)
{
    const std::string first = m_directory + "/kvprobe-first";
    const std::string second = m_directory + "/kvprobe-second";
    RunningCopy runningFirst(first);
    RunningCopy runningSecond(second);
    ASSERT_TRUE(runningFirst.started());
    ASSERT_TRUE(runningSecond.started());

    std::string list = "left over";
    EXPECT_TRUE(findSimilarProcess(m_directory + "/kvprobe-", list));
    EXPECT_THAT(lines(list), UnorderedElementsAre(first, second));

    EXPECT_TRUE(findSimilarProcess("kvprobe-second", list));
    EXPECT_EQ(list, second);

    EXPECT_FALSE(findSimilarProcess(m_directory + "/kvprobe-third", list));
    EXPECT_EQ(list, "");
}

// Outside a mount of /proc (here: in an empty root) both searches log and fail, and the process lives on.
TEST_F(ProcessSearchTest, UnreadableProcFailsWithoutEndingTheProcess)
{
    constexpr int cannotEnterEmptyRoot = 77;
    const std::string emptyRoot = m_scratch.file("root");
    std::filesystem::create_directory(emptyRoot);
    LogFile log(m_scratch.file("log"));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chroot(emptyRoot.c_str()) != 0 && (unshare(CLONE_NEWUSER) != 0 || chroot(emptyRoot.c_str()) != 0))
            _exit(cannotEnterEmptyRoot);
        std::string list = "left over";
        const bool similar = findSimilarProcess("", list);
        const bool exact = findProcess("/");
        _exit(!similar && !exact && list.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotEnterEmptyRoot)
        GTEST_SKIP() << "no permission to change the root directory";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = log.text();
    const auto first = text.find("Cannot open /proc");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(text.find("Cannot open /proc", first + 1), std::string::npos) << text;
}

// Standard input is a pseudo-terminal for each test; the test types on its other side.
class KeyPressedTest : public ::testing::Test
{
protected:
    struct InputState
    {
        termios attributes{};
        int flags = -1;
    };

    void SetUp() override
    {
        ASSERT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0) << std::strerror(errno);
        m_savedInput = dup(STDIN_FILENO);
        ASSERT_GE(m_savedInput, 0);
        ASSERT_EQ(dup2(m_slave, STDIN_FILENO), STDIN_FILENO);
        __fpurge(stdin);
        std::clearerr(stdin);
    }

    void TearDown() override
    {
        __fpurge(stdin);
        std::clearerr(stdin);
        if (m_savedInput >= 0) {
            dup2(m_savedInput, STDIN_FILENO);
            close(m_savedInput);
        }
        if (m_slave >= 0)
            close(m_slave);
        if (m_master >= 0)
            close(m_master);
    }

    // Types the text and waits for its echo (a line end echoes as "\r\n"): the terminal holds the text for
    // reading by then.
    void type(const std::string& text)
    {
        ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        std::string expected;
        for (const char c : text)
            expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        std::string echo;
        while (echo.size() < expected.size()) {
            pollfd ready = {m_master, POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(patience).count())), 1);
            char buffer[64];
            const ssize_t count = read(m_master, buffer, sizeof(buffer));
            ASSERT_GT(count, 0);
            echo.append(buffer, static_cast<std::size_t>(count));
        }
        ASSERT_EQ(echo, expected);
    }

    static InputState inputState()
    {
        InputState state;
        EXPECT_EQ(tcgetattr(STDIN_FILENO, &state.attributes), 0);
        state.flags = fcntl(STDIN_FILENO, F_GETFL);
        return state;
    }

    static void expectSameState(const InputState& before, const InputState& after)
    {
        EXPECT_EQ(after.attributes.c_iflag, before.attributes.c_iflag);
        EXPECT_EQ(after.attributes.c_oflag, before.attributes.c_oflag);
        EXPECT_EQ(after.attributes.c_cflag, before.attributes.c_cflag);
        EXPECT_EQ(after.attributes.c_lflag, before.attributes.c_lflag);
        EXPECT_EQ(std::memcmp(after.attributes.c_cc, before.attributes.c_cc, sizeof(before.attributes.c_cc)),
                  0);
        EXPECT_EQ(after.flags, before.flags);
    }

    int m_master = -1;
    int m_slave = -1;
    int m_savedInput = -1;
};

TEST_F(KeyPressedTest, NothingWaitingLeavesTheTerminalAsItWas)
{
    const InputState before = inputState();
    ASSERT_NE(before.attributes.c_lflag & ICANON, 0u);
    ASSERT_NE(before.attributes.c_lflag & ECHO, 0u);
    ASSERT_EQ(before.flags & O_NONBLOCK, 0);

    EXPECT_FALSE(keyPressed());
    expectSameState(before, inputState());
    EXPECT_FALSE(std::ferror(stdin)) << "the failed non-blocking read must not mark standard input";

    type("line\n");
    EXPECT_EQ(std::getchar(), 'l');
}

TEST_F(KeyPressedTest, WaitingCharacterIsSeenWithoutALineEndAndReadAgainAfterwards)
{
    type("k");
    const InputState before = inputState();

    EXPECT_TRUE(keyPressed());
    expectSameState(before, inputState());
    EXPECT_EQ(std::getchar(), 'k');
}

} // namespace
} // namespace Kestravion::Utils
