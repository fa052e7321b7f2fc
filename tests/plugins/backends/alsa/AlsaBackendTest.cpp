// The ALSA back end made by GUID inside a real audio device proxy, on the emulated sound cards: open
// failures, the hardware parameters the card receives, reads of 50 ms blocks, overruns, faults, disable
// and close, and the "Mic" level and mute.
#include "plugins/backends/alsa/AlsaBackendTest.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

TEST_F(AlsaBackendTest, OpenFailuresNameTheirStepAndReleaseEverything)
{
    struct Case
    {
        const char* path;
        const char* message;
    };
    for (const Case& c : {
                 Case{"/dev/snd/pcmC2D0c", "unable to find mixer control"},
                 Case{"/dev/snd/pcmC3D0c", "unable to find mixer control"},
                 Case{"/dev/snd/pcmC5D1c", "unable to open PCM device hw:5,1 (No such file or directory)"},
                 Case{"/dev/snd/pcmC1D0p", "invalid device path \"/dev/snd/pcmC1D0p\""},
         }) {
        IO::AudioDeviceProxy& proxy = backend(c.path);
        EXPECT_EQ(failureText([&] { proxy.open(); }), c.message) << c.path;
        EXPECT_EQ(failureText([&] {
                      proxy.enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 48000), 1.0F,
                                            false);
                  }),
                  c.message)
                << c.path;
    }
    EXPECT_TRUE(log().contains("ERROR:", "could not open ALSA device: unable to find mixer control"));
    // A failed open left nothing behind: the camera's card opens as before.
    backend().open();
}

TEST_F(AlsaBackendTest, TheCardReceivesTheFixedParametersAndReadsBlocksOf50Ms)
{
    struct Case
    {
        int rate;
        int channels;
        int frames;
    };
    for (const Case& c : {Case{44100, 2, 2205}, Case{48000, 2, 2400}, Case{48000, 1, 2400}}) {
        streaming(c.rate, c.channels);
        const Emulation::PcmParameters received = control().pcmParameters(1);
        EXPECT_EQ(received.access, static_cast<uint32_t>(SND_PCM_ACCESS_RW_INTERLEAVED));
        EXPECT_EQ(received.format, static_cast<uint32_t>(SND_PCM_FORMAT_S16_LE));
        // A one-channel configuration is captured as two channels all the same.
        EXPECT_EQ(received.channels, 2U) << c.channels;
        EXPECT_EQ(received.rate, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(received.periodFrames, 800U);
        EXPECT_EQ(received.bufferFrames, 2400U);
        const Read first = read();
        EXPECT_EQ(first.result, 1);
        EXPECT_EQ(first.bytes, c.frames * 4) << c.rate;
        EXPECT_EQ(first.data, toneBlock(c.rate, 0)) << c.rate;
        EXPECT_EQ(read().data, toneBlock(c.rate, 1)) << c.rate;
        proxy().disableStreaming(false);
    }
}

TEST_F(AlsaBackendTest, AReadNeverFillsMoreThanTheBufferHolds)
{
    streaming();
    std::vector<uint8_t> buffer(1000 + 64, 0xA5);
    long long timestamp = 0;
    int bytes = 0;
    EXPECT_EQ(proxy().readBuffer(buffer.data(), 1000, &timestamp, &bytes), 1);
    EXPECT_EQ(bytes, 1000);
    EXPECT_TRUE(std::all_of(buffer.begin() + 1000, buffer.end(), [](uint8_t b) { return b == 0xA5; }));
    // Too small for one frame: nothing is read.
    EXPECT_EQ(proxy().readBuffer(buffer.data(), 3, &timestamp, &bytes), -1);
}

TEST_F(AlsaBackendTest, ARecoveredOverrunGivesZeroAndTheNextReadData)
{
    streaming();
    ASSERT_EQ(read().result, 1);
    // More than the 2400 frames of the buffer (50 ms) go by unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(read().result, 0);
    EXPECT_TRUE(log().contains("WARNING:", "audio node: read overrun occurred"));
    const Read next = read();
    EXPECT_EQ(next.result, 1);
    EXPECT_EQ(next.bytes, 9600);

    // A microphone that waits for its reader (what the threads suite relies on) gives whole blocks instead.
    ASSERT_EQ(rigCommand("pcm 1 wait-for-reader 1"), "ok");
    const std::size_t warnings = log().warnings().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(read().bytes, 9600) << i;
    EXPECT_EQ(log().warnings().size(), warnings) << log().text();
}

TEST_F(AlsaBackendTest, ShortReadsAndReadErrorsAreLoggedAndReadsGoOn)
{
    streaming();
    ASSERT_EQ(rigCommand("pcm 1 short-read 1"), "ok");
    const Read shortRead = read();
    EXPECT_EQ(shortRead.result, 1);
    EXPECT_LT(shortRead.bytes, 9600);
    EXPECT_GT(shortRead.bytes, 0);
    EXPECT_TRUE(log().contains("WARNING:", "audio node: short read: readCount=" +
                                                   std::to_string(shortRead.bytes / 4) + ", expected=2400"));
    ASSERT_EQ(rigCommand("pcm 1 read-error 1"), "ok");
    EXPECT_EQ(read().result, -1);
    EXPECT_TRUE(log().contains("WARNING:", "audio node: read error: errcode=-5 [Input/output error]"));
    EXPECT_EQ(read().result, 1);
}

// readBuffer's answer when the stream cannot go on: the node's stream is interrupted.
constexpr int streamEnded = 3;

TEST_F(AlsaBackendTest, AVanishedDeviceIsReportedOnceAndFailsAtOnce)
{
    streaming();
    // The stream's last block comes in this read, so its 2000 ms without a block end no earlier than 2000 ms
    // from here; a loaded machine may take that long over the reads below, after which a read may say the
    // stream ended instead.
    const auto beforeLastBlock = std::chrono::steady_clock::now();
    ASSERT_EQ(read().result, 1);
    ASSERT_EQ(rigCommand("unplug"), "ok");
    const auto failsAtOnce = [&](int i) {
        const int result = read().result;
        if (std::chrono::steady_clock::now() - beforeLastBlock < std::chrono::milliseconds(2000))
            EXPECT_EQ(result, -1) << i;
        else
            EXPECT_TRUE(result == -1 || result == streamEnded) << i << ": " << result;
    };
    failsAtOnce(0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= 5; ++i)
        failsAtOnce(i);
    // No wait for blocks that cannot come: five waits would take 250 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    int reports = 0;
    for (const LogEntry& entry : log().entries())
        reports += entry.text.starts_with("audio node: device vanished") ? 1 : 0;
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(rigCommand("plug"), "ok");
    // A new open after the plug streams again.
    proxy().disableStreaming(false);
    proxy().enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 48000), 1.0F, false);
    EXPECT_EQ(read().result, 1);
}

