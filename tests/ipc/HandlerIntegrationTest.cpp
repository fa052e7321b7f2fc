// The request handlers over the real context and node servers of the kit's cameras, through a listener
// that serves each connection as the server does, seen from two wire clients: control and range refusals
// with their exact answers and their order, a node unplugged under its clients, non-finite floats, the
// device list and its counts, and a sample object that goes with its client's last reference.
#include <Kestravion/AudioNodeEvents.h>

#include "camera-model/frames/AudioFrames.h"
#include "device-io/support/ScriptedFrameSource.h"

#include "support/KitClients.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

// The answer expected from a getter or setter once its node is unplugged. A control request for
// such a node is refused with a different text, so it is not compared with this.
const WireFailure gone = WireFailure::of(WireFailure::invalidOperationCode, "The node no longer exists");

// The result is an object of its own that can be chained further: int32(2).i32(16).i32(48000)
// spells out an answer of three integers.
WireBytes int32(std::int32_t value)
{
    return std::move(WireBytes().i32(value));
}
WireBytes float32(float value)
{
    return std::move(WireBytes().f32(value));
}
// A flag takes one byte on the wire, so a successful answer that carries one is five bytes long:
// four of status, then the flag.
WireBytes boolean(bool value)
{
    return std::move(WireBytes().flag(value));
}

// The bounds and the asked value come as text because the nodes do not print them alike: most rows
// have "min: 0, max: 1", the mixer level has "min: 0.0f, max: 1.0f". With "min: -10, max: 100,
// step: 5" and "101" the text becomes "out of range (min: -10, max: 100, step: 5): asked 101".
WireFailure outOfRange(const std::string& parameter, const std::string& bounds, const std::string& asked)
{
    return WireFailure::argument(parameter, "out of range (" + bounds + "): asked " + asked);
}

// One node-wide setter: a value it takes and, where it has a range, a value outside it with the refusal.
struct SetterCase
{
    const char* name;
    // The key into firstNodes and secondNodes, so it must be one of the three types that SetUp
    // looks up; at() throws for another.
    std::int32_t nodeType;
    std::int32_t setter;
    std::int32_t getter;
    // Sent as the setter's argument and also compared with the getter's answer, so it must be a
    // value that reads back bit for bit, in the same encoding for both.
    WireBytes accepted;
    // Empty for a switch, where both values are valid and there is nothing to refuse.
    std::optional<std::pair<WireBytes, WireFailure>> refused;
};

// The first client holds control of the main camera's depth, colour and audio nodes; the second holds none.
class HandlerIntegration : public KitClients
{
protected:
    using KitClients::KitClients;

    // The base set-up runs first because the lookups go through both clients. Each client is asked
    // for itself, since an object id has a meaning only on the connection it was sent to.
    void SetUp() override
    {
        KitClients::SetUp();
        for (const std::int32_t type : {depthNodeType, colorNodeType, audioNodeType}) {
            firstNodes[type] = nodeOf(*first, type);
            secondNodes[type] = nodeOf(*second, type);
        }
    }

    // Kept out of SetUp so that a derived fixture can run without control. The time-out of 0 makes
    // a node that is already held fail here at once instead of waiting.
    void takeControl()
    {
        for (const auto& [type, node] : firstNodes)
            ASSERT_TRUE(requestControl(*first, node, 0).succeeded()) << "node type " << type;
    }

