// The audio processor: mute, mix-down and gain as a table, and its records on a test host with real shared
// memory.
#include "processing/GenericAudioNodeDataProcessor.h"
#include "foundation/system/SharedMemoryManager.h"
#include "processing/HostFixture.h"
#include "processing/ObservedProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace Kestravion::Test {
namespace {

constexpr std::int16_t audioCanary = 0x5a5a;

struct AudioCase
{
    const char* name;
    Calc::GenericAudioNodeDataProcessor::Settings settings;
    std::vector<std::int16_t> input;
    int capacityBytes; // of the output; the input is read up to it
    std::vector<std::int16_t> expected;
    friend std::ostream& operator<<(std::ostream& out, const AudioCase& c) { return out << c.name; }
};

class AudioConversion : public ::testing::TestWithParam<AudioCase>
{};

// The output is exactly the expected samples, with the canary behind them untouched.
TEST_P(AudioConversion, WritesTheExpectedSamplesAndNothingElse)
{
    const AudioCase& c = GetParam();
    std::vector<std::int16_t> output(c.input.size() + 4, audioCanary);
    const int written = Calc::GenericAudioNodeDataProcessor::convert(
            c.input.data(), static_cast<int>(c.input.size() * 2), output.data(), c.capacityBytes, c.settings);
    ASSERT_EQ(written, static_cast<int>(c.expected.size() * 2));
    EXPECT_EQ(std::vector<std::int16_t>(output.begin(), output.begin() + written / 2), c.expected);
    for (std::size_t at = c.expected.size(); at < output.size(); ++at)
        EXPECT_EQ(output[at], audioCanary) << "at " << at;
}

using Settings = Calc::GenericAudioNodeDataProcessor::Settings;
const std::vector<std::int16_t> someSamples{0, 1, -1, 100, -100, 20000, -20000, 32767, -32768};

INSTANTIATE_TEST_SUITE_P(
        Samples, AudioConversion,
        ::testing::Values(
                AudioCase{"unityLevelCopies", {0.1f, false, false}, someSamples, 18, someSamples},
                AudioCase{"initialLevelDoublesAndSaturates",
                          {0.2f, false, false},
                          {100, -100, 20000, -20000, 1},
                          10,
                          {200, -201, 32767, -32768, 2}},
                AudioCase{"fullLevelSaturates",
                          {1.0f, false, false},
                          {-32768, 1000, 1},
                          6,
                          {-32768, 10009, 10}},
                AudioCase{"levelZeroSilences",
                          {0.0f, false, false},
                          someSamples,
                          18,
                          std::vector<std::int16_t>(9)},
                AudioCase{"mutedSilences", {0.1f, true, false}, {5, 6}, 4, {0, 0}},
                AudioCase{"mixDownTakesEachPairsMeanWithoutWrap",
                          {0.1f, false, true},
                          {20000, 20000, -32768, -32768, 32767, 32767, 3, -4, -3, 4},
                          20,
                          {20000, -32768, 32767, -1, 0}},
                AudioCase{"mixDownUsesWholePairsOnly", {0.1f, false, true}, {10, 20, 30}, 6, {15}},
                AudioCase{"mixDownThenGain", {0.2f, false, true}, {100, 300}, 4, {400}},
                AudioCase{"capacityCutsTheInputToWholeSamples", {0.1f, false, false}, {1, 2, 3}, 5, {1, 2}},
                AudioCase{"noCapacityWritesNothing", {0.1f, false, false}, {1, 2}, 0, {}}),
        [](const auto& info) { return std::string(info.param.name); });

constexpr int audioBufferSize = 64;

using ObservedAudioProcessor = ObservedProcessor<Calc::GenericAudioNodeDataProcessor>;

// An audio processor's host with two contexts, each with an audio record or the one makeRecord gives.
class AudioProcessing : public HostFixture
{
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        makeNode([] { return new Calc::AudioDataBuffer; });
    }

    void makeNode(const FrameHost::RecordMaker& makeRecord)
    {
        node = std::make_unique<FrameHost>(
                [](Calc::ProcessorHost& owner) { return std::make_unique<ObservedAudioProcessor>(owner); },
                makeRecord, 256, 16, audioBufferSize);
        node->addContext(*first);
        node->addContext(*second);
    }

    std::int16_t* segment(int index)
    {
        auto& processor = static_cast<ObservedAudioProcessor&>(node->processor());
        return static_cast<std::int16_t*>(
                Utils::SharedMemoryManager::get(Utils::SharedMemoryManager::getName(processor.poolId()),
                                                static_cast<unsigned int>(index), audioBufferSize));
    }

    Calc::AudioDataBuffer& record(const FrameContext& context)
    {
        return *dynamic_cast<Calc::AudioDataBuffer*>(node->record(context));
    }
};

std::vector<unsigned char> bytesOf(const std::vector<std::int16_t>& samples)
{
    std::vector<unsigned char> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// Both contexts are told the bytes written, whether they converted the sample or shared it.
TEST_F(AudioProcessing, TheReportedSizeIsTheBytesWrittenForEveryContext)
{
    std::int16_t* buffer = segment(0);
    std::fill(buffer, buffer + audioBufferSize / 2, audioCanary);
    node->processor().setAudioSettings(0.1f, 0x100);
    // 40 stereo samples (80 bytes) into a 64-byte buffer: 16 pairs fit, 8 mono samples result.
    std::vector<std::int16_t> stereo(40, 1000);
    ASSERT_TRUE(node->offer(bytesOf(stereo), 1));
    node->dispatch(*first);
    node->dispatch(*second);
    for (const FrameContext* context : {first.get(), second.get()}) {
        EXPECT_FALSE(record(*context).notReady);
        EXPECT_EQ(record(*context).audioDataSize, 32);
        EXPECT_EQ(record(*context).bufferIndex, 0);
        EXPECT_EQ(record(*context).timeOfArrival, 1000);
    }
    for (int at = 0; at < audioBufferSize / 2; ++at)
        EXPECT_EQ(buffer[at], at < 16 ? 1000 : audioCanary) << "at " << at;
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

TEST_F(AudioProcessing, ARecordOfAnotherKindGetsNothingAndTheSampleGoesBack)
{
    makeNode([] { return new Calc::DataBuffer; });
    ASSERT_TRUE(node->offer(bytesOf({1, 2}), 1));
    bool processed = true;
    ASSERT_TRUE(node->dispatch(*first, &processed));
    EXPECT_FALSE(processed);
    EXPECT_EQ(node->record(*first)->bufferSize, 0);
    EXPECT_EQ(node->freeSampleCount(), FrameHost::samples);
}

} // namespace
} // namespace Kestravion::Test
