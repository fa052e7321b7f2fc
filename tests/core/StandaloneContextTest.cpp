// The standalone context over the camera kit, each case in a sandbox of its own: a camera's life from its
// listing to its unplugging with samples delivered to a handler, the machine-wide single instance between two
// processes, the refusals and the failed start-ups that leave nothing behind, and a loop that survives a
// throwing handler.
#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Device.h>

#include "core/KitNodeServer.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/devices/NodeServerMakers.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "events/EventRaise.h"
#include "foundation/system/UniqueInstance.h"
#include "kit/support/CameraKitTest.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/FakeObjects.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

// Runs a real standalone context against a fake camera listing and scripted frames, and checks
// from outside the process state what it holds and gives back. The fixture sets the listing, the
// frames and the node maker before a case creates its context, because the context builds its
// devices from them. Frames then reach the test node, whose deliver raises an event that a handler
// receives while run is looping. The listing, the frame script and the standalone context are
// reached through static calls, so a case has to drop its handles before it checks that nothing is
// left.
constexpr const char* lockAddress = "@KestravionSDK-FFD84CBD-BB98-4080-A487-597E2211A334";

// The kit's depth node as the depth row builds it, announcing each sample its context gets as a depth
// node's new sample. Its close is the removal sequence of the node servers: it leaves its contexts, which
// stop its streaming, before the base closes it.
// The node is a depth node for its events only: every depth operation refuses, so that a case which reaches
// one by mistake fails loudly instead of reading made-up values.
class SampleRaisingKitNode : public KitNodeServer, public DepthNodeImpl
{
public:
    using KitNodeServer::KitNodeServer;

    // Being noreturn, it lets the overrides below that have a result type end in this call without
    // a return statement.
    [[noreturn]] static void refuse()
    {
        throw PInvalidOperationException::create("the test node serves no depth operation");
    }

// Turns one entry of a property list into three refusing overrides: an entry (Foo, foo, bool)
// would give getFoo, setFoo and fooIsReadOnly. The context and value parameters stay unnamed
// because nothing reads them.
#define KESTRAVION_REFUSED_PROPERTY(Name, name, Type)                                                        \
    Type get##Name(ContextImpl*) override                                                                    \
    {                                                                                                        \
        refuse();                                                                                            \
    }                                                                                                        \
    void set##Name(ContextImpl*, Type) override                                                              \
    {                                                                                                        \
        refuse();                                                                                            \
    }                                                                                                        \
    bool name##IsReadOnly(ContextImpl*) override                                                             \
    {                                                                                                        \
        refuse();                                                                                            \
    }
    // Expanding the interface's own lists gives every property in them its overrides, which the
    // class needs to be instantiable. The operations written out below are refused by hand.
    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_REFUSED_PROPERTY)
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_REFUSED_PROPERTY)
#undef KESTRAVION_REFUSED_PROPERTY

    void setConfigurationByName(ContextImpl*, const std::string&) override
    {
        refuse();
    }
    std::uint32_t getPrvNumber(ContextImpl*) override
    {
        refuse();
    }
    DepthNodeValues::Configuration getConfiguration(ContextImpl*) override
    {
        refuse();
    }
    void setConfiguration(ContextImpl*, const DepthNodeValues::Configuration&) override
    {
        refuse();
    }
    bool configurationIsReadOnly(ContextImpl*) override
    {
        refuse();
    }
    std::vector<DepthNodeValues::Configuration> _p_getConfigurations(ContextImpl*) override
    {
        refuse();
    }
    float getRange(ContextImpl*) override
    {
        refuse();
    }
    std::uint32_t getImuFwVersion(ContextImpl*) override
    {
        refuse();
    }
    std::vector<std::uint32_t> _p_getImuLedsColor(ContextImpl*) override
    {
        refuse();
    }
    void _p_setImuLedsColor(ContextImpl*, const std::vector<std::uint32_t>&) override
    {
        refuse();
    }
    bool imuLedsColorIsReadOnly(ContextImpl*) override
    {
        refuse();
    }
    std::vector<std::string> _p_getConfigurationList(ContextImpl*) override
    {
        refuse();
    }
    std::string _p_getConfigurationName(ContextImpl*) override
    {
        refuse();
    }

    void close() override
    {
        unregisterFromAllContexts();
        KitNodeServer::close();
    }

    // Raises the event for the given context only. The arrival time is a running number, not a
    // clock reading: the counter is raised first, so the first sample carries 1 and the second 2.
    void deliver(Core::ContextServer* context) override
    {
        DepthNode::NewSampleReceivedData data;
        data.timeOfArrival = ++m_delivered;
        KVR::raiseEventTo<DepthNode::NewSampleReceivedEvent>(*this, context, data, false);
    }

