// Tests of the KV170v2 and generic audio node plug-ins on the scripted audio back end: the KV170v2 start
// procedure on scripted reads, the generic node's plain start, and the mixer errors both map.
#include "plugins/nodes/NodePluginTest.h"

#include "plugin-framework/PluginException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using Op = BackendOperation;

class AudioNodeTest : public NodePluginTest<Core::AudioNodeInterface>
{
protected:
    // Makes the node under test from a descriptor that names the scripted back end as its device,
    // so that what a test scripts reaches the node. The GUID alone decides which plug-in is
    // tested; the other fields are the same for both.
    Core::AudioNodeInterface& makeAudioNode(GUID guid)
    {
        m_descriptor = std::make_unique<Core::AudioNodeDescriptor>(
                Core::NodeDescriptor::Fields{.vendorId = 0x7E57,
                                             .productId = 0xA010,
                                             .revision = 1,
                                             .maxParentLevel = 2,
                                             .nodeImplGUID = guid,
                                             .avDeviceImplGUID = scriptedAudioBackendGUID,
                                             .revisionGranularity = 100});
        return makeNode(guid, *m_descriptor);
    }

    // Two channels of 16 bits at 48000 Hz make 4 bytes a frame, so 100 ms are 4800 frames or 19200
    // bytes, the read size the start test expects.
    void start() { node().startStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 48000), 0.5F, false); }

private:
    // Kept in the fixture because makeNode gets it by reference and the descriptor has to outlive
    // makeAudioNode.
    std::unique_ptr<Core::AudioNodeDescriptor> m_descriptor;
};

class KV170v2Audio : public AudioNodeTest
{
protected:
    void SetUp() override { makeAudioNode(kv170v2AudioGUID); }
};

// With 1600 bytes a read the sums are 1600, 3200 and 4800, and only the third passes 4095. With 1
// byte a read the sum never gets there, so the count of further reads ends the start: 1 first read
// and 15 more are 16.
TEST_F(KV170v2Audio, TheStartEndsOnceMoreThan4095BytesHaveArrived)
{
    struct ReadCase
    {
        const char* name;
        OperationScript reads;
        std::size_t readCount;
    };
    const ReadCase cases[] = {
            // 100 ms at 48 kHz: the first read with data is enough.
            {"9600 bytes", reads(1, 9600), 1},
            // 100 ms at 8 kHz: the third read with data makes 4800 bytes.
            {"1600 bytes", reads(1, 1600), 3},
            {"no data twice, then 9600 bytes", reads(0).then(reads(0)).then(reads(1, 9600)), 3},
            // Fifteen further reads that all deliver end the start whatever they add up to.
            {"1 byte", reads(1, 1), 16},
    };
    for (const ReadCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        // One node serves all the rows, so the calls recorded for the row before must go or the
        // counts below would add up.
        BackendRecord::clear();
        scriptAudio(Op::ReadBuffer, entry.reads);
        start();
        EXPECT_EQ(callCount(Op::ReadBuffer), entry.readCount);
        EXPECT_EQ(argumentsOf(Op::ReadBuffer), "size 19200");
        EXPECT_EQ(callCount(Op::EnableAudioStreaming), 1U);
        EXPECT_EQ(callCount(Op::DisableStreaming), 0U);
        // The thread set-up and its undoing are paired once per start, however many reads it took.
        EXPECT_EQ(callCount(Op::ThreadInitialize), 1U);
        EXPECT_EQ(callCount(Op::ThreadUninitialize), 1U);
    }
}

// Zero bytes mean different things by position. Before the first data they are read again, 15
// times for each of two enables, which makes the 30 reads; after data has come, a single empty
// read fails the start. A read of -1 ends it at once in either place, without a second enable.
TEST_F(KV170v2Audio, AStartWithoutDataFailsAfterTwoAttemptsAndAtOnceOnAReadError)
{
    struct FailureCase
    {
        const char* name;
        OperationScript reads;
        const char* message;
        // Also the number of disables expected, since each attempt that enabled the stream has to
        // close it again.
        std::size_t enables;
        std::size_t readCount;
    };
    const FailureCase cases[] = {
            {"reads of 0", reads(0), "failed to get audio streaming data after starting device", 2, 30},
            {"-1 first", reads(-1), "failed to get audio streaming data after starting device", 1, 1},
            {"data, then -1", reads(1, 1600).then(reads(-1)),
             "failed to get extra audio streaming data after starting device", 1, 2},
            {"data, then none", reads(1, 1600).then(reads(0)),
             "failed to get extra audio streaming data after starting device", 1, 2},
    };
    for (const FailureCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        BackendRecord::clear();
        scriptAudio(Op::ReadBuffer, entry.reads);
        expectPluginFailure<Plugin::StreamingPluginException>([&] { start(); }, entry.message);
        EXPECT_EQ(callCount(Op::EnableAudioStreaming), entry.enables);
        EXPECT_EQ(callCount(Op::ReadBuffer), entry.readCount);
        // One disable, which closes, for each attempt.
        EXPECT_EQ(argumentsOfEach(Op::DisableStreaming),
                  std::vector<std::string>(entry.enables, "keepOpen false"));
        // Even with two attempts, and although the start throws, the thread is released exactly
        // once.
        EXPECT_EQ(callCount(Op::ThreadUninitialize), 1U);
    }
}

