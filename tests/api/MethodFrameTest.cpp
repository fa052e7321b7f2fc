// Tests of the public method frame: the choice of path, the in-process call, and the requests and replies of
// the remote path, whose reply bytes are outside input.
#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include "api/MethodFrame.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/ClassTable.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "support/ExpectFailure.h"
#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Ids are worked out at compile time from class, method name and parameter list. The list has to
// match the table's spelling, since it tells overloads such as requestControl for a Device and for
// a Node apart; it is left out for methods without parameters.
constexpr std::int32_t registerNodeID = KVR::methodID(KVR::MethodClass::Context, "registerNode", "Node");
constexpr std::int32_t requestControlID =
        KVR::methodID(KVR::MethodClass::Context, "requestControl", "Device, int");
constexpr std::int32_t getDevicesID = KVR::methodID(KVR::MethodClass::Context, "_p_getDevices");
constexpr std::int32_t getServerVersionID = KVR::methodID(KVR::MethodClass::Context, "getServerVersion");

// ---- Target checks ----

TEST(MethodFrameTarget, UnsetTargetRaisesBeforeAnything)
{
    Context unset;
    // Some of these calls also pass an unset Node or Device, yet the expected message names the
    // Context: the target is checked before the arguments are looked at.
    const std::vector<std::function<void()>> calls{
            [&] { unset.startNodes(); },
            [&] { unset.registerNode(Node()); },
            [&] { unset.requestControl(Device(), 5); },
            [&] { unset.getServerVersion(); },
            [&] { unset._p_getDevices(); },
            [&] { unset.getRegisteredNodes(); },
    };
    for (const auto& call : calls)
        expectFailure<InvalidOperationException>(call, "Context handle is unset");

    // The message names the class as the caller writes it.
    expectFailure<InvalidOperationException>(
            [] {
                // The frame is called directly, with the result type, the method id and the
                // implementation's member function that a public method would give it. An unset
                // SampleData is enough, because the target check ends the call before the member
                // function is used.
                KVR::Stub::call<Pointer<short>,
                                KVR::methodID(KVR::MethodClass::DepthSampleData, "getDepthMap"),
                                &Depth::SampleDataImpl::getDepthMap>(Depth::SampleData());
            },
            "Depth::SampleData handle is unset");
}

// A context object that is not (or no longer) the process's standalone context is never called.
TEST(MethodFrameTarget, OrphanedImplementationObjectRaises)
{
    // No standalone context is set at this point, so the handle is set but its object has no
    // standing in the process. This failure has its own message, distinct from that of an unset
    // handle.
    CallLog log;
    TestContext* orphan = make<Fake<ContextImpl>>();
    orphan->recordInto(&log);
    Context handle = adopt<Context>(orphan);

    expectFailure<InvalidOperationException>([&] { handle.startNodes(); },
                                             "the standalone context of this object is gone");

    // Now a standalone context exists, but it is another object. The frame must compare the target
    // with it; merely finding that some standalone context is set would let the orphan be called.
    TestContext* other = make<Fake<ContextImpl>>();
    ContextImpl::setStandalone(other);
    expectFailure<InvalidOperationException>([&] { handle.stopNodes(); },
                                             "the standalone context of this object is gone");
    // The standalone pointer is cleared before the count goes back, so it never names an object
    // that the test has given up. No handle adopted this context, which is why its count is
    // returned by hand.
    ContextImpl::setStandalone(nullptr);
    other->decref();
    // Only the orphan records into this log, so an empty log proves that neither startNodes nor
    // stopNodes reached it.
    EXPECT_TRUE(log.takeCalls().empty());
}

// ---- In-process path ----

class InProcessFrame : public testing::Test
{
protected:
    InProcessFrame()
    {
        // Making the object behind the context handle the standalone one is what sends the tests'
        // calls down the in-process path. The labels let the log show arguments as "node" and
        // "device" where it would otherwise have only pointers.
        ContextImpl::setStandalone(standalone);
        standalone->recordInto(&log);
        log.label(node, "node");
        log.label(device, "device");
    }
    // The destructor's body runs before the members are destroyed, so the standalone pointer is
    // cleared while the context handle still holds its object.
    ~InProcessFrame() override { ContextImpl::setStandalone(nullptr); }

