// Event notifications byte for byte: for every event kind the server's raise writes the golden payload of
// the wire tables, and the client's decoder turns the same bytes back into the record, whose handles hold
// the references that came with it. Then the decoder over bad input: unknown ids, classes that do not
// fit, payloads cut short, and release notifications.
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Exception.h>

#include "events/EventRaise.h"
#include "events/EventTable.h"
#include "events/NotificationDecoder.h"
#include "events/NotificationFormat.h"
#include "foundation/messages/UException.h"
#include "remote/HandleAccess.h"
#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"
#include "support/WarningLog.h"
#include "support/WireBytes.h"
#include "types/Gadget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KVR::DataOf;
using KVR::SenderOf;

constexpr std::uint64_t segment = 0x1122334455667788ULL;
constexpr std::int32_t acquire = -1;
constexpr std::int32_t release = -2;

Utils::ByteArray payloadOf(const std::vector<unsigned char>& bytes)
{
    Utils::BinaryWriter writer;
    writer.write(bytes.data(), static_cast<int>(bytes.size()));
    return writer.toByteArray();
}

std::int32_t instanceID(const auto& handle)
{
    KVR::InstanceBase* instance = KVR::HandleAccess::instance(handle);
    return instance ? instance->getInstanceID() : -1;
}

// Compares a decoded record with the one raised, field by field in wire order: references by what they
// name, handles by the proxy's id, everything else by value.
template <typename D>
void expectSameRecord(const D& decoded, const D& raised, std::int32_t dataObjectID)
{
    auto same = [&](const auto& got, const auto& sent) {
        using F = std::decay_t<decltype(sent)>;
        if constexpr (KVR::NotificationDetail::IsPointer<F>::value) {
            EXPECT_EQ(got.name(), sent.name());
            EXPECT_EQ(got.size(), sent.size());
        } else if constexpr (KVR::NotificationDetail::isHandle<F>) {
            EXPECT_EQ(instanceID(got), dataObjectID);
        } else if constexpr (std::is_same_v<F, KVR::String>) {
            EXPECT_EQ(KVR::toStdString(got), KVR::toStdString(sent));
        } else {
            EXPECT_TRUE(got == sent);
        }
    };
    std::apply([&](auto... member) { (same(decoded.*member, raised.*member), ...); },
               KVR::NotificationFields<D>::members);
}

template <typename D>
struct Recorder
{
    std::vector<D> received;
    template <typename C>
    void on(C, D data)
    {
        received.push_back(data);
    }
};

// One event kind through a connection: the server context runs and enabled the event on the sender, which
// the client knows as senderID (the context itself is id 0, the first other object id 1, the next id 2).
template <typename EventClass>
void roundTrip(KVR::SenderImplementationOf<EventClass>& sender, LoopbackConnection& connection,
               const DataOf<EventClass>& data, bool synchronous, const WireBytes& golden,
               std::int32_t dataObjectID, int references)
{
    using C = SenderOf<EventClass>;
    using D = DataOf<EventClass>;
    TestContext& server = connection.server();
    LoopbackClient& client = connection.client();
    client.setMethodHandler(
            [](std::int32_t, Utils::BinaryReader&, Utils::BinaryWriter& reply) { reply.write(0); });
    server.setRunning(true);
    sender.enableEvent(EventClass::eventID, &server, true);
    const C senderHandle = &sender == static_cast<InterfaceImpl*>(&server) ? C(connection.context)
                                                                           : connection.send<C>(&sender);

    // Twice: each notification carries transit references of its own, and one sender keeps its id.
    KVR::raiseEventTo<EventClass>(sender, &server, data, synchronous);
    KVR::raiseEventTo<EventClass>(sender, &server, data, synchronous);
    EXPECT_EQ(server.acknowledgementWaits, synchronous ? 2 : 0);
    const auto payloads = server.takePayloads();
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0], golden.bytes());
    EXPECT_EQ(payloads[1], golden.bytes());

    Recorder<D> recorder;
    Kestravion::eventOf<EventClass>(*KVR::HandleAccess::instance(senderHandle))
            .connect(new MethodHandler<C, D, Recorder<D>>(&recorder, &Recorder<D>::template on<C>));

    // Discarding runs no handler, yet gives back every reference the notification carried and answers the
    // acknowledge flag. The handles take over those references, so nothing is acquired.
    const int acquiresBefore = client.requests(acquire);
    const int releasesBefore = client.requests(release);
    EXPECT_EQ(Kestravion_handleServerNotification(&client, payloadOf(golden.bytes()), true), synchronous);
    EXPECT_TRUE(recorder.received.empty());
    EXPECT_EQ(client.requests(acquire) - acquiresBefore, 0);
    EXPECT_EQ(client.requests(release) - releasesBefore, references);

    EXPECT_EQ(Kestravion_handleServerNotification(&client, payloadOf(golden.bytes()), false), synchronous);
    ASSERT_EQ(recorder.received.size(), 1u);
    expectSameRecord(recorder.received[0], data, dataObjectID);
}

