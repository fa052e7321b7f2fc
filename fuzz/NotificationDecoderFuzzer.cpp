// Fuzz target: event notifications decoded from arbitrary bytes by the client, over a loopback connection
// whose server knows a node, a device and their data objects, with handlers connected.
//
// Slower by design: every input makes eight server objects, hands them to the client and retires them and
// their proxies again, a dozen requests of the connection beside the decoding.
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Exception.h>

#include "events/NotificationDecoder.h"
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

struct Counter
{
    int calls = 0;
    void onButton(DepthNode, Depth::ButtonEventData) { ++calls; }
    void onDevice(Context, Device) { ++calls; }
};

// Each object of the server takes an id from 1 up, in this order, and carries as many transit references
// as one notification can give back (its sender and one object of its record may be the same).
constexpr int transitReferences = 2;
// The connection's context, which the client knows from its set-up.
constexpr std::int32_t contextID = 0;

// The object references in a notification that decoded: its sender, and the handle of its record when the
// event carries one and it is set. None when one of them names an id the server does not know: the server
// refuses its release, and the client then drops the proxy and sends nothing more for it.
std::optional<int> objectReferences(const std::uint8_t* data, std::size_t size,
                                    const std::vector<std::int32_t>& known)
{
    constexpr std::int32_t oneHandleEvents[] = {1811625764, 1863918457, 123348788, 2094150127, 851730627,
                                                1584375673, 1159327330, 613068074, 340945156};
    const auto isKnown = [&](std::int32_t id) {
        return id == contextID || std::find(known.begin(), known.end(), id) != known.end();
    };
    Utils::BinaryReader reader(data, static_cast<int>(size));
    const std::int32_t eventID = reader.readInt();
    reader.readBool();
    reader.readInt();
    if (!isKnown(reader.readInt()))
        return std::nullopt;
    if (std::find(std::begin(oneHandleEvents), std::end(oneHandleEvents), eventID) ==
        std::end(oneHandleEvents))
        return 1;
    reader.readInt();
    const std::int32_t record = reader.readInt();
    if (record == -1)
        return 1;
    if (!isKnown(record))
        return std::nullopt;
    return 2;
}

// The connection of the whole run, with the context's handler connected once: a connection per input cost
// more than its decoding. Each input's objects and handles are its own, and go with the input.
struct Session
{
    LoopbackConnection connection;
    Counter counter;

    Session()
    {
        connection.client().setMethodHandler(
                [](std::int32_t, Utils::BinaryReader&, Utils::BinaryWriter& reply) { reply.write(0); });
        connection.context.deviceAddedEvent().connect(
                new Context::DeviceAddedEvent::MethodHandler<Counter>(&counter, &Counter::onDevice));
    }
};

void decodeOnce(const std::uint8_t* data, std::size_t size)
{
    static Session session;
    LoopbackConnection& connection = session.connection;
    LoopbackClient& client = connection.client();
    const std::vector<InterfaceImpl*> objects{
            make<Fake<DepthNodeImpl>>(),         make<Fake<DeviceImpl>>(),
            make<Fake<Depth::SampleDataImpl>>(), make<Fake<Depth::ButtonEventDataImpl>>(),
            make<Fake<AudioNodeImpl>>(),         make<Fake<ColorNodeImpl>>(),
            make<Fake<Audio::SampleDataImpl>>(), make<Fake<Color::SampleDataImpl>>(),
    };
    std::vector<std::int32_t> ids;
    for (InterfaceImpl* object : objects) {
        for (int transit = 0; transit < transitReferences; ++transit)
            ids.push_back(connection.server().getObjectID(object));
    }

    {
        DepthNode node = connection.send<DepthNode>(objects[0]);
        node.buttonPressedEvent().connect(new DepthNode::ButtonPressedEvent::MethodHandler<Counter>(
                &session.counter, &Counter::onButton));
        const int acquires = client.requests(-1);
        const int releases = client.requests(-2);
        Utils::BinaryWriter writer;
        writer.write(data, static_cast<int>(size));
        bool decoded = false;
        try {
            Kestravion_handleServerNotification(&client, writer.toByteArray(), false);
            decoded = true;
        } catch (const Utils::UException&) {
        } catch (const Exception&) {
        }
        // Handle copies for the handlers come in acquire-release pairs; beyond them, a notification that
        // took references gave back one transit reference for each object reference it carried.
        const int taken = client.requests(-1) - acquires;
        const int givenBack = client.requests(-2) - releases;
        if (decoded && (taken || givenBack)) {
            const std::optional<int> references = objectReferences(data, size, ids);
            if (references && givenBack - taken != *references)
                std::abort();
        }
    }
    // The transit references the input did not give back, so that the objects die, and their proxies with
    // them.
    for (std::int32_t id : ids) {
        try {
            connection.server().releaseObject(id);
        } catch (const ArgumentException&) {
        }
    }
    for (InterfaceImpl* object : objects)
        object->decref();
    // The objects' removals reach the client, whose proxies of them go, as the connection's end would
    // have made them go.
    client.deliverNotifications();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    decodeOnce(data, size);
    return 0;
}
