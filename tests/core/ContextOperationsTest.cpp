// The operations of contexts, devices and nodes as the request handlers and the public methods reach them,
// through the implementation classes: the caller each converts, the node and device arguments each
// refuses, the context each acts on, the gone device and node, and the references of the lists.
#include "core/DeviceTestNode.h"
#include "core/FakeConnection.h"
#include "core/ScriptedNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/UnsupportedNode.h"
#include "foundation/counting/MakeCounted.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;

using NamedCall = std::pair<const char*, std::function<void()>>;

constexpr const char* foreignCaller = "the calling context is not a context of this process";

// A context, a node and a device that are not servers of this process, as fakes would be.
class ForeignContext : public ContextImpl
{
public:
    void registerNode(ContextImpl*, NodeImpl*) override {}
    void unregisterNode(ContextImpl*, NodeImpl*) override {}
    void startNodes(ContextImpl*) override {}
    void stopNodes(ContextImpl*) override {}
    void requestControl(ContextImpl*, DeviceImpl*) override {}
    void requestControl(ContextImpl*, DeviceImpl*, std::int32_t) override {}
    void requestControl(ContextImpl*, NodeImpl*) override {}
    void requestControl(ContextImpl*, NodeImpl*, std::int32_t) override {}
    void releaseControl(ContextImpl*, DeviceImpl*) override {}
    void releaseControl(ContextImpl*, NodeImpl*) override {}
    Version getServerVersion(ContextImpl*) override { return {}; }
    std::vector<Utils::SmartPtr<NodeImpl>> getRegisteredNodes(ContextImpl*) override { return {}; }
    std::vector<Utils::SmartPtr<DeviceImpl>> getDevices(ContextImpl*) override { return {}; }
    void sendNotification(const Utils::ByteArray&) override {}
};

class ForeignNode : public NodeImpl
{
public:
    std::string _p_getSerialNumber(ContextImpl*) override { return {}; }
    std::int32_t getVID(ContextImpl*) override { return 0; }
    std::int32_t getPID(ContextImpl*) override { return 0; }
    std::int32_t getRevision(ContextImpl*) override { return 0; }
    std::int32_t getMediaInterface(ContextImpl*) override { return 0; }
};

class ForeignDevice : public DeviceImpl
{
public:
    std::string _p_getSerialNumber(ContextImpl*) override { return {}; }
    std::int32_t getModel(ContextImpl*) override { return 0; }
    std::int32_t getCapabilities(ContextImpl*) override { return 0; }
    std::int32_t getTofControllerVersion(ContextImpl*) override { return 0; }
    std::int32_t getUsbBackendVersion(ContextImpl*) override { return 0; }
    bool getOverheating(ContextImpl*) override { return false; }
    bool getOverheated(ContextImpl*) override { return false; }
    StereoCameraParameters getStereoCameraParameters(ContextImpl*) override { return {}; }
    std::vector<Utils::SmartPtr<NodeImpl>> _p_getNodes(ContextImpl*) override { return {}; }
};

// Told when the object it watches dies.
struct DeathMark
{
    void died(Utils::Refcounted*, int) { dead = true; }
    std::atomic<bool> dead{false};
};

template <typename T>
void watch(T& object, DeathMark& watch)
{
    object.template addWeakReference<DeathMark, int>(&watch, &DeathMark::died, 0);
}

Core::NodeEvent unsupportedEvent()
{
    Core::NodeEvent event(nullptr);
    event.nodeType = Core::NodeServer::unsupportedNodeType;
    event.devicePath = "/dev/video7";
    event.serialNumber = "S7";
    event.hardwareIds = {0x1d6b, 0x0102, 0x0203, 3};
    return event;
}

