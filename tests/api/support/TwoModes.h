// Public-API cases written once and run in both modes of the library, over the camera kit's cameras:
// against the process's own standalone context, and as a client of the server program's own listener
// (ServerConnectionListener) on a thread of the same process. The case sees only the public API; devices
// and nodes are found through it as a program finds them.
//
// Usage:
//     class DeviceMethods : public TwoModes {};
//     TEST_P(DeviceMethods, ...) { for (Device& device : devices()) ...; }
//     KESTRAVION_TWO_MODES(DeviceMethods);
//
// Every request a client end sends in client mode is noted (SentMethods) for the coverage check of
// TwoModeCoverageTest.cpp, which needs every two-mode suite linked into the one test program
// (tests/api/CMakeLists.txt).
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>

#include "core/SharedMemoryScope.h"
#include "foundation/serialisation/BinaryReader.h"
#include "ipc/dispatch/Dispatcher.h"
#include "ipc/support/ServerListener.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Kestravion::Test {

enum class Mode
{
    Standalone,
    Client,
};

// The method ids that reached a listener of this process, over the whole test program: a request's first
// int32. Kept for the life of the process, across cases, so that the coverage check at the end sees the
// requests of every case.
class SentMethods
{
public:
    // The request's method id, 0 for a request too short to have one.
    static std::int32_t record(const Utils::ByteArray& request)
    {
        if (request.size() < static_cast<int>(sizeof(std::int32_t)))
            return 0;
        Utils::BinaryReader reader(request.data(), request.size());
        const std::int32_t id = reader.readInt();
        std::lock_guard<std::mutex> lock(state().lock);
        state().ids.insert(id);
        ++state().counts[id];
        return id;
    }

    static std::set<std::int32_t> all()
    {
        std::lock_guard<std::mutex> lock(state().lock);
        return state().ids;
    }

    // The requests with this method id so far.
    static int count(std::int32_t id)
    {
        std::lock_guard<std::mutex> lock(state().lock);
        const auto found = state().counts.find(id);
        return found == state().counts.end() ? 0 : found->second;
    }

    // Runs action once, on the server's thread, when the server has answered the next request with this
    // id and before the answer goes back: that client sends nothing meanwhile, so what the action does
    // falls between two of its requests.
    static void afterNextAnswer(std::int32_t id, std::function<void()> action)
    {
        std::lock_guard<std::mutex> lock(state().lock);
        state().afterAnswer = {id, std::move(action)};
    }

    // The server's dispatcher, noting each request first.
    static Utils::ByteArray dispatch(ContextImpl* context, const Utils::ByteArray& request)
    {
        const std::int32_t id = record(request);
        Utils::ByteArray reply = KVR::dispatchRequest(context, request);
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(state().lock);
            if (state().afterAnswer.action && state().afterAnswer.id == id)
                action = std::exchange(state().afterAnswer.action, {});
        }
        if (action)
            action();
        return reply;
    }

private:
    struct AfterAnswer
    {
        std::int32_t id = 0;
        std::function<void()> action;
    };
    struct State
    {
        std::mutex lock;
        std::set<std::int32_t> ids;
        std::map<std::int32_t, int> counts;
        AfterAnswer afterAnswer;
    };
    static State& state()
    {
        static State shared;
        return shared;
    }
};

// The kit camera of a name; a name the kit lacks is the test's fault.
inline const KitCamera& kitCamera(std::string_view name)
{
    const KitCamera* camera = findKitCamera(name);
    if (!camera)
        throw std::invalid_argument("no kit camera named " + std::string(name));
    return *camera;
}

// The functions of the kit cameras of these names, each camera's in turn.
inline std::vector<CameraFunction> functionsOf(std::initializer_list<std::string_view> names)
{
    std::vector<CameraFunction> functions;
    for (const std::string_view name : names) {
        const std::vector<CameraFunction> own = cameraFunctions(kitCamera(name));
        functions.insert(functions.end(), own.begin(), own.end());
    }
    return functions;
}

class TwoModes : public CameraKitTest, public testing::WithParamInterface<Mode>
{
protected:
    // The cameras the fake enumerator reports when the device manager starts.
    explicit TwoModes(const std::vector<CameraFunction>& present = cameraFunctions(mainCamera))
    {
        FakeEnumerator::setPresent(present);
    }