    // A value outside the range from a client without control is refused for the control: the control
    // test comes first. The controlling client gets the range refusal, which changes nothing, and then the
    // value, which the other client reads back.
    template <std::size_t N>
    void checkSetters(const SetterCase (&cases)[N])
    {
        // One refusal serves every row: it names no parameter and no range, so a client without
        // control learns nothing about the value it sent.
        const WireFailure refusedControl =
                WireFailure::of(WireFailure::unauthorizedAccessCode, controlRefusal);
        for (const SetterCase& c : cases) {
            SCOPED_TRACE(c.name);
            const std::int32_t mine = firstNodes.at(c.nodeType);
            const std::int32_t theirs = secondNodes.at(c.nodeType);
            // The whole reply is kept, status included. It is read through the controller but
            // compared below with what the other client reads, which also checks that both see the
            // same value. A row starts from what the row before it left: the second
            // confidenceThreshold row starts at 200.
            const WireData before = first->call(c.getter, mine).bytes();
            // Even a value inside the range is refused here, so the refusal can only be about
            // control.
            EXPECT_EQ(second->call(c.setter, theirs, c.accepted).failure(), refusedControl);
            if (c.refused) {
                // The same bad value is sent by both clients. The differing answers show the order
                // of the tests: control for the one, range for the other.
                EXPECT_EQ(second->call(c.setter, theirs, c.refused->first).failure(), refusedControl);
                EXPECT_EQ(first->call(c.setter, mine, c.refused->first).failure(), c.refused->second);
            }
            // This has to come before the accepted write, which replaces the value that the
            // refusals must have left alone.
            EXPECT_EQ(second->call(c.getter, theirs).bytes(), before) << "a refusal changes nothing";
            EXPECT_EQ(first->call(c.setter, mine, c.accepted).bytes(), successWith());
            // A node-wide value: the other client reads what the controller wrote.
            EXPECT_EQ(second->call(c.getter, theirs).bytes(), successWith(c.accepted));
        }
    }

    // Node type to object id, as known on the first client's connection. These ids must not be
    // sent through the second client, whose own are in secondNodes.
    std::map<std::int32_t, std::int32_t> firstNodes;
    std::map<std::int32_t, std::int32_t> secondNodes;
};

// The setters run through checkSetters with the exact refusal text of each, so a changed range or
// wording in a node shows up here.
TEST_F(HandlerIntegration, SettersRefuseOtherClientsBeforeTheirRangeAndTheControllerOutsideIt)
{
    takeControl();
    // Some rows sit right at a bound: 32767 is taken and 32768 refused. Brightness counts its step
    // from the minimum: -10, -5, 0, 5, 10, 15, so 12 is refused although it lies between the
    // bounds, while 55 is 13 steps up. The float rows print "step: 1" too, yet 0.5 is accepted, so
    // there the step does not bind. ExposureAuto has a text of its own without bounds, and its
    // parameter name starts with a capital.
    const SetterCase cases[] = {
            {"confidenceThreshold below", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setConfidenceThreshold"),
             KVR::methodID(MethodClass::DepthNode, "getConfidenceThreshold"), int32(200),
             std::pair{int32(-1), outOfRange("confidenceThreshold", "min: 0, max: 32767, step: 1", "-1")}},
            {"confidenceThreshold above", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setConfidenceThreshold"),
             KVR::methodID(MethodClass::DepthNode, "getConfidenceThreshold"), int32(32767),
             std::pair{int32(32768),
                       outOfRange("confidenceThreshold", "min: 0, max: 32767, step: 1", "32768")}},
            {"filter1Parameter2", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter1Parameter2"),
             KVR::methodID(MethodClass::DepthNode, "getFilter1Parameter2"), int32(5000),
             std::pair{int32(100001),
                       outOfRange("filter1Parameter2", "min: 0, max: 100000, step: 1", "100001")}},
            {"filter2Parameter1", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter2Parameter1"),
             KVR::methodID(MethodClass::DepthNode, "getFilter2Parameter1"), int32(4),
             std::pair{int32(9), outOfRange("filter2Parameter1", "min: 1, max: 8, step: 1", "9")}},
            {"filter9Parameter1 negative", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter9Parameter1"),
             KVR::methodID(MethodClass::DepthNode, "getFilter9Parameter1"), int32(20),
             std::pair{int32(-5), outOfRange("filter9Parameter1", "min: 1, max: 100, step: 1", "-5")}},
            {"filter3Parameter1", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter3Parameter1"),
             KVR::methodID(MethodClass::DepthNode, "getFilter3Parameter1"), float32(0.5F),
             std::pair{float32(1.5F), outOfRange("filter3Parameter1", "min: 0, max: 1, step: 1", "1.5")}},
            {"filter9Parameter2", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter9Parameter2"),
             KVR::methodID(MethodClass::DepthNode, "getFilter9Parameter2"), float32(50.0F),
             std::pair{float32(0.005F),
                       outOfRange("filter9Parameter2", "min: 0.01, max: 100, step: 1", "0.005")}},
            {"enableFilter1", depthNodeType, KVR::methodID(MethodClass::DepthNode, "setEnableFilter1"),
             KVR::methodID(MethodClass::DepthNode, "getEnableFilter1"), boolean(true), std::nullopt},
            {"brightness above", colorNodeType, KVR::methodID(MethodClass::ColorNode, "setBrightness"),
             KVR::methodID(MethodClass::ColorNode, "getBrightness"), int32(55),
             std::pair{int32(101), outOfRange("brightness", "min: -10, max: 100, step: 5", "101")}},
            {"brightness off its step", colorNodeType, KVR::methodID(MethodClass::ColorNode, "setBrightness"),
             KVR::methodID(MethodClass::ColorNode, "getBrightness"), int32(-10),
             std::pair{int32(12), outOfRange("brightness", "min: -10, max: 100, step: 5", "12")}},
            {"exposureAuto", colorNodeType, KVR::methodID(MethodClass::ColorNode, "setExposureAuto"),
             KVR::methodID(MethodClass::ColorNode, "getExposureAuto"), int32(1),
             std::pair{int32(4), WireFailure::argument("ExposureAuto", "invalid auto exposure value")}},
            {"inputMixerLevel", audioNodeType, KVR::methodID(MethodClass::AudioNode, "setInputMixerLevel"),
             KVR::methodID(MethodClass::AudioNode, "getInputMixerLevel"), float32(0.25F),
             std::pair{float32(1.5F), outOfRange("inputMixerLevel", "min: 0.0f, max: 1.0f, step: 1", "1.5")}},
            {"mute", audioNodeType, KVR::methodID(MethodClass::AudioNode, "setMute"),
             KVR::methodID(MethodClass::AudioNode, "getMute"), boolean(true), std::nullopt},
    };
    checkSetters(cases);
}

