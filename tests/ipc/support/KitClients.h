// Two wire clients of the server program's own listener, which serves every connection with a context of
// the core, over the camera kit's cameras: where the handler integration suites start. Devices and nodes are
// found over the wire as a client program finds them.
#pragma once

#include "core/SharedMemoryScope.h"
#include "foundation/serialisation/LittleEndian.h"
#include "ipc/dispatch/Dispatcher.h"
#include "ipc/dispatch/MethodTable.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/WarningLog.h"

#include "ServerListener.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Test {

using KVR::MethodClass;

// The public type ids that node references carry.
inline constexpr std::int32_t audioNodeType = 1;
inline constexpr std::int32_t colorNodeType = 2;
inline constexpr std::int32_t depthNodeType = 14;

// The requests of each method id that the server is serving at the moment: the server's dispatcher, wrapped,
// counts them, so that a test sees a request arrive in the server and wait there.
class RequestsInServer
{
public:
    static int of(std::int32_t method)
    {
        std::lock_guard<std::mutex> lock(mutex());
        const auto found = counts().find(method);
        return found == counts().end() ? 0 : found->second;
    }

    static Utils::ByteArray dispatch(ContextImpl* context, const Utils::ByteArray& request)
    {
        const std::int32_t method =
                request.size() >= 4 ? Utils::LittleEndian::load<std::int32_t>(request.data()) : 0;
        change(method, 1);
        try {
            Utils::ByteArray reply = KVR::dispatchRequest(context, request);
            change(method, -1);
            return reply;
        } catch (...) {
            change(method, -1);
            throw;
        }
    }

private:
    static void change(std::int32_t method, int by)
    {
        std::lock_guard<std::mutex> lock(mutex());
        counts()[method] += by;
    }
    static std::mutex& mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static std::map<std::int32_t, int>& counts()
    {
        static std::map<std::int32_t, int> byMethod;
        return byMethod;
    }
};

class KitClients : public CameraKitTest
{
protected:
    // The cameras the fake enumerator reports when the device manager starts.
    explicit KitClients(const std::vector<CameraFunction>& present = cameraFunctions(mainCamera))
    {
        FakeEnumerator::setPresent(present);
    }

    void SetUp() override
    {
        ASSERT_TRUE(listener.start());
        first = std::make_unique<WireClient>(listener.boundPort());
        second = std::make_unique<WireClient>(listener.boundPort());
    }

    // The contexts are released by their request threads once the clients are gone, each by its last
    // holder; the device manager and the shared memory go after them.
    void TearDown() override
    {
        const int clients = (first ? 1 : 0) + (second ? 1 : 0);
        first.reset();
        second.reset();
        EXPECT_TRUE(eventually([&] { return listener.disconnected >= clients; }));
        listener.stop();
        // A context that something still held, or a failure outside the public kinds, is logged.
        for (const LogEntry& entry : log.entries()) {
            EXPECT_NE(entry.level, "ERROR:") << entry.text;
            EXPECT_EQ(entry.text.find("still held after the connection ended"), std::string::npos)
                    << entry.text;
        }
    }

    // The devices, each adopted by the client.
    static std::vector<WireObject> devices(WireClient& client)
    {
        return adoptAll(client, client.callContext(KVR::methodID(MethodClass::Context, "_p_getDevices")));
    }

    // A device's nodes in the device's order, each adopted.
    static std::vector<WireObject> nodesOf(WireClient& client, std::int32_t device)
    {
        return adoptAll(client, client.call(KVR::methodID(MethodClass::Device, "_p_getNodes"), device));
    }

    // The objects of a list reply, each adopted.
    static std::vector<WireObject> adoptAll(WireClient& client, WireReply reply)
    {
        if (!reply.succeeded())
            throw std::runtime_error("listing failed with " + std::to_string(reply.status()));
        const std::vector<WireObject> listed = reply.objects();
        for (const WireObject& object : listed)
            client.adopt(object);
        return listed;
    }

    // The id of the first node of a type on a device of the client's list.
    static std::int32_t nodeOf(WireClient& client, std::int32_t typeID, std::size_t device = 0)
    {
        for (const WireObject& node : nodesOf(client, devices(client).at(device).id)) {
            if (node.typeID == typeID)
                return node.id;
        }
        throw std::runtime_error("the device has no node of type " + std::to_string(typeID));
    }

    static WireReply requestControl(WireClient& client, std::int32_t node, std::int32_t timeoutMs)
    {
        return client.callContext(KVR::methodID(MethodClass::Context, "requestControl", "Node, int"),
                                  WireBytes().i32(node).i32(timeoutMs));
    }
    static WireReply releaseControl(WireClient& client, std::int32_t node)
    {
        return client.callContext(KVR::methodID(MethodClass::Context, "releaseControl", "Node"),
                                  WireBytes().i32(node));
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    SharedMemoryScope sharedMemory;
    ServerListener listener{3600, 0, &RequestsInServer::dispatch};
    std::unique_ptr<WireClient> first;
    std::unique_ptr<WireClient> second;
};

// The status -1 and then exactly these result bytes.
inline WireData successWith(const WireBytes& results = {})
{
    WireBytes reply;
    reply.i32(-1);
    WireData bytes = reply.bytes();
    bytes.insert(bytes.end(), results.bytes().begin(), results.bytes().end());
    return bytes;
}

} // namespace Kestravion::Test