private:
    // One counter serves all contexts of the node, so with two of them each would see gaps in its
    // numbers.
    std::uint64_t m_delivered = 0;
};

// The lines of `ss -xl` whose address begins with the single-instance lock's.
int lockLines()
{
    // Asks the system's socket listing instead of the library, so a lock held by another process
    // is seen too. The leading @ of the address is how ss prints an abstract socket name. A pipe
    // that can't be opened gives -1, which matches neither the 0 nor the 1 the cases expect.
    FILE* listing = ::popen("ss -xl 2>/dev/null", "r");
    if (!listing)
        return -1;
    int lines = 0;
    char line[1024];
    while (std::fgets(line, sizeof line, listing)) {
        const std::string text(line);
        // The loop body runs at most once for a line, since its step sets the position to npos.
        // The match counts only at the start of the line or after a blank: " @Kestravion..." adds
        // 1, while "x@Kestravion..." adds 0. What follows the address is not looked at.
        for (std::size_t at = text.find(lockAddress); at != std::string::npos; at = std::string::npos)
            lines += at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t';
    }
    ::pclose(listing);
    return lines;
}

// Counts names that start with the prefix: rfind with position 0 can match only at the start of
// the name, so "KestravionSDK_a" counts and "my_KestravionSDK_a" does not.
int sharedMemorySegments()
{
    int segments = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
        segments += entry.path().filename().string().rfind("KestravionSDK_", 0) == 0;
    return segments;
}

void* untypedInstance(DeviceImpl* device)
{
    // The handle takes an untyped pointer, so the type it had before matters. Going through
    // InstanceBase fixes the address it carries; a DeviceImpl pointer turned directly into void*
    // could carry a different one when the base is not at the start of the object.
    return static_cast<KVR::InstanceBase*>(device);
}

// The kit's main camera with its depth function alone, whose node server is the sample-raising kit node.
class StandaloneContext : public CameraKitTest
{
protected:
    StandaloneContext()
    {
        // The camera has to be listed before a context is created: the cases expect their one
        // device right after createStandalone.
        FakeEnumerator::setPresent({depthFunction});
        FrameSourceScript frames;
        frames.framesPerSecond = 60.0;
        // Each frame is 1000 bytes of its own index, cut to one byte, so frame 256 is filled with
        // 0 again.
        frames.content = [](int index, long long) {
            return std::vector<unsigned char>(1000, static_cast<unsigned char>(index));
        };
        ScriptedFrameSource::set(IMPL_TYPE_VIDEO_DEVICE, frames);
    }
    // The script is held statically and would otherwise stay set after the fixture is gone.
    ~StandaloneContext() override { ScriptedFrameSource::clear(); }

    // Call it only while a standalone context lives, since getStandalone is null before the first
    // and after the last one and the result is dereferenced.
    static Core::ContextServer& server()
    {
        return dynamic_cast<Core::ContextServer&>(*ContextImpl::getStandalone());
    }

    // At the path the kit node server opens, by which the device finds the node again on removal.
    const CameraFunction depthFunction = [] {
        CameraFunction function = cameraFunctions(mainCamera)[0];
        function.devicePath = kitDepthNodeEvent().devicePath;
        return function;
    }();
    RawBufferRecord buffers; // outlives the nodes, which the device manager ends with the context
    // Declared after the buffers, so it is destroyed before them and can't build a node on a
    // record that is gone. The nodes it makes are the ones a case finds by node type 1.
    Core::ScopedNodeServerMaker depthRow{1, [this](const Core::NodeEvent&, Core::DeviceServer* device) {
                                             return new SampleRaisingKitNode(buffers, device);
                                         }};
};