// Read-only depends on who asks: the same query on the same node is false for the controller and
// true for the other client.
TEST_F(HandlerIntegration, ReadOnlyQueriesAnswerForTheAskingClientAndPerContextSwitchesNeedNoControl)
{
    takeControl();
    // Pairs of node type and query id; the type picks each client's own id for the node.
    const std::int32_t queries[][2] = {
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "confidenceThresholdIsReadOnly")},
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "configurationIsReadOnly")},
            {colorNodeType, KVR::methodID(MethodClass::ColorNode, "brightnessIsReadOnly")},
            {audioNodeType, KVR::methodID(MethodClass::AudioNode, "muteIsReadOnly")},
    };
    for (const auto& [type, query] : queries) {
        SCOPED_TRACE(query);
        EXPECT_EQ(first->call(query, firstNodes.at(type)).bytes(), successWith(boolean(false)));
        EXPECT_EQ(second->call(query, secondNodes.at(type)).bytes(), successWith(boolean(true)));
    }
    // Each client's own switch: set by the one without control, and not seen by the other.
    const std::int32_t setDepthMap = KVR::methodID(MethodClass::DepthNode, "setEnableDepthMap");
    const std::int32_t getDepthMap = KVR::methodID(MethodClass::DepthNode, "getEnableDepthMap");
    const WireData firstFlag = first->call(getDepthMap, firstNodes.at(depthNodeType)).bytes();
    // The size is settled before the flag is indexed: bytes 0 to 3 are the status and byte 4 is
    // the flag.
    ASSERT_EQ(firstFlag.size(), 5u);
    // The second client writes the opposite of what the first one reads. If the first reads 1, the
    // second sets 0; were the switch shared, the first would then read 0 and the last check would
    // fail. Writing an equal value would prove nothing.
    const bool flipped = firstFlag[4] == 0;
    EXPECT_EQ(second->call(setDepthMap, secondNodes.at(depthNodeType), boolean(flipped)).bytes(),
              successWith());
    EXPECT_EQ(second->call(getDepthMap, secondNodes.at(depthNodeType)).bytes(),
              successWith(boolean(flipped)));
    // Read again after the other client's write, and compared as the whole reply.
    EXPECT_EQ(first->call(getDepthMap, firstNodes.at(depthNodeType)).bytes(), firstFlag);
}