TEST_F(KV170v2Audio, AnEnableFailingTwiceIsRetriedWithTwoWarnings)
{
    const OperationScript busy = OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "busy");
    // Calls one and two fail as busy; from the third on the empty script applies, which lets the
    // enable succeed.
    scriptAudio(Op::EnableAudioStreaming, firstCallsThen(2, busy, OperationScript()));
    scriptAudio(Op::ReadBuffer, reads(1, 9600));

    start();

    EXPECT_EQ(callCount(Op::EnableAudioStreaming), 3U);
    EXPECT_EQ(warningCount("enabling streaming failed: busy - retrying..."), 2);
    // The failed enables lead to no reads: reading begins after the third enable, and its 9600
    // bytes suffice at once.
    EXPECT_EQ(callCount(Op::ReadBuffer), 1U);
}

// An enable is tried three times at most. When the last try fails too, the device is still closed
// once before the exception leaves, and no read is attempted.
TEST_F(KV170v2Audio, ThreeFailedEnablesDisableAndThrowTheLastFailure)
{
    scriptAudio(Op::EnableAudioStreaming,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "gone"));

    expectPluginFailure<Plugin::StreamingPluginException>([&] { start(); }, "gone");
    // The text without the "- retrying..." ending is expected just once, as no further try follows
    // it.
    EXPECT_EQ(warningCount("enabling streaming failed: gone"), 1);
    EXPECT_EQ(argumentsOfEach(Op::DisableStreaming), std::vector<std::string>{"keepOpen false"});
    EXPECT_EQ(callCount(Op::ReadBuffer), 0U);
}

class GenericAudio : public AudioNodeTest
{
protected:
    void SetUp() override { makeAudioNode(genericAudioGUID); }
};

// The whole list of recorded calls is compared, so an added read or thread set-up would fail this
// test too.
TEST_F(GenericAudio, TheStartReturnsAfterTheEnableWithoutReading)
{
    start();
    EXPECT_EQ(recordedOperations(), (std::vector<std::string>{"EnableAudioStreaming"}));
}

TEST_F(GenericAudio, AFailedEnableReachesTheCallerAtOnceWithoutRetryOrWarning)
{
    scriptAudio(Op::EnableAudioStreaming,
                OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "gone"));
    expectPluginFailure<Plugin::StreamingPluginException>([&] { start(); }, "gone");
    EXPECT_EQ(callCount(Op::EnableAudioStreaming), 1U);
    EXPECT_EQ(warningCount("enabling streaming failed: gone - retrying..."), 0);
    // Unlike the KV170v2 node, which closes the device after its last failed enable, this one
    // makes no disable call.
    EXPECT_EQ(callCount(Op::DisableStreaming), 0U);
}

// Takes only the parameter interface from GoogleTest, because AudioNodeTest already brings the
// testing::Test base and TestWithParam would add a second one.
class BothAudioNodes : public AudioNodeTest, public testing::WithParamInterface<GUID>
{
protected:
    void SetUp() override { makeAudioNode(GetParam()); }
};

// The back end fails with two different codes, not supported and IO, and both must reach the
// caller as the one configuration exception type with the message unchanged.
TEST_P(BothAudioNodes, RefusedMixerSettingsBecomeConfigurationFailuresWithTheBackEndsMessage)
{
    scriptAudio(Op::SetMute, OperationScript().fails(Plugin::PLUGIN_EXCEPTION_NOT_SUPPORTED, "no switch"));
    scriptAudio(Op::SetInputMixerLevel, OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "no volume"));
    expectPluginFailure<Plugin::ConfigurationPluginException>([&] { node().setMute(true); }, "no switch");
    expectPluginFailure<Plugin::ConfigurationPluginException>([&] { node().setInputMixerLevel(0.25F); },
                                                              "no volume");
}

// No start comes before the stop, so the node has to pass the disable on without checking that it
// is streaming.
TEST_P(BothAudioNodes, StopDisablesAndCloses)
{
    node().stopStreaming();
    EXPECT_EQ(argumentsOfEach(Op::DisableStreaming), std::vector<std::string>{"keepOpen false"});
    EXPECT_FALSE(node().getDefaultConfiguration());
}

INSTANTIATE_TEST_SUITE_P(Nodes, BothAudioNodes, testing::Values(kv170v2AudioGUID, genericAudioGUID),
                         [](const testing::TestParamInfo<GUID>& info) {
                             // Parameter names must be unique within a suite: a third GUID added
                             // to the values would also be called "Generic" and needs a name of
                             // its own here.
                             return info.param == kv170v2AudioGUID ? std::string("KV170v2") : "Generic";
                         });

} // namespace
} // namespace Kestravion::Test
