// The audio node server over the camera kit's audio plug-in: sizes, configurations and their roll-back, the
// mixer level and mute, and the paused start of the camera models that need it.
#include "camera-model/frames/AudioFrames.h"
#include "core/ColorAudioNodes.h"
#include "core/SharedMemoryScope.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/NodeServerLocks.h"
#include "device-io/support/ScriptedFrameSource.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/WaveWriter.h"
#include "kit/support/CameraKitTest.h"
#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace Kestravion::Test {
namespace {

using Op = NodeOperation;
using AudioConfig = AudioNodeValues::Configuration;

// The main camera's default first.
const AudioConfig stereo48k{2, 16, 48000};
const AudioConfig stereo44k{2, 16, 44100};
// The one single-channel configuration here, and so the one that the tests use to turn the
// mix-down on.
const AudioConfig mono16k{1, 16, 16000};

// A camera of a model of the test's choosing.
class ModelDevice : public Core::DeviceServer
{
public:
    explicit ModelDevice(std::int32_t model)
        : m_model(model)
    {}
    // Answers with the number given at construction, whichever context asks.
    std::int32_t getModel(ContextImpl*) override { return m_model; }

private:
    const std::int32_t m_model;
};

class AudioNodeServerTest : public CameraKitTest
{
protected:
    // Takes the fixture down from the users to the used: first the contexts, then the nodes, then
    // the device the nodes were made with. The pointers are tested because a case may leave the
    // device or the colour node unset.
    ~AudioNodeServerTest() override
    {
        for (NotedContext* context : {&controller, &other})
            context->dispose();
        if (node)
            node->close();
        if (colour)
            colour->close();
        if (device)
            device->dispose();
    }

    // Makes and opens the audio node, then registers it with controller, which also takes control
    // of it. In a fresh fixture a call without a model gives the node a null device.
    void open(std::optional<std::int32_t> model = std::nullopt)
    {
        if (model)
            device = Utils::makeCounted<ModelDevice>(*model);
        node = Utils::makeCounted<TestAudioNode>(device.get());
        node->open();
        controller.registerNode(node.get());
        controller.requestControl(node.get(), 0);
    }

    // A streaming colour node on the same camera: the video the paused start pauses.
    void addStreamingVideo()
    {
        // Needs an earlier open() with a model, because both device and node are dereferenced
        // here. The video streams for other while the audio is started by controller, so a case
        // can check each stream against its own context.
        colour = Utils::makeCounted<TestColorNode>(device.get());
        colour->open();
        device->addNode(colour.get());
        device->addNode(node.get());
        other.registerNode(colour.get());
        colour->startStreaming(&other);
    }

    // The kit calls of the test's nodes, as "<kind> <operation>", from the first audio start on.
    std::vector<std::string> startSequence()
    {
        // Keeps the order of the noted calls and drops operations other than start, stop and
        // reset. The cases clear the calls just before the audio start; otherwise the video start
        // made by addStreamingVideo would come first in the list.
        std::vector<std::string> sequence;
        for (const NodeCall& call : NodeScript::calls()) {
            if (call.operation != Op::StartStreaming && call.operation != Op::StopStreaming &&
                call.operation != Op::ResetDevice)
                continue;
            // Anything that is not the audio node is labelled video, which holds while the colour
            // node is the only other node in the fixture.
            const std::string kind = call.kind == IMPL_TYPE_AUDIO_NODE ? "audio " : "video ";
            sequence.push_back(kind + toString(call.operation));
        }
        return sequence;
    }

