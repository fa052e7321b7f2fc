// A control wait of this library's client against a server that serves the protocol's table alone and knows
// nothing of this library: it reads a control time-out as the protocol does, -1 without limit and any
// other negative value as an unsigned number of milliseconds (-2: about 49 days). In every form (untimed,
// -1, a time-out that runs out, one granted before its deadline, 0), for a node and for a device, the wait
// ends within about its time-out or soon after the holder lets go, the connection serves the next call, and
// every request the client sends is one the stand-in serves, with a time-out of 0.
#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Node.h>

#include "client/ClientStartup.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/Dispatcher.h"
#include "ipc/dispatch/MethodTable.h"
#include "ipc/transport/Client.h"
#include "support/FakeObjects.h"
#include "support/TestListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using KVR::MethodClass;

constexpr std::int32_t acquireID = KVR::methodID(MethodClass::Reserved, "acquire");
constexpr std::int32_t releaseID = KVR::methodID(MethodClass::Reserved, "release");
constexpr std::int32_t getDevicesID = KVR::methodID(MethodClass::Context, "_p_getDevices");
constexpr std::int32_t getNodesID = KVR::methodID(MethodClass::Device, "_p_getNodes");
constexpr std::int32_t deviceControlID = KVR::methodID(MethodClass::Context, "requestControl", "Device");
constexpr std::int32_t deviceControlWithinID =
        KVR::methodID(MethodClass::Context, "requestControl", "Device, int");
constexpr std::int32_t nodeControlID = KVR::methodID(MethodClass::Context, "requestControl", "Node");
constexpr std::int32_t nodeControlWithinID =
        KVR::methodID(MethodClass::Context, "requestControl", "Node, int");

constexpr std::int32_t argumentStatus = 203262065;
constexpr std::int32_t timeoutStatus = 1560819196;

// The server's side of the protocol for what a control wait uses, and nothing more: acquire and release,
// the context's devices and the device's nodes (one device with one depth node), and the four requests of
// control, each waiting as the protocol says in the connection's thread. Every other id gets the empty
// reply, and is counted. Another context's control is the test's to give and take back; endWaits answers
// every wait still under way with its time-out, so that none outlives the test.
class StandInServer
{
public:
    // One request of control: its id and time-out (none for the untimed rows).
    struct Ask
    {
        std::int32_t id;
        std::optional<std::int32_t> timeoutMs;
    };

    StandInServer() { current = this; }
    ~StandInServer()
    {
        current = nullptr;
        m_device->decref();
        m_node->decref();
    }
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // The listener's dispatcher: a plain function, so it serves the one stand-in of the test.
    static Utils::ByteArray dispatch(ContextImpl* context, const Utils::ByteArray& request)
    {
        return current.load()->serve(context, request);
    }

    // Control free of the client, and held by another context or not; the asks counted afresh.
    void reset(bool heldByAnother)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (Gate* gate : {&m_deviceGate, &m_nodeGate})
            *gate = {heldByAnother, false};
        m_asks.clear();
        m_unserved = 0;
    }
    // The other context lets go of the node and the device, and waiting requests look again.
    void letGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_deviceGate.another = false;
            m_nodeGate.another = false;
        }
        m_changed.notify_all();
    }

    void endWaits()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_ending = true;
        }
        m_changed.notify_all();
    }

    std::vector<Ask> asks()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_asks;
    }
    int unserved()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_unserved;
    }
    bool clientControls(bool device)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return (device ? m_deviceGate : m_nodeGate).client;
    }

private:
    struct Gate
    {
        bool another = false;
        bool client = false;
    };

    Utils::ByteArray serve(ContextImpl* context, const Utils::ByteArray& request)
    {
        Utils::BinaryReader reader(request.data(), request.size());
        const std::int32_t id = reader.readInt();
        if (id == acquireID || id == releaseID)
            return KVR::dispatchRequest(context, request);
        Utils::BinaryWriter reply;
        switch (id) {
        case getDevicesID:
            writeOne(reply, *context, m_device);
            break;
        case getNodesID:
            writeOne(reply, *context, m_node);
            break;
        case deviceControlID:
        case deviceControlWithinID:
        case nodeControlID:
        case nodeControlWithinID: {
            const bool device = id == deviceControlID || id == deviceControlWithinID;
            reader.readInt(); // the context
            reader.readInt(); // the subject: one of each kind
            std::optional<std::int32_t> timeoutMs;
            if (id == deviceControlWithinID || id == nodeControlWithinID)
                timeoutMs = reader.readInt();
            control(reply, id, device, timeoutMs);
            break;
        }
        default: {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_unserved;
            break;
        }
        }
        return reply.toByteArray();
    }

    static void writeOne(Utils::BinaryWriter& reply, ContextImpl& context, InterfaceImpl* object)
    {
        reply.write(-1);
        reply.write(1);
        reply.write(static_cast<int>(object->typeID()));
        reply.write(static_cast<int>(context.getObjectID(object)));
    }

    // The request of control as the protocol gives it: -1 (or none) waits without limit, looking every 500
    // ms; any other time-out is an unsigned number of milliseconds, a deadline; the client's own control
    // again is refused.
    void control(Utils::BinaryWriter& reply, std::int32_t id, bool device,
                 std::optional<std::int32_t> timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_asks.push_back({id, timeoutMs});
        Gate& gate = device ? m_deviceGate : m_nodeGate;
        const std::string subject = device ? "device" : "node";
        if (gate.client) {
            refuse(reply, subject, "context already has control over the " + subject);
            return;
        }
        const std::int32_t wait = timeoutMs.value_or(-1);
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<std::uint32_t>(wait));
        while (gate.another) {
            const bool over = m_ending ||
                              (wait != -1 && m_changed.wait_until(lock, deadline) == std::cv_status::timeout);
            if (wait == -1 && !over)
                m_changed.wait_for(lock, 500ms);
            if (over && gate.another) {
                reply.write(timeoutStatus);
                reply.write(std::string("timeout"));
                return;
            }
        }
        gate.client = true;
        reply.write(-1);
    }

    static void refuse(Utils::BinaryWriter& reply, const std::string& parameter, const std::string& text)
    {
        reply.write(argumentStatus);
        reply.write(parameter);
        reply.write("argument \"" + parameter + "\": " + text);
    }

    static inline std::atomic<StandInServer*> current{nullptr};

    InterfaceImpl* const m_device = make<Fake<DeviceImpl>>();
    InterfaceImpl* const m_node = make<Fake<DepthNodeImpl>>();
    std::mutex m_lock;
    std::condition_variable m_changed;
    Gate m_deviceGate;
    Gate m_nodeGate;
    std::vector<Ask> m_asks;
    int m_unserved = 0;
    bool m_ending = false;
};

