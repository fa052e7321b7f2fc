// Tests of the frame every request handler runs in, through the dispatcher: the target and object-argument
// lookups, the argument and result forms, and what a failure leaves in the reply and in the registry.
#include "ipc/dispatch/Dispatcher.h"

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/ClassTable.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/FakeObjects.h"
#include "support/WarningLog.h"
#include "support/WireBytes.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace KVR::HandlerFrameTests {
namespace {

using namespace Kestravion;
using Test::Fake;
using Test::Lifetimes;
using Test::make;
using Bytes = Test::WireBytes;

constexpr std::int32_t setEnableVertices = methodID(MethodClass::DepthNode, "setEnableVertices");
constexpr std::int32_t getEnableVertices = methodID(MethodClass::DepthNode, "getEnableVertices");
constexpr std::int32_t setImuLedsColor = methodID(MethodClass::DepthNode, "_p_setImuLedsColor");
constexpr std::int32_t getDepthConfiguration = methodID(MethodClass::DepthNode, "getConfiguration");
constexpr std::int32_t registerNode = methodID(MethodClass::Context, "registerNode");
constexpr std::int32_t requestDeviceWithin = methodID(MethodClass::Context, "requestControl", "Device, int");
constexpr std::int32_t getDevices = methodID(MethodClass::Context, "_p_getDevices");
constexpr std::int32_t getImuData = methodID(MethodClass::DepthSampleData, "getImuData");
constexpr std::int32_t release = methodID(MethodClass::Reserved, "release");

// What a fake operation does when called: nothing by default, or throw what the test set.
struct Script
{
    std::function<void()> fail;
    void run() const
    {
        if (fail)
            fail();
    }
};

class FrameDepthNode : public Fake<DepthNodeImpl>
{
public:
    using Fake::Fake;
    void setEnableVertices(ContextImpl* caller, bool value) override
    {
        script.run();
        lastCaller = caller;
        vertices = value;
        ++calls;
    }
    bool getEnableVertices(ContextImpl*) override
    {
        script.run();
        return vertices;
    }
    void _p_setImuLedsColor(ContextImpl*, const std::vector<std::uint32_t>& colors) override
    {
        ++calls;
        leds = colors;
    }
    DepthNodeValues::Configuration getConfiguration(ContextImpl*) override
    {
        DepthNodeValues::Configuration configuration;
        configuration.frameFormat = FRAME_FORMAT_QVGA;
        configuration.framerate = 30;
        configuration.mode = DepthNodeValues::CAMERA_MODE_CLOSE_MODE;
        configuration.saturation = true;
        return configuration;
    }

    Script script;
    ContextImpl* lastCaller = nullptr;
    bool vertices = false;
    int calls = 0;
    std::vector<std::uint32_t> leds;
};

// A device that can run out of memory when the next reference but `allowedReferences` is taken: in a
// registry that registers it, for one.
class FrameDevice : public Fake<DeviceImpl>
{
public:
    using Fake::Fake;
    void incref() override
    {
        if (allowedReferences == 0)
            throw std::bad_alloc();
        if (allowedReferences > 0)
            --allowedReferences;
        Fake::incref();
    }
    int allowedReferences = -1;
};

class FrameSample : public Fake<Depth::SampleDataImpl>
{
public:
    using Fake::Fake;
    Utils::SmartPtr<Depth::IMUDataImpl> getImuData(ContextImpl*) const override { return {}; }
};

// The connection's context, whose own operations record what reached them.
class FrameContext : public Test::TestContext
{
public:
    void registerNode(ContextImpl* caller, NodeImpl* node) override { calls.push_back({caller, node, 0}); }
    void requestControl(ContextImpl* caller, DeviceImpl* device, std::int32_t timeoutMs) override
    {
        calls.push_back({caller, device, timeoutMs});
    }
    std::vector<Utils::SmartPtr<DeviceImpl>> getDevices(ContextImpl*) override
    {
        std::vector<Utils::SmartPtr<DeviceImpl>> listed;
        for (DeviceImpl* device : devices) {
            device->incref();
            listed.emplace_back(device);
        }
        return listed;
    }

    struct Call
    {
        ContextImpl* caller;
        InterfaceImpl* argument;
        std::int32_t timeoutMs;
    };
    std::vector<Call> calls;
    std::vector<DeviceImpl*> devices;
};

// A connection's context (id 0) to which a device (1), a depth node (7) and a depth sample (8) were sent.
class Frame : public testing::Test
{
protected:
    Frame()
        : context(make<FrameContext>())
    {
        EXPECT_EQ(context->getObjectID(context), 0);
        context->decref();
        EXPECT_EQ(send(device), deviceID);
        context->setLastID(depthNodeID - 1);
        EXPECT_EQ(send(depthNode), depthNodeID);
        EXPECT_EQ(send(sample), sampleID);
    }

    ~Frame() override
    {
        context->invalidate();
        context->detachSelf();
        context->decref();
    }

    std::int32_t send(InterfaceImpl* object)
    {
        const std::int32_t id = context->getObjectID(object);
        object->decref();
        return id;
    }