class NotificationKinds : public testing::Test
{
protected:
    ~NotificationKinds() override
    {
        for (InterfaceImpl* object : objects)
            object->decref();
    }

    template <typename Impl>
    Impl* object()
    {
        Impl* made = make<Fake<Impl>>();
        objects.push_back(made);
        return made;
    }

    // A handle on an object of the server, as the producers fill records.
    template <typename H>
    H handleOn(InterfaceImpl* impl)
    {
        return H(untyped(impl));
    }

    LoopbackConnection connection;
    std::vector<InterfaceImpl*> objects;
};

TEST_F(NotificationKinds, AudioSampleWithItsBuffer)
{
    AudioNode::NewSampleReceivedData data;
    data.audioData = Pointer<unsigned char>(segment, 3, 64, 128, 4096);
    data.captureConfiguration = AudioNode::Configuration(2, 16, 48000);
    data.timeOfCapture = 1000;
    data.timeOfArrival = 2000;
    data.droppedSampleCount = 3;
    data.cumulativeDroppedSampleCount = 7;
    WireBytes golden;
    golden.head(58638239, true, 1, 1).map(segment, 3, 64, 128, 4096).i32(2).i32(16).i32(48000);
    golden.u64(1000).u64(2000).i32(3).i32(7);
    ASSERT_EQ(golden.size(), 73);
    roundTrip<AudioNode::NewSampleReceivedEvent>(*object<AudioNodeImpl>(), connection, data, true, golden, -1,
                                                 1);
}

TEST_F(NotificationKinds, ColorSampleWithBothBuffers)
{
    ColorNode::NewSampleReceivedData data;
    data.colorMap = Pointer<unsigned char>(segment, 1, 0, 4096, 65536);
    data.compressedData = Pointer<unsigned char>(segment, 1, 4096, 1024, 65536);
    data.captureConfiguration =
            ColorNode::Configuration(static_cast<FrameFormat>(4), 30, static_cast<PowerLineFrequency>(2),
                                     static_cast<CompressionType>(1));
    data.timeOfCapture = 5;
    data.timeOfArrival = 6;
    data.droppedSampleCount = 0;
    data.cumulativeDroppedSampleCount = 9;
    WireBytes golden;
    golden.head(978122521, true, 2, 1).map(segment, 1, 0, 4096, 65536).map(segment, 1, 4096, 1024, 65536);
    golden.i32(4).i32(30).i32(2).i32(1).u64(5).u64(6).i32(0).i32(9);
    ASSERT_EQ(golden.size(), 101);
    roundTrip<ColorNode::NewSampleReceivedEvent>(*object<ColorNodeImpl>(), connection, data, true, golden, -1,
                                                 1);
}

// The depth sample record with every map set or with only the depth map, and its golden bytes.
struct DepthSample
{
    DepthNode::NewSampleReceivedData data;
    WireBytes golden;
};