TEST_F(StandaloneContext, ACameraFromItsListingToItsUnpluggingAndNothingLeftAfterwards)
{
    Context context = Context::createStandalone();
    EXPECT_EQ(lockLines(), 1);
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = server().getDevices();
    ASSERT_EQ(devices.size(), 1u);
    Device device(untypedInstance(devices[0].get()));
    Utils::SmartPtr<Core::NodeServer> depthNode;
    for (const auto& node : devices[0]->getNodeServers()) {
        if (node->getNodeType() == 1)
            depthNode = node;
    }
    ASSERT_TRUE(depthNode);
    // The node server and the depth interface are separate bases of the test node, so only a
    // dynamic_cast gets from one to the other. The pointer then goes through InstanceBase for the
    // same reason as in untypedInstance.
    DepthNode depth(static_cast<void*>(
            static_cast<KVR::InstanceBase*>(dynamic_cast<DepthNodeImpl*>(depthNode.get()))));

    std::mutex orderLock;
    std::vector<std::string> order;
    auto happened = [&](const char* what) {
        std::lock_guard lock(orderLock);
        order.push_back(what);
    };
    // Atomic because the handler raises it while the unplugging thread polls it.
    std::atomic<int> samples{0};
    depth.newSampleReceivedEvent().connect(new CallHandler<DepthNode, DepthNode::NewSampleReceivedData>(
            [&](DepthNode, DepthNode::NewSampleReceivedData) { ++samples; }));
    device.nodeRemovedEvent().connect(new CallHandler<Device, Device::NodeRemovedData>(
            [&](Device, Device::NodeRemovedData) { happened("NodeRemoved"); }));
    // Only this handler ends the loop. Quitting on the node's removal instead could end run before
    // the device's removal was delivered, and the order checked below would be incomplete.
    context.deviceRemovedEvent().connect(new CallHandler<Context, Context::DeviceRemovedData>(
            [&](Context sender, Context::DeviceRemovedData) {
                happened("DeviceRemoved");
                sender.quit();
            }));
    server().registerNode(depthNode.get());
    server().startNodes();

    std::atomic<bool> unplugged{false};
    // The removal needs a thread of its own because run holds the test's thread until a handler
    // quits. The flag becomes true only when five samples have come and the removal has reported
    // success.
    std::thread unplug([&] {
        if (eventually([&] { return samples >= 5; }))
            unplugged = FakeEnumerator::remove(depthFunction, std::chrono::milliseconds(20000));
    });
    context.run();
    // Joined before the flag is read, and before the locals that the thread captured by reference
    // go away.
    unplug.join();

    EXPECT_TRUE(unplugged);
    EXPECT_GE(samples, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"NodeRemoved", "DeviceRemoved"}));

    // Every handle and counted pointer to the node and the device is dropped first and the context
    // last. A reference kept here could keep its object alive past the context and spoil the
    // checks that nothing is left.
    depth.unset();
    device.unset();
    depthNode = {};
    devices.clear();
    context.unset();
    EXPECT_EQ(ContextImpl::getStandalone(), nullptr);
    EXPECT_EQ(lockLines(), 0);
    EXPECT_EQ(sharedMemorySegments(), 0);
}

