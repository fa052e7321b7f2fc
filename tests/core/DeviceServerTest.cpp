// Tests of the device server over the kit's descriptors: which node server each camera function gets, the
// open attempts, the camera's properties, device control with its time-outs and the controller's death,
// video sync, the colour configuration, and the release of everything on unplug.
#include "core/devices/DeviceServer.h"
#include "core/DeviceTestNode.h"
#include "core/context/ContextServer.h"
#include "core/nodes/UnsupportedNode.h"
#include "foundation/counting/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <Kestravion/Exception.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

// These index the list cameraFunctions returns. They also serve as an index for made() wherever
// the functions are added in this order, since made() counts by order of making. A camera whose
// colour function is added first would have it at made(0).
constexpr std::size_t depthFunction = 0;
constexpr std::size_t colourFunction = 1;
constexpr std::size_t audioFunction = 2;

// The event an enumerator posts for a function of a kit camera: ids, paths, serial and the camera's model.
Core::NodeEvent eventOf(const CameraFunction& function, int model)
{
    // The node type is not set here: addNode writes it into the event it is given. The tests
    // therefore keep the event in a variable when they want to read the type back.
    Core::NodeEvent event(nullptr);
    event.hardwareIds = function.ids;
    event.devicePath = function.devicePath;
    event.parentPath = function.parentPath;
    event.serialNumber = function.serialNumber;
    event.model = model;
    return event;
}

// Without the serial, the camera's serial number has to come from somewhere other than the event,
// which is what the SerialNumbers cases use it for.
Core::NodeEvent eventOf(const KitCamera& camera, std::size_t function, bool withSerial = true)
{
    return eventOf(cameraFunctions(camera, withSerial)[function], camera.model);
}

// Turns the outcome of a call into text, so that one comparison checks both that it failed and
// why. A call that succeeds gives "no failure", which shows up in the mismatch. An exception that
// does not derive from Exception is not caught here and fails the test by itself.
template <typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const Exception& failure) {
        return failure.getMessage();
    }
    return "no failure";
}

// The cases of the tables below print as their names.
template <typename Case>
requires requires(const Case& value)
{
    // Limits the template to types with a name member; other types keep GoogleTest's own printing.
    value.name;
}
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// case structs. Moved elsewhere, it would still compile but the cases would print as raw bytes.
void PrintTo(const Case& value, std::ostream* out)
{
    *out << value.name;
}

// Drives a device server directly, without manager or enumerator: the tests hand it events through
// addNode and removeNode, and dispose stands for the unplug. Nodes come from the scripted makers,
// so a test sets makers.script before the step that is to fail and reads the counts from made()
// afterwards.
class DeviceServerTest : public CameraKitTest
{
protected:
    // Runs before the members are destroyed, so the device gives up its nodes while the contexts
    // and makers still exist. Several tests have disposed the device already, so dispose has to
    // accept a second call.
    ~DeviceServerTest() override { device->dispose(); }

    // Adds the functions of the camera, in order; the nodes made, one per function.
    void addCamera(const KitCamera& camera = mainCamera, std::vector<std::size_t> functions = {0, 1, 2})
    {
        // The order of this list decides the made() indices. Adding {0} first and {1, 2} in a
        // later call gives the same indices as adding all three at once.
        for (std::size_t function : functions) {
            Core::NodeEvent event = eventOf(camera, function);
            device->addNode(event);
        }
    }

    // Counts only the nodes the makers built; an UnsupportedNode is made by the device and never
    // appears here. The at() turns an index beyond them into an exception instead of undefined
    // behaviour. Tests also use it for nodes the device has already removed.
    DeviceTestNode& made(std::size_t index) { return *makers.made().at(index); }

    DeviceTestMakers makers;
    // Members are destroyed in reverse order: the two contexts, then the device, then the makers.
    // Keep the makers declared before the device, so that they outlast it.
    Utils::SmartPtr<Core::DeviceServer> device = Utils::makeCounted<Core::DeviceServer>();
    Core::ContextServer first;
    Core::ContextServer second;
};

// What node server a function gets, and the node type its event carries afterwards.
struct KindCase
{
    const char* name;
    HardwareIDs ids;
    // 1 is depth, 2 colour, 3 audio and 4 unsupported, as the table below pairs them.
    int nodeType;
    bool testNode; // the maker's node, else an UnsupportedNode "Unsupported Hardware IDs"
};

class NodeKinds : public DeviceServerTest, public testing::WithParamInterface<KindCase>
{};