    // Declaration order matters here. The log comes first and so is destroyed last, after the
    // handles whose objects record into it; each raw pointer precedes the handle that adopts it,
    // as members are initialised from top to bottom. The handles own the counts, and the raw
    // pointers serve for set-up and comparison.
    CallLog log;
    TestContext* standalone = make<Fake<ContextImpl>>();
    Context context = adopt<Context>(standalone);
    RecordingNode* node = make<Fake<NodeImpl>>();
    Node nodeHandle = adopt<Node>(node);
    RecordingDevice* device = make<Fake<DeviceImpl>>();
    Device deviceHandle = adopt<Device>(device);
};

TEST_F(InProcessFrame, CallsTheOperationWithTheStandaloneContextAndImplementationArguments)
{
    context.registerNode(nodeHandle);
    context.requestControl(deviceHandle, 250);
    // An unset handle is refused as a target but passes as an argument, reaching the operation as
    // null. Called without a time-out, the operation is logged without a number, unlike the 250 of
    // the call before.
    context.requestControl(Node());
    context.releaseControl(deviceHandle);
    EXPECT_EQ(log.takeCalls(), (std::vector<Call>{{"Context::registerNode", standalone, "node"},
                                                  {"Context::requestControl", standalone, "device, 250"},
                                                  {"Context::requestControl", standalone, "null"},
                                                  {"Context::releaseControl", standalone, "device"}}));
}

TEST_F(InProcessFrame, ResultsAndFailuresPassAsTheyAre)
{
    // The list holds one real device and one null pointer. The null must keep its place and come
    // out as an unset handle, so the result still has two elements.
    log.answers.devices = {Utils::SmartPtr<DeviceImpl>(device), Utils::SmartPtr<DeviceImpl>()};
    device->incref(); // the answer's SmartPtr adopted one
    const Version version = context.getServerVersion();
    EXPECT_EQ(version, log.answers.version);

    const std::vector<Device> devices = context.getDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0], deviceHandle);
    EXPECT_FALSE(devices[1].isSet());

    // The hook makes the operation itself throw. In process there is no status code to encode or
    // decode, so the exception's type and text reach the caller directly.
    log.failure = [](const std::string&) { throw PStreamingException::create("stuck"); };
    expectFailure<StreamingException>([&] { context.startNodes(); }, "stuck");
}

// The text argument of setConfigurationByName, the one C string of the public methods.
TEST_F(InProcessFrame, CStringArgumentsArriveAsTextAndNullIsRefused)
{
    // This node is not part of the fixture, so it has to be tied to the log here; otherwise its
    // call would leave no record to compare.
    RecordingDepthNode* depthNode = make<Fake<DepthNodeImpl>>();
    depthNode->recordInto(&log);
    DepthNode handle = adopt<DepthNode>(depthNode);
    constexpr std::int32_t id =
            KVR::methodID(KVR::MethodClass::DepthNode, "setConfigurationByName", "const char*");
    KVR::Stub::call<void, id, &DepthNodeImpl::setConfigurationByName>(handle, "QVGA 30");
    // A typed variable keeps the argument a const char*, as in the call above; a bare nullptr
    // would have the type std::nullptr_t.
    const char* none = nullptr;
    expectFailure<ArgumentException>(
            [&] { KVR::Stub::call<void, id, &DepthNodeImpl::setConfigurationByName>(handle, none); },
            argumentMessage("name", "must not be null"), "name");
    // A single entry shows that the null was refused before the node was called, not by the node.
    EXPECT_EQ(log.takeCalls(),
              (std::vector<Call>{{"DepthNode::setConfigurationByName", standalone, "\"QVGA 30\""}}));
}

// ---- Remote path ----

