// Tests of the node plug-in bases through test node plug-ins that implement only the pure operations: the
// defaults of every optional operation, and the device proxy that initialize creates and dispose deletes.
#include "device-io/DeviceProxyTestSupport.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugin-framework/nodes/AudioNodeInterface.h"
#include "plugin-framework/nodes/ColorNodeInterface.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "plugin-framework/nodes/plugins/NodeInterfaceTestPlugins.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

// A descriptor store whose selected node descriptor names the given back end.
std::unique_ptr<Core::DescriptorStore> storeNaming(GUID backend)
{
    auto store = std::make_unique<Core::DescriptorStore>();
    // The back end is the one field that changes between callers. The depth and colour fixtures
    // get this audio descriptor too: the node under test is made from the fixture's own GUID, not
    // from nodeImplGUID, so initialize has only the back end GUID to follow here.
    const Core::AudioNodeDescriptor descriptor({.vendorId = 0x1234,
                                                .productId = 0xA001,
                                                .revision = 1,
                                                .interface = 2,
                                                .maxParentLevel = 2,
                                                .nodeImplGUID = testAudioNodeGUID,
                                                .avDeviceImplGUID = backend,
                                                .revisionGranularity = 100});
    store->setNodeDescriptor(&descriptor);
    return store;
}

// A test node plug-in of interface Node, with the store and node event initialize takes.
template <typename Node>
class NodeInterfaceTest : public ProxyTest
{
protected:
    // Makes the plug-in from its GUID and a store that names the back end, but does not initialize
    // the node. Tests can therefore look at the node before a proxy exists and choose the store
    // and data they pass.
    explicit NodeInterfaceTest(GUID node, GUID backend)
        : m_node(node)
        , m_store(storeNaming(backend))
        , m_event(nullptr)
    {
        // The same path comes back in the recorded arguments of the back end's Initialize call,
        // "path /dev/test-node store set", so a change here must be made in that expectation too.
        m_event.devicePath = "/dev/test-node";
    }

    // A fatal assertion cannot stand in a constructor, so the check waits until SetUp. When it
    // fails, GoogleTest skips the test body, and node() never dereferences an empty pointer there.
    void SetUp() override { ASSERT_TRUE(m_node); }

    Node& node() { return *m_node; }
    Core::DescriptorStore* store() { return m_store.get(); }
    Core::NodeEvent* event() { return &m_event; }

private:
    Core::PluginImplPtr<Node> m_node;
    std::unique_ptr<Core::DescriptorStore> m_store;
    Core::NodeEvent m_event;
};

// Runs the depth plug-in against the scripted video back end, which the colour fixture names as
// well.
class DepthNode : public NodeInterfaceTest<Core::DepthNodeInterface>
{
protected:
    DepthNode()
        : NodeInterfaceTest(testDepthNodeGUID, scriptedVideoBackendGUID)
    {}

    // A real record, since its header is included here. The colour and audio tests have to make do
    // with an address from someData.
    DepthProcessorData m_data;
};