// Every Device and Node operation of the objects given, with the caller given.
std::vector<NamedCall> deviceAndNodeOperations(DeviceImpl& device, UnsupportedNodeImpl& node,
                                               ContextImpl* caller)
{
    return {
            {"Device::_p_getSerialNumber", [&device, caller] { device._p_getSerialNumber(caller); }},
            {"Device::getModel", [&device, caller] { device.getModel(caller); }},
            {"Device::getCapabilities", [&device, caller] { device.getCapabilities(caller); }},
            {"Device::getTofControllerVersion",
             [&device, caller] { device.getTofControllerVersion(caller); }},
            {"Device::getUsbBackendVersion", [&device, caller] { device.getUsbBackendVersion(caller); }},
            {"Device::getOverheating", [&device, caller] { device.getOverheating(caller); }},
            {"Device::getOverheated", [&device, caller] { device.getOverheated(caller); }},
            {"Device::_p_getNodes", [&device, caller] { device._p_getNodes(caller); }},
            {"Node::_p_getSerialNumber", [&node, caller] { node._p_getSerialNumber(caller); }},
            {"Node::getVID", [&node, caller] { node.getVID(caller); }},
            {"Node::getPID", [&node, caller] { node.getPID(caller); }},
            {"Node::getRevision", [&node, caller] { node.getRevision(caller); }},
            {"Node::getMediaInterface", [&node, caller] { node.getMediaInterface(caller); }},
            {"UnsupportedNode::_p_getReason", [&node, caller] { node._p_getReason(caller); }},
    };
}

// A context of this process without device manager, another one, and a node of the camera they share.
class ContextOperations : public CameraKitTest
{
protected:
    ContextOperations() { device->addNode(node.get()); }
    ~ContextOperations() override { device->removeNode(node.get()); }

    NodeImpl* nodeImpl() { return node.get(); }
    DeviceImpl* deviceImpl() { return device.get(); }

    // The operations that take a node, and those that take a device, with the caller given.
    std::vector<std::pair<const char*, std::function<void(NodeImpl*)>>> nodeOperations(ContextImpl* caller)
    {
        return {
                {"registerNode", [this, caller](NodeImpl* node) { operations.registerNode(caller, node); }},
                {"unregisterNode",
                 [this, caller](NodeImpl* node) { operations.unregisterNode(caller, node); }},
                {"requestControl",
                 [this, caller](NodeImpl* node) { operations.requestControl(caller, node); }},
                {"requestControl with time-out",
                 [this, caller](NodeImpl* node) { operations.requestControl(caller, node, 0); }},
                {"releaseControl",
                 [this, caller](NodeImpl* node) { operations.releaseControl(caller, node); }},
        };
    }

    std::vector<std::pair<const char*, std::function<void(DeviceImpl*)>>>
    deviceOperations(ContextImpl* caller)
    {
        return {
                {"requestControl",
                 [this, caller](DeviceImpl* device) { operations.requestControl(caller, device); }},
                {"requestControl with time-out",
                 [this, caller](DeviceImpl* device) { operations.requestControl(caller, device, 0); }},
                {"releaseControl",
                 [this, caller](DeviceImpl* device) { operations.releaseControl(caller, device); }},
        };
    }

    SharedMemoryScope sharedMemory;
    Utils::SmartPtr<Core::DeviceServer> device = Utils::makeCounted<Core::DeviceServer>();
    Utils::SmartPtr<ScriptedNodeServer> node = Utils::makeCounted<ScriptedNodeServer>(device.get());
    Utils::SmartPtr<Core::UnsupportedNode> unsupported = Utils::makeCounted<Core::UnsupportedNode>(
            unsupportedEvent(), nullptr, "Unsupported Hardware IDs");
    Core::ContextServer context;
    Core::ContextServer other;
    // The target as the request handlers and the public methods see it.
    ContextImpl& operations = context;
    ForeignContext foreign;
};