// A feature the camera lacks is refused to the controller; a client without control learns only that.
TEST_F(HandlerIntegration, AMissingFeatureIsTestedAfterControl)
{
    takeControl();
    const std::int32_t setIllumination = KVR::methodID(MethodClass::DepthNode, "setIlluminationLevel");
    // Both clients send the same 50, which a camera with the feature would take, so the two
    // answers differ by control alone.
    EXPECT_EQ(second->call(setIllumination, secondNodes.at(depthNodeType), int32(50)).failure(),
              WireFailure::of(WireFailure::unauthorizedAccessCode, controlRefusal));
    EXPECT_EQ(first->call(setIllumination, firstNodes.at(depthNodeType), int32(50)).failure(),
              WireFailure::of(WireFailure::notSupportedCode,
                              "IlluminationLevel is not supported by this device"));
}

// A camera with the illumination feature: its level has a range of its own.
class IlluminationCamera : public HandlerIntegration
{
protected:
    // The constructor that takes a list of functions is inherited through HandlerIntegration from
    // KitClients. kitCamera must be static, as it is called before the base object exists.
    IlluminationCamera()
        : HandlerIntegration(cameraFunctions(kitCamera("illumination")))
    {}

    // The loop variable is a reference, so what is returned refers to the table's own element and
    // stays valid after the call.
    static const KitCamera& kitCamera(std::string_view name)
    {
        for (const KitCamera& camera : kitCameras) {
            if (camera.name == name)
                return camera;
        }
        // A name that is not in the table stops the test here, rather than letting it run on a
        // camera without the feature.
        throw std::invalid_argument("no kit camera named " + std::string(name));
    }
};

TEST_F(IlluminationCamera, TheLevelIsRefusedOutsideOneToAHundredAfterControl)
{
    takeControl();
    const std::int32_t setter = KVR::methodID(MethodClass::DepthNode, "setIlluminationLevel");
    const std::int32_t getter = KVR::methodID(MethodClass::DepthNode, "getIlluminationLevel");
    // Both ends are pinned from each side: 0 is refused and 1 taken, 100 taken and 101 refused.
    const SetterCase cases[] = {
            {"below", depthNodeType, setter, getter, int32(1),
             std::pair{int32(0), outOfRange("illuminationLevel", "min: 1, max: 100, step: 1", "0")}},
            {"above", depthNodeType, setter, getter, int32(100),
             std::pair{int32(101), outOfRange("illuminationLevel", "min: 1, max: 100, step: 1", "101")}},
            {"negative", depthNodeType, setter, getter, int32(50),
             std::pair{int32(-1), outOfRange("illuminationLevel", "min: 1, max: 100, step: 1", "-1")}},
    };
    checkSetters(cases);
}