DepthSample depthSample(bool allMaps)
{
    DepthSample sample;
    DepthNode::NewSampleReceivedData& data = sample.data;
    WireBytes& golden = sample.golden;
    golden.head(1100777822, true, 14, 1);
    // Map n lies at offset n * 1024 of buffer 2; only the depth map (n = 2) when not allMaps.
    auto map = [&](auto& field, int n) {
        using P = std::decay_t<decltype(field)>;
        if (!allMaps && n != 2) {
            golden.noMap();
            return;
        }
        field = P(segment, 2, n * 1024, 1024, 16384);
        golden.map(segment, 2, n * 1024, 1024, 16384);
    };
    map(data.confidenceMap, 0);
    map(data.phaseMap, 1);
    map(data.depthMap, 2);
    map(data.depthMapFloatingPoint, 3);
    map(data.vertices, 4);
    map(data.verticesFloatingPoint, 5);
    map(data.uvMap, 6);
    data.acceleration = DepthNode::Acceleration(0.5f, -1.0f, 9.75f);
    golden.f32(0.5f).f32(-1.0f).f32(9.75f);
    data.stereoCameraParameters =
            StereoCameraParameters(IntrinsicParameters(320, 240, 1, 2, 3, 4, 5, 6, 7, 8, 9),
                                   IntrinsicParameters(640, 480, 11, 12, 13, 14, 15, 16, 17, 18, 19),
                                   ExtrinsicParameters(21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32));
    golden.i32(320).i32(240);
    for (int value = 1; value <= 9; ++value)
        golden.f32(static_cast<float>(value));
    golden.i32(640).i32(480);
    for (int value = 11; value <= 19; ++value)
        golden.f32(static_cast<float>(value));
    for (int value = 21; value <= 32; ++value)
        golden.f32(static_cast<float>(value));
    data.captureConfiguration = DepthNode::Configuration(static_cast<FrameFormat>(1), 25,
                                                         static_cast<DepthNode::CameraMode>(3), true);
    golden.i32(1).i32(25).i32(3).flag(true);
    data.timeOfCapture = 0x0102030405060708ULL;
    data.timeOfArrival = 0x1112131415161718ULL;
    data.droppedSampleCount = -1;
    data.cumulativeDroppedSampleCount = 12;
    golden.u64(0x0102030405060708ULL).u64(0x1112131415161718ULL).i32(-1).i32(12);
    return sample;
}

TEST_F(NotificationKinds, DepthSampleWithEveryMap)
{
    const DepthSample sample = depthSample(true);
    ASSERT_EQ(sample.golden.size(), 366);
    roundTrip<DepthNode::NewSampleReceivedEvent>(*object<DepthNodeImpl>(), connection, sample.data, true,
                                                 sample.golden, -1, 1);
}

TEST_F(NotificationKinds, DepthSampleWithTheDepthMapAlone)
{
    const DepthSample sample = depthSample(false);
    ASSERT_EQ(sample.golden.size(), 366 - 6 * 16);
    roundTrip<DepthNode::NewSampleReceivedEvent>(*object<DepthNodeImpl>(), connection, sample.data, true,
                                                 sample.golden, -1, 1);
}

// The kinds whose record is one handle: the golden payload is the head and one object reference, 21 bytes.
// Each case has a connection of its own, and its objects die before it closes, as the server's do.
template <typename EventClass, typename SenderImpl, typename DataImpl>
void oneObject(std::int32_t senderType, std::int32_t dataType, bool synchronous)
{
    SCOPED_TRACE(EventClass::eventID);
    LoopbackConnection connection;
    auto* sender = make<Fake<SenderImpl>>();
    auto* dataObject = make<Fake<DataImpl>>();
    WireBytes golden;
    golden.head(EventClass::eventID, synchronous, senderType, 1).object(dataType, 2);
    EXPECT_EQ(golden.size(), 21);
    roundTrip<EventClass>(*sender, connection, KVR::recordOf<EventClass>(dataObject), synchronous, golden, 2,
                          2);
    sender->decref();
    dataObject->decref();
}

// A handler that keeps nothing: what a delivery costs beyond its handlers' own copies.
class Counting : public EventHandler<DepthNode, DepthNode::NewSampleReceived2Data>
{
public:
    Counting(int id, std::vector<std::int32_t>* seen, std::function<void()> during = {})
        : m_id(id)
        , m_seen(seen)
        , m_during(std::move(during))
    {}
    void invoke(DepthNode sender, DepthNode::NewSampleReceived2Data data) override
    {
        m_seen->push_back(sender.isSet() ? instanceID(data.sampleData) : -1);
        if (m_during)
            m_during();
    }
    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const Counting*>(other);
        return same && same->m_id == m_id;
    }

private:
    int m_id;
    std::vector<std::int32_t>* m_seen;
    std::function<void()> m_during;
};

// A program's handler object for the public method handler: the sample's instance id.
struct SampleRecorder
{
    std::vector<std::int32_t>* seen;
    void sample(DepthNode, DepthNode::NewSampleReceived2Data data)
    {
        seen->push_back(instanceID(data.sampleData));
    }
};