TEST_F(ContextOperations, ACallerOfAnotherKindIsRefusedByEveryOperationBeforeItActs)
{
    ContextImpl* caller = &foreign;
    std::vector<NamedCall> calls = {
            {"registerNode", [&] { operations.registerNode(caller, nodeImpl()); }},
            {"unregisterNode", [&] { operations.unregisterNode(caller, nodeImpl()); }},
            {"startNodes", [&] { operations.startNodes(caller); }},
            {"stopNodes", [&] { operations.stopNodes(caller); }},
            {"requestControl device", [&] { operations.requestControl(caller, deviceImpl()); }},
            {"requestControl device time-out", [&] { operations.requestControl(caller, deviceImpl(), 0); }},
            {"requestControl node", [&] { operations.requestControl(caller, nodeImpl()); }},
            {"requestControl node time-out", [&] { operations.requestControl(caller, nodeImpl(), 0); }},
            {"releaseControl device", [&] { operations.releaseControl(caller, deviceImpl()); }},
            {"releaseControl node", [&] { operations.releaseControl(caller, nodeImpl()); }},
            {"getServerVersion", [&] { operations.getServerVersion(caller); }},
            {"getRegisteredNodes", [&] { operations.getRegisteredNodes(caller); }},
            {"getDevices", [&] { operations.getDevices(caller); }},
            {"Device::getStereoCameraParameters", [&] { deviceImpl()->getStereoCameraParameters(caller); }},
    };
    for (NamedCall& call : deviceAndNodeOperations(*device, *unsupported, caller))
        calls.push_back(std::move(call));
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        expectFailure<InvalidOperationException>(call, foreignCaller);
    }
    EXPECT_TRUE(context.getRegisteredNodes().empty());
    EXPECT_FALSE(node->isControlledBy(&context));
    EXPECT_EQ(device->getController(), nullptr);
}

TEST_F(ContextOperations, AnUnsetOrForeignNodeOrDeviceIsRefusedUnderItsParameterName)
{
    const auto foreignNode = Utils::makeCounted<ForeignNode>();
    const auto foreignDevice = Utils::makeCounted<ForeignDevice>();
    for (const auto& operation : nodeOperations(&context)) {
        SCOPED_TRACE(operation.first);
        const auto& call = operation.second;
        expectFailure<ArgumentException>([&] { call(nullptr); }, argumentMessage("node", "node is unset"),
                                         "node");
        expectFailure<ArgumentException>([&] { call(foreignNode.get()); },
                                         argumentMessage("node", "node is not a node of this process"),
                                         "node");
    }
    for (const auto& operation : deviceOperations(&context)) {
        SCOPED_TRACE(operation.first);
        const auto& call = operation.second;
        expectFailure<ArgumentException>([&] { call(nullptr); }, argumentMessage("device", "device is unset"),
                                         "device");
        expectFailure<ArgumentException>([&] { call(foreignDevice.get()); },
                                         argumentMessage("device", "device is not a device of this process"),
                                         "device");
    }
    // An unsupported node is a server of this process, refused for what it is.
    expectFailure<ArgumentException>([&] { operations.registerNode(&context, unsupported.get()); },
                                     argumentMessage("node", "node is of type UnsupportedNode"), "node");
    EXPECT_TRUE(context.getRegisteredNodes().empty());
}

// Whichever context of this process calls, and none (the core's own calls), the target context is the one
// that registers, controls and starts.
TEST_F(ContextOperations, EachOperationActsOnTheTargetContextForAnyCallerOfThisProcess)
{
    operations.registerNode(&other, nodeImpl());
    const auto registered = operations.getRegisteredNodes(&other);
    ASSERT_EQ(registered.size(), 1U);
    EXPECT_EQ(registered[0].get(), nodeImpl());
    EXPECT_TRUE(other.getRegisteredNodes().empty());
    expectFailure<ArgumentException>([&] { operations.registerNode(&context, nodeImpl()); },
                                     argumentMessage("node", "node is already registered"), "node");

    operations.requestControl(&other, nodeImpl());
    EXPECT_TRUE(node->isControlledBy(&context));
    // Without a time-out the request of a context that already has control is refused, not left waiting.
    expectFailure<ArgumentException>([&] { operations.requestControl(&context, nodeImpl()); },
                                     argumentMessage("node", "context already has control over the node"),
                                     "node");
    operations.releaseControl(nullptr, nodeImpl());
    EXPECT_FALSE(node->isControlledBy(&context));

    operations.requestControl(&context, deviceImpl());
    EXPECT_EQ(device->getController(), &context);
    EXPECT_TRUE(node->isControlledBy(&context));
    expectFailure<ArgumentException>([&] { operations.requestControl(&context, deviceImpl(), 0); },
                                     argumentMessage("device", "device is already controlled"), "device");
    operations.releaseControl(&other, deviceImpl());
    EXPECT_EQ(device->getController(), nullptr);
    expectFailure<ArgumentException>([&] { operations.releaseControl(&context, deviceImpl()); },
                                     argumentMessage("device", "device is not controlled"), "device");

    operations.unregisterNode(&context, nodeImpl());
    EXPECT_TRUE(operations.getRegisteredNodes(&context).empty());
    expectFailure<ArgumentException>([&] { operations.unregisterNode(&context, nodeImpl()); },
                                     argumentMessage("node", "node is not registered"), "node");

    operations.startNodes(&other);
    EXPECT_TRUE(context.areNodesStarted());
    EXPECT_FALSE(other.areNodesStarted());
    operations.stopNodes(&context);
    EXPECT_FALSE(context.areNodesStarted());

    expectFailure<InvalidOperationException>([&] { operations.getServerVersion(&context); },
                                             "current context is a standalone context");
    expectFailure<InvalidOperationException>([&] { operations.getDevices(&context); },
                                             "the context has no device manager");
    FakeConnection connection;
    Core::ContextServer connected(connection);
    EXPECT_EQ(static_cast<ContextImpl&>(connected).getServerVersion(&connected), Version(1, 9, 0, 5));
}