int entriesStartingWith(const WarningLog& log, const std::string& text)
{
    int found = 0;
    for (const LogEntry& entry : log.entries())
        found += entry.text.starts_with(text) ? 1 : 0;
    return found;
}

// Reads that keep failing, at the pace of the node's reader, which backs off after each: the failure is
// logged once, and the back end ends the stream once it has not recovered for 2 s (in real time). A new
// enable streams again.
TEST_F(AlsaBackendTest, ReadsThatKeepFailingAreLoggedOnceAndEndTheStream)
{
    streaming();
    ASSERT_EQ(read().result, 1);
    ASSERT_EQ(rigCommand("pcm 1 read-error 100000"), "ok");
    // Failed reads, and overruns repaired meanwhile (0), until the end.
    int failed = 0;
    int last = -1;
    for (int i = 0; i < 1000 && (last == -1 || last == 0); ++i) {
        last = read().result;
        failed += last == -1 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(last, streamEnded) << failed << " failed reads";
    EXPECT_GT(failed, 1);
    EXPECT_LE(entriesStartingWith(log(), "audio node: read overrun occurred"), 1) << log().text();
    EXPECT_EQ(entriesStartingWith(log(), "audio node: read error: errcode=-5"), 1) << log().text();
    EXPECT_EQ(entriesStartingWith(log(), "AlsaImpl: the stream did not recover within 2000 ms"), 1)
            << log().text();
    ASSERT_EQ(rigCommand("pcm 1 read-error 0"), "ok");
    proxy().disableStreaming(true);
    proxy().enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 48000), powerOnLevel, false);
    EXPECT_EQ(read().result, 1);
}

// A microphone that stops delivering in the middle of a stream: a read gives up after 2 s (in real time)
// without a frame and ends the stream, instead of waiting for ever (one that had frames gives those first).
TEST_F(AlsaBackendTest, AReadOfAMicrophoneThatStoppedDeliveringEndsTheStream)
{
    streaming();
    ASSERT_EQ(read().result, 1);
    ASSERT_EQ(rigCommand("pcm 1 stop-delivering 1"), "ok");
    std::atomic<int> result{0};
    std::atomic<bool> done{false};
    std::thread reader([&] {
        for (int i = 0; i < 10 && (result = read().result) == 1; ++i) {
        }
        done = true;
    });
    // A read still blocked long after the back end's bound is ended by a close, so the case ends either way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!done)
        proxy().close();
    reader.join();
    ASSERT_EQ(rigCommand("pcm 1 stop-delivering 0"), "ok");
    EXPECT_EQ(result, streamEnded);
    EXPECT_EQ(entriesStartingWith(log(), "AlsaImpl: no audio block came within 2000 ms"), 1) << log().text();
}