    std::vector<unsigned char> dispatch(const Bytes& request)
    {
        Utils::BinaryWriter writer;
        writer.write(request.bytes().data(), request.size());
        const Utils::ByteArray reply = dispatchRequest(context, writer.toByteArray());
        return {reply.data(), reply.data() + reply.size()};
    }

    static Bytes refusal(const std::string& parameterName, const std::string& text)
    {
        return Bytes().i32(203262065).text(parameterName).text("argument \"" + parameterName + "\": " + text);
    }

    static constexpr std::int32_t deviceID = 1;
    static constexpr std::int32_t depthNodeID = 7;
    static constexpr std::int32_t sampleID = 8;

    Lifetimes lifetimes;
    FrameContext* context;
    FrameDevice* device = make<FrameDevice>(&lifetimes);
    FrameDepthNode* depthNode = make<FrameDepthNode>(&lifetimes);
    FrameSample* sample = make<FrameSample>(&lifetimes);
};

TEST_F(Frame, SetEnableVerticesAnswersAsTheWorkedExample)
{
    const std::vector<unsigned char> request{0x5C, 0xC0, 0xE4, 0x74, 0x07, 0x00, 0x00, 0x00, 0x01};
    const auto send = [&] {
        Utils::BinaryWriter writer;
        writer.write(request.data(), static_cast<int>(request.size()));
        const Utils::ByteArray reply = dispatchRequest(context, writer.toByteArray());
        return std::vector<unsigned char>(reply.data(), reply.data() + reply.size());
    };
    EXPECT_EQ(send(), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(depthNode->vertices);
    EXPECT_EQ(depthNode->lastCaller, context);
    EXPECT_EQ(dispatch(Bytes().i32(getEnableVertices).i32(depthNodeID)), Bytes().i32(-1).flag(true).bytes());

    depthNode->script.fail = [] { throw PInvalidOperationException::create("node is removed"); };
    std::vector<unsigned char> refused{0xCB, 0x43, 0x99, 0x12, 15, 0, 0, 0};
    for (const char c : std::string("node is removed"))
        refused.push_back(static_cast<unsigned char>(c));
    EXPECT_EQ(send(), refused);
}

// A target that names nothing, or the wrong kind of thing, never reaches an operation.
TEST_F(Frame, RefusesTargetsThatAreNoneUnknownOrOfAnotherClass)
{
    struct Case
    {
        const char* name;
        std::int32_t target;
        Bytes reply;
    };
    const Case cases[] = {
            {"target -1", -1, refusal("this", "invalid object ID")},
            {"an id never sent", 77, refusal("this", "invalid object ID")},
            {"a device", deviceID, refusal("this", "type mismatch")},
            {"the context", 0, refusal("this", "type mismatch")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dispatch(Bytes().i32(setEnableVertices).i32(c.target).flag(true)), c.reply.bytes());
    }
    EXPECT_EQ(depthNode->calls, 0);
}

TEST_F(Frame, ResolvesObjectArgumentsByIdAndPassesNoneOn)
{
    EXPECT_EQ(dispatch(Bytes().i32(registerNode).i32(0).i32(depthNodeID)), Bytes().i32(-1).bytes());
    EXPECT_EQ(dispatch(Bytes().i32(registerNode).i32(0).i32(-1)), Bytes().i32(-1).bytes());
    EXPECT_EQ(dispatch(Bytes().i32(requestDeviceWithin).i32(0).i32(deviceID).i32(250)),
              Bytes().i32(-1).bytes());
    ASSERT_EQ(context->calls.size(), 3u);
    EXPECT_EQ(context->calls[0].argument, depthNode);
    EXPECT_EQ(context->calls[1].argument, nullptr);
    EXPECT_EQ(context->calls[2].argument, device);
    EXPECT_EQ(context->calls[2].timeoutMs, 250);
    for (const FrameContext::Call& call : context->calls)
        EXPECT_EQ(call.caller, context);

    // A failed argument lookup names the parameter.
    EXPECT_EQ(dispatch(Bytes().i32(registerNode).i32(0).i32(deviceID)),
              refusal("node", "type mismatch").bytes());
    EXPECT_EQ(dispatch(Bytes().i32(requestDeviceWithin).i32(0).i32(depthNodeID).i32(0)),
              refusal("device", "type mismatch").bytes());
    EXPECT_EQ(dispatch(Bytes().i32(registerNode).i32(0).i32(40)),
              refusal("node", "invalid object ID").bytes());
    EXPECT_EQ(context->calls.size(), 3u);
}

// Every public kind goes back with its own code, whether or not the row lists it (setEnableVertices lists
// only InvalidOperation); whatever else an operation throws becomes InvalidOperation with its text.
TEST_F(Frame, AnswersEveryFailureKindWithItsOwnCode)
{
    Kestravion::Test::WarningLog log;
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        Bytes reply;
    };
    const Case cases[] = {
            {"Argument", [] { throw PArgumentException::create("value", "out of range"); },
             refusal("value", "out of range")},
            {"Streaming", [] { throw PStreamingException::create("busy"); },
             Bytes().i32(500848145).text("busy")},
            {"Configuration", [] { throw PConfigurationException::create("bad"); },
             Bytes().i32(565116241).text("bad")},
            {"UnauthorizedAccess", [] { throw PUnauthorizedAccessException::create("no control"); },
             Bytes().i32(875547124).text("no control")},
            {"Transport", [] { throw PTransportException::create("gone"); },
             Bytes().i32(962867341).text("gone")},
            {"NotSupported", [] { throw PNotSupportedException::create("no"); },
             Bytes().i32(1303010762).text("no")},
            {"IO", [] { throw PIOException::create("i2c"); }, Bytes().i32(1452104528).text("i2c")},
            {"Timeout", [] { throw PTimeoutException::create(); }, Bytes().i32(1560819196).text("timeout")},
            {"bad_alloc", [] { throw std::bad_alloc(); }, Bytes().i32(503828923)},
            {"a foreign exception", [] { throw std::out_of_range("plug-in fault"); },
             Bytes().i32(312034251).text("plug-in fault")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        depthNode->script.fail = c.fail;
        EXPECT_EQ(dispatch(Bytes().i32(setEnableVertices).i32(depthNodeID).flag(true)), c.reply.bytes());
        EXPECT_EQ(dispatch(Bytes().i32(getEnableVertices).i32(depthNodeID)), c.reply.bytes());
    }
    EXPECT_EQ(depthNode->calls, 0);

    // A foreign exception is a fault of the server's own code: it is logged as one.
    EXPECT_TRUE(log.contains("ERROR:", "request failed: plug-in fault"));

    // A transport failure of the connection itself is not answered: the connection closes.
    depthNode->script.fail = [] { throw Utils::UIOException("broken pipe"); };
    EXPECT_THROW(dispatch(Bytes().i32(getEnableVertices).i32(depthNodeID)), Utils::UIOException);
}

TEST_F(Frame, RequestCutShortEndsTheConnectionBeforeTheCall)
{
    const Bytes cases[] = {
            Bytes().i32(setEnableVertices),
            Bytes().i32(setEnableVertices).i32(depthNodeID),
            Bytes().i32(registerNode).i32(0),
            // A count beyond what the request holds.
            Bytes().i32(setImuLedsColor).i32(depthNodeID).i32(1000).i32(1).i32(2),
            Bytes().i32(setImuLedsColor).i32(depthNodeID).i32(0x7fffffff),
    };
    for (const Bytes& request : cases)
        EXPECT_THROW(dispatch(request), Utils::UIOException);
    EXPECT_EQ(depthNode->calls, 0);
    EXPECT_TRUE(context->calls.empty());

    EXPECT_EQ(dispatch(Bytes().i32(setImuLedsColor).i32(depthNodeID).i32(2).i32(0xff0000).i32(0x00ff00)),
              Bytes().i32(-1).bytes());
    EXPECT_EQ(depthNode->leds, (std::vector<std::uint32_t>{0xff0000, 0x00ff00}));
}

TEST_F(Frame, WritesResultsInTheirEncodings)
{
    EXPECT_EQ(dispatch(Bytes().i32(getDepthConfiguration).i32(depthNodeID)),
              Bytes().i32(-1)
                      .i32(FRAME_FORMAT_QVGA)
                      .i32(30)
                      .i32(DepthNodeValues::CAMERA_MODE_CLOSE_MODE)
                      .flag(true)
                      .bytes());
    // No object: the result class's type id and -1.
    EXPECT_EQ(dispatch(Bytes().i32(getImuData).i32(sampleID)),
              Bytes().i32(-1).object(typeIDOf<Depth::IMUData>, -1).bytes());
}

// A list that cannot be written whole is answered with the failure alone: no -1 in front of it, the
// transit counts already added given back, and every listed object's reference dropped.
TEST_F(Frame, ListFailingPartWayLeavesNoCountsBehind)
{
    FrameDevice* fresh = make<FrameDevice>(&lifetimes);
    // The list's own reference is taken; the registry's is refused.
    fresh->allowedReferences = 1;
    context->devices = {device, fresh};
    EXPECT_EQ(dispatch(Bytes().i32(getDevices).i32(0)), Bytes().i32(503828923).bytes());
    context->devices = {device};
    fresh->allowedReferences = -1;
    fresh->decref();
    EXPECT_EQ(lifetimes.destroyed, 1);

    // The device's count is back to the one reference of its sending: one release lets it go.
    EXPECT_EQ(dispatch(Bytes().i32(release).i32(deviceID)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 2);
}

TEST_F(Frame, ListWrittenWholeCountsOneTransitReferenceEach)
{
    context->devices = {device};
    EXPECT_EQ(dispatch(Bytes().i32(getDevices).i32(0)),
              Bytes().i32(-1).i32(1).object(device->typeID(), deviceID).bytes());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dispatch(Bytes().i32(release).i32(deviceID)), Bytes().i32(0).bytes());
    EXPECT_EQ(lifetimes.destroyed, 1);
}

} // namespace
} // namespace KVR::HandlerFrameTests