// Non-finite values of the float setters: refused by the node as out of range, the stored value kept.
TEST_F(HandlerIntegration, FloatSettersRefuseNaNAndInfinities)
{
    // Control is needed first; without it the answers would be control refusals and the range test
    // would not be reached.
    takeControl();
    struct FloatSetter
    {
        const char* parameter;
        std::int32_t nodeType;
        std::int32_t setter;
        std::int32_t getter;
    };
    const FloatSetter setters[] = {
            {"filter3Parameter1", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter3Parameter1"),
             KVR::methodID(MethodClass::DepthNode, "getFilter3Parameter1")},
            {"filter3Parameter2", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter3Parameter2"),
             KVR::methodID(MethodClass::DepthNode, "getFilter3Parameter2")},
            {"filter9Parameter2", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter9Parameter2"),
             KVR::methodID(MethodClass::DepthNode, "getFilter9Parameter2")},
            {"filter9Parameter3", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter9Parameter3"),
             KVR::methodID(MethodClass::DepthNode, "getFilter9Parameter3")},
            {"filter9Parameter4", depthNodeType,
             KVR::methodID(MethodClass::DepthNode, "setFilter9Parameter4"),
             KVR::methodID(MethodClass::DepthNode, "getFilter9Parameter4")},
            {"inputMixerLevel", audioNodeType, KVR::methodID(MethodClass::AudioNode, "setInputMixerLevel"),
             KVR::methodID(MethodClass::AudioNode, "getInputMixerLevel")},
    };
    // NaN is the hard one: each ordered comparison with it is false, so a test written as "below
    // min or above max" lets it through, while the same test catches both infinities.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (const FloatSetter& s : setters) {
        const std::int32_t node = firstNodes.at(s.nodeType);
        // Read once per setter and used for the three values, since each refusal has to leave it
        // as it was.
        const WireData before = first->call(s.getter, node).bytes();
        for (const float value : values) {
            SCOPED_TRACE(std::string(s.parameter) + " " + std::to_string(value));
            // The failure is compared field by field and not as a whole, so the bounds and the
            // printed form of a non-finite value are left open.
            const WireFailure failure = first->call(s.setter, node, float32(value)).failure();
            EXPECT_EQ(failure.code, WireFailure::argumentCode);
            EXPECT_EQ(failure.parameter, s.parameter);
            const std::string prefix = "argument \"" + std::string(s.parameter) + "\": out of range (min: ";
            // rfind with position 0 can match only at the start: it gives 0 when the message
            // begins with the prefix and npos otherwise.
            EXPECT_EQ(failure.message.rfind(prefix, 0), 0u) << failure.message;
            // Compared as bytes, which also works if a NaN had been stored; as floats, a NaN would
            // not even equal itself.
            EXPECT_EQ(first->call(s.getter, node).bytes(), before);
        }
    }
}

TEST_F(HandlerIntegration, AControlRequestThatCannotWaitTimesOutWhileTheOtherClientHoldsControl)
{
    takeControl();
    const std::int32_t depth = secondNodes.at(depthNodeType);
    const WireFailure timedOut = WireFailure::of(WireFailure::timeoutCode, "timeout");
    // With 0 the request does not wait; with 50 it may wait that long. Both end in the same
    // time-out failure while the first client holds on.
    EXPECT_EQ(requestControl(*second, depth, 0).failure(), timedOut);
    EXPECT_EQ(requestControl(*second, depth, 50).failure(), timedOut);
    // Control is not counted: the holder asking again gets an argument failure, neither a success
    // nor a time-out.
    EXPECT_EQ(requestControl(*first, firstNodes.at(depthNodeType), 0).failure(),
              WireFailure::argument("node", "context already has control over the node"));
    // No time-out below -1 is read as a wait.
    for (const std::int32_t refused : {-2, INT32_MIN}) {
        // The two values are the ends of the refused range: -2 lies just below the -1 that means
        // no limit, and INT32_MIN is the lowest there is.
        EXPECT_EQ(requestControl(*second, depth, refused).failure(),
                  WireFailure::argument("timeout", "a time-out is -1 (no limit) or 0 ms and more"));
    }
    // Released, the node is free at once.
    EXPECT_EQ(releaseControl(*first, firstNodes.at(depthNodeType)).bytes(), successWith());
    // The time-out of 0 is the point: control must be free by the time the release has been
    // answered, as this request does not wait for it.
    EXPECT_EQ(requestControl(*second, depth, 0).bytes(), successWith());
}