// The node is not initialized in this test, so each default has to answer without a store, a proxy
// or a data record.
TEST_F(DepthNode, APlugInWithOnlyThePureOperationsGetsTheNeutralAnswers)
{
    Core::DepthNodeInterface& depth = node();
    EXPECT_EQ(depth.getMaximumRawBytesPerPixel(), 8);
    EXPECT_EQ(depth.getPhaseScaling(), 1.0F);
    EXPECT_EQ(depth.getDVPFrameMode(), 6);
    EXPECT_EQ(depth.getRange(), 0.0F);
    EXPECT_FALSE(depth.getEnableVideoSync());
    EXPECT_EQ(depth.getPrvNumber(), 0);
    EXPECT_EQ(depth.getSerialNumber(), "");
    EXPECT_FALSE(depth.supportsRawPayloadSizePerFrame());
    EXPECT_FALSE(depth.tryFastConfigurationSwitch({}, {}));
    // Both start at -1, so the zeros below prove that getVersions wrote to each of them and did
    // not just leave them alone.
    int controller = -1;
    int backend = -1;
    depth.getVersions(controller, backend);
    EXPECT_EQ(controller, 0);
    EXPECT_EQ(backend, 0);
    EXPECT_EQ(depth.getAccelerometerCalibration(), ROM::AccelerometerData(0, 0, 0));
    EXPECT_EQ(depth.readAccelerometer(nullptr), ROM::AccelerometerData(0, 0, 0));
    EXPECT_EQ(depth.readTemperatures().size(), 0U);
    EXPECT_EQ(depth.readTemperature(nullptr).size(), 0U);
    EXPECT_EQ(depth.getDiagnosticData().getStatus(), DiagnosticData::DIAGNOSTIC_DATA_NOT_LOADED);
    EXPECT_EQ(depth.getSystemInfo(), ROM::SystemInfo());
    // The list starts empty and must stay so: a default that registered an operation of its own
    // would show up as an entry.
    Core::DepthNodeInterface::PeriodicOperationList operations;
    depth.configurePeriodicOperations(operations);
    EXPECT_TRUE(operations.empty());
    // A base without calibration still gives a usable answer: no intrinsics, and extrinsics that
    // are not all zero. R11 is 1 and T1 is 0, as in a transform that changes nothing.
    const ImageRegistrationCalibration registration = depth.getImageRegistrationCalibration();
    EXPECT_TRUE(registration.depthIntrinsics.empty());
    EXPECT_TRUE(registration.colorIntrinsics.empty());
    EXPECT_EQ(registration.extrinsics.R11, 1.0F);
    EXPECT_EQ(registration.extrinsics.T1, 0.0F);
    // The operations that only act do nothing and succeed.
    EXPECT_NO_THROW(depth.setIlluminationLevel(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, 3));
    EXPECT_NO_THROW(depth.setConfiguration({}));
    EXPECT_NO_THROW(depth.setCalibration(ROM::Configuration()));
    EXPECT_NO_THROW(depth.setDiagnosticData(DiagnosticData()));
    EXPECT_NO_THROW(depth.reloadROMLayout(true));
}

// Walks a table of calls, each of which must throw the not-supported exception with its exact text
// and log that text once as a warning.
TEST_F(DepthNode, TheOptionalOperationsAreNotSupportedWithTheirOwnTexts)
{
    struct NotSupportedCase
    {
        // The rows use generic lambdas. Storing them in this function type fixes their auto&
        // parameter to the depth interface, so one array can hold calls with quite different
        // arguments.
        std::function<void(Core::DepthNodeInterface&)> call;
        // Serves three times: as the trace that names the failing row, as the expected message,
        // and as the tail of the expected warning.
        const char* text;
    };
    const NotSupportedCase cases[] = {
            {[](auto& depth) { depth.resetDevice(); },
             "Reset Device operation is not supported by this depth node implementation"},
            {[](auto& depth) { depth.getOnTheFlyConfiguration(1, {}); },
             "getOnTheFlyConfiguration is not supported by this device"},
            {[](auto& depth) { depth.setEnableLowLatency(true); },
             "Enable Low Latency is not supported by this device"},
            {[](auto& depth) { depth.setEnableAutoExposure(true); },
             "Auto-Exposure is not supported by this device"},
            {[](auto& depth) { depth.process({}); }, "operation not supported"},
            {[](auto& depth) {
                 // Left uninitialized because the call is expected to throw before anything reads
                 // or fills it.
                 uint8_t buffer[4];
                 depth.readROM(0x3000, buffer, sizeof(buffer));
             },
             "operation not supported"},
            {[](auto& depth) {
                 const uint8_t data[2] = {1, 2};
                 depth.writeROM(0x3000, data, sizeof(data));
             },
             "operation not supported"},
            {[](auto& depth) { depth.setImuLedsColor({0xff0000}); }, "operation not supported"},
            {[](auto& depth) { depth.setSystemInfo(ROM::SystemInfo()); },
             "DepthNodeInterface::setSystemInfo is not supported by this device"},
            {[](auto& depth) { depth.setRawPayloadSizePerFrame(4096); },
             "setting the raw payload size per frame is not supported by this device"},
            {[](auto& depth) { depth.getRawPayloadSizePerFrame(); },
             "getting the raw payload size per frame is not supported by this device"},
    };
    for (const NotSupportedCase& entry : cases) {
        SCOPED_TRACE(entry.text);
        // Read again for each row because process, readROM, writeROM and setImuLedsColor share one
        // text. If process has taken the count from 0 to 1, readROM must take it from 1 to 2; a
        // fixed expectation of 1 would fail there.
        const long before = warningCount(std::string("Not Supported Exception: ") + entry.text);
        try {
            entry.call(node());
            // Reached only if the call returns. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::NotSupportedPluginException& failure) {
            EXPECT_EQ(failure.message(), entry.text);
        }
        // Exactly one more warning: a throw that logs nothing fails here, and so does one that
        // logs twice.
        EXPECT_EQ(warningCount(std::string("Not Supported Exception: ") + entry.text), before + 1);
    }
}

