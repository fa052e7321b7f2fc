// Tests of the handler templates (equality, the nested handlers' calls) and of the event data records.
#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>
#include <Kestravion/Node.h>

#include "support/FakeObjects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// The handler object these tests bind to. The member functions with a body record what reached
// them; the empty ones exist to be compared by address, so they share a signature with a
// counterpart wherever only the member function may tell two handlers apart.
struct Target
{
    void onSample(DepthNode, DepthNode::NewSampleReceivedData) {}
    void onOtherSample(DepthNode, DepthNode::NewSampleReceivedData) {}
    // Takes the handle itself, not ButtonPressedData or ButtonReleasedData, so one member function
    // can serve handlers of both button events.
    void onButton(DepthNode, Depth::ButtonEventData button) { buttons.push_back(button); }
    void onOtherButton(DepthNode, Depth::ButtonEventData) {}
    void onNode(Device, Node added) { nodes.push_back(added); }
    void onDevice(Context, Device added) { devices.push_back(added); }
    // Takes ClientConnectedData, whereas the handler is invoked with a ClientConnectedData_p; the
    // conversion between the two is what the client test observes.
    void onClient(Context, Context::ClientConnectedData data) { clients.push_back(data); }
    void onClientGone(Context, Context::ClientDisconnectedData) {}

    // One entry per call, so comparing a whole vector checks the number of calls as well as the
    // value passed.
    std::vector<Depth::ButtonEventData> buttons;
    std::vector<Node> nodes;
    std::vector<Device> devices;
    std::vector<Context::ClientConnectedData> clients;
};

using SampleHandler = MethodHandler<DepthNode, DepthNode::NewSampleReceivedData, Target>;
using PressedHandler = DepthNode::ButtonPressedEvent::MethodHandler<Target>;

// A handler class derived from SampleHandler is still the same target for SampleHandler's equals.
class DerivedSampleHandler : public SampleHandler
{
public:
    using SampleHandler::SampleHandler;
};

TEST(HandlerEquality, SameClassObjectAndMemberFunctionMakeEqualHandlers)
{
    Target a;
    // Same class as a, so a handler on b differs from one on a by the object's address alone.
    Target b;
    struct Case
    {
        const char* name;
        // Owned through the base class, since the two sides of a case may be of unrelated handler
        // classes. The unique_ptr members make Case move-only, which is why the cases form an
        // array initialised in place: a vector's initializer list would have to copy them.
        std::unique_ptr<EventHandlerBase> left;
        std::unique_ptr<EventHandlerBase> right;
        bool equal;
    };
    // Starting from two equal handlers, the next cases change one thing each: the object, the
    // member function, the class. In the derived case the plain SampleHandler stands on the left,
    // so it is its comparison that must accept the subclass.
    Case cases[] = {
            {"same target", std::make_unique<SampleHandler>(&a, &Target::onSample),
             std::make_unique<SampleHandler>(&a, &Target::onSample), true},
            {"other object", std::make_unique<SampleHandler>(&a, &Target::onSample),
             std::make_unique<SampleHandler>(&b, &Target::onSample), false},
            {"other member function", std::make_unique<SampleHandler>(&a, &Target::onSample),
             std::make_unique<SampleHandler>(&a, &Target::onOtherSample), false},
            {"derived class", std::make_unique<SampleHandler>(&a, &Target::onSample),
             std::make_unique<DerivedSampleHandler>(&a, &Target::onSample), true},
            {"null member functions", std::make_unique<SampleHandler>(&a, nullptr),
             std::make_unique<SampleHandler>(&a, nullptr), true},
            {"nested handlers", std::make_unique<PressedHandler>(&a, &Target::onButton),
             std::make_unique<PressedHandler>(&a, &Target::onButton), true},
            {"nested, other member function", std::make_unique<PressedHandler>(&a, &Target::onButton),
             std::make_unique<PressedHandler>(&a, &Target::onOtherButton), false},
            {"unrelated handler classes", std::make_unique<SampleHandler>(&a, &Target::onSample),
             std::make_unique<PressedHandler>(&a, &Target::onButton), false},
            {"client handlers of two events",
             std::make_unique<Context::ClientConnectedEvent::StructMethodHandler<Target>>(&a,
                                                                                          &Target::onClient),
             std::make_unique<Context::ClientDisconnectedEvent::StructMethodHandler<Target>>(
                     &a, &Target::onClientGone),
             false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*c.left == *c.right, c.equal);
        // Checked separately from ==, so that the two operators cannot disagree unnoticed.
        EXPECT_EQ(*c.left != *c.right, !c.equal);
        // A null argument must compare unequal rather than be dereferenced, whichever handler
        // class is asked.
        EXPECT_FALSE(c.left->equals(nullptr));
    }
}

