// Tests of the file logger (lines read back from the log file) and of the process logger, whose system-log
// messages are read from a private /dev/log.
#include "foundation/messages/Logger.h"
#include "foundation/messages/ZQLogger.h"
#include "support/ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Kestravion::Utils {
namespace {

using Kestravion::Test::ScratchDirectory;

const std::string rule(65, '=');
// strftime "%c" in the C locale, as the test program never changes its locale.
const std::string datePattern =
        R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4})";
const std::regex linePattern("^(" + datePattern + R"(): \[([0-9a-f]{8})\]: (.{10})(.*)$)");

unsigned long kernelThreadId()
{
    return static_cast<unsigned long>(syscall(SYS_gettid));
}

std::string hex8(unsigned long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%08lx", value);
    return text;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

struct LogLine
{
    std::string threadId;
    std::string tag; // padded to ten characters
    std::string text;
};

// The message lines of a log, that is every line that is not part of a banner.
std::vector<LogLine> messageLines(const std::vector<std::string>& lines)
{
    std::vector<LogLine> messages;
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, linePattern))
            messages.push_back({match[2], match[3], match[4]});
    }
    return messages;
}

bool isBanner(const std::vector<std::string>& lines, std::size_t first, const std::string& name,
              const char* event)
{
    return first + 3 <= lines.size() && lines[first] == rule && lines[first + 2] == rule &&
           std::regex_match(lines[first + 1], std::regex(name + " log " + event + " " + datePattern));
}

constexpr const char* paddedTags[] = {
        "CRITICAL: ", "ERROR:    ", "WARNING:  ", "INFO:     ", "DEBUG:    ", "VERBOSE:  "};

TEST(Logger, WritesBannersAndPaddedLines)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("test.log");
    {
        Logger logger(ZQ_LOG_INFO, "Unit", path.c_str());
        logger.log(ZQ_LOG_WARNING, "first message");
        logger.log(ZQ_LOG_INFO, "100% done");
    }
    const std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(isBanner(lines, 0, "Unit", "started"));
    EXPECT_TRUE(isBanner(lines, 5, "Unit", "ended"));

    const std::vector<LogLine> messages = messageLines(lines);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].threadId, hex8(kernelThreadId()));
    EXPECT_EQ(messages[0].tag, "WARNING:  ");
    EXPECT_EQ(messages[0].text, "first message");
    EXPECT_EQ(messages[1].tag, "INFO:     ");
    EXPECT_EQ(messages[1].text, "100% done");
}

struct LevelCase
{
    ZQLogLevel level;
    std::vector<int> written;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
    *out << "level " << c.level << " writes";
    for (const int level : c.written)
        *out << ' ' << level;
}

class LoggerLevel : public testing::TestWithParam<LevelCase>
{};

TEST_P(LoggerLevel, WritesLevelsUpToItsOwnCappedAtInfo)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("level.log");
    {
        Logger logger(GetParam().level, "Levels", path.c_str());
        for (int level = 0; level <= 7; ++level)
            logger.log(static_cast<ZQLogLevel>(level), "level " + std::to_string(level));
    }
    std::vector<std::string> expected;
    for (int level : GetParam().written)
        expected.push_back(paddedTags[level - 1] + ("level " + std::to_string(level)));
    std::vector<std::string> written;
    for (const LogLine& line : messageLines(readLines(path)))
        written.push_back(line.tag + line.text);
    EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Logger, LoggerLevel,
                         testing::Values(LevelCase{ZQ_LOG_VERBOSE, {1, 2, 3, 4}},
                                         LevelCase{ZQ_LOG_INFO, {1, 2, 3, 4}},
                                         LevelCase{ZQ_LOG_ERROR, {1, 2}}, LevelCase{ZQ_LOG_CRITICAL, {1}}));

TEST(Logger, AppendsToAnExistingFile)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("append.log");
    std::ofstream(path) << "earlier line\n";
    {
        Logger logger(ZQ_LOG_INFO, "Again", path.c_str());
        logger.info("appended");
    }
    const std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "earlier line");
    EXPECT_TRUE(isBanner(lines, 1, "Again", "started"));
    EXPECT_EQ(messageLines(lines).at(0).text, "appended");
}

