// Tests of the request dispatcher on a connection's context: unknown ids, the bookkeeping requests, event
// enabling, and the frame that every method handler runs in.
#include "ipc/dispatch/Dispatcher.h"

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/HandlerFrame.h"
#include "ipc/dispatch/WireForms.h"
#include "support/FakeObjects.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace KVR {
namespace {

using namespace Kestravion;
using Test::Fake;
using Test::Lifetimes;
using Test::make;
using Test::TestContext;

constexpr std::int32_t acquire = methodID(MethodClass::Reserved, "acquire");
constexpr std::int32_t release = methodID(MethodClass::Reserved, "release");
constexpr std::int32_t mainLoopRunning = methodID(MethodClass::Reserved, "setMainLoopRunning");
constexpr std::int32_t depthSampleEvent = methodID(MethodClass::DepthNode, "newSampleReceivedEvent");
constexpr std::int32_t nodeAddedEvent = methodID(MethodClass::Device, "nodeAddedEvent");
constexpr std::int32_t propertyChanged = methodID(MethodClass::Interface, "propertyChangedEvent");
constexpr std::int32_t deviceAddedEvent = methodID(MethodClass::Context, "deviceAddedEvent");

using Bytes = Test::WireBytes;

Bytes refusal(const std::string& parameterName, const std::string& text)
{
    return Bytes().i32(1).text("argument \"" + parameterName + "\": " + text);
}

// A connection's context (id 0) to which a depth node (1), a colour node (2) and a device (3) were sent.
class Dispatch : public testing::Test
{
protected:
    Dispatch()
        : context(make<TestContext>())
    {
        EXPECT_EQ(context->getObjectID(context), 0);
        context->decref();
        for (InterfaceImpl* object : {depthNode, colorNode, device}) {
            context->getObjectID(object);
            object->decref();
        }
    }

    ~Dispatch() override
    {
        context->invalidate();
        context->detachSelf();
        context->decref();
    }

    std::vector<unsigned char> dispatch(const Bytes& request)
    {
        Utils::BinaryWriter writer;
        writer.write(request.bytes().data(), request.size());
        const Utils::ByteArray reply = dispatchRequest(context, writer.toByteArray());
        return {reply.data(), reply.data() + reply.size()};
    }

    static constexpr std::int32_t depthNodeID = 1;
    static constexpr std::int32_t colorNodeID = 2;
    static constexpr std::int32_t deviceID = 3;