    // Declared first and therefore destroyed last, after the contexts, the device and the nodes
    // below it.
    SharedMemoryScope sharedMemory;
    NotedContext controller;
    NotedContext other;
    Utils::SmartPtr<ModelDevice> device;
    Utils::SmartPtr<TestAudioNode> node;
    Utils::SmartPtr<TestColorNode> colour;
};

// The size is rate / 20 samples times channels times bytes per sample: 48000 / 20 * 2 * 2 = 9600.
// A result of -1 means refused.
TEST(AudioDataSize, FiftyMillisecondsOfAConfigurationFitASlotOrAreRefused)
{
    struct Case
    {
        int channels;
        int bits;
        int rate;
        int size;
    };
    // 96000 Hz stereo at 16 bits gives exactly 19200 and still fits, while 32 bits would double it
    // to 38400 and is refused. Zero and negative fields are refused too. The row of three INT_MAX
    // values has a product beyond even 64 bits, so the size must not be accepted from a wrapped
    // multiplication.
    const Case cases[] = {
            {2, 16, 16000, 3200},  {2, 16, 48000, 9600}, {1, 16, 16000, 1600},
            {2, 16, 96000, 19200}, {2, 32, 96000, -1},   {0, 16, 48000, -1},
            {2, -16, 48000, -1},   {2, 16, INT_MAX, -1}, {INT_MAX, INT_MAX, INT_MAX, -1},
    };
    for (const Case one : cases) {
        SCOPED_TRACE(testing::Message() << one.channels << " x " << one.bits << " bits at " << one.rate);
        EXPECT_EQ(
                Core::AudioNodeServer::audioDataSizeOf(AudioConfiguration(one.channels, one.bits, one.rate)),
                one.size);
    }
}

// The capacity stays the same for every configuration; only the used size follows the
// configuration.
TEST_F(AudioNodeServerTest, EveryListedConfigurationTakesOneSlotOf19200Bytes)
{
    open();
    for (const AudioConfig configuration : {stereo48k, stereo44k, mono16k}) {
        node->setConfiguration(&controller, configuration);
        EXPECT_EQ(node->configureDataBuffer(&controller), 19200);
        // The hold lives for one pass of the loop, so it is gone before the next configuration is
        // set.
        Core::DataBufferHold<Core::AudioDataBuffer> hold(*node, &controller);
        EXPECT_EQ(hold.buffer()->audioDataCapacity, 19200);
        // The divisor 3 - channels is 1 for stereo and 2 for mono. That gives 48000 * 4 / 20 =
        // 9600, 44100 * 4 / 20 = 8820 and 16000 * 4 / 20 / 2 = 1600.
        EXPECT_EQ(hold.buffer()->audioDataSize,
                  configuration.sampleRate * 4 / 20 / (3 - configuration.channels));
    }
}

TEST_F(AudioNodeServerTest, OneChannelMixesDownAndTheProcessorHearsOfIt)
{
    open();
    EXPECT_EQ(node->getConfiguration(&controller), stereo48k);
    EXPECT_FALSE(node->getProcessorData().mixDown);
    node->setConfiguration(&controller, mono16k);
    EXPECT_TRUE(node->getProcessorData().mixDown);
    EXPECT_EQ(node->changes.take(), std::vector<std::string>{"configuration"});
    // Setting the configuration already in force is accepted but notes no change; the take() above
    // has emptied the list, so a repeat would show.
    node->setConfiguration(&controller, mono16k);
    EXPECT_TRUE(node->changes.take().empty());
    node->startStreaming(&controller);
    // The flags follow mixDown: 0x100 with one channel, and 0 again after the return to stereo
    // below.
    EXPECT_EQ(node->processor().lastAudio()->flags, 0x100);
    // The node is streaming now, so this also checks that a change in mid-stream reaches the
    // processor without another startStreaming from the test.
    node->setConfiguration(&controller, stereo48k);
    EXPECT_FALSE(node->getProcessorData().mixDown);
    EXPECT_EQ(node->processor().lastAudio()->flags, 0);
    // Reading needs no control: other was never given any.
    EXPECT_EQ(node->getConfiguration(&other), stereo48k);
}

TEST_F(AudioNodeServerTest, AConfigurationTheStoreDoesNotListIsRefusedWithItsDescription)
{
    open();
    // Makes the store refuse a configuration that is otherwise well formed, so the failure comes
    // from the listing and not from the size check.
    node->refused = {stereo44k};
    expectFailure<ArgumentException>([&] { node->setConfiguration(&controller, stereo44k); },
                                     "argument \"Configuration\": [44100Hz, 2 channels, 16 bits per sample] "
                                     "is not a valid configuration");
    EXPECT_EQ(node->getConfiguration(&controller), stereo48k);
}

// Both bounds are valid levels, and a refused level leaves the value and the list of changes as
// they were.
TEST_F(AudioNodeServerTest, TheLevelLiesBetweenZeroAndOne)
{
    open();
    for (const float level : {0.0F, 1.0F}) {
        node->setInputMixerLevel(&controller, level);
        EXPECT_EQ(node->getInputMixerLevel(&other), level);
    }
    // Two entries mean that the first call, with 0.0, was a change as well, so the node does not
    // start at level 0.
    EXPECT_EQ(node->changes.take(), (std::vector<std::string>{"inputMixerLevel", "inputMixerLevel"}));
    const std::string refused =
            "argument \"inputMixerLevel\": out of range (min: 0.0f, max: 1.0f, step: 1): asked ";
    expectFailure<ArgumentException>([&] { node->setInputMixerLevel(&controller, 1.5F); }, refused + "1.5");
    expectFailure<ArgumentException>([&] { node->setInputMixerLevel(&controller, -0.5F); }, refused + "-0.5");
    // NaN compares false with both bounds, so a check written as "below min or above max" would
    // let it through.
    EXPECT_THROW(node->setInputMixerLevel(&controller, std::numeric_limits<float>::quiet_NaN()),
                 ArgumentException);
    // The level is still 1.0 from the loop, so this call changes nothing. An empty list therefore
    // shows both that the refused calls noted no change and that they did not alter the level.
    node->setInputMixerLevel(&controller, 1.0F);
    EXPECT_TRUE(node->changes.take().empty());
    EXPECT_EQ(node->getInputMixerLevel(&controller), 1.0F);
    // The level 0.5 is in range, so the refusal can only be about other not having control.
    EXPECT_THROW(node->setInputMixerLevel(&other, 0.5F), UnauthorizedAccessException);
}

// Every context that listens hears the controller's changes as the audio node's own.
TEST_F(AudioNodeServerTest, ListenersHearTheLevelTheMuteAndTheConfiguration)
{
    open();
    controller.listenTo(*node);
    other.listenTo(*node);
    node->setInputMixerLevel(&controller, 0.5F);
    node->setMute(&controller, true);
    node->setConfiguration(&controller, mono16k);
    // Each context must hear the three changes once, in the order of the calls, and controller
    // hears its own changes too.
    const std::vector<std::string> heard{changeText(AudioNode::type(), "inputMixerLevel"),
                                         changeText(AudioNode::type(), "mute"),
                                         changeText(AudioNode::type(), "configuration")};
    EXPECT_EQ(heardChanges(controller.take()), heard);
    EXPECT_EQ(heardChanges(other.take()), heard);
}

// Before the start, the values are only kept by the node; the start then hands them to the plug-in
// together with the configuration. Once streaming, each setter makes its own call.
TEST_F(AudioNodeServerTest, LevelAndMuteGoToTheDeviceOnlyWhileItStreams)
{
    open();
    node->setMute(&controller, true);
    node->setInputMixerLevel(&controller, 0.5F);
    EXPECT_TRUE(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::SetMute).empty());
    node->startStreaming(&controller);
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming).back().arguments,
              "configuration " + AudioConfiguration(2, 16, 48000).getName() + " level 0.5 mute true");
    EXPECT_EQ(node->processor().lastAudio(), (SettingsRecordingProcessor::AudioSettings{0.5F, 1}));
    node->setMute(&controller, false);
    // Exactly one call: the mute set before the start went with the start's arguments and not as a
    // SetMute.
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::SetMute).size(), 1u);
    NodeScript::set(IMPL_TYPE_AUDIO_NODE, Op::SetInputMixerLevel,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_CONFIGURATION, "no mixer"));
    // Empties the list of the earlier changes, so that the check at the end speaks for the failed
    // call alone.
    node->changes.take();
    expectFailure<ConfigurationException>([&] { node->setInputMixerLevel(&controller, 0.25F); }, "no mixer");
    // When the device refuses the level, the node keeps the previous one and tells no listener.
    EXPECT_EQ(node->getInputMixerLevel(&controller), 0.5F);
    EXPECT_TRUE(node->changes.take().empty());
}

