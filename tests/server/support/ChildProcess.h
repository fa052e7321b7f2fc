// The installed server program and its clients run by a sandboxed test, and what the test reads about them
// from outside: processes, logs, the system's socket tables.
#pragma once

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Kestravion::Test {

// The program as the sandbox installs it, where the library's auto-start looks for it.
inline const std::string serverProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionServer";

// Everything a shell command wrote on its standard output.
inline std::string commandOutput(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, got);
    return output;
}

// Whether a TCP socket listens on the loopback port.
inline bool listensOn(int port)
{
    return commandOutput("ss -ltnH").find("127.0.0.1:" + std::to_string(port) + " ") != std::string::npos;
}

inline std::string fileText(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Whether the file holds the text, waiting for a writer of another process.
inline bool eventuallyContains(const std::string& path, const std::string& text)
{
    return eventually([&] { return fileText(path).find(text) != std::string::npos; });
}

// The live processes running the server program (zombies left out); the sandbox's process namespace holds
// only the test's.
inline std::vector<pid_t> serverProcesses()
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code failure;
        if (std::filesystem::read_symlink(entry.path() / "exe", failure).string() != serverProgram)
            continue;
        const std::string stat = fileText(entry.path().string() + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z')
            found.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return found;
}

// The exit status of a process of the test's (its child, or a daemon, which the test as the first process
// of the sandbox inherits), 128 plus the signal that ended it; none when it runs on after 20 s.
inline std::optional<int> waitForExit(pid_t pid)
{
    int status = 0;
    pid_t got = 0;
    if (!eventually([&] {
            got = ::waitpid(pid, &status, WNOHANG);
            // A daemon becomes the test's child only once the process that started it has ended, a moment
            // after that process has closed its end of the output.
            return got > 0 || (got < 0 && errno != ECHILD);
        }))
        return std::nullopt;
    if (got < 0)
        throw std::runtime_error(std::string("cannot wait for the process: ") + std::strerror(errno));
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The one daemon of the server, once it runs.
inline pid_t theDaemon()
{
    std::vector<pid_t> found;
    if (!eventually([&] {
            found = serverProcesses();
            return found.size() == 1;
        }))
        throw std::runtime_error("not exactly one server process runs");
    return found.front();
}

// A program run by the test, with the test's environment less the server's variables plus those the test
// gives, its standard output on a pipe when asked, and its standard input on a pipe that the test closes to
// end a client. Killed and reaped if the test leaves it running.
class ChildProcess
{
public:
    struct Options
    {
        std::vector<std::string> arguments{};
        std::map<std::string, std::string> environment{};
        bool captureOutput = false;
        // With captureOutput: the standard error goes to the same pipe.
        bool captureErrors = false;
        bool feedInput = false;
    };

    ChildProcess(const std::string& program, const Options& options)
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable) {
            if (!std::string(*variable).starts_with("KESTRAVION_SERVER_"))
                environment.emplace_back(*variable);
        }
        for (const auto& [name, value] : options.environment)
            environment.push_back(name + "=" + value);
        std::vector<std::string> arguments{program};
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        int output[2] = {-1, -1};
        int input[2] = {-1, -1};
        if ((options.captureOutput && ::pipe2(output, O_CLOEXEC) != 0) ||
            (options.feedInput && ::pipe2(input, O_CLOEXEC) != 0))
            throw std::runtime_error("cannot make a pipe");
        if (options.captureOutput)
            posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (options.captureOutput && options.captureErrors)
            posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
        if (options.feedInput)
            posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr,
                                        pointers(arguments).data(), pointers(environment).data());
        posix_spawn_file_actions_destroy(&actions);
        for (const int end : {output[1], input[0]}) {
            if (end >= 0)
                ::close(end);
        }
        m_output = output[0];
        m_input = input[1];
        if (spawned != 0)
            throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }

    // The installed server program.
    explicit ChildProcess(const Options& options)
        : ChildProcess(serverProgram, options)
    {}

    ~ChildProcess()
    {
        closeInput();
        if (m_output >= 0)
            ::close(m_output);
        if (m_pid > 0 && !m_reaped && ::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Ends the standard input: a client program then leaves.
    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    // The exit status of the process started (for the server, not that of a daemon it made).
    std::optional<int> waitForExit()
    {
        const std::optional<int> status = Test::waitForExit(m_pid);
        m_reaped = status.has_value();
        return status;
    }

    // The standard output up to its end: once every process that holds it has closed it.
    std::string readOutputToEnd()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            switch (readMore(deadline)) {
            case Read::More:
                continue;
            case Read::End:
                return m_seen;
            case Read::TimedOut:
                throw std::runtime_error("the standard output did not end");
            }
        }
    }

    // Reads the standard output until the text has come; false at its end or after 20 s.
    bool outputShows(const std::string& expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_seen.find(expected) == std::string::npos) {
            if (readMore(deadline) != Read::More)
                return false;
        }
        return true;
    }

private:
    static std::vector<char*> pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> list;
        for (std::string& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    }

    enum class Read
    {
        More,
        End,
        TimedOut,
    };

    // One read of the standard output into m_seen, waiting at most until the deadline.
    Read readMore(std::chrono::steady_clock::time_point deadline)
    {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return Read::TimedOut;
            pollfd waiting{m_output, POLLIN, 0};
            if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(m_output, buffer, sizeof buffer);
            if (got > 0) {
                m_seen.append(buffer, static_cast<std::size_t>(got));
                return Read::More;
            }
            if (got == 0 || errno != EINTR)
                return Read::End;
        }
    }

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_output = -1;
    int m_input = -1;
    std::string m_seen;
};

} // namespace Kestravion::Test