// The handles take over the references that came with the notification, and the last handler called gets
// the raise's own: only the earlier handlers' copies are acquired, and every reference is given back once.
// The public method handler passes its own copies on to the member function, which acquires nothing more.
TEST(NotificationDelivery, OnlyTheEarlierHandlersCopiesAreAcquired)
{
    using Event = DepthNode::NewSampleReceived2Event;
    struct Case
    {
        const char* name;
        int handlers;
        // The first handler disconnects the second: it was not the last when called, so it got copies.
        bool firstDisconnectsSecond;
        std::vector<std::int32_t> seen;
        int acquires;
        int releases;
        bool methodHandler = false;
    };
    const Case cases[] = {
            {"one handler", 1, false, {2}, 0, 2},
            {"two handlers", 2, false, {2, 2}, 2, 4},
            {"the first disconnects the second", 2, true, {2}, 2, 4},
            {"one method handler", 1, false, {2}, 0, 2, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LoopbackConnection connection;
        auto* sender = make<Fake<DepthNodeImpl>>();
        auto* sample = make<Fake<Depth::SampleDataImpl>>();
        TestContext& server = connection.server();
        LoopbackClient& client = connection.client();
        client.setMethodHandler(
                [](std::int32_t, Utils::BinaryReader&, Utils::BinaryWriter& reply) { reply.write(0); });
        server.setRunning(true);
        sender->enableEvent(Event::eventID, &server, true);
        {
            const DepthNode senderHandle = connection.send<DepthNode>(sender);
            auto& event = eventOf<Event>(*KVR::HandleAccess::instance(senderHandle));
            std::vector<std::int32_t> seen;
            using Recording = MethodHandler<DepthNode, DepthNode::NewSampleReceived2Data, SampleRecorder>;
            SampleRecorder recorder{&seen};
            if (test.methodHandler)
                event.connect(new Recording(&recorder, &SampleRecorder::sample));
            else
                event.connect(new Counting(1, &seen, [&] {
                    if (test.firstDisconnectsSecond)
                        event.disconnect(new Counting(2, &seen));
                }));
            if (test.handlers == 2)
                event.connect(new Counting(2, &seen));
            KVR::raiseEventTo<Event>(*sender, &server, KVR::recordOf<Event>(sample), true);
            const auto payloads = server.takePayloads();
            ASSERT_EQ(payloads.size(), 1u);

            const int acquiresBefore = client.requests(acquire);
            const int releasesBefore = client.requests(release);
            EXPECT_TRUE(Kestravion_handleServerNotification(&client, payloadOf(payloads[0]), false));
            EXPECT_EQ(seen, test.seen);
            EXPECT_EQ(client.requests(acquire) - acquiresBefore, test.acquires);
            EXPECT_EQ(client.requests(release) - releasesBefore, test.releases);
            if (!test.firstDisconnectsSecond && test.handlers == 2)
                event.disconnect(new Counting(2, &seen));
            if (test.methodHandler)
                event.disconnect(new Recording(&recorder, &SampleRecorder::sample));
            else
                event.disconnect(new Counting(1, &seen));
        }
        sender->decref();
        sample->decref();
    }
}

TEST(NotificationKindsOfOneObject, RecordsOfOneObject)
{
    oneObject<AudioNode::NewSampleReceived2Event, AudioNodeImpl, Audio::SampleDataImpl>(1, 26, true);
    oneObject<ColorNode::NewSampleReceived2Event, ColorNodeImpl, Color::SampleDataImpl>(2, 25, true);
    oneObject<DepthNode::NewSampleReceived2Event, DepthNodeImpl, Depth::SampleDataImpl>(14, 22, true);
    oneObject<DepthNode::ButtonPressedEvent, DepthNodeImpl, Depth::ButtonEventDataImpl>(14, 28, false);
    oneObject<DepthNode::ButtonReleasedEvent, DepthNodeImpl, Depth::ButtonEventDataImpl>(14, 28, false);
    oneObject<Device::NodeAddedEvent, DeviceImpl, DepthNodeImpl>(17, 14, false);
    oneObject<Device::NodeRemovedEvent, DeviceImpl, ColorNodeImpl>(17, 2, true);
}

// The context's own events: the context is the sender (id 0) and the recipient.
template <typename EventClass>
void deviceEvent(bool synchronous)
{
    SCOPED_TRACE(EventClass::eventID);
    LoopbackConnection connection;
    auto* device = make<Fake<DeviceImpl>>();
    WireBytes golden;
    golden.head(EventClass::eventID, synchronous, 16, 0).object(17, 1);
    EXPECT_EQ(golden.size(), 21);
    roundTrip<EventClass>(connection.server(), connection, KVR::recordOf<EventClass>(device), synchronous,
                          golden, 1, 2);
    device->decref();
}

TEST(NotificationKindsOfOneObject, DevicesOfTheContext)
{
    deviceEvent<Context::DeviceAddedEvent>(true);
    deviceEvent<Context::DeviceRemovedEvent>(false);
}

TEST_F(NotificationKinds, ClientsOfTheServer)
{
    auto clientEvent = [](auto kind, const std::string& processName) {
        using EventClass = typename decltype(kind)::type;
        SCOPED_TRACE(EventClass::eventID);
        LoopbackConnection fresh;
        WireBytes golden;
        golden.head(EventClass::eventID, false, 16, 0)
                .text(processName)
                .i32(4242)
                .text("127.0.0.1")
                .i32(50123);
        ASSERT_EQ(golden.size(), 29 + static_cast<int>(processName.size()) + 9);
        roundTrip<EventClass>(fresh.server(), fresh,
                              KVR::recordOf<EventClass>(processName, 4242, std::string("127.0.0.1"), 50123),
                              false, golden, -1, 1);
    };
    clientEvent(std::type_identity<Context::ClientConnectedEvent>(), "viewer --demo");
    clientEvent(std::type_identity<Context::ClientDisconnectedEvent>(), "");
}

// The context tells itself that its list of devices changed: the context is the sender (id 0), the
// recipient and the declaring type, and the client finds the property in the Context table.
TEST(NotificationKindsOfOneObject, TheContextsDevicesChangeIsTwentyEightBytes)
{
    LoopbackConnection connection;
    const PropertyBase devices = Context::type().getProperty("devices");
    ASSERT_TRUE(devices.isSet());
    WireBytes golden;
    golden.head(706056286, false, 16, 0).i32(16).text("devices");
    ASSERT_EQ(golden.size(), 28);
    roundTrip<Interface::PropertyChangedEvent>(connection.server(), connection, {devices}, false, golden, -1,
                                               1);
}

// A property change is written over a class of the tests, which the client's type table does not list.
TEST_F(NotificationKinds, PropertyChangedIsWrittenAsDeclaringTypeAndName)
{
    GadgetImpl* gadget = object<GadgetImpl>();
    TestContext& server = connection.server();
    server.setRunning(true);
    gadget->enableEvent(Interface::PropertyChangedEvent::eventID, &server, true);
    KVR::raiseEventTo<Interface::PropertyChangedEvent>(
            *gadget, &server, Interface::PropertyChangedData{Gadget::type().getProperty("number")}, false);
    WireBytes golden;
    golden.head(706056286, false, 41, 1).i32(41).text("number");
    const auto payloads = server.takePayloads();
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0], golden.bytes());
}