// The whole camera unplugged through the kit while both clients hold its nodes, the first with control.
TEST_F(HandlerIntegration, AnUnpluggedNodeAnswersGoneToGettersAndSettersAndReadOnlyToQueries)
{
    takeControl();
    const std::int32_t isReadOnly = KVR::methodID(MethodClass::DepthNode, "confidenceThresholdIsReadOnly");
    // The starting point for the queries below: the controller gets false while the node is there,
    // so a later true comes from the removal.
    ASSERT_EQ(first->call(isReadOnly, firstNodes.at(depthNodeType)).bytes(), successWith(boolean(false)));
    // Looked up while the camera is still plugged in, so the last check can ask through an id that
    // the client already has.
    const std::int32_t device = devices(*first).at(0).id;
    for (const CameraFunction& function : cameraFunctions(mainCamera))
        ASSERT_TRUE(FakeEnumerator::remove(function, 20s));

    struct Request
    {
        std::int32_t nodeType;
        std::int32_t method;
        WireBytes arguments;
    };
    // The threshold of -1 is in the list on purpose: it is out of range, and the answer must still
    // be that the node is gone. getEnableDepthMap shows that a per-client switch, which needs no
    // control, fails in the same way.
    const Request failing[] = {
            {depthNodeType, KVR::methodID(MethodClass::Node, "getVID"), {}},
            {colorNodeType, KVR::methodID(MethodClass::Node, "getVID"), {}},
            {audioNodeType, KVR::methodID(MethodClass::Node, "getVID"), {}},
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "getConfidenceThreshold"), {}},
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "getEnableDepthMap"), {}},
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "setConfidenceThreshold"), int32(200)},
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "setConfidenceThreshold"), int32(-1)},
            {colorNodeType, KVR::methodID(MethodClass::ColorNode, "getBrightness"), {}},
            {colorNodeType, KVR::methodID(MethodClass::ColorNode, "setBrightness"), int32(55)},
            {audioNodeType, KVR::methodID(MethodClass::AudioNode, "getMute"), {}},
            {audioNodeType, KVR::methodID(MethodClass::AudioNode, "setInputMixerLevel"), float32(0.5F)},
    };
    // These succeed with true instead of failing, even for the two map switches, which a client
    // can otherwise set without control.
    const Request queries[] = {
            {depthNodeType, isReadOnly, {}},
            {depthNodeType, KVR::methodID(MethodClass::DepthNode, "enableDepthMapIsReadOnly"), {}},
            {colorNodeType, KVR::methodID(MethodClass::ColorNode, "brightnessIsReadOnly"), {}},
            {colorNodeType, KVR::methodID(MethodClass::ColorNode, "enableColorMapIsReadOnly"), {}},
            {audioNodeType, KVR::methodID(MethodClass::AudioNode, "muteIsReadOnly"), {}},
    };
    // Gone comes before control: the controller and the other client get the same answers.
    for (const auto& [client, nodes] :
         {std::pair{first.get(), &firstNodes}, std::pair{second.get(), &secondNodes}}) {
        // The pairs hold pointers, so neither a client nor a map is copied, and each client is
        // matched with the ids of its own connection.
        SCOPED_TRACE(client == first.get() ? "controller" : "other client");
        for (const Request& request : failing) {
            SCOPED_TRACE(request.method);
            EXPECT_EQ(client->call(request.method, nodes->at(request.nodeType), request.arguments).failure(),
                      gone);
        }
        for (const Request& request : queries) {
            SCOPED_TRACE(request.method);
            EXPECT_EQ(client->call(request.method, nodes->at(request.nodeType)).bytes(),
                      successWith(boolean(true)));
        }
    }
    // Control is requested from the context with the node as an argument, so the failure is about
    // the argument "node" and not the invalid operation that the node itself answers.
    EXPECT_EQ(requestControl(*second, secondNodes.at(depthNodeType), 0).failure(),
              WireFailure::argument("node", "node is removed"));
    // The device object outlives the unplugging as the nodes do, and refuses with a text of its
    // own.
    EXPECT_EQ(first->call(KVR::methodID(MethodClass::Device, "_p_getSerialNumber"), device).failure(),
              WireFailure::of(WireFailure::invalidOperationCode, "The device no longer exists"));
}

// Two cameras: the main one and the bare one.
class DeviceList : public KitClients
{
protected:
    // The lambda is called on the spot, because the base needs the joined list before this object
    // has a body to build it in. The order is kept: functions of camera 0, then those of camera 1.
    DeviceList()
        : KitClients([] {
            std::vector<CameraFunction> functions = cameraFunctions(kitCameras[0]);
            for (const CameraFunction& function : cameraFunctions(kitCameras[1]))
                functions.push_back(function);
            return functions;
        }())
    {}
};