TEST_F(ContextOperations, AGoneDeviceAndAGoneNodeAnswerThatTheyNoLongerExist)
{
    const auto gone = Utils::makeCounted<Core::DeviceServer>();
    DeviceImpl& goneDevice = *gone;
    UnsupportedNodeImpl& unsupportedNode = *unsupported;
    EXPECT_EQ(unsupportedNode._p_getReason(&context), "Unsupported Hardware IDs");
    EXPECT_EQ(unsupportedNode.getVID(&context), 0x1d6b);
    EXPECT_EQ(unsupportedNode._p_getSerialNumber(&context), "S7");

    gone->dispose();
    unsupported->close();
    for (const auto& [name, call] : deviceAndNodeOperations(goneDevice, unsupportedNode, &context)) {
        SCOPED_TRACE(name);
        const bool isDevice = std::string(name).starts_with("Device::");
        expectFailure<InvalidOperationException>(call, isDevice ? "The device no longer exists"
                                                                : "The node no longer exists");
    }
    // The parameters come from the device's depth nodes, of which a gone device has none.
    EXPECT_EQ(goneDevice.getStereoCameraParameters(&context), StereoCameraParameters());
}

TEST_F(ContextOperations, TheRegisteredNodesHoldOneReferenceEachUntilTheVectorGoes)
{
    DeathMark watched;
    auto listed = Utils::makeCounted<ScriptedNodeServer>();
    watch(*listed, watched);
    operations.registerNode(&context, listed.get());
    operations.registerNode(&context, nodeImpl());

    auto nodes = operations.getRegisteredNodes(&context);
    ASSERT_EQ(nodes.size(), 2U);
    operations.unregisterNode(&context, listed.get());
    listed = {};
    EXPECT_FALSE(watched.dead);
    nodes.clear();
    EXPECT_TRUE(watched.dead);
}

// A context attached to the device manager over the kit's enumerator, whose present camera is the main one
// with the tests' own node servers.
class AttachedContextOperations : public CameraKitTest
{
protected:
    void SetUp() override { context.attachToDeviceManager(); }

    DeviceTestMakers makers;
    Core::ContextServer context;
    ContextImpl& operations = context;
};

TEST_F(AttachedContextOperations, TheDevicesHoldOneReferenceEachUntilTheVectorGoes)
{
    auto devices = operations.getDevices(&context);
    ASSERT_EQ(devices.size(), 1U);
    DeathMark watched;
    watch(*devices[0], watched);
    EXPECT_EQ(devices[0]->_p_getNodes(&context).size(), 3U);

    for (const CameraFunction& function : cameraFunctions(mainCamera))
        ASSERT_TRUE(FakeEnumerator::remove(function, 20s));
    EXPECT_TRUE(operations.getDevices(&context).empty());
    EXPECT_FALSE(watched.dead);
    expectFailure<InvalidOperationException>([&] { devices[0]->getModel(&context); },
                                             "The device no longer exists");
    devices.clear();
    EXPECT_TRUE(eventually([&] { return watched.dead.load(); }));
}

} // namespace
} // namespace Kestravion::Test