class RemoteFrame : public testing::Test
{
protected:
    RemoteFrame()
    {
        // The handler stands in for the server's methods: it records each request and then lets
        // the current answer write the reply. It reads answer through the fixture at every
        // request, so a test can swap the reply between calls.
        client.setMethodHandler(
                [this](std::int32_t method, Utils::BinaryReader& request, Utils::BinaryWriter& reply) {
                    // A request is kept as its method id followed by its body in four-byte words:
                    // requestControl(device, 0) becomes {requestControlID, 0, deviceID, 0}, where
                    // the first 0 is the target context and the last the time-out. The loop takes
                    // whole words only, so it never reads past the end.
                    std::vector<std::int32_t> words{method};
                    while (request.position() + 4 <= request.size())
                        words.push_back(request.readInt());
                    sent.push_back(words);
                    answer(reply);
                });
        devices[0] = make<Fake<DeviceImpl>>();
        devices[1] = make<Fake<DeviceImpl>>();
        devices[2] = make<Fake<DeviceImpl>>();
    }
    ~RemoteFrame() override
    {
        // The array holds raw pointers, so the count that each make call gave has to be returned
        // here.
        for (DeviceImpl* device : devices)
            device->decref();
    }

    // Reference requests since the fixture was set up (the connection's own set-up sends some).
    int acquires() const { return client.requests(-1) - m_acquiresAtStart; }
    int releases() const { return client.requests(-2) - m_releasesAtStart; }

    // An object reference as the server writes one into a reply, with its transit count.
    void writeReference(Utils::BinaryWriter& reply, DeviceImpl* device)
    {
        // Type id first, then object id, one integer each. The replies written by hand in the
        // tests below keep the same order.
        reply.write(static_cast<int>(device->typeID()));
        reply.write(static_cast<int>(connection.server().getObjectID(device)));
    }

    // The client is a reference taken from the connection, and the starting counters further down
    // read from the client, so these members must stay in this order.
    LoopbackConnection connection;
    LoopbackClient& client = connection.client();
    std::vector<std::vector<std::int32_t>> sent;
    // By default a reply is the success status -1 and nothing more, which suffices for methods
    // without a result.
    std::function<void(Utils::BinaryWriter&)> answer = [](Utils::BinaryWriter& reply) { reply.write(-1); };
    DeviceImpl* devices[3];

private:
    // Taken while members are initialised, before any test body runs, so that acquires() and
    // releases() count only what the test itself causes.
    const int m_acquiresAtStart = client.requests(-1);
    const int m_releasesAtStart = client.requests(-2);
};

TEST_F(RemoteFrame, RequestCarriesMethodTargetAndArguments)
{
    Device device = connection.send<Device>(devices[1]);
    // The id is read back from the handle because the server assigns it; the test relies on no
    // fixed number.
    const std::int32_t deviceID = KVR::HandleAccess::instance(device)->getInstanceID();
    // A time-out of 0 keeps this to one request. The unset Node in the next call travels as a lone
    // -1, with no type id beside it.
    connection.context.requestControl(device, 0);
    connection.context.registerNode(Node());
    EXPECT_EQ(sent, (std::vector<std::vector<std::int32_t>>{{requestControlID, 0, deviceID, 0},
                                                            {registerNodeID, 0, -1}}));
}