TEST(NestedHandlers, TheMemberFunctionReceivesTheRecordsHandle)
{
    Target target;
    Depth::ButtonEventData button = adopt<Depth::ButtonEventData>(make<Fake<Depth::ButtonEventDataImpl>>());
    Node node = adopt<Node>(make<Fake<DepthNodeImpl>>());
    Device device = adopt<Device>(make<Fake<DeviceImpl>>());

    // The handlers are temporaries invoked directly, with no event or connection involved; each
    // lives until the end of its full expression, so past its invoke. The sender handles are
    // unset, which does no harm because Target ignores the sender.
    DepthNode::ButtonReleasedEvent::MethodHandler<Target>(&target, &Target::onButton)
            .invoke(DepthNode(), DepthNode::ButtonReleasedData{button});
    Device::NodeRemovedEvent::MethodHandler<Target>(&target, &Target::onNode)
            .invoke(Device(), Device::NodeRemovedData{node});
    Context::DeviceAddedEvent::MethodHandler<Target>(&target, &Target::onDevice)
            .invoke(Context(), Context::DeviceAddedData{device});

    // Equality with a one-element vector means exactly one call, carrying the very handle that was
    // put into the record.
    EXPECT_EQ(target.buttons, std::vector<Depth::ButtonEventData>{button});
    EXPECT_EQ(target.nodes, std::vector<Node>{node});
    EXPECT_EQ(target.devices, std::vector<Device>{device});
}

TEST(NestedHandlers, TheClientHandlerPassesStandardStrings)
{
    Target target;
    // processName stays unset in this first record, and must reach the member function as an empty
    // std::string.
    Context::ClientConnectedData_p record;
    record.processId = 4242;
    record.ipAddress = "127.0.0.1";
    record.port = 50123;
    Context::ClientConnectedEvent::StructMethodHandler<Target>(&target, &Target::onClient)
            .invoke(Context(), record);

    // An assertion that ends the test on failure, because indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(target.clients.size(), 1U);
    EXPECT_EQ(target.clients[0].processName, "");
    EXPECT_EQ(target.clients[0].processId, 4242);
    EXPECT_EQ(target.clients[0].ipAddress, "127.0.0.1");
    EXPECT_EQ(target.clients[0].port, 50123);

    // The length is given explicitly because the text contains a null character: 6 characters of
    // viewer, the null and 3 more make 10. Built from the literal alone, the string would stop at
    // 6, and a conversion that relies on termination would lose the rest in the same way.
    record.processName = KVR::String(std::string("viewer\0--x", 10));
    Context::ClientConnectedEvent::StructMethodHandler<Target>(&target, &Target::onClient)
            .invoke(Context(), record);
    // The same target is used again, so the second delivery is entry 1.
    EXPECT_EQ(target.clients[1].processName, std::string("viewer\0--x", 10));
}

// What name() returns for a Pointer that refers to no buffer: all 64 bits set, not zero.
constexpr unsigned long long noMap = ~0ULL;