// The decoder over input the server would never send.
class Decoder : public testing::Test
{
protected:
    bool decode(const WireBytes& bytes, bool discard = false)
    {
        return Kestravion_handleServerNotification(&connection.client(), payloadOf(bytes.bytes()), discard);
    }
    int requests() { return connection.client().requests(acquire) + connection.client().requests(release); }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    LoopbackConnection connection;
};

struct DroppedCase
{
    const char* name;
    WireBytes bytes;
    bool returns;
    const char* warning;
};

DroppedCase dropped(const char* name, WireBytes bytes, bool returns, const char* warning)
{
    return {name, std::move(bytes), returns, warning};
}

TEST_F(Decoder, DropsWhatDoesNotFitBeforeTakingAnyReference)
{
    const DroppedCase cases[] = {
            dropped("unknown event id", WireBytes().i32(12345).flag(true).object(14, 1), false,
                    "notification 12345 dropped: unknown event id"),
            dropped("sender type no class has", WireBytes().head(2094150127, true, 41, 1).object(28, 2), true,
                    "notification 2094150127 dropped: sender of type 41 is no Kestravion.DepthNode"),
            dropped("sender of another class", WireBytes().head(2094150127, false, 17, 1).object(28, 2),
                    false, "notification 2094150127 dropped: sender of type 17 is no Kestravion.DepthNode"),
            dropped("data object of another class", WireBytes().head(1584375673, true, 17, 1).object(22, 2),
                    true,
                    "notification 1584375673 dropped: object reference of type 22 where a Kestravion.Node "
                    "belongs"),
            dropped("another context as sender", WireBytes().head(613068074, true, 16, 5).object(17, 2), true,
                    "notification 613068074 dropped: sender is another context than the connection's"),
    };
    for (const DroppedCase& test : cases) {
        SCOPED_TRACE(test.name);
        const int before = requests();
        EXPECT_EQ(decode(test.bytes), test.returns);
        EXPECT_EQ(requests(), before);
        ASSERT_FALSE(log.warnings().empty());
        EXPECT_EQ(log.warnings().back(), test.warning);
    }
}