// The order of the checks matters here. Level 7.0 is out of range and other has no control, yet
// the caller must be told that the node is gone, so that check has to come before the other two.
TEST_F(AudioNodeServerTest, ARemovedNodeIsGoneBeforeAnyOtherTest)
{
    open();
    node->close();
    expectFailure<InvalidOperationException>([&] { node->setInputMixerLevel(&other, 7.0F); },
                                             "The node no longer exists");
    expectFailure<InvalidOperationException>([&] { node->setMute(&other, true); },
                                             "The node no longer exists");
    // The read-only query does not throw on a closed node; it answers true, even to the context
    // that had control.
    EXPECT_TRUE(node->inputMixerLevelIsReadOnly(&controller));
}

// Changing the configuration of a streaming node restarts it. If that start fails, the caller gets
// the exception, but the node goes back to the old configuration and streams again as if nothing
// had been asked.
TEST_F(AudioNodeServerTest, AFailedRestartPutsThePreviousConfigurationBackAndStreamsWithIt)
{
    open();
    node->startStreaming(&controller);
    // Meant for one start: the start with the old configuration that follows has to succeed, or
    // the node would not be streaming at the end.
    node->failNextStart = true;
    expectFailure<StreamingException>([&] { node->setConfiguration(&controller, mono16k); },
                                      "the device refused the configuration");
    EXPECT_EQ(node->getConfiguration(&controller), stereo48k);
    EXPECT_FALSE(node->getProcessorData().mixDown);
    EXPECT_EQ(node->processor().lastAudio()->flags, 0);
    EXPECT_TRUE(node->isStreamingFor(&controller));
    // The change was undone before the call ended, so listeners must not hear of it.
    EXPECT_TRUE(node->changes.take().empty());
}