TEST_P(NodeKinds, EachFunctionGetsTheNodeServerOfItsKind)
{
    const KindCase& kind = GetParam();
    // Paths, serial and model are the same for all the cases, so only the hardware ids can account
    // for a different node.
    Core::NodeEvent event = eventOf(CameraFunction{kind.ids, "/dev/function", "/dev/bus/usb/001/002", ""}, 2);
    device->addNode(event);

    const auto nodes = device->getNodeServers();
    ASSERT_EQ(nodes.size(), 1U);
    EXPECT_EQ(event.nodeType, kind.nodeType);
    EXPECT_EQ(nodes[0]->getNodeType(), kind.nodeType);
    // Tells the two ways to a node apart: the maker ran once for a known kind, and was not called
    // at all for the ids that end in an UnsupportedNode.
    EXPECT_EQ(makers.madeCount(), kind.testNode ? 1 : 0);
    if (!kind.testNode) {
        auto* unsupported = dynamic_cast<Core::UnsupportedNode*>(nodes[0].get());
        ASSERT_NE(unsupported, nullptr);
        EXPECT_EQ(unsupported->_p_getReason(nullptr), "Unsupported Hardware IDs");
    }
}

INSTANTIATE_TEST_SUITE_P(
        DeviceServer, NodeKinds,
        testing::Values(KindCase{"depth", kitFunction(mainCamera, kitDepthInterface), 1, true},
                        KindCase{"colour", kitFunction(mainCamera, kitColorInterface), 2, true},
                        KindCase{"audio", kitFunction(mainCamera, kitAudioInterface), 3, true},
                        KindCase{"unsupportedRevision", {kitVendor, kitUnsupportedProduct, 7, 0}, 4, false},
                        KindCase{"noDescriptorAtAll", {0x1234, 0x5678, 1, 0}, 4, false}),
        [](const auto& info) { return std::string(info.param.name); });

// The open attempts: each entry fails one attempt in turn.
struct OpenCase
{
    const char* name;
    // Attempt n runs entry n, and an attempt past the end of the list succeeds. With two entries
    // the third open works; with three, every attempt the device makes fails.
    std::vector<std::function<void()>> failures;
    int opens;
    // Each failed open is followed by a close, the successful one is not. So "twoFailures" has 3
    // opens but 2 closes, since the node stays open after the third, while "threeFailures" has 3
    // of both.
    int closes;
    const char* reason; // null: the node is kept
};

class OpenAttempts : public DeviceServerTest, public testing::WithParamInterface<OpenCase>
{};

TEST_P(OpenAttempts, AreThreeButAConfigurationFailureIsNotRetried)
{
    const OpenCase& open = GetParam();
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    makers.script.openFailures = open.failures;
    Core::NodeEvent event = eventOf(mainCamera, depthFunction);
    device->addNode(event);

    // Still one node after three attempts: a retry opens the same node server again and does not
    // ask the maker for a new one.
    ASSERT_EQ(makers.madeCount(), 1);
    EXPECT_EQ(made(0).opens(), open.opens);
    EXPECT_EQ(made(0).closes(), open.closes);
    // A failed open does not make addNode throw. The function still gets one entry in the device,
    // either the opened node or an UnsupportedNode that carries the reason.
    const auto nodes = device->getNodeServers();
    ASSERT_EQ(nodes.size(), 1U);
    if (!open.reason) {
        EXPECT_EQ(nodes[0].get(), &made(0));
        EXPECT_EQ(event.nodeType, 1);
        return;
    }
    auto* unsupported = dynamic_cast<Core::UnsupportedNode*>(nodes[0].get());
    ASSERT_NE(unsupported, nullptr);
    // The reason is the message of the last failure: "c" after the failures a, b and c.
    EXPECT_EQ(unsupported->_p_getReason(nullptr), open.reason);
    EXPECT_EQ(event.nodeType, 4);
    EXPECT_TRUE(log.contains("ERROR:", std::string("cannot add node: ") + open.reason));
}

// The lambda keeps the pointer, not a copy of the text, so the message must outlive the case.
// String literals do.
std::function<void()> ioFailure(const char* message)
{
    return [message] { throw PIOException::create(message); };
}