TEST_F(Decoder, APayloadCutShortFailsBeforeTakingAnyReference)
{
    DepthNodeImpl* node = make<Fake<DepthNodeImpl>>();
    DepthNode handle = connection.send<DepthNode>(node);
    const int before = requests();
    const DepthSample sample = depthSample(true);
    // Cut inside the head, inside a map and before the last count.
    for (int length : {3, 10, 40, 362}) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> bytes(sample.golden.bytes().begin(),
                                         sample.golden.bytes().begin() + length);
        EXPECT_THROW(Kestravion_handleServerNotification(&connection.client(), payloadOf(bytes), false),
                     Utils::UIOException);
    }
    WireBytes nodeAdded;
    nodeAdded.head(1584375673, false, 17, 1).i32(14);
    EXPECT_THROW(decode(nodeAdded), Utils::UIOException);
    EXPECT_EQ(requests(), before);
    handle.unset();
    node->decref();
}

// A name the declaring class lacks is a reference no server writes: "nodes" belongs to Device, not Context.
TEST_F(Decoder, APropertyNameTheDeclaringClassLacksFailsBeforeTakingAnyReference)
{
    WireBytes nodes;
    nodes.head(706056286, false, 16, 0).i32(16).text("nodes");
    const int before = requests();
    try {
        decode(nodes);
        ADD_FAILURE() << "decoded";
    } catch (const TransportException& failure) {
        EXPECT_EQ(failure.getMessage(), "type Kestravion.Context has no property named nodes");
    }
    EXPECT_EQ(requests(), before);
}

// The handles take over the references a notification carries without asking the server, so an id it never
// counted is found out when the reference goes back: the refusal is logged and the proxy leaves the table.
TEST_F(Decoder, AReferenceTheServerNeverCountedLeavesNoProxyBehind)
{
    constexpr std::int32_t unknownID = 77;
    const int acquires = connection.client().requests(acquire);
    const int releases = connection.client().requests(release);
    EXPECT_FALSE(decode(WireBytes().head(613068074, false, 16, 0).object(17, unknownID), true));
    EXPECT_EQ(connection.client().requests(acquire), acquires);
    // The sender's and the device's.
    EXPECT_EQ(connection.client().requests(release), releases + 2);
    ASSERT_FALSE(log.warnings().empty());
    EXPECT_NE(log.warnings().back().find("giving back a reference failed"), std::string::npos)
            << log.warnings().back();
    // A proxy made now for the id is a new one, with the type it is made with.
    EXPECT_EQ(connection.client().getInstance(unknownID, Node::type())->getType(), Node::type());
}

TEST_F(Decoder, AReleaseNotificationRemovesAKnownProxyAndIgnoresAnUnknownId)
{
    DeviceImpl* device = make<Fake<DeviceImpl>>();
    const std::int32_t id = instanceID(connection.send<Device>(device));
    const int before = requests();
    EXPECT_FALSE(decode(WireBytes().i32(-1).i32(id + 100)));
    EXPECT_FALSE(decode(WireBytes().i32(-1).i32(id)));
    EXPECT_EQ(requests(), before);
    // A new reference to the id makes a new proxy: the old one is gone.
    const Device again = connection.send<Device>(device);
    EXPECT_EQ(instanceID(again), id);
    device->decref();
}

} // namespace
} // namespace Kestravion::Test