TEST_F(StandaloneContext, OneStandaloneContextOnTheMachineBetweenTwoProcesses)
{
    // A pipe carries data one way, so there is one for the child's report and one for the parent's
    // permission to end.
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    // Forked before this process creates a context, so the child inherits neither a standalone
    // context nor a held lock.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        try {
            // The context lives until the end of the try block. Its destructor therefore runs
            // before _exit, which would itself run no destructors.
            const Context held = Context::createStandalone();
            char signal = 'r';
            status = ::write(toParent[1], &signal, 1) == 1 ? 0 : 2;
            // Blocks with the lock held until the parent writes its byte; neither the byte nor the
            // result is looked at.
            [[maybe_unused]] const ssize_t done = ::read(toChild[0], &signal, 1);
        } catch (...) {
            // An exception must not leave the child's branch, or the child would carry on as a
            // second copy of the test runner. Exit status 1 means a throw and 2 a failed write.
            status = 1;
        }
        ::_exit(status);
    }
    char signal = 0;
    // Waits for the child's byte, which is sent only once its context exists. Without it this
    // process might take the lock first and see no refusal.
    ASSERT_EQ(::read(toParent[0], &signal, 1), 1);
    EXPECT_EQ(lockLines(), 1);

    const auto start = std::chrono::steady_clock::now();
    expectFailure<InvalidOperationException>([] { Context::createStandalone(); },
                                             "another instance of KestravionSDK is already running");
    const auto took = std::chrono::steady_clock::now() - start;
    // The refusal must not come at once: an attempt against a held lock has to last at least 4
    // seconds, and less than 30.
    EXPECT_GE(took, std::chrono::milliseconds(4000));
    EXPECT_LT(took, std::chrono::seconds(30));
    // The line still there is the child's: the refused attempt has neither removed it nor added
    // one of its own.
    EXPECT_EQ(lockLines(), 1);
    EXPECT_EQ(ContextImpl::getStandalone(), nullptr);

    ASSERT_EQ(::write(toChild[1], &signal, 1), 1);
    int status = -1;
    // Returns only after the child has ended, so the listing read next can't catch its lock on the
    // way out.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(lockLines(), 0);

    // The process that was refused must be able to take the lock once it is free, so the refusal
    // left nothing behind that blocks it.
    Context context = Context::createStandalone();
    EXPECT_EQ(lockLines(), 1);
    context.unset();
    EXPECT_EQ(lockLines(), 0);
    for (int end : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(end);
}

// One row of the refusal table: the name goes into the failure trace, and the parameter and
// message together make up the expected exception text.
struct ControlRefusal
{
    const char* name;
    std::function<void()> call;
    const char* parameter;
    const char* message;
};

// Control through a context attached to the device manager: nodes and devices it does not know (a node
// never added, a device unplugged) are refused before their own servers are asked.
TEST_F(StandaloneContext, ControlOfWhatTheDeviceManagerDoesNotKnowIsRefused)
{
    const Context context = Context::createStandalone();
    Core::ContextServer& standalone = server();
    std::vector<Utils::SmartPtr<Core::DeviceServer>> devices = standalone.getDevices();
    ASSERT_EQ(devices.size(), 1u);
    Core::DeviceServer* device = devices[0].get();
    // A live, valid node that was never added to the device manager, so the refusal can't come
    // from a null pointer.
    const auto stray = Utils::makeCounted<KitNodeServer>(buffers);
    // Typed null pointers choose between the node and the device overload, where a bare nullptr
    // would fit both.
    Core::NodeServer* noNode = nullptr;
    Core::DeviceServer* noDevice = nullptr;
    // Taken before the table runs, so that its last row is the second request for the same device.
    standalone.requestControl(device, 0);

    const ControlRefusal refusals[] = {
            {"unknown node", [&] { standalone.requestControl(stray.get(), 0); }, "node", "node is removed"},
            {"release of an unknown node", [&] { standalone.releaseControl(stray.get()); }, "node",
             "node is removed"},
            {"no node", [&] { standalone.requestControl(noNode, 0); }, "node", "node is unset"},
            {"no device", [&] { standalone.requestControl(noDevice, 0); }, "device", "device is unset"},
            {"device twice", [&] { standalone.requestControl(device, 0); }, "device",
             "device is already controlled"},
    };
    for (const ControlRefusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        expectFailure<ArgumentException>(refusal.call, argumentMessage(refusal.parameter, refusal.message),
                                         refusal.parameter);
    }

    // Control is not counted: after one successful and one refused request, a single release ends
    // it and the next release is refused.
    standalone.releaseControl(device);
    expectFailure<ArgumentException>([&] { standalone.releaseControl(device); },
                                     argumentMessage("device", "device is not controlled"), "device");
    // The counted pointer in devices keeps the device server alive after the unplugging, so the
    // raw pointer is still valid and the request is refused because the device is removed. No loop
    // runs in this case, so the removal has to work without one.
    ASSERT_TRUE(FakeEnumerator::remove(depthFunction, std::chrono::milliseconds(20000)));
    expectFailure<ArgumentException>([&] { standalone.requestControl(device, 0); },
                                     argumentMessage("device", "device is removed"), "device");
}