// The I/O failures are the ones tried again. A configuration failure and an exception from outside
// the library's own hierarchy each end after a single open and close, but their text still reaches
// the UnsupportedNode.
INSTANTIATE_TEST_SUITE_P(
        DeviceServer, OpenAttempts,
        testing::Values(OpenCase{"configuration",
                                 {[] { throw PConfigurationException::create("no such mode"); }},
                                 1,
                                 1,
                                 "no such mode"},
                        OpenCase{
                                "threeFailures", {ioFailure("a"), ioFailure("b"), ioFailure("c")}, 3, 3, "c"},
                        OpenCase{"twoFailures", {ioFailure("a"), ioFailure("b")}, 3, 2, nullptr},
                        OpenCase{"foreign",
                                 {[] { throw std::runtime_error("plug-in broke"); }},
                                 1,
                                 1,
                                 "plug-in broke"}),
        [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceServerTest, ANodeServerThatCannotBeBuiltAddsNothing)
{
    // A failure while the node server is being made leaves addNode as an exception, unlike a
    // failure to open it, which ends in an UnsupportedNode. The caller has to handle it, and the
    // device must be as empty as before.
    makers.script.makeFailure = [] { throw PIOException::create("out of handles"); };
    Core::NodeEvent event = eventOf(mainCamera, depthFunction);
    EXPECT_EQ(failureOf([&] { device->addNode(event); }), "out of handles");
    EXPECT_FALSE(device->hasNodes());

    // Cleared so that the second failure can only come from the empty colour maker below.
    makers.script.makeFailure = nullptr;
    // An empty maker for node type 2, the colour type. The descriptor is still found, so the
    // result is an exception and not the UnsupportedNode that unknown ids give.
    Core::ScopedNodeServerMaker noColourServer(2, {});
    Core::NodeEvent colour = eventOf(mainCamera, colourFunction);
    EXPECT_THROW(device->addNode(colour), NotSupportedException);
    EXPECT_FALSE(device->hasNodes());
}

struct SerialCase
{
    const char* name;
    std::size_t function;
    bool eventSerial;
    const char* serialNumber;
};

class SerialNumbers : public DeviceServerTest, public testing::WithParamInterface<SerialCase>
{};

// The serial in a depth function's event wins. If that event has none, the depth node is asked and
// answers "NODESERIAL". A colour function does not supply one even when its event carries it, so a
// device with only that node answers with an empty string.
TEST_P(SerialNumbers, ComeFromTheUsbStringElseTheDepthNode)
{
    const SerialCase& serial = GetParam();
    Core::NodeEvent event = eventOf(mainCamera, serial.function, serial.eventSerial);
    device->addNode(event);
    EXPECT_EQ(device->_p_getSerialNumber(), serial.serialNumber);
}

INSTANTIATE_TEST_SUITE_P(DeviceServer, SerialNumbers,
                         testing::Values(SerialCase{"usbString", depthFunction, true, "KIT0"},
                                         SerialCase{"depthNode", depthFunction, false, "NODESERIAL"},
                                         SerialCase{"notFromColour", colourFunction, true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceServerTest, TheFirstEventNamesTheCameraAndLaterOnesDoNotRenameIt)
{
    addCamera(mainCamera, {depthFunction});
    // An event of another camera, with its own parent path and model. The device takes the node
    // all the same, so sorting events by camera is up to the caller.
    Core::NodeEvent other = eventOf(kitCameras[1], colourFunction);
    device->addNode(other);

    EXPECT_EQ(device->getModel(), mainCamera.model);
    EXPECT_EQ(device->getDevicePath(), cameraFunctions(mainCamera)[0].parentPath);
    // The capabilities follow the device descriptor of the last function added.
    EXPECT_EQ(device->getCapabilities(), static_cast<std::int32_t>(kitCameras[1].deviceCapabilities));
    EXPECT_EQ(device->_p_getNodes().size(), 2U);
}

TEST_F(DeviceServerTest, RemovalFindsTheNodeByItsPathAndClosesIt)
{
    addCamera();
    // Everything but the device path matches the depth node that is present. A lookup by ids or
    // serial would remove that node here; a path nobody has must change nothing and raise nothing.
    Core::NodeEvent unknown = eventOf(mainCamera, depthFunction);
    unknown.devicePath = "/dev/video99";
    device->removeNode(unknown);
    EXPECT_EQ(device->getNodeServers().size(), 3U);

    device->removeNode(eventOf(mainCamera, colourFunction));
    const auto nodes = device->getNodeServers();
    ASSERT_EQ(nodes.size(), 2U);
    EXPECT_EQ(made(1).closes(), 1);
    // The node object still exists, as the test goes on using it; only its membership in the
    // device has ended.
    EXPECT_FALSE(device->containsNode(&made(1)));
    // An unplugged node cannot be opened again.
    EXPECT_THROW(made(1).NodeServer::open(), InvalidOperationException);
}

TEST_F(DeviceServerTest, ADisposedDeviceAnswersThatItNoLongerExists)
{
    addCamera();
    device->dispose();

    // Calls that read the camera's state must fail with this one message after dispose, so a
    // client that kept the device learns that it is gone instead of reading stale values.
    const std::vector<std::function<void()>> getters = {
            [&] { device->_p_getSerialNumber(); },   [&] { device->getModel(); },
            [&] { device->getCapabilities(); },      [&] { device->getTofControllerVersion(); },
            [&] { device->getUsbBackendVersion(); }, [&] { device->getOverheating(); },
            [&] { device->getOverheated(); },        [&] { device->_p_getNodes(); }};
    for (const auto& getter : getters)
        EXPECT_EQ(failureOf(getter), "The device no longer exists");
    // The exception to the rule: the stereo parameters can still be asked for without nodes and
    // without a failure.
    EXPECT_NO_THROW(device->getStereoCameraParameters());
    // A substring only, because this failure surrounds the sentence with more text than the
    // getters' message.
    EXPECT_THAT(failureOf([&] { device->requestControl(&first, 0); }), HasSubstr("device no longer exists"));
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(made(index).closes(), 1);
}

// Control requested while another context holds the camera: 0 and 100 ms time out, -1 waits for the
// release.
class ControlTimeOuts : public DeviceServerTest, public testing::WithParamInterface<int>
{};

TEST_P(ControlTimeOuts, EndAtTheDeadlineOrWaitForTheRelease)
{
    const int timeoutMs = GetParam();
    addCamera();
    // A time-out of 0 means no waiting, not certain failure: on a free device the request is
    // granted at once.
    device->requestControl(&first, 0);
    // Runs on its own thread, since with -1 the call returns only after the release that this
    // thread performs.
    auto request = std::async(std::launch::async, [&] { device->requestControl(&second, timeoutMs); });
    if (timeoutMs >= 0) {
        ASSERT_EQ(request.wait_for(20s), std::future_status::ready);
        // The future carries the exception over from the other thread; get() throws it again here.
        EXPECT_THROW(request.get(), TimeoutException);
        EXPECT_EQ(device->getController(), &first);
        return;
    }
    // Still pending after 100 ms, so the request is waiting and was neither refused nor granted
    // beside the first holder.
    EXPECT_EQ(request.wait_for(100ms), std::future_status::timeout);
    device->releaseControl(&first);
    ASSERT_EQ(request.wait_for(20s), std::future_status::ready);
    request.get();
    EXPECT_EQ(device->getController(), &second);
    // Control over the device includes each of its nodes, so the hand-over has to reach all three.
    for (int index = 0; index < 3; ++index)
        EXPECT_TRUE(made(index).isControlledBy(&second));
    device->releaseControl(&second);
}

// The names are built by hand because GoogleTest does not accept a minus sign in a test name: -1
// becomes "noLimit" and 100 becomes "100ms".
INSTANTIATE_TEST_SUITE_P(DeviceServer, ControlTimeOuts, testing::Values(0, 100, -1), [](const auto& info) {
    return info.param < 0 ? std::string("noLimit") : std::to_string(info.param) + "ms";
});

TEST_F(DeviceServerTest, TheDeathOfTheControllerHandsTheCameraToAWaitingRequest)
{
    addCamera();
    // Counted, unlike the fixture's contexts, so that the test can end its life by dropping the
    // reference.
    auto dying = Utils::makeCounted<Core::ContextServer>();
    device->requestControl(dying.get(), 0);
    ASSERT_TRUE(made(0).isControlledBy(dying.get()));
    auto request = std::async(std::launch::async, [&] { device->requestControl(&second, -1); });
    EXPECT_EQ(request.wait_for(50ms), std::future_status::timeout);

    // Gives back the only reference the test has. The camera becomes free by this alone, so being
    // the controller does not keep a context alive.
    dying = {};
    ASSERT_EQ(request.wait_for(20s), std::future_status::ready);
    request.get();
    EXPECT_EQ(device->getController(), &second);
    EXPECT_TRUE(made(0).isControlledBy(&second));
    device->releaseControl(&second);
}

// The middle node held: the request takes the first, times out on the second and gives the first back,
// leaving the time-out as the one line in the log (no refused release of a node it never had).
TEST_F(DeviceServerTest, TheTimeOutCoversTheNodesAndATimedOutRequestKeepsNothing)
{
    addCamera();
    // Taken on the node itself: the device has no controller, so the request below gets past the
    // device and is stopped by a node.
    made(1).requestControl(&first, 0);
    // Started after the set-up, so the exact comparison below sees only the lines of the timed-out
    // request.
    WarningLog log;
    EXPECT_THROW(device->requestControl(&second, 100), TimeoutException);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"\"Kestravion::TimeoutException\" thrown"});
    EXPECT_EQ(device->getController(), nullptr);
    EXPECT_FALSE(made(0).isControlledBy(&second));
    EXPECT_TRUE(made(1).isControlledBy(&first));
    made(1).releaseControl(&first);
}

// The ways the device's control ends while another request waits for the device: a release, the roll-back
// of a request that timed out on a node a third context holds, and the controller's death. The waiter,
// woken, must find the device's nodes free: as the ending gives back its first node, the waiter has not
// been granted the device (it gets it once every node is back), and afterwards it holds the device with
// every node, and the former holder nothing.
struct ControlEnd
{
    const char* name;
    bool rollBack; // else the holder holds the device until end
    // Takes the holder by reference so that a case can empty it, which is how the controller's
    // death is brought about.
    std::function<void(Utils::SmartPtr<Core::ContextServer>& holder, Core::DeviceServer& device)> end;
};

class ControlEnds : public DeviceServerTest, public testing::WithParamInterface<ControlEnd>
{};

TEST_P(ControlEnds, WakeTheWaiterOnlyOnceTheNodesAreFree)
{
    addCamera();
    auto holder = Utils::makeCounted<Core::ContextServer>();
    // Kept for comparing addresses only. In the ControllerDeath case the context is gone after
    // end, so it must not be dereferenced from then on.
    Core::ContextServer* const ending = holder.get();
    Core::ContextServer third;
    std::future<void> holderRequest;
    // The third context holds the last node, so the holder's request gets the device and nodes 0
    // and 1 and then waits on node 2. Seeing node 1 taken proves that it has got that far. The
    // 2000 ms leave time to queue the waiter before the deadline starts the roll-back.
    if (GetParam().rollBack) {
        made(2).requestControl(&third, 0);
        holderRequest = std::async(std::launch::async, [&] { device->requestControl(ending, 2000); });
        ASSERT_TRUE(eventually([&] { return made(1).isControlledBy(ending); }));
    } else {
        device->requestControl(ending, 0);
    }
    bool grantedBeforeTheNodesWereBack = false;
    std::atomic<bool> looked{false};
    // Called as a node is given back at the end of the device's control. Only the first call for
    // the ending context counts: at that moment the other nodes are still held, so a waiter that
    // already has the device was woken too early. Holding up the ending for 200 ms gives such a
    // waiter time to show itself.
    makers.script.deviceControlEnding = [&](Core::ContextServer* context) {
        if (context != ending || looked.exchange(true))
            return;
        grantedBeforeTheNodesWereBack = within(200ms, [&] { return device->getController() == &second; });
    };
    auto waiter = std::async(std::launch::async, [&] { device->requestControl(&second, -1); });
    // The ending may start only once the waiter is queued; otherwise it would simply find a free
    // device and the order of waking would go untested. The holder's own pending request is not
    // counted, as it already has the device.
    ASSERT_TRUE(eventually([&] { return device->getWaitingControlRequests() == 1; }));

    GetParam().end(holder, *device);
    if (GetParam().rollBack) {
        ASSERT_EQ(holderRequest.wait_for(20s), std::future_status::ready);
        EXPECT_THROW(holderRequest.get(), TimeoutException);
        // The waiter now has the device but is itself waiting for node 2, which the third context
        // still holds. The controller is therefore visible before the request has returned, and
        // the waiter can finish only after the release below.
        ASSERT_TRUE(eventually([&] { return device->getController() == &second; }));
        EXPECT_TRUE(made(2).isControlledBy(&third));
        made(2).releaseControl(&third);
    }
    ASSERT_EQ(waiter.wait_for(20s), std::future_status::ready);
    waiter.get();
    // The hook refers to locals of this test, while the fixture's destructor disposes the device
    // after they are gone. It has to be removed before the test returns.
    makers.script.deviceControlEnding = {};
    // Without this the next check could pass merely because the hook never ran.
    EXPECT_TRUE(looked.load());
    EXPECT_FALSE(grantedBeforeTheNodesWereBack);
    EXPECT_EQ(device->getController(), &second);
    for (int index = 0; index < 3; ++index) {
        EXPECT_TRUE(made(index).isControlledBy(&second)) << index;
        EXPECT_FALSE(made(index).isControlledBy(ending)) << index;
    }
    device->releaseControl(&second);
}

INSTANTIATE_TEST_SUITE_P(
        DeviceServer, ControlEnds,
        testing::Values(ControlEnd{"Release", false,
                                   [](Utils::SmartPtr<Core::ContextServer>& holder,
                                      Core::DeviceServer& device) { device.releaseControl(holder.get()); }},
                        // The holder's request ends by itself at its deadline.
                        ControlEnd{"RollBack", true,
                                   [](Utils::SmartPtr<Core::ContextServer>&, Core::DeviceServer&) {}},
                        ControlEnd{"ControllerDeath", false,
                                   [](Utils::SmartPtr<Core::ContextServer>& holder, Core::DeviceServer&) {
                                       // Drops the last reference, so the context's destructor
                                       // runs here and ends its control.
                                       holder = {};
                                   }}),
        [](const auto& info) { return std::string(info.param.name); });

// A device request refused on the device itself and one refused on one of its nodes are recorded apart,
// each on the subject that was held: a refusal is logged again when the holder moves from the device to a
// node, or from one node to another, though the asker and the holder stay the same; a node request after a
// device request refused on that node, by the same holding, is not.
TEST_F(DeviceServerTest, ARefusalIsRecordedOnTheSubjectThatWasHeld)
{
    addCamera();
    Core::ContextServer& holder = first;
    Core::ContextServer& asker = second;
    WarningLog log;
    // Counts the lines so far; each step compares the count before and after its request, so lines
    // of earlier steps do not matter.
    const auto timeOutLines = [&] {
        const std::vector<std::string> warnings = log.warnings();
        return std::count(warnings.begin(), warnings.end(), "\"Kestravion::TimeoutException\" thrown");
    };
    const auto askDevice = [&] { device->requestControl(&asker, 0); };
    const auto askAudio = [&] { made(audioFunction).requestControl(&asker, 0); };
    struct Step
    {
        const char* name;
        std::function<void()> before;
        std::function<void()> ask;
        bool logged;
    };
    // The steps build on each other, each starting from what the previous one left held, so they
    // cannot be reordered. The refusals fall on the device, the depth node, the depth node again,
    // the audio node and the audio node again, which gives 1, 1, 0, 1 and 0 new lines.
    const Step steps[] = {
            {"the device held", [&] { device->requestControl(&holder, 0); }, askDevice, true},
            {"the depth node alone held",
             [&] {
                 // Releasing the device frees its nodes too, so afterwards only the depth node is
                 // held and the next device request is refused there.
                 device->releaseControl(&holder);
                 made(depthFunction).requestControl(&holder, 0);
             },
             askDevice, true},
            {"the same again", {}, askDevice, false},
            {"the audio node alone held",
             [&] {
                 made(depthFunction).releaseControl(&holder);
                 made(audioFunction).requestControl(&holder, 0);
             },
             askDevice, true},
            {"the audio node asked for itself", {}, askAudio, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.before)
            step.before();
        const auto linesBefore = timeOutLines();
        EXPECT_THROW(step.ask(), TimeoutException);
        EXPECT_EQ(timeOutLines() - linesBefore, step.logged ? 1 : 0);
        // Compares the pointers, which picks out the first step. Only there does the holder have
        // the device itself; in the others a refused request must leave the device without a
        // controller.
        EXPECT_EQ(device->getController(), step.name == steps[0].name ? &holder : nullptr);
    }
    made(audioFunction).releaseControl(&holder);
}

TEST_F(DeviceServerTest, ControlMistakesNameTheirCause)
{
    addCamera();
    device->requestControl(&first, 0);
    // Control is not counted: a second request by the context that has it is a mistake, not a
    // nested hold that would need two releases.
    EXPECT_THAT(failureOf([&] { device->requestControl(&first, 0); }),
                HasSubstr("\"device\": context already has control over the device"));
    EXPECT_THAT(failureOf([&] { device->releaseControl(&second); }),
                HasSubstr("\"device\": context does not have control over the device"));
    // -1 asks for a wait without limit, but that does not hold for every negative value: -2 is
    // refused as an argument.
    EXPECT_THAT(failureOf([&] { device->requestControl(&second, -2); }), HasSubstr("\"timeout\""));
    device->releaseControl(&first);
}

TEST_F(DeviceServerTest, ANodeAddedLaterIsGivenToTheController)
{
    addCamera(mainCamera, {depthFunction});
    device->requestControl(&first, 0);
    // Added while the device is controlled. Were these nodes left free, another context could take
    // one of them from under the controller.
    addCamera(mainCamera, {colourFunction, audioFunction});
    EXPECT_TRUE(made(1).isControlledBy(&first));
    EXPECT_TRUE(made(2).isControlledBy(&first));
    device->releaseControl(&first);
    EXPECT_FALSE(made(2).isControlledBy(&first));
}

TEST_F(DeviceServerTest, UnplugEndsAWaitingRequest)
{
    addCamera();
    device->requestControl(&first, 0);
    auto request = std::async(std::launch::async, [&] { device->requestControl(&second, -1); });
    EXPECT_EQ(request.wait_for(50ms), std::future_status::timeout);
    // The waiting request has no deadline, so the unplug has to wake it. It ends with an
    // ArgumentException, not a time-out, since the device it named no longer exists.
    device->dispose();
    ASSERT_EQ(request.wait_for(20s), std::future_status::ready);
    EXPECT_THROW(request.get(), ArgumentException);
}

// The controller's release (its device-list lock, then the device's gate) races the unplug (the gate,
// then the context's list): both end, whichever comes first.
TEST_F(DeviceServerTest, UnplugRacingTheControllersReleaseEndsBoth)
{
    for (int round = 0; round < 20; ++round) {
        // A new camera for each round, because a disposed device cannot be controlled again;
        // repeating gives the two threads a chance to meet in different orders.
        auto camera = Utils::makeCounted<Core::DeviceServer>();
        Core::NodeEvent event = eventOf(mainCamera, depthFunction);
        camera->addNode(event);
        // Asked through the context, not the device, so that the camera is in the context's own
        // list and the release takes both locks.
        first.requestControl(camera.get(), 0);
        auto release = std::async(std::launch::async, [&] {
            try {
                first.releaseControl(camera.get());
            } catch (const ArgumentException&) {
                // the unplug ended the control first
            }
        });
        auto unplug = std::async(std::launch::async, [&] { camera->dispose(); });
        ASSERT_EQ(release.wait_for(20s), std::future_status::ready);
        ASSERT_EQ(unplug.wait_for(20s), std::future_status::ready);
        EXPECT_EQ(camera->getController(), nullptr);
    }
}

// The controller's own request waits for a node that a third context holds, with its device-list lock
// held, when the camera goes: the unplug does not wait for that request, and the request ends.
TEST_F(DeviceServerTest, UnplugDoesNotWaitForTheControllersPendingRequest)
{
    addCamera();
    Core::ContextServer third;
    made(1).requestControl(&third, 0);
    // Either way for the request to end is accepted, so a library exception is swallowed; what
    // counts is that it does end.
    auto request = std::async(std::launch::async, [&] {
        try {
            first.requestControl(device.get(), -1);
        } catch (const Exception&) {
            // the camera went while the request waited
        }
    });
    EXPECT_EQ(request.wait_for(100ms), std::future_status::timeout);
    auto unplug = std::async(std::launch::async, [&] { device->dispose(); });
    ASSERT_EQ(unplug.wait_for(20s), std::future_status::ready);
    ASSERT_EQ(request.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(device->getController(), nullptr);
    // The failed request has left nothing in the context's list, so there is no control to give
    // back.
    EXPECT_THROW(first.releaseControl(device.get()), ArgumentException);
}

// Video sync of a camera's depth node to its colour node; -1: the depth node is not touched.
struct SyncCase
{
    const char* name;
    // A reference, so the camera must outlive the registered cases; the kit's cameras do.
    const KitCamera& camera;
    int depthRate;
    int colourRate;
    bool depthStreams;
    bool colourStreams;
    int videoSync;
};

class VideoSync : public DeviceServerTest, public testing::WithParamInterface<SyncCase>
{};

// The depth rate must be a whole multiple of the colour rate: 60 over 30 leaves no remainder and
// gives 1, 25 over 30 leaves 25 and gives 0. A colour rate of 0 counts as no multiple and must not
// be divided by. An idle depth node or a camera without the flag is not told anything, which
// differs from being told 0.
TEST_P(VideoSync, NeedsTheFlagBothStreamsAndAWholeMultiple)
{
    const SyncCase& sync = GetParam();
    addCamera(sync.camera, {depthFunction, colourFunction});
    made(0).setFrameRate(sync.depthRate);
    made(0).setStreaming(sync.depthStreams);
    made(1).setColorConfiguration(
            {FRAME_FORMAT_VGA, sync.colourRate, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2});
    made(1).setStreaming(sync.colourStreams);
    device->updateVideoSync();
    EXPECT_EQ(made(0).videoSync(), sync.videoSync);
}

INSTANTIATE_TEST_SUITE_P(DeviceServer, VideoSync,
                         testing::Values(SyncCase{"multiple", mainCamera, 60, 30, true, true, 1},
                                         SyncCase{"equal", mainCamera, 30, 30, true, true, 1},
                                         SyncCase{"notAMultiple", mainCamera, 25, 30, true, true, 0},
                                         SyncCase{"colourIdle", mainCamera, 60, 30, true, false, 0},
                                         SyncCase{"colourRateZero", mainCamera, 30, 0, true, true, 0},
                                         SyncCase{"depthIdle", mainCamera, 60, 30, false, true, -1},
                                         SyncCase{"noSyncFlag", kitCameras[1], 60, 30, true, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps that handle every node of the camera log a failure of their closing video-sync update and
// return.
struct StepCase
{
    const char* name;
    // A pointer to member, so one test body can run each of the steps.
    void (Core::DeviceServer::*step)();
    const char* logged;
};

class StepsOverAllNodes : public DeviceServerTest, public testing::WithParamInterface<StepCase>
{};

TEST_P(StepsOverAllNodes, LogAFailedVideoSyncUpdateAndReturn)
{
    const StepCase& step = GetParam();
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    addCamera();
    // Both streams have to run: with an idle depth node the update would not touch it, and the
    // scripted failure would never be thrown.
    made(0).setStreaming(true);
    made(1).setStreaming(true);
    makers.script.videoSyncFailure = [] { throw PIOException::create("sync refused"); };
    EXPECT_NO_THROW(((*device).*step.step)());
    EXPECT_TRUE(log.contains("ERROR:", std::string(step.logged) + "sync refused"));
}

INSTANTIATE_TEST_SUITE_P(DeviceServer, StepsOverAllNodes,
                         testing::Values(StepCase{"resumeNodes", &Core::DeviceServer::resumeNodes,
                                                  "device resume node failed in updateVideoSync(): "},
                                         StepCase{"suspendVideoNodes", &Core::DeviceServer::suspendVideoNodes,
                                                  "device suspend video node failed in updateVideoSync(): "},
                                         StepCase{"resumeVideoNodes", &Core::DeviceServer::resumeVideoNodes,
                                                  "device resume video node failed: "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceServerTest, TheColourConfigurationReachesTheDepthNodes)
{
    addCamera(mainCamera, {depthFunction});
    // Without a colour node there is nothing to ask, and the answer is a default configuration,
    // not a failure.
    EXPECT_EQ(device->getColorConfiguration(), Color::Configuration());

    addCamera(mainCamera, {colourFunction});
    const Color::Configuration colour{FRAME_FORMAT_WXGA_H, 15, POWER_LINE_FREQUENCY_60HZ,
                                      COMPRESSION_TYPE_MJPEG};
    made(1).setColorConfiguration(colour);
    EXPECT_EQ(device->getColorConfiguration(), colour);

    device->pushColorConfiguration(colour.frameFormat, colour.framerate, colour.powerLineFrequency,
                                   colour.compression);
    // Only the depth node is told; the colour node, where the configuration comes from, gets
    // nothing back.
    EXPECT_EQ(made(0).pushed(), std::vector<Color::Configuration>{colour});
    EXPECT_TRUE(made(1).pushed().empty());

    const StereoCameraParameters parameters = device->getStereoCameraParameters();
    // The test nodes put recognisable numbers into the widths: the depth side carries the depth
    // node's number, and the colour side's 15 equals the frame rate set above. Each half is
    // thereby shown to come from its own node.
    EXPECT_EQ(parameters.depthIntrinsics.width, made(0).getNodeNumber());
    EXPECT_EQ(parameters.colorIntrinsics.width, 15);
}

TEST_F(DeviceServerTest, RestartSkipsNodesWithoutAResetAndPassesOtherFailuresOn)
{
    addCamera();
    // A node that has no reset is passed over and the loop goes on, so all three are asked once.
    makers.script.resetFailure = [] { throw PNotSupportedException::create("no reset"); };
    EXPECT_NO_THROW(device->restartNodes());
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(made(index).resets(), 1);

    makers.script.resetFailure = [] { throw PIOException::create("reset failed"); };
    EXPECT_EQ(failureOf([&] { device->restartNodes(); }), "reset failed");
    // Still 1 from the first round: the I/O failure of node 0 ended the second round before node 1
    // was reached.
    EXPECT_EQ(made(1).resets(), 1);
}

TEST_F(DeviceServerTest, VersionsAndTheTemperatureFlagsAreKept)
{
    addCamera(mainCamera, {depthFunction});
    // Given to the node but read from the device below. The two values differ, so a mix-up of the
    // controller and USB versions would show.
    made(0).setDeviceVersionInfo(0x1A, 0x2B);
    // Sets one flag only; the other must stay false, as the two are kept apart.
    device->setOverheating(true);
    EXPECT_EQ(device->getTofControllerVersion(), 0x1A);
    EXPECT_EQ(device->getUsbBackendVersion(), 0x2B);
    EXPECT_TRUE(device->getOverheating());
    EXPECT_FALSE(device->getOverheated());
}

} // namespace
} // namespace Kestravion::Test