// Follows one node through its whole life: no proxy, then initialize, then two disposes, with the
// back end's own record as the witness.
TEST_F(DepthNode, InitializeCreatesAProxifiedProxyOfTheStoresBackEndAndDisposeDeletesItOnce)
{
    // Shows that the proxy seen after initialize was made by initialize and not by the
    // constructor.
    EXPECT_EQ(node().getAVDeviceProxy(), nullptr);
    node().initialize(event(), store(), &m_data);
    // Fatal, because the next line dereferences the proxy.
    ASSERT_NE(node().getAVDeviceProxy(), nullptr);
    EXPECT_TRUE(node().getAVDeviceProxy()->isProxified());
    // The getters must return the very addresses passed in, which shows that the node refers to
    // the caller's store and data and holds no copies.
    EXPECT_EQ(node().getDescriptorStore(), store());
    EXPECT_EQ(node().getDepthProcessorData(), &m_data);
    EXPECT_EQ(argumentsOf(Op::Initialize), "path /dev/test-node store set");

    node().dispose();
    // The second call must have no effect. The back end's record below still counts one Dispose,
    // so a repeated dispose does not reach a proxy that is already gone.
    node().dispose();
    EXPECT_EQ(node().getAVDeviceProxy(), nullptr);
    EXPECT_EQ(node().getDescriptorStore(), nullptr);
    EXPECT_EQ(node().getDepthProcessorData(), nullptr);
    EXPECT_EQ(BackendRecord::calls(Op::Dispose).size(), 1U);
    // Disposing a back end and deleting it are separate facts: the line above counts the call,
    // this one shows that no object remains.
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

TEST_F(DepthNode, ABackEndThatCannotBeMadeLeavesNoProxy)
{
    // A well-formed GUID that is expected to match no back end, so the failure comes from creating
    // the object and not from parsing.
    const auto unknown = parseGUID("7e570030-0000-4000-8000-0000000000ff");
    // This local hides the fixture's store(), so the call below passes the store that names the
    // unknown back end.
    const auto store = storeNaming(unknown);
    try {
        node().initialize(event(), store.get(), &m_data);
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::InitializationPluginException& failure) {
        // The message carries the GUID, so a log tells which back end could not be made.
        EXPECT_EQ(failure.message(), "Couldn't instantiate object " + GUID_toString(unknown));
    }
    // A failed initialize must not leave a half-made proxy for a later getter or dispose to find.
    EXPECT_EQ(node().getAVDeviceProxy(), nullptr);
}

// The colour and audio plug-in data records belong to the node servers; the bases only keep the address.
template <typename Data>
Data* someData(int& storage)
{
    // The result is good only for passing on and comparing. No object of type Data lives at that
    // address, so nothing may read or write through it.
    return reinterpret_cast<Data*>(&storage);
}

class ColorNode : public NodeInterfaceTest<Core::ColorNodeInterface>
{
protected:
    ColorNode()
        : NodeInterfaceTest(testColorNodeGUID, scriptedVideoBackendGUID)
    {}
};

// TestColorNode does not override resetDevice, so this call reaches the base's body, whose text
// names the colour node.
TEST_F(ColorNode, ResetDeviceIsNotSupportedUnlessThePlugInDoesIt)
{
    try {
        node().resetDevice();
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::NotSupportedPluginException& failure) {
        EXPECT_EQ(failure.message(),
                  "Reset Device operation is not supported by this color node implementation");
    }
}

TEST_F(ColorNode, InitializeCreatesAProxifiedVideoProxyAndDisposeDeletesIt)
{
    // Lives in the test body, so the address stays valid until after the node has been disposed.
    int storage = 0;
    ColorProcessorData* data = someData<ColorProcessorData>(storage);
    node().initialize(event(), store(), data);
    ASSERT_NE(node().getAVDeviceProxy(), nullptr);
    EXPECT_TRUE(node().getAVDeviceProxy()->isProxified());
    EXPECT_EQ(node().getColorProcessorData(), data);
    // One initialize of the node gives one Initialize of the back end.
    EXPECT_EQ(BackendRecord::calls(Op::Initialize).size(), 1U);

    node().dispose();
    EXPECT_EQ(node().getAVDeviceProxy(), nullptr);
    EXPECT_EQ(node().getColorProcessorData(), nullptr);
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

// The only fixture here that names the scripted audio back end.
class AudioNode : public NodeInterfaceTest<Core::AudioNodeInterface>
{
protected:
    AudioNode()
        : NodeInterfaceTest(testAudioNodeGUID, scriptedAudioBackendGUID)
    {}
};

// Covers two kinds of failure in one table. The mixer calls arrive at the base's bodies by way of
// the overrides in TestAudioNode, while resetDevice is not overridden there.
TEST_F(AudioNode, ResetAndTheMixerBodiesFailWithTheirTexts)
{
    struct FailureCase
    {
        std::function<void(Core::AudioNodeInterface&)> call;
        // The catch below takes the common base class, so the exact kind has to be compared as a
        // value.
        Plugin::PluginExceptionType kind;
        const char* text;
        const char* warning;
    };
    const FailureCase cases[] = {
            {[](auto& audio) { audio.resetDevice(); }, Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED,
             "Reset Device operation is not supported by this audio node implementation",
             "Not Supported Exception: "},
            {[](auto& audio) { audio.setMute(true); }, Plugin::PLUGIN_EXCEPTION_CONFIGURATION,
             "Setting mute is not supported by this device", "Configuration Exception: "},
            {[](auto& audio) { audio.setInputMixerLevel(0.5F); }, Plugin::PLUGIN_EXCEPTION_CONFIGURATION,
             "Setting mixer level is not supported by this device", "Configuration Exception: "},
    };
    for (const FailureCase& entry : cases) {
        SCOPED_TRACE(entry.text);
        try {
            entry.call(node());
            ADD_FAILURE() << "no exception";
        } catch (const Plugin::PluginException& failure) {
            EXPECT_EQ(failure.type(), entry.kind);
            EXPECT_EQ(failure.message(), entry.text);
        }
        // A plain count of 1 is enough because the three texts differ. It also needs the count to
        // start at zero for the test; a further row with a repeated text would need the
        // before-and-after comparison of the depth test.
        EXPECT_EQ(warningCount(std::string(entry.warning) + entry.text), 1);
    }
}

TEST_F(AudioNode, InitializeCreatesAProxifiedAudioProxyAndDisposeDeletesIt)
{
    int storage = 0;
    AudioProcessorData* data = someData<AudioProcessorData>(storage);
    node().initialize(event(), store(), data);
    ASSERT_NE(node().getAVDeviceProxy(), nullptr);
    EXPECT_TRUE(node().getAVDeviceProxy()->isProxified());
    EXPECT_EQ(node().getAudioProcessorData(), data);
    // The first recorded call carries the kind of the back end, which shows that the audio base
    // asked for an audio device and not a video one.
    EXPECT_EQ(BackendRecord::calls()[0].kind, IMPL_TYPE_AUDIO_DEVICE);

    node().dispose();
    EXPECT_EQ(node().getAVDeviceProxy(), nullptr);
    EXPECT_EQ(node().getAudioProcessorData(), nullptr);
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

// A plug-in released without dispose does not leak its proxy, nor the back end with it.
TEST_F(AudioNode, TheLastReleaseDisposesAProxyLeftBehind)
{
    // Declared before the pointer, so it outlives the node that keeps its address.
    int storage = 0;
    // A pointer of the test's own, which it can empty while the body still runs. The fixture's
    // m_node stays until the fixture is destroyed, too late for an expectation here.
    Core::PluginImplPtr<Core::AudioNodeInterface> released(testAudioNodeGUID);
    ASSERT_TRUE(released);
    released->initialize(event(), store(), someData<AudioProcessorData>(storage));
    // The fixture's node is never initialized in this test, so the one live back end belongs to
    // the node in released.
    ASSERT_EQ(BackendRecord::liveBackends(), 1);

    // Assigning an empty pointer gives up the reference. The checks follow at once, so the
    // clean-up must have finished by the time the assignment returns.
    released = Core::PluginImplPtr<Core::AudioNodeInterface>();
    // The back end has to be disposed on this path too, and not merely deleted.
    EXPECT_EQ(BackendRecord::calls(Op::Dispose).size(), 1U);
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

} // namespace
} // namespace Kestravion::Test