TEST_F(AlsaBackendTest, AKeepOpenDisableLeavesTheDeviceOpenForTheNextEnable)
{
    streaming();
    ASSERT_EQ(read().result, 1);
    proxy().disableStreaming(true);
    // Stopped: no block until the next enable configures it again.
    EXPECT_EQ(read().result, -1);
    proxy().enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 44100), 1.0F, false);
    EXPECT_EQ(read().bytes, 8820);
    proxy().disableStreaming(false);
    EXPECT_EQ(read().result, -1);
    EXPECT_TRUE(log().warnings().empty()) << log().warnings().front();
}

TEST_F(AlsaBackendTest, LevelAndMuteAreAppliedToMic)
{
    streaming(48000, 2, 0.5F, false);
    ASSERT_TRUE(control().micLevel(1));
    EXPECT_EQ(control().micLevel(1)->volume, 64);
    EXPECT_TRUE(control().micLevel(1)->on);
    proxy().setInputMixerLevel(1.0F);
    proxy().setMute(true);
    EXPECT_EQ(control().micLevel(1)->volume, 127);
    EXPECT_FALSE(control().micLevel(1)->on);
    const ProgramOutput amixer = runProgram("amixer -D hw:1 sget Mic");
    EXPECT_NE(amixer.text.find("Capture 127 [100%] [6.75dB] [off]"), std::string::npos) << amixer.text;
    proxy().setInputMixerLevel(0.0F);
    EXPECT_EQ(control().micLevel(1)->volume, 0);
}

// The disable's resume loop in real time: three refused resumes, 25 ms apart, before the PCM is stopped.
TEST_F(AlsaBackendTest, ADisableResumesASuspendedPcmWhileItAnswersAgain)
{
    streaming();
    ASSERT_EQ(read().result, 1);
    ASSERT_EQ(rigCommand("pcm 1 refuse-resume 3"), "ok");
    ASSERT_EQ(rigCommand("pcm 1 suspend 1"), "ok");
    const auto start = std::chrono::steady_clock::now();
    proxy().disableStreaming(false);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(75));
    EXPECT_FALSE(control().pcmFaultPending(1, Emulation::PcmFault::RefuseResume));
    EXPECT_FALSE(control().pcmFaultPending(1, Emulation::PcmFault::Suspend));
    EXPECT_TRUE(log().warnings().empty()) << log().warnings().front();
}

TEST_F(AlsaBackendTest, AReadOfASuspendedPcmFailsAndTheNextReadsAgain)
{
    streaming();
    ASSERT_EQ(rigCommand("pcm 1 suspend 1"), "ok");
    EXPECT_EQ(read().result, -1);
    EXPECT_TRUE(log().contains("WARNING:", "audio node: read error: errcode=-86 [Streams pipe error]"));
    // The card cannot resume; the recovery prepared it again.
    EXPECT_EQ(read().result, 1);
}

TEST_F(AlsaBackendTest, CloseFailuresAreJoinedInOrderAndTheHandlesClearedAnyway)
{
    streaming();
    proxy().disableStreaming(true);
    ASSERT_EQ(rigCommand("pcm 1 drop-error 1"), "ok");
    ASSERT_EQ(rigCommand("pcm 1 close-error 1"), "ok");
    // The proxy logs a close's failure rather than raising it.
    proxy().close();
    EXPECT_NE(log().text().find("unable to stop PCM device hw:1,0 (Input/output error)\n"
                                "unable to close PCM device hw:1,0 (Input/output error)\n"),
              std::string::npos)
            << log().text();
    // Closed all the same: a second close does nothing, and the device opens again.
    proxy().close();
    proxy().enableStreaming(Utils::makeCounted<AudioConfiguration>(2, 16, 48000), 1.0F, false);
    EXPECT_EQ(read().result, 1);
}

TEST_F(AlsaBackendTest, DefaultConfigurationsAreNotSupported)
{
    backend().open();
    EXPECT_EQ(failureText([&] {
                  proxy().getDefaultConfiguration(Utils::makeCounted<AudioConfiguration>(2, 16, 48000));
              }),
              "not supported");
}

} // namespace
} // namespace Kestravion::Test
