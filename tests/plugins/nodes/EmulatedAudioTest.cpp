// The KV170v2 audio node through the real ALSA back end on the emulated KV150 sound card: two seconds of
// the node's blocks, written as a wave file, are the card's tone to soxi and sox.
#include "plugins/nodes/NodePluginTest.h"

#include "emulation/sound/SoundConfiguration.h"
#include "foundation/serialisation/WaveWriter.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

// A product row whose audio node is the KV170v2 node on the ALSA back end: the KV160's, revision 2100. The
// emulated KV150's card stands in for its microphone.
constexpr HardwareIDs kv160Audio{0x6D1A, 0x0A20, 2100, 3};
// The audio node server's raw sample: 100 ms of 48 kHz stereo 16-bit audio.
constexpr int sampleBytes = 19200;

// What command prints, read as one number; NaN when it fails or prints none.
double printedNumber(const std::string& command)
{
    const ProgramOutput output = runProgram(command);
    char* end = nullptr;
    const double value = std::strtod(output.text.c_str(), &end);
    return output.status == 0 && end != output.text.c_str() ? value : std::nan("");
}

// The KV170v2 node initialised on the product store's row for the emulated card; disposed at the end.
class EmulatedAudioNode : public EmulatedCameraTest
{
protected:
    void SetUp() override
    {
        EmulatedCameraTest::SetUp();
        ASSERT_TRUE(m_store.selectNodeDescriptor(kv160Audio, Core::PROFILE_STREAMING));
        m_node = Core::PluginImplPtr<Core::AudioNodeInterface>(kv170v2AudioGUID);
        ASSERT_TRUE(m_node);
        Core::NodeEvent event(nullptr);
        event.devicePath = Emulation::captureNodePath(Emulation::defaultCamera().sound[0]);
        event.hardwareIds = kv160Audio;
        m_node->initialize(&event, &m_store, nullptr);
    }

    void TearDown() override
    {
        if (m_node)
            m_node->dispose();
    }

    Core::AudioNodeInterface& node() { return *m_node; }

private:
    WarningLog m_log{WarningLog::ExceptionLines::Skipped};
    Core::DescriptorStore m_store;
    Core::PluginImplPtr<Core::AudioNodeInterface> m_node;
};

TEST_F(EmulatedAudioNode, TwoSecondsOfBlocksWrittenAsWaveAreTheCardsTone)
{
    // The descriptor's default: stereo 16-bit at 44.1 kHz, so a rate the writer kept at its own 48 kHz shows.
    const Core::AudioNodeInterface::ConfigurationPtr configuration = node().getDefaultConfiguration();
    ASSERT_TRUE(configuration);
    const int rate = configuration->getSampleRate();
    const int channels = configuration->getChannels();
    const int bits = configuration->getBitsPerSample();
    const long long twoSeconds = 2LL * rate * channels * bits / 8;

    const ScratchDirectory scratch;
    const std::string wave = scratch.file("node.wav");
    Utils::WaveWriter writer;
    writer.setSamplingRate(rate);
    writer.setNumChannels(channels);
    writer.setBitsPerChannel(bits);
    ASSERT_EQ(writer.open(wave.c_str()), Utils::WaveWriter::NoError);

    node().startStreaming(configuration, 1.0F, false);
    // The streamer's part: its own thread, the proxy's per-thread set-up, reads into a raw sample; a read
    // of nothing (a recovered overrun) is no block, a failed read ends the stream.
    std::thread streamer([&] {
        IO::AudioDeviceProxy& proxy = *node().getAVDeviceProxy();
        proxy.threadInitialize();
        std::vector<unsigned char> sample(sampleBytes);
        long long written = 0;
        for (int read = 0; read < 100 && written < twoSeconds; ++read) {
            long long timestamp = 0;
            int bytes = 0;
            const int result = proxy.readBuffer(sample.data(), sampleBytes, &timestamp, &bytes);
            if (result != 0 && result != 1) {
                ADD_FAILURE() << "read " << read << " gave " << result;
                break;
            }
            if (result == 1 && (bytes <= 0 || bytes > sampleBytes ||
                                writer.write(sample.data(), bytes) != Utils::WaveWriter::NoError)) {
                ADD_FAILURE() << "read " << read << " of " << bytes << " bytes not written";
                break;
            }
            if (result == 1)
                written += bytes;
        }
        proxy.threadUninitialize();
    });
    streamer.join();
    node().stopStreaming();
    ASSERT_EQ(writer.close(), Utils::WaveWriter::NoError);

    const std::string info = runProgram("soxi " + wave).text;
    EXPECT_EQ(printedNumber("soxi -r " + wave), 44100.0) << info;
    EXPECT_EQ(printedNumber("soxi -c " + wave), 2.0) << info;
    EXPECT_EQ(printedNumber("soxi -b " + wave), 16.0) << info;
    EXPECT_NEAR(printedNumber("soxi -D " + wave), 2.0, 0.05) << info;
    // One channel: sox's rough frequency counts the crossings of all samples in a row.
    EXPECT_NEAR(printedNumber("sox " + wave + " -n remix 1 stat 2>&1 | sed -n \"s/^Rough *frequency: *//p\""),
                1000.0, 20.0)
            << runProgram("sox " + wave + " -n remix 1 stat").text;
}

} // namespace
} // namespace Kestravion::Test