// A request of control goes in rounds, each the timed request with a time-out of 0: a round the server
// answers with its time-out is followed by another, any other answer ends the wait as it came. A time-out
// of 0 is one round; one below -1 is refused before anything is sent.
TEST_F(RemoteFrame, AControlWaitAsksInRoundsUntilTheServerGrantsOrFails)
{
    Device device = connection.send<Device>(devices[1]);
    const std::int32_t deviceID = KVR::HandleAccess::instance(device)->getInstanceID();
    const auto granted = [](Utils::BinaryWriter& reply) { reply.write(-1); };
    // The same status that EveryFailureCodeIsDecoded expects as TimeoutException. During a wait it
    // means "ask again", and it reaches the caller only when the caller's own time-out is used up.
    const auto timedOut = [](Utils::BinaryWriter& reply) {
        reply.write(1560819196);
        reply.write(std::string("timeout"));
    };
    // An argument failure carries two strings, the parameter's name and then the message; other
    // failures carry the message alone.
    const auto removed = [](Utils::BinaryWriter& reply) {
        reply.write(203262065);
        reply.write(std::string("device"));
        reply.write(std::string("argument \"device\": device is removed"));
    };
    using Answer = std::function<void(Utils::BinaryWriter&)>;
    // Every round looks alike whatever the caller asked for: the last word is 0 even for a
    // time-out of 60000, since the caller's limit is kept on the client's side and never sent.
    const std::vector<std::int32_t> round{requestControlID, 0, deviceID, 0};
    struct Case
    {
        const char* name;
        std::function<void()> call;
        std::vector<Answer> answers;
        // The case decides how its call is judged: expect receives the call and either runs it as
        // a success or demands one particular failure. The sent field then holds the exact
        // requests that must have gone out.
        std::function<void(const std::function<void()>&)> expect;
        std::vector<std::vector<std::int32_t>> sent;
    };
    const auto succeeds = [](const std::function<void()>& call) { EXPECT_NO_THROW(call()); };
    const auto refused = [](const std::function<void()>& call) {
        expectFailure<ArgumentException>(
                call, "argument \"timeout\": a time-out is -1 (no limit) or 0 ms and more", "timeout");
    };
    const std::vector<Case> cases{
            {"untimed, granted at the third round",
             [&] { connection.context.requestControl(device); },
             {timedOut, timedOut, granted},
             succeeds,
             {round, round, round}},
            {"timed, granted at the second round",
             [&] { connection.context.requestControl(device, 60000); },
             {timedOut, granted},
             succeeds,
             {round, round}},
            {"untimed, the device removed at the second round",
             [&] { connection.context.requestControl(device); },
             {timedOut, removed},
             [](const std::function<void()>& call) {
                 expectFailure<ArgumentException>(call, "argument \"device\": device is removed", "device");
             },
             {round, round}},
            {"untimed, an empty reply at the second round",
             [&] { connection.context.requestControl(device); },
             {timedOut, [](Utils::BinaryWriter&) {}},
             [](const std::function<void()>& call) {
                 // An empty reply has no status at all. It must end the wait as a broken
                 // connection, not be taken for one more time-out and asked again.
                 expectFailure<TransportException>(call,
                                                   "unable to receive message (connection broken by peer)");
             },
             {round, round}},
            {"a time-out of 0, one round",
             [&] { connection.context.requestControl(device, 0); },
             {timedOut},
             [](const std::function<void()>& call) { expectFailure<TimeoutException>(call, "timeout"); },
             {round}},
            {"-2, the rounds of earlier builds, refused unsent",
             [&] { connection.context.requestControl(device, -2); },
             {},
             refused,
             {}},
            {"a time-out below it, refused unsent",
             [&] { connection.context.requestControl(device, -7); },
             {},
             refused,
             {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up over the whole test, so each case starts from an empty record; the
        // refused time-outs depend on it to show that nothing was sent.
        sent.clear();
        std::size_t next = 0;
        // Answers are handed out one per request. The checked at() matters: a round beyond the
        // script finds no answer, instead of reading past the end of the vector. The lambda refers
        // to this pass's c and next, so it is set anew for every case.
        answer = [&](Utils::BinaryWriter& reply) { c.answers.at(next++)(reply); };
        c.expect(c.call);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(RemoteFrame, ResultIsReadAfterTheSuccessStatus)
{
    // The four fields follow the status in the order of Version's constructor, and four different
    // values would expose any swap. The request has no arguments, so it holds only the method id
    // and the target.
    answer = [](Utils::BinaryWriter& reply) {
        reply.write(-1);
        for (int field : {3, 1, 4, 15})
            reply.write(field);
    };
    EXPECT_EQ(connection.context.getServerVersion(), Version(3, 1, 4, 15));
    EXPECT_EQ(sent, (std::vector<std::vector<std::int32_t>>{{getServerVersionID, 0}}));
}

// Every public failure arrives as itself, whatever the method's own list; any other status is a failure too.
TEST_F(RemoteFrame, EveryFailureCodeIsDecoded)
{
    struct Case
    {
        std::int32_t status;
        std::function<void(Context&)> expect;
    };
    const auto message = [](Utils::BinaryWriter& reply) { reply.write(std::string("said so")); };
    // All cases call stopNodes, which has no arguments and no result, so the status alone decides
    // the outcome. Status 0 is listed because it is not success here: success is -1, and 0 is
    // reported like any unknown number.
    const std::vector<Case> cases{
            {203262065,
             [](Context& c) { expectFailure<ArgumentException>([&] { c.stopNodes(); }, "said so", "p"); }},
            {312034251,
             [](Context& c) { expectFailure<InvalidOperationException>([&] { c.stopNodes(); }, "said so"); }},
            {500848145,
             [](Context& c) { expectFailure<StreamingException>([&] { c.stopNodes(); }, "said so"); }},
            {565116241,
             [](Context& c) { expectFailure<ConfigurationException>([&] { c.stopNodes(); }, "said so"); }},
            {875547124,
             [](Context& c) {
                 expectFailure<UnauthorizedAccessException>([&] { c.stopNodes(); }, "said so");
             }},
            {962867341,
             [](Context& c) { expectFailure<TransportException>([&] { c.stopNodes(); }, "said so"); }},
            {1303010762,
             [](Context& c) { expectFailure<NotSupportedException>([&] { c.stopNodes(); }, "said so"); }},
            {1452104528, [](Context& c) { expectFailure<IOException>([&] { c.stopNodes(); }, "said so"); }},
            {1560819196,
             [](Context& c) { expectFailure<TimeoutException>([&] { c.stopNodes(); }, "said so"); }},
            {591597896,
             [](Context& c) { expectFailure<InitializationException>([&] { c.stopNodes(); }, "said so"); }},
            {503828923, [](Context& c) { EXPECT_THROW(c.stopNodes(), std::bad_alloc); }},
            {0,
             [](Context& c) {
                 expectFailure<TransportException>([&] { c.stopNodes(); }, "unexpected reply status 0");
             }},
            {1234567,
             [](Context& c) {
                 expectFailure<TransportException>([&] { c.stopNodes(); }, "unexpected reply status 1234567");
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        answer = [&](Utils::BinaryWriter& reply) {
            reply.write(static_cast<int>(c.status));
            // Only the argument failure has a parameter name ahead of its message, so its reply
            // reads 203262065, "p", "said so". Without the name, the message would be read in its
            // place.
            if (c.status == 203262065)
                reply.write(std::string("p"));
            // The text is written for every status, including memory exhaustion and the two
            // unknown ones, whose expected failures do not show it.
            message(reply);
        };
        c.expect(connection.context);
    }
}

// Short replies and counts that no reply can hold are transport failures, before anything is allocated.
TEST_F(RemoteFrame, BrokenRepliesAreTransportFailures)
{
    struct Case
    {
        const char* what;
        std::function<void(Utils::BinaryWriter&)> reply;
        std::string message;
    };
    // getServerVersion is used because its result has a fixed size of four integers, which makes
    // it easy to stop short. The last case has a known failure status but no text, and then counts
    // as a transport failure, not as the InvalidOperationException it announced.
    const std::vector<Case> cases{
            {"empty reply", [](Utils::BinaryWriter&) {},
             "unable to receive message (connection broken by peer)"},
            {"version cut short",
             [](Utils::BinaryWriter& reply) {
                 reply.write(-1);
                 reply.write(3);
             },
             "unexpected end of stream"},
            {"failure without its message", [](Utils::BinaryWriter& reply) { reply.write(312034251); },
             "unexpected end of stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer = c.reply;
        expectFailure<TransportException>([&] { connection.context.getServerVersion(); }, c.message);
    }

    // A list reply is the status, a count, and then a type id and an instance id for each element.
    // Each case breaks one of these parts and leaves those before it valid.
    const std::vector<Case> lists{
            {"negative count",
             [](Utils::BinaryWriter& reply) {
                 reply.write(-1);
                 // The first -1 is the success status and this one is the count, so the reply
                 // passes the status check and fails on the length.
                 reply.write(-1);
             },
             "reply lists -1 elements, which it cannot hold"},
            {"count beyond the reply",
             [](Utils::BinaryWriter& reply) {
                 reply.write(-1);
                 // This is the largest 32-bit value, 2147483647, with only two integers after it.
                 // The count has to be held against the bytes that are left before any room is
                 // made for the elements.
                 reply.write(0x7FFFFFFF);
                 reply.write(5);
                 reply.write(-1);
             },
             "reply lists 2147483647 elements, which it cannot hold"},
            {"unknown type id",
             [](Utils::BinaryWriter& reply) {
                 reply.write(-1);
                 reply.write(1);
                 reply.write(987654);
                 reply.write(7);
             },
             "reply names an object of unknown type id 987654"},
            {"object of another class",
             [](Utils::BinaryWriter& reply) {
                 reply.write(-1);
                 reply.write(1);
                 // The library knows this type id, but it belongs to Node while the list is of
                 // Devices. It is refused with the same message as an id that nobody knows.
                 reply.write(static_cast<int>(typeIDOf<Node>));
                 reply.write(7);
             },
             "reply names an object of unknown type id " + std::to_string(typeIDOf<Node>)},
    };
    for (const Case& c : lists) {
        SCOPED_TRACE(c.what);
        answer = c.reply;
        expectFailure<TransportException>([&] { connection.context._p_getDevices(); }, c.message);
    }
    // Checked once after all the cases: none of the broken replies made the client ask the server
    // for a reference.
    EXPECT_EQ(acquires(), 0);
}

TEST_F(RemoteFrame, ConnectionFailureIsTransportFailure)
{
    client.breakConnection();
    // The call fails on the client's own side, hence a different text from the one for an empty
    // reply, where the request did get through.
    expectFailure<TransportException>([&] { connection.context.startNodes(); }, "IPC socket not opened");
}

// Each element holds the count the reply carried for it: reading the list sends nothing, and each element
// gives its count back as it goes.
TEST_F(RemoteFrame, ListOfHandlesTakesOverTheReplysCounts)
{
    answer = [this](Utils::BinaryWriter& reply) {
        reply.write(-1);
        reply.write(3);
        for (DeviceImpl* device : devices)
            writeReference(reply, device);
    };
    {
        // The inner block ends the list's life before the last checks: its elements send their
        // releases only when the list is destroyed, so the count is 0 inside the block and 3 after
        // it, one per device.
        const KVR::Vector<Device> received = connection.context._p_getDevices();
        EXPECT_EQ(client.requests(getDevicesID), 1);
        EXPECT_EQ(acquires(), 0);
        EXPECT_EQ(releases(), 0);

        ASSERT_EQ(received.size(), 3);
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(received[index].getType(), Device::type());
        // The three references must become three different objects; handles that all named one
        // device would still have the right size and type.
        EXPECT_NE(received[0], received[1]);
        EXPECT_NE(received[1], received[2]);
    }
    EXPECT_EQ(acquires(), 0);
    EXPECT_EQ(releases(), 3);
}

TEST_F(RemoteFrame, InstanceIdMinusOneIsUnsetHandle)
{
    answer = [this](Utils::BinaryWriter& reply) {
        reply.write(-1);
        reply.write(2);
        // In a reply an unset element still has its type id, followed by the instance id -1. The
        // element keeps its place in the list, so the real device after it is found at index 1,
        // not 0.
        reply.write(static_cast<int>(typeIDOf<Device>));
        reply.write(-1);
        writeReference(reply, devices[0]);
    };
    const KVR::Vector<Device> received = connection.context._p_getDevices();
    ASSERT_EQ(received.size(), 2);
    EXPECT_FALSE(received[0].isSet());
    EXPECT_TRUE(received[1].isSet());
}

// A list broken part-way gives back every handle it made.
TEST_F(RemoteFrame, ListCutShortReleasesHandlesMade)
{
    // The count of 3 agrees with the bytes that follow, so the length check passes and reading
    // fails only at the third element, when two handles already exist.
    answer = [this](Utils::BinaryWriter& reply) {
        reply.write(-1);
        reply.write(3);
        writeReference(reply, devices[0]);
        writeReference(reply, devices[1]);
        reply.write(987654);
        reply.write(7);
    };
    expectFailure<TransportException>([&] { connection.context._p_getDevices(); },
                                      "reply names an object of unknown type id 987654");
    EXPECT_EQ(acquires(), 0);
    // Both releases belong to the two handles made before the bad element. They have been sent by
    // the time the exception reaches the caller, so the server is left holding no counts for a
    // list that was never delivered.
    EXPECT_EQ(releases(), 2);
}

} // namespace
} // namespace Kestravion::Test