TEST(Logger, OpensNothingForLevelZeroNullTargetOrMissingDirectory)
{
    ScratchDirectory scratch;
    const std::string quiet = scratch.file("level-zero.log");
    const std::string unreachable = scratch.file("missing/dir/file.log");
    {
        Logger levelZero(ZQ_LOG_NONE, "Quiet", quiet.c_str());
        Logger noTarget(ZQ_LOG_INFO, "None", nullptr);
        Logger missing(ZQ_LOG_INFO, "Missing", unreachable.c_str());
        for (Logger* logger : {&levelZero, &noTarget, &missing})
            logger->critical("lost");
    }
    EXPECT_FALSE(std::filesystem::exists(quiet));
    EXPECT_FALSE(std::filesystem::exists(unreachable));
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

struct StandardTargetCase
{
    const char* target;
    bool standardError;
};

void PrintTo(const StandardTargetCase& c, std::ostream* out)
{
    *out << '"' << c.target << "\" -> " << (c.standardError ? "stderr" : "stdout");
}

class LoggerStandardTarget : public testing::TestWithParam<StandardTargetCase>
{};

TEST_P(LoggerStandardTarget, WritesToTheStream)
{
    if (GetParam().standardError)
        testing::internal::CaptureStderr();
    else
        testing::internal::CaptureStdout();
    {
        Logger logger(ZQ_LOG_INFO, "Console", GetParam().target);
        logger.error("to the console");
    }
    const std::string output = GetParam().standardError ? testing::internal::GetCapturedStderr()
                                                        : testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 7u) << output;
    EXPECT_TRUE(isBanner(lines, 0, "Console", "started"));
    EXPECT_EQ(messageLines(lines).at(0).text, "to the console");
    EXPECT_TRUE(isBanner(lines, 4, "Console", "ended"));
}

INSTANTIATE_TEST_SUITE_P(Logger, LoggerStandardTarget,
                         testing::Values(StandardTargetCase{"-", false}, StandardTargetCase{"STDOUT", false},
                                         StandardTargetCase{"STDERR", true}));

TEST(Logger, LinesOfConcurrentThreadsStayWhole)
{
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 200;
    ScratchDirectory scratch;
    const std::string path = scratch.file("threads.log");
    std::map<std::string, int> expectedThreads; // thread id -> index
    {
        Logger logger(ZQ_LOG_INFO, "Threads", path.c_str());
        std::vector<std::thread> threads;
        std::vector<unsigned long> ids(threadCount);
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&logger, &ids, t] {
                ids[t] = kernelThreadId();
                const std::string text = "thread " + std::to_string(t) + " " + std::string(300, 'a' + t);
                for (int i = 0; i < linesPerThread; ++i)
                    logger.info(text);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < threadCount; ++t)
            expectedThreads[hex8(ids[t])] = t;
    }

    const std::vector<std::string> lines = readLines(path);
    ASSERT_EQ(lines.size(), 6u + threadCount * linesPerThread);
    std::map<int, int> counts;
    for (const LogLine& line : messageLines(lines)) {
        ASSERT_EQ(expectedThreads.count(line.threadId), 1u) << line.threadId;
        const int t = expectedThreads[line.threadId];
        EXPECT_EQ(line.text, "thread " + std::to_string(t) + " " + std::string(300, 'a' + t));
        ++counts[t];
    }
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(counts[t], linesPerThread);
}

// Reads the messages that syslog sent to the private /dev/log of a PrivateSystemLog child.
class SystemLogReader
{
public:
    explicit SystemLogReader(int socket)
        : m_socket(socket)
    {}