// The refusals come before the logger is touched: the test's own logger reference is the only one left
// once the context is gone.
TEST_F(StandaloneContext, RefusalsWhileAStandaloneContextLivesTakeNothing)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    {
        const Context context = Context::createStandalone();
        expectFailure<InvalidOperationException>([] { Context::createStandalone(); },
                                                 "a standalone context is already active");
        // The ordinary way to create a context is refused as well, with a message of its own, so
        // the two kinds can't exist side by side in one process.
        expectFailure<InvalidOperationException>([] { Context::create(); }, "a standalone context is active");
        expectFailure<InvalidOperationException>([&] { context.getClientVersion(); },
                                                 "current context is a standalone context");
        expectFailure<InvalidOperationException>([&] { server().getServerVersion(); },
                                                 "current context is a standalone context");
    }
    // Asked for only after the block has ended the context. The release below gives back this one
    // reference, and only if there was a logger.
    Utils::ZQLogger* logger = Utils::ZQLogger::instance();
    EXPECT_NE(logger, nullptr);
    if (logger)
        Utils::ZQLogger::release();
    // The closing banner shows that the logger really ended; a reference left behind by one of the
    // refusals would hold it back.
    EXPECT_TRUE(log.releaseAndSeeClosingBanner());
}

TEST_F(StandaloneContext, AFailedStartUpLeavesNoLockAndNoContextAndTheNextOneWorks)
{
    // Makes the enumerator fail during start-up. The setting is static and stays until
    // std::nullopt clears it below, so the second attempt would fail too without that call.
    FakeEnumerator::failInitialize("no camera bus");
    EXPECT_THROW(Context::createStandalone(), InitializationException);
    EXPECT_EQ(lockLines(), 0);
    EXPECT_EQ(ContextImpl::getStandalone(), nullptr);

    FakeEnumerator::failInitialize(std::nullopt);
    Context context = Context::createStandalone();
    EXPECT_EQ(lockLines(), 1);
}

// A handler's exception leaves run with the context stopped and no raiser waiting; the next run works.
TEST_F(StandaloneContext, TheLoopSurvivesAThrowingHandler)
{
    const Context context = Context::createStandalone();
    // A plain pointer, usable here because the context handle above lives to the end of the case.
    ContextImpl* standalone = ContextImpl::getStandalone();
    std::atomic<int> calls{0};
    context.deviceAddedEvent().connect(
            new CallHandler<Context, Context::DeviceAddedData>([&](Context sender, Context::DeviceAddedData) {
                // The first event throws and the second quits, so a single handler serves both
                // runs and the count ends at 2.
                if (++calls == 1)
                    throw std::runtime_error("handler failed");
                sender.quit();
            }));
    // A fake device that the manager doesn't know is enough, since the event is raised by hand.
    // The handle keeps it alive for both raises.
    const Device device = adopt<Device>(make<Fake<DeviceImpl>>());
    auto* deviceObject = dynamic_cast<DeviceImpl*>(KVR::HandleAccess::instance(device));
    auto raiseWhenRunning = [&] {
        // Raises the event only once the loop is running, as the thread starts before run is
        // called.
        if (eventually([&] { return standalone->isRunning(); }))
            KVR::raiseEventTo<Context::DeviceAddedEvent>(
                    *standalone, standalone, KVR::recordOf<Context::DeviceAddedEvent>(deviceObject), true);
    };

    std::thread first(raiseWhenRunning);
    EXPECT_THROW(context.run(), std::runtime_error);
    // The join returns only if the raising call has returned, which shows that the handler's
    // exception didn't leave the raiser stuck.
    first.join();
    // Also needed for the second round: if the context still counted as running, the second thread
    // could raise its event before the new run had begun.
    EXPECT_FALSE(standalone->isRunning());

    std::thread second(raiseWhenRunning);
    context.run();
    second.join();
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace Kestravion::Test