// Each listed reference carries one count for the client, which acquiring for a handle and giving the
// transit count back leaves at one per handle: asked twice, two releases end the client's hold, a third is
// refused and the id names nothing any more.
TEST_F(DeviceList, ListsTheSameIdsTwiceAndEachCountComesBackToOne)
{
    const std::int32_t getDevices = KVR::methodID(MethodClass::Context, "_p_getDevices");
    const std::int32_t getModel = KVR::methodID(MethodClass::Device, "getModel");
    WireReply firstAsk = first->callContext(getDevices);
    ASSERT_TRUE(firstAsk.succeeded());
    const std::vector<WireObject> listed = firstAsk.objects();
    // Nothing may be left over after the list, so the reply holds the two references and no more.
    EXPECT_EQ(firstAsk.left(), 0u);
    ASSERT_EQ(listed.size(), 2u);
    // Both entries are devices and so share a type id; what tells them apart is the object id.
    EXPECT_EQ(listed[0].typeID, listed[1].typeID);
    EXPECT_NE(listed[0].id, listed[1].id);
    for (const WireObject& device : listed)
        first->adopt(device);
    // The client's count per device goes 1 when listed, 2 when acquired, 1 when the transit count
    // is given back. This second round takes it through 2 and 3 back to 2, which the releases
    // below use up.
    WireReply secondAsk = first->callContext(getDevices);
    ASSERT_TRUE(secondAsk.succeeded());
    EXPECT_EQ(secondAsk.objects(), listed);
    for (const WireObject& device : listed)
        first->adopt(device);

    // Each device's nodes: depth, colour and audio, the same ids asked twice.
    const std::int32_t getNodes = KVR::methodID(MethodClass::Device, "_p_getNodes");
    for (const WireObject& device : listed) {
        WireReply nodes = first->call(getNodes, device.id);
        ASSERT_TRUE(nodes.succeeded());
        const std::vector<WireObject> once = nodes.objects();
        // Checked before the three entries are indexed. Their order is fixed as well: depth,
        // colour, audio.
        ASSERT_EQ(once.size(), 3u);
        EXPECT_EQ(once[0].typeID, depthNodeType);
        EXPECT_EQ(once[1].typeID, colorNodeType);
        EXPECT_EQ(once[2].typeID, audioNodeType);
        EXPECT_EQ(first->call(getNodes, device.id).objects(), once);
    }

    // In the order in which the fixture plugged the cameras in, so the loop also checks that the
    // device list keeps that order.
    const std::int32_t models[] = {kitCameras[0].model, kitCameras[1].model};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        const std::int32_t id = listed[i].id;
        EXPECT_EQ(first->call(getModel, id).bytes(), successWith(int32(models[i])));
        EXPECT_TRUE(first->release(id).done());
        // Still answered after the first of two releases: the count is down from 2 to 1 and the id
        // remains valid.
        EXPECT_EQ(first->call(getModel, id).bytes(), successWith(int32(models[i])));
        EXPECT_TRUE(first->release(id).done());
        // The count is already 0, so the release itself is refused, with status 1 and the same
        // message that a call on an unknown id gets.
        const BookkeepingAnswer refused = first->release(id);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.message, "argument \"this\": invalid object ID");
        EXPECT_EQ(first->call(getModel, id).failure(), WireFailure::argument("this", "invalid object ID"));
    }
    // The other client's registry is its own.
    EXPECT_EQ(devices(*second).size(), 2u);
}