TEST_F(AudioNodeServerTest, OnAPausedModelAFailedStartResetsTheCameraAndTriesAgain)
{
    open(2);
    addStreamingVideo();
    // The first reset lifts the scripted failure, so the second audio start succeeds and no third
    // is needed.
    node->resetClearsStartFailure = true;
    NodeScript::set(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "the camera is busy"));
    NodeScript::clearCalls();
    node->startStreaming(&controller);
    // The video stops before the first audio attempt and starts again only after the successful
    // one, so the reset falls while no video is streaming.
    EXPECT_EQ(startSequence(),
              (std::vector<std::string>{"video StopStreaming", "audio StartStreaming", "audio ResetDevice",
                                        "audio StartStreaming", "video StartStreaming"}));
    EXPECT_TRUE(node->isStreamingFor(&controller));
    EXPECT_TRUE(colour->isStreamingFor(&other));
}

// The scripted failure outlasts the resets here. The limit is three starts with a reset between
// each two, hence two resets and none after the last failure.
TEST_F(AudioNodeServerTest, OnAPausedModelThreeFailuresStopThePlugInAndResumeTheVideo)
{
    open(2);
    addStreamingVideo();
    NodeScript::set(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "the camera is busy"));
    NodeScript::clearCalls();
    expectFailure<StreamingException>([&] { node->startStreaming(&controller); }, "the camera is busy");
    // The video resumes before the audio plug-in is stopped, and the caller still gets the
    // streaming failure.
    EXPECT_EQ(startSequence(),
              (std::vector<std::string>{"video StopStreaming", "audio StartStreaming", "audio ResetDevice",
                                        "audio StartStreaming", "audio ResetDevice", "audio StartStreaming",
                                        "video StartStreaming", "audio StopStreaming"}));
    EXPECT_FALSE(node->isStreamingFor(&controller));
    EXPECT_TRUE(colour->isStreamingFor(&other));
}

// Only a streaming failure is worth a reset and another try. A configuration failure ends the
// start at once, even on model 2, and the plug-in is still stopped once.
TEST_F(AudioNodeServerTest, AConfigurationFailureEndsTheAttemptsAsAConfigurationFailure)
{
    open(2);
    NodeScript::set(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming,
                    OperationScript().fails(Plugin::PLUGIN_EXCEPTION_CONFIGURATION, "no such rate"));
    expectFailure<ConfigurationException>([&] { node->startStreaming(&controller); }, "no such rate");
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming).size(), 1u);
    EXPECT_EQ(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::StopStreaming).size(), 1u);
}

TEST_F(AudioNodeServerTest, OtherModelsAndNodesWithoutDeviceTryOnce)
{
    for (const std::optional<std::int32_t> model :
         {std::optional<std::int32_t>(42), std::optional<std::int32_t>()}) {
        SCOPED_TRACE(model ? "model 42" : "no device");
        open(model);
        NodeScript::set(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming,
                        OperationScript().fails(Plugin::PLUGIN_EXCEPTION_STREAMING, "the camera is busy"));
        NodeScript::clearCalls();
        expectFailure<StreamingException>([&] { node->startStreaming(&controller); }, "the camera is busy");
        // One start and no reset, where model 2 would have made three starts and two resets with
        // the same script.
        EXPECT_EQ(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::StartStreaming).size(), 1u);
        EXPECT_TRUE(NodeScript::calls(IMPL_TYPE_AUDIO_NODE, Op::ResetDevice).empty());
        // The next pass opens a new node in the same fixture, so this one is unregistered and
        // closed first and the scripted failure is removed.
        controller.unregisterNode(node.get());
        node->close();
        NodeScript::clearScripts();
    }
}

