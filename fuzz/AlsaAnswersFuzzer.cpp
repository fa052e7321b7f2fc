// Fuzz target: the ALSA back end running a sequence of its operations (open, enables with their hardware
// parameters and mixer level and mute, block reads, level and mute changes, disables, closes) on a sound card
// whose every answer comes from the input: each hardware parameter accepted or refused, the PCM's states,
// the mixer's elements with the "Mic" control's capture volume range (any two 64-bit values) and switch,
// the frames available and read, overruns, suspends and a vanished card. Only the plug-in exceptions of the
// back end's contract leave an operation; a read answers 1, 0, -1 or 3, delivers whole frames and no more
// bytes than asked, and asks alsa-lib for no more frames than the buffer holds; closing leaves no PCM or
// mixer open. The target runs in the test sandbox, where the back end's plug-in library is installed.
//
// Slower by design: every input makes a back end of its own (so that no input's card state reaches the
// next), and most of its operations end in a plug-in exception, which costs more than the operation.
#include "device-io/AudioRequests.h"
#include "device-io/StreamingRequests.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/backends/alsa/AlsaImpl.h"

#include "FakeAlsa.h"
#include "OperationRun.h"
#include "SandboxedFuzzer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Kestravion;
using Fuzz::Answers;
using Plugin::AlsaImpl;

namespace Card = Fuzz::FakeAlsa;

constexpr int s_rates[] = {48000, 44100, 16000, 0};
constexpr Fuzz::OperationLimits s_limits{16, 2};

// Any float, NaN and the infinities among them, or one of the usual levels.
float levelOf(Answers& answers)
{
    const std::uint8_t kind = answers.byte();
    if (kind % 2 == 0)
        return static_cast<float>(kind % 5) / 4.0F;
    return answers.value<float>();
}

void readBlock(AlsaImpl& backend, Answers& answers)
{
    const int size = answers.value<std::uint16_t>() % 20000;
    // Exactly size bytes, and a buffer all the same when size is 0.
    const auto block = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
    long long timestamp = 0;
    int bytes = -1;
    Card::takeLargestRead();
    const int result = backend.readBuffer(block.get(), size, &timestamp, &bytes);
    if (result != -1 && result != 0 && result != 1 && result != 3)
        std::abort();
    if (result == 1 && (bytes <= 0 || bytes > size || bytes % 4 != 0))
        std::abort();
    if (Card::takeLargestRead() > static_cast<std::size_t>(size) / 4)
        std::abort();
}

void operate(AlsaImpl& backend, Answers& answers)
{
    switch (answers.pick(9)) {
    case 0:
        backend.open(nullptr);
        break;
    case 1: {
        const std::size_t pick = answers.pick(std::size(s_rates) + 1);
        const int rate = pick < std::size(s_rates) ? s_rates[pick] : answers.value<std::int32_t>();
        auto configuration = Utils::makeCounted<AudioConfiguration>(2, 16, rate);
        const float level = levelOf(answers);
        const bool mute = answers.byte() & 1;
        backend.enableStreaming(
                Utils::makeCounted<IO::enableAudioRequest>(&backend, configuration, level, mute).get());
        break;
    }
    case 2:
    case 3:
    case 4:
        readBlock(backend, answers);
        break;
    case 5:
        backend.setInputMixerLevel(
                Utils::makeCounted<IO::setAudioLevelRequest>(&backend, levelOf(answers)).get());
        break;
    case 6:
        backend.setMute(Utils::makeCounted<IO::setAudioMuteRequest>(&backend, answers.byte() & 1).get());
        break;
    case 7:
        backend.disableStreaming(Utils::makeCounted<IO::disableRequest>(&backend, answers.byte() & 1).get());
        break;
    default:
        backend.close(nullptr);
        break;
    }
}

} // namespace

// The back end is a plug-in object: its library must be installed.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    Fuzz::enterSandbox(*argv, Plugin::alsaBackendGUID);
    return 0;
}

// Input: the operations and the card's answers in the order they are asked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Answers answers(data, size);
    Card::begin(answers);
    {
        const auto backend = Utils::makeCounted<AlsaImpl>();
        Core::NodeEvent event(nullptr);
        event.devicePath = "/dev/snd/pcmC1D0c";
        backend->initialize(&event, nullptr);
        Fuzz::runOperations(answers, s_limits,
                            {Plugin::PLUGIN_EXCEPTION_STREAMING, Plugin::PLUGIN_EXCEPTION_CONFIGURATION},
                            [&] { operate(*backend, answers); });
        try {
            backend->close(nullptr);
        } catch (const Plugin::StreamingPluginException&) {
            // A step of the close failed; every handle is let go all the same.
        }
    }
    if (Card::openPcms() != 0 || Card::openMixers() != 0)
        std::abort();
    Card::end();
    return 0;
}