// The audio node streams to the first client, which takes one sample object from a notification the way a
// client program does, reads it, and lets it go.
class SampleObjects : public HandlerIntegration
{
protected:
    // The script is set in the constructor, which runs before SetUp, so it is in place when the
    // clients look up their nodes. The rate of 48000 and the 2 channels are what the test reads
    // back from the sample.
    SampleObjects()
    {
        FrameSourceScript frames;
        frames.content = pcmStream(48000, 2);
        ScriptedFrameSource::set(IMPL_TYPE_AUDIO_DEVICE, frames);
    }
    // The script is set through a static call and does not belong to this object; without the
    // clear it would stay for the tests that follow.
    ~SampleObjects() override { ScriptedFrameSource::clear(); }

    // The sample reference of the first NewSampleReceived2 notification the pump took.
    std::optional<WireObject> firstSample()
    {
        for (const WireData& payload : first->notifications()) {
            // A new reader for each payload starts at its first byte, so the search can be
            // repeated from the beginning while the test polls.
            WireReader notification(payload);
            if (notification.i32() != AudioNodeEvents::NewSampleReceived2Event::eventID)
                continue;
            // A flag and another object stand before the sample's reference. Both are read and
            // dropped just to move the reader on, so these reads must keep their order.
            notification.flag();
            notification.object();
            return notification.object();
        }
        // Empty means that none has come yet, and the caller asks again.
        return std::nullopt;
    }

    // Whether the pump took the notice that the object of an id died.
    bool toldRemoved(std::int32_t id)
    {
        for (const WireData& payload : first->notifications()) {
            WireReader notification(payload);
            // The order of the conditions matters, since each i32() moves the reader on. The size
            // is tested first, so that two four-byte integers are known to be there; the first is
            // the kind of notice and the second the object's id.
            if (notification.left() == 8 && notification.i32() == WireClient::objectRemovedNotification &&
                notification.i32() == id)
                return true;
        }
        return false;
    }
};

// Control is not taken here: registering, starting and stopping the node work without it.
TEST_F(SampleObjects, AReleasedSampleObjectLeavesTheRegistry)
{
    const std::int32_t audio = firstNodes.at(audioNodeType);
    // The pump starts before the event is enabled and the context runs, so it is already taking
    // notifications when the first sample arrives.
    first->startPump();
    ASSERT_TRUE(first->enableEvent(AudioNodeEvents::NewSampleReceived2Event::eventID, audio, true).done());
    ASSERT_TRUE(first->setRunning(true).done());
    ASSERT_EQ(first->callContext(KVR::methodID(MethodClass::Context, "registerNode"), int32(audio)).bytes(),
              successWith());
    ASSERT_EQ(first->callContext(KVR::methodID(MethodClass::Context, "startNodes")).bytes(), successWith());
    ASSERT_TRUE(eventually([&] { return firstSample().has_value(); }));
    // Stopped as soon as one sample is there; the sample object stays usable after the nodes have
    // stopped.
    EXPECT_EQ(first->callContext(KVR::methodID(MethodClass::Context, "stopNodes")).bytes(), successWith());

    const WireObject sample = *firstSample();
    // Acquires a count for the client's handle and gives the transit count back, which leaves one,
    // so the single release below is the last.
    first->adopt(sample);
    const std::int32_t getConfiguration =
            KVR::methodID(MethodClass::AudioSampleData, "getCaptureConfiguration");
    // Three integers after the status: 2 channels, 16, and a rate of 48000, the rate and channels
    // matching the fixture's script.
    EXPECT_EQ(first->call(getConfiguration, sample.id).bytes(), successWith(int32(2).i32(16).i32(48000)));
    // Checked while the client still holds its count, so that the notice awaited below can be put
    // down to the release.
    EXPECT_FALSE(toldRemoved(sample.id));
    EXPECT_TRUE(first->release(sample.id).done());
    // The notice arrives through the pump and not in the release's own reply, so it has to be
    // waited for.
    EXPECT_TRUE(eventually([&] { return toldRemoved(sample.id); }));
    EXPECT_EQ(first->call(getConfiguration, sample.id).failure(),
              WireFailure::argument("this", "invalid object ID"));
    // The id cannot be brought back either: acquiring it is refused just as a call on it is.
    EXPECT_EQ(first->acquire(sample.id).message, "argument \"this\": invalid object ID");
}

} // namespace
} // namespace Kestravion::Test