    Lifetimes lifetimes;
    TestContext* context;
    InterfaceImpl* depthNode = make<Fake<DepthNodeImpl>>(&lifetimes);
    InterfaceImpl* colorNode = make<Fake<ColorNodeImpl>>(&lifetimes);
    InterfaceImpl* device = make<Fake<DeviceImpl>>(&lifetimes);
};

// Requests from a client that means harm or is out of step: each is answered without touching anything
// through a bad id, and the next request on the connection is served.
TEST_F(Dispatch, AnswersRequestsThatNameNothingOrTheWrongThing)
{
    struct Case
    {
        const char* name;
        Bytes request;
        Bytes reply;
    };
    const Case cases[] = {
            {"id 0 is outside the table", Bytes().i32(0).i32(0), Bytes()},
            {"a method id with its sign flipped", Bytes().i32(-343856313).i32(0), Bytes()},
            {"an event id with its sign flipped", Bytes().i32(-depthSampleEvent).i32(1).flag(true), Bytes()},
            {"acquire of an id never sent", Bytes().i32(acquire).i32(77),
             refusal("this", "invalid object ID")},
            {"acquire of -1", Bytes().i32(acquire).i32(-1), refusal("this", "invalid object ID")},
            {"release of -1", Bytes().i32(release).i32(-1), refusal("this", "invalid object ID")},
            {"release of an id never sent", Bytes().i32(release).i32(4),
             refusal("this", "invalid object ID")},
            {"enabling on target -1", Bytes().i32(propertyChanged).i32(-1).flag(true),
             refusal("this", "invalid object ID")},
            {"enabling on an id never sent", Bytes().i32(depthSampleEvent).i32(9).flag(true),
             refusal("this", "invalid object ID")},
            {"a depth node's event on a colour node",
             Bytes().i32(depthSampleEvent).i32(colorNodeID).flag(true), refusal("this", "type mismatch")},
            {"a depth node's event on a device", Bytes().i32(depthSampleEvent).i32(deviceID).flag(true),
             refusal("this", "type mismatch")},
            {"a device's event on the context", Bytes().i32(nodeAddedEvent).i32(0).flag(true),
             refusal("this", "type mismatch")},
            {"disabling what was never enabled", Bytes().i32(deviceAddedEvent).i32(0).flag(false),
             refusal("eventID", "event is not enabled for the provided context")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dispatch(c.request), c.reply.bytes());
        EXPECT_EQ(dispatch(Bytes().i32(mainLoopRunning).flag(true)), Bytes().i32(0).bytes());
    }
    EXPECT_EQ(lifetimes.destroyed, 0);
    EXPECT_TRUE(depthNode->getEventContexts(depthSampleEvent).empty());
}

TEST_F(Dispatch, RequestCutShortEndsTheConnection)
{
    const Bytes cases[] = {
            Bytes(),
            Bytes().i32(acquire),
            Bytes().i32(mainLoopRunning),
            Bytes().i32(propertyChanged).i32(depthNodeID),
            Bytes().i32(depthSampleEvent),
    };
    for (const Bytes& request : cases)
        EXPECT_THROW(dispatch(request), Utils::UIOException);
    EXPECT_TRUE(depthNode->getEventContexts(propertyChanged).empty());
}

TEST_F(Dispatch, EnablesAnEventOnceUntilItIsDisabled)
{
    const Bytes enable = Bytes().i32(depthSampleEvent).i32(depthNodeID).flag(true);
    EXPECT_EQ(dispatch(enable), Bytes().i32(0).bytes());
    EXPECT_TRUE(depthNode->isEventEnabled(depthSampleEvent, context));
    EXPECT_EQ(dispatch(enable),
              refusal("eventID", "event is already enabled for the provided context").bytes());
    EXPECT_TRUE(depthNode->isEventEnabled(depthSampleEvent, context));

    EXPECT_EQ(dispatch(Bytes().i32(depthSampleEvent).i32(depthNodeID).flag(false)), Bytes().i32(0).bytes());
    EXPECT_FALSE(depthNode->isEventEnabled(depthSampleEvent, context));
}

TEST_F(Dispatch, PropertyChangedWorksOnEveryObject)
{
    for (const std::int32_t id : {0, depthNodeID, colorNodeID, deviceID})
        EXPECT_EQ(dispatch(Bytes().i32(propertyChanged).i32(id).flag(true)), Bytes().i32(0).bytes()) << id;
    EXPECT_TRUE(device->isEventEnabled(propertyChanged, context));
    EXPECT_TRUE(context->isEventEnabled(propertyChanged, context));
}

TEST_F(Dispatch, AcquireAndReleaseCountTheClientsReferences)
{
    // The registry holds the node for the one reference the client owes from its sending; two acquires add
    // two, and the third release lets the node go.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dispatch(Bytes().i32(acquire).i32(depthNodeID)), Bytes().i32(0).bytes());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dispatch(Bytes().i32(release).i32(depthNodeID)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 0);
    EXPECT_EQ(dispatch(Bytes().i32(release).i32(depthNodeID)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 1);

    // The context's own id down to 0 leaves the context alive: the connection owns it.
    EXPECT_EQ(dispatch(Bytes().i32(release).i32(0)), Bytes().i32(0).bytes());
    EXPECT_EQ(dispatch(Bytes().i32(mainLoopRunning).flag(false)), Bytes().i32(0).bytes());
}

TEST_F(Dispatch, MainLoopRunningSetsTheContextsFlag)
{
    for (const bool running : {true, true, false}) {
        EXPECT_EQ(dispatch(Bytes().i32(mainLoopRunning).flag(running)), Bytes().i32(0).bytes());
        EXPECT_EQ(context->isRunning(), running);
    }
}

TEST_F(Dispatch, LooksTargetsUpByTheirClass)
{
    EXPECT_EQ(Skeleton::lookup(*context, MethodClass::Node, "this", colorNodeID), colorNode);
    EXPECT_EQ(Skeleton::lookup(*context, MethodClass::Interface, "this", deviceID), device);
    EXPECT_EQ(Skeleton::lookup(*context, MethodClass::DepthNode, "this", -1), nullptr);
    EXPECT_EQ(Skeleton::lookupObject<DeviceImpl>(*context, "device", deviceID), device);
    try {
        Skeleton::lookup(*context, MethodClass::DepthNode, "node", deviceID);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& failure) {
        EXPECT_EQ(failure.getParameterName(), "node");
        EXPECT_EQ(failure.getMessage(), "argument \"node\": type mismatch");
    }
}

TEST_F(Dispatch, WritesReturnedObjectsWithTheirTransitCounts)
{
    // Two known objects keep their ids, a new one gets the next; the results' own references are handed
    // over to the registry, so the objects live exactly as long as the client's counts.
    InterfaceImpl* fresh = make<Fake<DeviceImpl>>(&lifetimes);
    for (InterfaceImpl* object : {depthNode, device})
        object->incref();
    Utils::BinaryWriter reply;
    {
        using Objects = std::vector<Utils::SmartPtr<InterfaceImpl>>;
        const Objects objects{Utils::SmartPtr(depthNode), Utils::SmartPtr(device), Utils::SmartPtr(fresh)};
        Wire::Form<Encoding::ObjectReferences, Objects>::write(reply, *context, objects);
    }
    const Utils::ByteArray bytes = reply.toByteArray();
    EXPECT_EQ(std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size()),
              Bytes().i32(3)
                      .i32(depthNode->typeID())
                      .i32(depthNodeID)
                      .i32(device->typeID())
                      .i32(deviceID)
                      .i32(fresh->typeID())
                      .i32(4)
                      .bytes());
    EXPECT_EQ(dispatch(Bytes().i32(release).i32(4)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 1);
    for (const std::int32_t id : {depthNodeID, deviceID})
        EXPECT_EQ(dispatch(Bytes().i32(release).i32(id)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 1);
    for (const std::int32_t id : {depthNodeID, deviceID})
        EXPECT_EQ(dispatch(Bytes().i32(release).i32(id)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 3);
}

// The frame's answers: success with the results, a failure alone (results written before it dropped),
// bad_alloc with its bare status; a transport failure is not answered.
TEST(HandlerFrame, AnswersWhatTheCallEndedWith)
{
    const auto answer = [](auto call) {
        Utils::BinaryWriter reply;
        Skeleton::answerCall(reply, call);
        const Utils::ByteArray bytes = reply.toByteArray();
        return std::vector<unsigned char>(bytes.data(), bytes.data() + bytes.size());
    };
    EXPECT_EQ(answer([](Utils::BinaryWriter& results) { results.write(7); }), Bytes().i32(-1).i32(7).bytes());
    EXPECT_EQ(answer([](Utils::BinaryWriter& results) {
                  results.write(7);
                  throw PInvalidOperationException::create("node is removed");
              }),
              Bytes().i32(312034251).text("node is removed").bytes());
    EXPECT_EQ(answer([](Utils::BinaryWriter&) { throw PArgumentException::create("this", "type mismatch"); }),
              Bytes().i32(203262065).text("this").text("argument \"this\": type mismatch").bytes());
    EXPECT_EQ(answer([](Utils::BinaryWriter&) { throw std::bad_alloc(); }), Bytes().i32(503828923).bytes());
    EXPECT_EQ(answer([](Utils::BinaryWriter&) { throw std::runtime_error("plug-in fault"); }),
              Bytes().i32(312034251).text("plug-in fault").bytes());
    EXPECT_THROW(answer([](Utils::BinaryWriter&) { throw Utils::UIOException("unexpected end of stream"); }),
                 Utils::UIOException);
}

} // namespace
} // namespace KVR