    // The messages received so far, oldest first. syslog sends before it returns, so nothing is waited for.
    std::vector<std::string> take()
    {
        std::vector<std::string> messages;
        char buffer[8192];
        for (;;) {
            const ssize_t size = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (size < 0)
                break;
            messages.emplace_back(buffer, static_cast<std::size_t>(size));
        }
        return messages;
    }

private:
    int m_socket;
};

enum ChildStatus
{
    ChildPassed = 0,
    ChildFailed = 1,
    ChildWithoutNamespace = 77,
};

// In the child: a mount namespace of its own with a tmpfs over /dev and a datagram socket bound at /dev/log.
// Returns the socket, or -1 when the namespace cannot be made here.
int bindPrivateSystemLog()
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("kestravion-test-dev", "/dev", "tmpfs", 0, "mode=0755") != 0)
        return -1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

// Runs body in a forked child whose syslog messages reach the test instead of the machine's system log. The
// child's test assertions print as usual and fail the test through its exit status. Skips the test when no
// private mount namespace can be made.
void runWithPrivateSystemLog(const std::function<void(SystemLogReader&)>& body)
{
    using namespace std::chrono_literals;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1) << std::strerror(errno);
    if (child == 0) {
        int status = ChildWithoutNamespace;
        const int socket = bindPrivateSystemLog();
        if (socket >= 0) {
            // A connection inherited from the parent would still lead to the machine's system log.
            closelog();
            SystemLogReader reader(socket);
            try {
                body(reader);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "exception in the child: " << error.what();
            }
            status = testing::Test::HasFailure() ? ChildFailed : ChildPassed;
        }
        std::fflush(nullptr);
        _exit(status);
    }

    int status = 0;
    pid_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not finish within 120 s";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == ChildWithoutNamespace)
        GTEST_SKIP() << "no private mount namespace for a private /dev/log";
    EXPECT_EQ(WEXITSTATUS(status), ChildPassed) << "checks in the child failed (see above)";
}

// "<priority>Mmm dd hh:mm:ss KestravionSDK[pid]: message", as glibc's syslog sends it.
const std::regex systemLogPattern(
        R"(^<([0-9]+)>[A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} KestravionSDK\[([0-9]+)\]: (.*)$)");

struct SystemLogMessage
{
    int priority;
    int pid;
    std::string text;
};

std::vector<SystemLogMessage> parseSystemLog(const std::vector<std::string>& datagrams)
{
    std::vector<SystemLogMessage> messages;
    for (const std::string& datagram : datagrams) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(datagram, match, systemLogPattern)) << datagram;
        if (!match.empty())
            messages.push_back({std::stoi(match[1]), std::stoi(match[2]), match[3]});
    }
    return messages;
}

TEST(ZQLogger, IsAReferenceCountedSingleton)
{
    ScratchDirectory scratch;
    const std::string first = scratch.file("first.log");
    const std::string second = scratch.file("second.log");
    runWithPrivateSystemLog([&](SystemLogReader&) {
        EXPECT_EQ(ZQLogger::instance(), nullptr);
        ZQLogger::release();
        EXPECT_FALSE(ScopedLogger());
        writeLog(ZQ_LOG_ERROR, "nobody listens %", 1);

        ZQLogger* logger = ZQLogger::createInstance(ZQ_LOG_INFO, "A", first.c_str());
        ASSERT_NE(logger, nullptr);
        // A second creation only adds a reference: level, name and target stay.
        EXPECT_EQ(ZQLogger::createInstance(ZQ_LOG_CRITICAL, "B", second.c_str()), logger);
        logger->info("still at INFO");
        EXPECT_EQ(ZQLogger::instance(), logger);
        ZQLogger::release();
        ZQLogger::release();

        std::vector<std::string> lines = readLines(first);
        EXPECT_TRUE(isBanner(lines, 0, "A", "started"));
        ASSERT_EQ(lines.size(), 4u) << "closed before the last release";
        EXPECT_EQ(messageLines(lines).at(0).text, "still at INFO");
        EXPECT_FALSE(std::filesystem::exists(second));

        ZQLogger::release();
        lines = readLines(first);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_TRUE(isBanner(lines, 4, "A", "ended"));
        EXPECT_EQ(ZQLogger::instance(), nullptr);

        // A later creation starts a new logger with a new banner.
        ZQLogger* again = ZQLogger::createInstance(ZQ_LOG_INFO, "C", first.c_str());
        ASSERT_NE(again, nullptr);
        ZQLogger::release();
        lines = readLines(first);
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_TRUE(isBanner(lines, 7, "C", "started"));
        EXPECT_TRUE(isBanner(lines, 10, "C", "ended"));
    });
}

