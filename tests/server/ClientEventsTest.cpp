// The installed server tells its running clients of every other client that connects or leaves, with that
// client's process name, id, address and port as the system shows them.
#include <Kestravion/Context.h>

#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

struct SeenClient
{
    std::string processName;
    int processId = 0;
    std::string address;
    int port = 0;

    bool operator==(const SeenClient&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenClient& client)
{
    return out << "{\"" << client.processName << "\", " << client.processId << ", " << client.address << ":"
               << client.port << "}";
}

template <typename Data>
SeenClient seen(const Data& data)
{
    return {KVR::toStdString(data.processName), data.processId, KVR::toStdString(data.ipAddress), data.port};
}

// The local port of a process's connection to the server, as ss shows its sockets.
int clientPortOf(pid_t pid)
{
    const std::string table = commandOutput("ss -tnpeH");
    const std::regex line("ESTAB\\s+\\d+\\s+\\d+\\s+127\\.0\\.0\\.1:(\\d+)\\s+127\\.0\\.0\\.1:6809\\s.*pid=" +
                          std::to_string(pid) + ",");
    std::smatch found;
    if (!std::regex_search(table, found, line))
        throw std::runtime_error("no connection of process " + std::to_string(pid) + " in\n" + table);
    return std::stoi(found[1]);
}

// A server in the foreground and two clients of this process that run their event loops with both client
// events connected, noting what they receive.
class ClientEvents : public testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ChildProcess>(ChildProcess::Options{.arguments = {"-n", "-o", log}});
        ASSERT_TRUE(eventuallyContains(log, "listening on port 6809")) << fileText(log);
        for (std::size_t index = 0; index < running.size(); ++index) {
            running[index] = Context::create("127.0.0.1", 6809);
            running[index].clientConnectedEvent().connect(
                    new CallHandler<Context, Context::ClientConnectedData_p>(
                            [this, index](Context, Context::ClientConnectedData_p data) {
                                note(connected[index], seen(data));
                            }));
            running[index].clientDisconnectedEvent().connect(
                    new CallHandler<Context, Context::ClientDisconnectedData_p>(
                            [this, index](Context, Context::ClientDisconnectedData_p data) {
                                note(disconnected[index], seen(data));
                            }));
            loops[index] = std::thread([context = running[index]] {
                try {
                    context.run();
                } catch (...) {
                }
            });
        }
        // A client inside Context::run is told once the server knows it runs its loop: probe until both
        // hear of a client.
        ASSERT_TRUE(eventually([this] {
            Context::create("127.0.0.1", 6809);
            return countOf(connected[0], ::getpid()) > 0 && countOf(connected[1], ::getpid()) > 0;
        }));
    }

    void TearDown() override
    {
        for (std::size_t index = 0; index < running.size(); ++index) {
            running[index].quit();
            if (loops[index].joinable())
                loops[index].join();
            running[index] = Context();
        }
        ::kill(server->pid(), SIGTERM);
        EXPECT_EQ(server->waitForExit(), 0);
        if (HasFailure()) {
            std::cerr << "server log:\n" << fileText(log);
            for (std::size_t index = 0; index < running.size(); ++index) {
                for (const SeenClient& client : connected[index])
                    std::cerr << index << " connected " << client << "\n";
                for (const SeenClient& client : disconnected[index])
                    std::cerr << index << " disconnected " << client << "\n";
            }
        }
    }

    void note(std::vector<SeenClient>& list, const SeenClient& client)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        list.push_back(client);
    }

    int countOf(const std::vector<SeenClient>& list, pid_t pid)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return static_cast<int>(std::count_if(list.begin(), list.end(), [pid](const SeenClient& client) {
            return client.processId == pid;
        }));
    }

    std::vector<SeenClient> of(const std::vector<SeenClient>& list, pid_t pid)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<SeenClient> found;
        std::copy_if(list.begin(), list.end(), std::back_inserter(found),
                     [pid](const SeenClient& client) { return client.processId == pid; });
        return found;
    }

    // Events are raised in the order of the clients' arrivals and departures: once both contexts heard of
    // one more client of this process, they heard everything that came before it.
    void waitForEverythingBefore()
    {
        const std::array<int, 2> before{countOf(connected[0], ::getpid()), countOf(connected[1], ::getpid())};
        const Context probe = Context::create("127.0.0.1", 6809);
        ASSERT_TRUE(eventually([&] {
            return countOf(connected[0], ::getpid()) > before[0] &&
                   countOf(connected[1], ::getpid()) > before[1];
        }));
    }

    ScratchDirectory scratch;
    const std::string log = scratch.file("server.log");
    const std::string clientProgram =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "server_test_client").string();
    std::unique_ptr<ChildProcess> server;
    std::array<Context, 2> running;
    std::array<std::thread, 2> loops;
    std::array<std::vector<SeenClient>, 2> connected;
    std::array<std::vector<SeenClient>, 2> disconnected;

private:
    std::mutex m_lock;
};

TEST_F(ClientEvents, RunningClientsHearOfAThirdClientComingAndGoing)
{
    ChildProcess third(clientProgram, {.arguments = {"6809"}, .captureOutput = true, .feedInput = true});
    ASSERT_TRUE(third.outputShows("connected"));
    const pid_t pid = third.pid();
    const SeenClient expected{clientProgram + " 6809", pid, "127.0.0.1", clientPortOf(pid)};
    for (std::size_t index = 0; index < running.size(); ++index) {
        EXPECT_TRUE(eventually([&] { return countOf(connected[index], pid) > 0; })) << index;
        EXPECT_EQ(of(connected[index], pid), std::vector<SeenClient>{expected}) << index;
    }

    third.closeInput();
    EXPECT_EQ(third.waitForExit(), 0);
    for (std::size_t index = 0; index < running.size(); ++index) {
        EXPECT_TRUE(eventually([&] { return countOf(disconnected[index], pid) > 0; })) << index;
        EXPECT_EQ(of(disconnected[index], pid), std::vector<SeenClient>{expected}) << index;
    }
}

TEST_F(ClientEvents, ClientRefusedAtTheVersionHandshakeComesAndGoesOnce)
{
    ChildProcess refused(clientProgram, {.arguments = {"6809", "refused"}, .captureOutput = true});
    const pid_t pid = refused.pid();
    EXPECT_TRUE(refused.outputShows("refused"));
    EXPECT_EQ(refused.waitForExit(), 0);
    for (std::size_t index = 0; index < running.size(); ++index)
        EXPECT_TRUE(eventually([&] { return countOf(disconnected[index], pid) > 0; })) << index;
    waitForEverythingBefore();
    for (std::size_t index = 0; index < running.size(); ++index) {
        const std::vector<SeenClient> came = of(connected[index], pid);
        ASSERT_EQ(came.size(), 1u) << index;
        EXPECT_EQ(came.front().processName, clientProgram + " 6809 refused");
        EXPECT_EQ(came.front().address, "127.0.0.1");
        EXPECT_EQ(of(disconnected[index], pid), came) << index;
    }
}

} // namespace