    void SetUp() override
    {
        if (GetParam() == Mode::Standalone) {
            context = Context::createStandalone();
            return;
        }
        // The process plays the server too: its shared memory is the server's, made before any context.
        sharedMemory.emplace();
        listener = std::make_unique<ServerListener>(3600, 0, &SentMethods::dispatch);
        ASSERT_TRUE(listener->start());
        context = Context::create("127.0.0.1", listener->boundPort());
    }

    // The case's own handles are gone by now; the context's goes here. In client mode that ends the
    // connection, whose request thread then releases the server-side context, each object by its last
    // holder; the listener, and the device manager it holds, go after it.
    void TearDown() override
    {
        context = Context();
        if (listener) {
            EXPECT_TRUE(eventually([this] { return listener->disconnected >= listener->connected; }));
            listener->stop();
            listener.reset();
            sharedMemory.reset();
        }
        // A context that something still held, or a failure outside the public kinds, is logged.
        for (const LogEntry& entry : log.entries()) {
            EXPECT_NE(entry.level, "ERROR:") << entry.text;
            EXPECT_EQ(entry.text.find("still held after the connection ended"), std::string::npos)
                    << entry.text;
        }
    }

    bool clientMode() const { return GetParam() == Mode::Client; }

    // A second context on the same cameras, for cases about two sessions: another client of the listener in
    // client mode. The standalone mode has one context a process (it would refuse a second), so there is
    // none: the case skips.
    std::optional<Context> secondContext()
    {
        if (!clientMode())
            return std::nullopt;
        return Context::create("127.0.0.1", listener->boundPort());
    }

    // Starts the registered nodes and runs the context's loop until a handler ends it, or a generous
    // deadline does; then stops the nodes.
    void runStreaming()
    {
        context.startNodes();
        std::atomic<bool> stop{false};
        std::thread guard([&] {
            // Polls for the loop's end until the deadline.
            for (int waited = 0; waited < 300; ++waited) {
                if (stop.load())
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // The deadline: the loop is still running, since only its end sets stop.
            context.quit();
        });
        context.run();
        stop = true;
        guard.join();
        context.stopNodes();
    }

    // The lists go through the public methods; they are templates only so that this header compiles
    // before the list methods are declared.
    template <typename C = Context>
    std::vector<Device> devices()
    {
        C& self = context;
        return self.getDevices();
    }

    template <typename D = Device>
    static std::vector<Node> nodesOf(D device)
    {
        return device.getNodes();
    }

    // The node of class N of the kit camera of that name, found by the camera's product id, for fixtures
    // whose cameras differ in their descriptors.
    template <typename N>
    N nodeOf(std::string_view camera)
    {
        const auto productId = static_cast<std::int32_t>(kitCamera(camera).productId);
        for (const Device& device : devices()) {
            for (const Node& node : nodesOf(device)) {
                if (node.is<N>() && Node(node).getPID() == productId)
                    return node.as<N>();
            }
        }
        throw std::runtime_error("no node of the class asked for on kit camera " + std::string(camera));
    }

    // The same, controlled by the context from the first call for the node on.
    template <typename N>
    N controlledNodeOf(std::string_view camera)
    {
        N node = nodeOf<N>(camera);
        if (m_controlled.insert(std::string(camera) + "/" + typeid(N).name()).second)
            context.requestControl(Node(node));
        return node;
    }

    // The first node of class N (DepthNode, ColorNode, AudioNode, UnsupportedNode) of the index-th device.
    template <typename N>
    N nodeOf(std::size_t device = 0)
    {
        for (const Node& node : nodesOf(devices().at(device))) {
            if (node.is<N>())
                return node.as<N>();
        }
        throw std::runtime_error("the device has no node of the class asked for");
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::optional<SharedMemoryScope> sharedMemory;
    std::unique_ptr<ServerListener> listener;
    Context context;

private:
    // "<camera>/<node class>" of each node that controlledNodeOf took control of.
    std::set<std::string> m_controlled;
};

inline std::string modeName(const testing::TestParamInfo<Mode>& mode)
{
    return mode.param == Mode::Standalone ? "Standalone" : "Client";
}

} // namespace Kestravion::Test

// Runs every TEST_P of a TwoModes fixture in both modes, as <fixture>.<case>/Standalone and /Client.
#define KESTRAVION_TWO_MODES(fixture)                                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
            , fixture, testing::Values(Kestravion::Test::Mode::Standalone, Kestravion::Test::Mode::Client),  \
            Kestravion::Test::modeName)
