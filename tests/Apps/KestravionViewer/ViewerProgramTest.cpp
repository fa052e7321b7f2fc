// The installed KestravionViewer program in a sandbox of its own: the server port it connects to from the
// environment and its options (an invalid value keeps the port, the last valid one wins, a capitalised
// standalone option is ignored), and a trailing "-p" ending with the usage box and status 0 without a
// connection.
#include "ViewerTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern char** environ;

namespace Kestravion::Test {
namespace {

const std::string viewerProgram = "/opt/quillomatic/KestravionSDK/bin/KestravionViewer";

// A listening socket on 127.0.0.1 where the viewer's client connection shows up.
class PortListener
{
public:
    explicit PortListener(int port)
        : m_socket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const int on = 1;
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_listening = bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      listen(m_socket, 4) == 0;
    }
    ~PortListener() { close(m_socket); }
    PortListener(const PortListener&) = delete;
    PortListener& operator=(const PortListener&) = delete;

    bool listening() const { return m_listening; }
    // Whether a connection arrives within the time.
    bool accepted(int milliseconds)
    {
        pollfd waiting{m_socket, POLLIN, 0};
        if (poll(&waiting, 1, milliseconds) != 1)
            return false;
        const int connection = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            return false;
        close(connection);
        return true;
    }

private:
    int m_socket;
    bool m_listening = false;
};

// The viewer started offscreen with the arguments and the port variable (none when empty); ended at the
// end of the case.
class ViewerProcess
{
public:
    ViewerProcess(const std::vector<std::string>& arguments, const std::string& portVariable)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (!variable.starts_with("KESTRAVION_SERVER_PORT_NUMBER=") &&
                !variable.starts_with("QT_QPA_PLATFORM="))
                environment.push_back(variable);
        }
        if (!portVariable.empty())
            environment.push_back("KESTRAVION_SERVER_PORT_NUMBER=" + portVariable);
        environment.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> argv{const_cast<char*>(viewerProgram.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, viewerProgram.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    ~ViewerProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    ViewerProcess(const ViewerProcess&) = delete;
    ViewerProcess& operator=(const ViewerProcess&) = delete;

    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

class ViewerProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
        setenv("LC_ALL", "C", 1);
    }
    ScratchDirectory scratch;
};

TEST_F(ViewerProgramTest, ConnectsToThePortOfTheEnvironmentOrOfTheLastValidOption)
{
    struct Row
    {
        const char* portVariable;
        std::vector<std::string> arguments;
        int port;
    };
    const Row rows[] = {
            {"7001", {}, 7001},
            {"7001", {"-p", "12x4"}, 7001},
            {"", {"--port", "12x4"}, 6809},
            {"7001", {"-p", "7002", "--port", "7003"}, 7003},
            {"7001", {"-p", "7004", "-p", ""}, 7004},
            // Options are matched exactly: this one leaves the viewer in client mode.
            {"7005", {"--Standalone"}, 7005},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.portVariable << " " << testing::PrintToString(row.arguments));
        PortListener listener(row.port);
        ASSERT_TRUE(listener.listening());
        ViewerProcess viewer(row.arguments, row.portVariable);
        ASSERT_TRUE(viewer.started());
        EXPECT_TRUE(listener.accepted(30000));
    }
}

TEST_F(ViewerProgramTest, TrailingPortOptionShowsTheUsageAndEndsWithZero)
{
    PortListener defaultPort(6809);
    ASSERT_TRUE(defaultPort.listening());
    // The box is answered as a person would: Return on the window titled "Usage", on the suite's display.
    // The program gets no session bus and no GL integration: neither is needed for a message box, and both
    // leave allocations behind in system libraries (one in a driver unloaded before the leak check, so no
    // suppression matches).
    const CommandResult result =
            runCommand("DBUS_SESSION_BUS_ADDRESS=disabled: QT_XCB_GL_INTEGRATION=none " + viewerProgram +
                       " --port 7000 -p & viewer=$!; "
                       "timeout 30 xdotool search --sync --onlyvisible --name "
                       "'^Usage$' windowfocus --sync key Return; "
                       "wait $viewer; echo status=$?");
    EXPECT_NE(result.output.find("status=0\n"), std::string::npos) << result.output;
    EXPECT_FALSE(defaultPort.accepted(0));
}

} // namespace
} // namespace Kestravion::Test