TEST(ZQLogger, SendsLevelsOneToFourToTheSystemLog)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("none.log");
    runWithPrivateSystemLog([&](SystemLogReader& systemLog) {
        // Level 0 writes no file, yet the system log still gets levels 1-4.
        ZQLogger* logger = ZQLogger::createInstance(ZQ_LOG_NONE, "Quiet", path.c_str());
        ASSERT_NE(logger, nullptr);
        logger->critical("c");
        logger->error("e");
        logger->warning("w");
        logger->info("i");
        logger->debug("d");
        logger->verbose("v");
        logger->log(static_cast<ZQLogLevel>(9), "out of range");
        ZQLogger::release();
        EXPECT_FALSE(std::filesystem::exists(path));

        const std::string id = "[" + hex8(kernelThreadId()) + "] ";
        const std::vector<SystemLogMessage> messages = parseSystemLog(systemLog.take());
        ASSERT_EQ(messages.size(), 4u);
        const struct
        {
            int priority;
            std::string text;
        } expected[] = {{LOG_USER | LOG_CRIT, id + "CRITICAL: c"},
                        {LOG_USER | LOG_ERR, id + "ERROR: e"},
                        {LOG_USER | LOG_WARNING, id + "WARNING: w"},
                        {LOG_USER | LOG_INFO, id + "INFO: i"}};
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i].priority, expected[i].priority);
            EXPECT_EQ(messages[i].pid, getpid());
            EXPECT_EQ(messages[i].text, expected[i].text);
        }
    });
}

TEST(ZQLogger, FormatFormsNeverThrow)
{
    ScratchDirectory scratch;
    const std::string path = scratch.file("format.log");
    runWithPrivateSystemLog([&](SystemLogReader& systemLog) {
        ASSERT_NE(ZQLogger::createInstance(ZQ_LOG_INFO, "Format", path.c_str()), nullptr);
        {
            ScopedLogger logger;
            ASSERT_TRUE(logger);
            EXPECT_NO_THROW(logger->warning("value % of %", 3, std::string("x")));
            EXPECT_NO_THROW(logger->info("id %{:x8}", 0x1a2bu));
            EXPECT_NO_THROW(logger->error("bad %{:x}", "text"));
            EXPECT_NO_THROW(logger->error("% and %", 1));
            EXPECT_NO_THROW(logger->critical("%{:q}", 1));
            EXPECT_NO_THROW(logger->info("extra", 1));
        }
        writeLog(ZQ_LOG_WARNING, "through writeLog %", 5);
        // Without arguments the text is logged as it stands.
        writeLog(ZQ_LOG_WARNING, "100% as it stands");
        writeLog(ZQ_LOG_WARNING, std::string("filled %"), 6);
        ZQLogger::release();

        std::vector<std::string> texts;
        for (const LogLine& line : messageLines(readLines(path)))
            texts.push_back(line.text);
        EXPECT_THAT(texts,
                    testing::ElementsAre(
                            "value 3 of x", "id 00001a2b",
                            "bad %{:x} [format error: format code \"x\" is only valid for integer arguments]",
                            "% and % [format error: not enough format arguments]",
                            "%{:q} [format error: invalid format item \":q\": invalid width \"q\"]",
                            "extra [format error: too many format arguments]", "through writeLog 5",
                            "100% as it stands", "filled 6"));
        EXPECT_EQ(parseSystemLog(systemLog.take()).size(), 9u);
    });
}

} // namespace
} // namespace Kestravion::Utils