// A client context of the stand-in, with the device and the node it lists. The client's replies have a
// bound of 2 s, so that a round the stand-in holds fails in seconds.
class StandIn : public testing::Test
{
protected:
    StandIn()
    {
        Core::setClientMaker([](std::uint16_t port) {
            Utils::SmartPtr<IPC::Client> made = Utils::makeCounted<IPC::Client>(port);
            made->setReplyBounds(2s, 2s);
            made->incref();
            return Utils::SmartPtr<KVR::Client>(made.get());
        });
        EXPECT_TRUE(listener.start());
        context = Context::create("127.0.0.1", listener.boundPort());
        device = context.getDevices().at(0);
        node = device.getNodes().at(0);
    }
    ~StandIn() override
    {
        server.endWaits();
        Core::setClientMaker({});
    }

    StandInServer server;
    TestListener listener{3600, 0, &StandInServer::dispatch};
    Context context;
    Device device;
    Node node;
};

enum class Outcome
{
    Granted,
    TimedOut,
};

struct WaitCase
{
    const char* name;
    std::optional<std::int32_t> timeoutMs; // none: the overload without a time-out
    bool heldAtStart;
    std::optional<std::chrono::milliseconds> letGoAfter;
    Outcome outcome;
};

const WaitCase waitCases[] = {
        {"untimed, let go during the wait: granted", {}, true, 250ms, Outcome::Granted},
        {"-1, let go during the wait: granted", -1, true, 250ms, Outcome::Granted},
        {"300 ms, held throughout: the time-out at the deadline", 300, true, {}, Outcome::TimedOut},
        {"300 ms, let go only after it: the time-out at the deadline", 300, true, 600ms, Outcome::TimedOut},
        {"10 s, let go during the wait: granted", 10000, true, 250ms, Outcome::Granted},
        {"0, held: the time-out at once", 0, true, {}, Outcome::TimedOut},
        {"0, free: granted at once", 0, false, {}, Outcome::Granted},
};

TEST_F(StandIn, AControlWaitEndsAsItsFormSaysAndSendsOnlyRequestsOfZero)
{
    for (const bool ofDevice : {false, true}) {
        for (const WaitCase& c : waitCases) {
            SCOPED_TRACE(testing::Message() << (ofDevice ? "device, " : "node, ") << c.name);
            server.reset(c.heldAtStart);
            std::optional<std::chrono::steady_clock::time_point> letGoAt;
            std::thread lettingGo;
            if (c.letGoAfter) {
                lettingGo = std::thread([&, after = *c.letGoAfter] {
                    std::this_thread::sleep_for(after);
                    letGoAt = std::chrono::steady_clock::now();
                    server.letGo();
                });
            }
            const auto start = std::chrono::steady_clock::now();
            std::optional<Outcome> outcome;
            try {
                if (ofDevice && c.timeoutMs)
                    context.requestControl(device, *c.timeoutMs);
                else if (ofDevice)
                    context.requestControl(device);
                else if (c.timeoutMs)
                    context.requestControl(node, *c.timeoutMs);
                else
                    context.requestControl(node);
                outcome = Outcome::Granted;
            } catch (const TimeoutException& failure) {
                EXPECT_STREQ(failure.what(), "timeout");
                outcome = Outcome::TimedOut;
            } catch (const Exception& failure) {
                ADD_FAILURE() << "the wait failed: " << failure.what();
            }
            const auto end = std::chrono::steady_clock::now();
            if (lettingGo.joinable())
                lettingGo.join();
            // A request the stand-in still holds ends here.
            server.letGo();

            EXPECT_EQ(outcome, c.outcome);
            EXPECT_EQ(server.clientControls(ofDevice), c.outcome == Outcome::Granted);
            if (c.outcome == Outcome::TimedOut) {
                const auto timeout = std::chrono::milliseconds(c.timeoutMs.value_or(0));
                EXPECT_GE(end - start, timeout);
                EXPECT_LT(end - start, timeout + 1s);
            } else if (letGoAt) {
                EXPECT_LT(end - *letGoAt, 1s);
            }
            // The connection serves the next call.
            EXPECT_NO_THROW(context.getDevices());
            EXPECT_EQ(server.unserved(), 0);
            const std::int32_t timedID = ofDevice ? deviceControlWithinID : nodeControlWithinID;
            const std::vector<StandInServer::Ask> asks = server.asks();
            EXPECT_FALSE(asks.empty());
            for (const StandInServer::Ask& ask : asks) {
                EXPECT_EQ(ask.id, timedID);
                EXPECT_EQ(ask.timeoutMs, std::optional<std::int32_t>(0));
            }
        }
    }
}

} // namespace
} // namespace Kestravion::Test