// What sox reads from a file: its "Channels", "Sample Rate", "Precision" and "Duration" lines.
std::string soxInfo(const std::string& path)
{
    // Standard error is merged into the output, so a complaint from sox shows up in the message of
    // the failing check. If the command cannot be started, the result is empty and the caller's
    // searches fail.
    std::string output;
    if (FILE* sox = popen(("sox --i '" + path + "' 2>&1").c_str(), "r")) {
        // A line longer than the buffer arrives in pieces, which are joined again by the
        // appending.
        char line[256];
        while (std::fgets(line, sizeof line, sox))
            output += line;
        pclose(sox);
    }
    return output;
}

// An independent reader of the delivered bytes: the sample as a wave file at its capture configuration.
TEST_F(AudioNodeServerTest, ADeliveredSampleIsFiftyMillisecondsOfWaveAtItsCaptureConfiguration)
{
    // The source has to be scripted before the node is started, and it delivers the same 48000 Hz
    // stereo that the node has as its default.
    FrameSourceScript frames;
    frames.content = pcmStream(48000, 2);
    ScriptedFrameSource::set(IMPL_TYPE_AUDIO_DEVICE, frames);
    node = Utils::makeCounted<TestAudioNode>(nullptr, true);
    node->open();
    // Without this the controller would not be sent the samples it waits for below.
    node->enableEvent(AudioNode::NewSampleReceivedEvent::eventID, &controller, true);
    controller.registerNode(node.get());
    controller.setRunning(true);
    controller.startNodes();
    // Samples arrive from another thread, so the case waits for the first one; ASSERT stops it
    // here rather than at front() of an empty list.
    ASSERT_TRUE(eventually([&] { return controller.count() > 0; }));
    controller.stopNodes();
    ScriptedFrameSource::clear();

    const std::vector<unsigned char> payload = controller.take().front();
    Utils::BinaryReader reader = readerOf(payload);
    // The fields have to be read in the order they were written: the head, the audio data, then
    // the capture configuration.
    ASSERT_EQ(readHead(reader), AudioNode::NewSampleReceivedEvent::eventID);
    const Pointer<unsigned char> audio(reader);
    const auto capture = KVR::readValue<AudioConfig>(reader);
    EXPECT_EQ(capture, stereo48k);
    const unsigned char* bytes = audio;
    ASSERT_NE(bytes, nullptr);
    // 48000 / 20 = 2400 samples of 2 channels at 2 bytes each make 9600 bytes.
    ASSERT_EQ(audio.size(), 9600);

    ScratchDirectory scratch;
    const std::string path = scratch.path() + "/sample.wav";
    Utils::WaveWriter wave;
    // The header is filled from the configuration delivered with the sample and not from
    // constants, so a sample labelled wrongly would show in what sox reports.
    wave.setNumChannels(capture.channels);
    wave.setSamplingRate(capture.sampleRate);
    wave.setBitsPerChannel(capture.bitsPerSample);
    ASSERT_EQ(wave.open(path.c_str()), Utils::WaveWriter::NoError);
    ASSERT_EQ(wave.write(bytes, audio.size()), Utils::WaveWriter::NoError);
    // The file is closed before sox opens it, so that sox reads a finished file.
    ASSERT_EQ(wave.close(), Utils::WaveWriter::NoError);
    const std::string info = soxInfo(path);
    EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate    : 48000"), std::string::npos) << info;
    EXPECT_NE(info.find("Precision      : 16-bit"), std::string::npos) << info;
    // Samples are counted per channel: 9600 bytes / 4 = 2400, and 2400 / 48000 = 0.05 s. The text
    // must match the column layout of the sox output exactly.
    EXPECT_NE(info.find("Duration       : 00:00:00.05 = 2400 samples"), std::string::npos) << info;
}

} // namespace
} // namespace Kestravion::Test