// Default records hold unset handles and Pointers, empty strings and zeros, wherever they are made.
TEST(EventRecords, DefaultRecordsAreEmpty)
{
    // The maker passed in is a lambda with a template parameter but no arguments, so the record
    // type cannot be deduced and must be spelled out in each call; the template keyword is needed
    // because the maker's own type is a parameter here.
    const auto check = [](const auto& make) {
        const auto depth = make.template operator()<DepthNode::NewSampleReceivedData>();
        for (unsigned long long name :
             {depth.confidenceMap.name(), depth.phaseMap.name(), depth.depthMap.name(),
              depth.depthMapFloatingPoint.name(), depth.vertices.name(), depth.verticesFloatingPoint.name(),
              depth.uvMap.name()})
            EXPECT_EQ(name, noMap);
        EXPECT_EQ(depth.acceleration, DepthNode::Acceleration(0, 0, 0));
        EXPECT_EQ(depth.stereoCameraParameters, StereoCameraParameters());
        // Compared with a literal too: the line above sets one default object against another, and
        // would also pass if both held the same wrong value.
        EXPECT_EQ(depth.stereoCameraParameters.depthIntrinsics.width, 0);
        EXPECT_EQ(depth.captureConfiguration, DepthNode::Configuration());
        EXPECT_EQ(depth.captureConfiguration.framerate, 0);
        EXPECT_EQ(depth.timeOfCapture, 0U);
        EXPECT_EQ(depth.timeOfArrival, 0U);
        EXPECT_EQ(depth.droppedSampleCount, 0);
        EXPECT_EQ(depth.cumulativeDroppedSampleCount, 0);

        const auto color = make.template operator()<ColorNode::NewSampleReceivedData>();
        EXPECT_EQ(color.colorMap.name(), noMap);
        EXPECT_EQ(color.compressedData.name(), noMap);
        EXPECT_EQ(color.captureConfiguration.framerate, 0);
        EXPECT_EQ(color.timeOfCapture + color.timeOfArrival, 0U);
        EXPECT_EQ(color.droppedSampleCount + color.cumulativeDroppedSampleCount, 0);

        const auto audio = make.template operator()<AudioNode::NewSampleReceivedData>();
        EXPECT_EQ(audio.audioData.name(), noMap);
        EXPECT_EQ(audio.captureConfiguration, AudioNode::Configuration(0, 0, 0));
        EXPECT_EQ(audio.timeOfCapture + audio.timeOfArrival, 0U);
        EXPECT_EQ(audio.droppedSampleCount + audio.cumulativeDroppedSampleCount, 0);

        const auto client = make.template operator()<Context::ClientDisconnectedData_p>();
        EXPECT_EQ(client.processName.length() + client.ipAddress.length(), 0);
        EXPECT_EQ(client.processId + client.port, 0);

        // These records consist of a single handle, so being unset is all there is to check.
        EXPECT_FALSE(make.template operator()<Interface::PropertyChangedData>().property.isSet());
        EXPECT_FALSE(make.template operator()<DepthNode::NewSampleReceived2Data>().sampleData.isSet());
        EXPECT_FALSE(make.template operator()<ColorNode::NewSampleReceived2Data>().sampleData.isSet());
        EXPECT_FALSE(make.template operator()<AudioNode::NewSampleReceived2Data>().sampleData.isSet());
        EXPECT_FALSE(make.template operator()<DepthNode::ButtonPressedData>().buttonEventData.isSet());
        EXPECT_FALSE(make.template operator()<Device::NodeAddedData>().node.isSet());
        EXPECT_FALSE(make.template operator()<Context::DeviceRemovedData>().device.isSet());
    };
    // On the stack, and over memory that held other bytes before (a record is never left as it was found).
    check([]<typename R>() { return R(); });
    // A member that no constructor initialises would keep the fill pattern: an int would read
    // 0xA5A5A5A5, which is -1515870811 and not the expected 0.
    check([]<typename R>() {
        alignas(R) unsigned char storage[sizeof(R)];
        std::memset(storage, 0xA5, sizeof storage);
        // Written without parentheses on purpose: R() may zero the memory before construction,
        // which would hide a member left uninitialised.
        R* record = new (storage) R;
        // The copy must be taken before the record is destroyed, and the destructor is called by
        // hand because the storage is a plain byte array that would not run it.
        R copy = *record;
        record->~R();
        return copy;
    });
}

TEST(EventRecords, ACopyKeepsReferringToTheSameBuffersAfterTheOriginalGoes)
{
    // On the heap, so that the original can be destroyed before the copy is examined.
    auto original = std::make_unique<DepthNode::NewSampleReceivedData>();
    original->depthMap = Pointer<short>(0x1234'0000'0001ULL, 3, 64, 128, 4096);
    // Another range of the same buffer, starting where the depth map ends: 64 + 128 = 192.
    original->uvMap = Pointer<UV>(0x1234'0000'0001ULL, 3, 192, 64, 4096);
    const DepthNode::NewSampleReceivedData copy = *original;
    original.reset();

    EXPECT_EQ(copy.depthMap.name(), 0x1234'0000'0001ULL);
    // Sizes count elements, not bytes: 128 bytes hold 64 shorts, and the 64 bytes of the uvMap
    // hold 8 UV values.
    EXPECT_EQ(copy.depthMap.size(), 64);
    EXPECT_EQ(copy.uvMap.size(), 8);
    // A map never set in the original stays unset in the copy.
    EXPECT_EQ(copy.confidenceMap.name(), noMap);
}

} // namespace
} // namespace Kestravion::Test
