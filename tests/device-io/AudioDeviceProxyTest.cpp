// Tests of the audio device proxy over the scripted audio back end: creation, the threads each operation runs
// on, arguments and the default configuration in both modes, an overrun query, and dispose.
#include "device-io/DeviceProxyTestSupport.h"
#include "foundation/ThreadBase.h"
#include "plugin-framework/NodeEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Op = BackendOperation;

constexpr ImplType Audio = IMPL_TYPE_AUDIO_DEVICE;

Utils::SmartPtr<AudioConfiguration> audioConfiguration(int channels, int bitsPerSample, int sampleRate)
{
    return Utils::SmartPtr<AudioConfiguration>(new AudioConfiguration(channels, bitsPerSample, sampleRate));
}

TEST(AudioDeviceProxyCreation, AGUIDWithoutAnAudioBackEndIsAnInitializationFailureNamingIt)
{
    try {
        IO::AudioDeviceProxy proxy(scriptedVideoBackendGUID, true);
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::InitializationPluginException& failure) {
        EXPECT_EQ(failure.message(),
                  "Couldn't instantiate object " + GUID_toString(scriptedVideoBackendGUID));
    }
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

using AudioProxyMode = ProxyModeTest;

TEST_P(AudioProxyMode, AFailedThreadSetUpIsRaisedAgainAndReleasesTheBackEnd)
{
    OperationScript script;
    script.failure = Plugin::PLUGIN_EXCEPTION_INITIALIZATION;
    script.message = "no sound card";
    BackendScript::set(Audio, Op::ThreadInitialize, script);

    try {
        makeAudioProxy(mode());
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::InitializationPluginException& failure) {
        EXPECT_EQ(failure.message(), "no sound card");
    }
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

TEST_P(AudioProxyMode, RequestsRunOnTheIOThreadOnlyWhenProxifiedAndTheRestOnTheCaller)
{
    auto proxy = makeAudioProxy(mode());
    Core::NodeEvent event(nullptr);
    event.devicePath = "hw:2,0";
    proxy->initialize(&event, nullptr);
    proxy->open();
    long long timestamp = 0;
    int bytes = 0;
    short samples[64];
    proxy->readBuffer(samples, sizeof(samples), &timestamp, &bytes);
    proxy->close();
    proxy.reset();

    const unsigned long caller = Utils::Threading::ThreadBase::getCurrentThreadId();
    const bool direct = !proxified(mode());
    const std::vector<std::pair<Op, bool>> expected = {
            {Op::ThreadInitialize, direct},
            {Op::Initialize, true},
            {Op::Open, direct},
            {Op::ReadBuffer, true},
            {Op::Close, direct},
            {Op::ThreadUninitialize, direct},
            {Op::Dispose, true},
    };
    const std::vector<BackendCall> calls = BackendRecord::calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(toString(expected[i].first));
        EXPECT_EQ(calls[i].operation, expected[i].first);
        EXPECT_EQ(calls[i].thread == caller, expected[i].second);
    }
    EXPECT_EQ(calls[1].arguments, "path hw:2,0 store null");
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

TEST_P(AudioProxyMode, EveryOperationHandsItsArgumentsToTheBackEnd)
{
    struct InputCase
    {
        const char* name;
        std::function<void(IO::AudioDeviceProxy&)> call;
        Op operation;
        const char* arguments;
    };
    const InputCase cases[] = {
            {"stream",
             [](IO::AudioDeviceProxy& proxy) {
                 proxy.enableStreaming(audioConfiguration(1, 16, 16000), 0.25F, true);
             },
             Op::EnableAudioStreaming, "configuration AUCH1BPS16SR16000 level 0.25 mute true"},
            {"mixer level", [](IO::AudioDeviceProxy& proxy) { proxy.setInputMixerLevel(0.75F); },
             Op::SetInputMixerLevel, "level 0.75"},
            {"mute", [](IO::AudioDeviceProxy& proxy) { proxy.setMute(false); }, Op::SetMute, "mute false"},
            {"disable", [](IO::AudioDeviceProxy& proxy) { proxy.disableStreaming(false); },
             Op::DisableStreaming, "keepOpen false"},
    };
    auto proxy = makeAudioProxy(mode());
    for (const InputCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        entry.call(*proxy);
        EXPECT_EQ(argumentsOf(entry.operation), entry.arguments);
    }
}

TEST_P(AudioProxyMode, TheDefaultConfigurationIsCopiedIntoTheCallersConfiguration)
{
    OperationScript script;
    script.audioConfiguration = {1, 24, 48000};
    BackendScript::set(Audio, Op::GetDefaultConfiguration, script);
    auto proxy = makeAudioProxy(mode());

    const auto configuration = audioConfiguration(2, 16, 44100);
    proxy->getDefaultConfiguration(configuration);
    EXPECT_EQ(configuration->getChannels(), 1);
    EXPECT_EQ(configuration->getBitsPerSample(), 24);
    EXPECT_EQ(configuration->getSampleRate(), 48000);
    EXPECT_EQ(configuration->getName(), "AUCH1BPS24SR48000");

    // Without a configuration to fill, nothing is copied.
    EXPECT_NO_THROW(proxy->getDefaultConfiguration(Utils::SmartPtr<AudioConfiguration>()));
}

TEST_P(AudioProxyMode, ATearDownFailureIsLoggedAndTheBackEndStillDisposed)
{
    OperationScript script;
    script.failure = Plugin::PLUGIN_EXCEPTION_IO;
    script.message = "mixer closed";
    BackendScript::set(Audio, Op::ThreadUninitialize, script);

    auto proxy = makeAudioProxy(mode());
    EXPECT_NO_THROW(proxy.reset());
    EXPECT_EQ(warningCount("threadUninitialize operation failed"), 1);
    EXPECT_EQ(BackendRecord::calls(Op::Dispose).size(), 1U);
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioProxyMode, testing::Values(ProxyMode::Proxified, ProxyMode::Direct),
                         modeName);

using AudioProxyTimeout = ProxyTest;

// The back end fills the request's copy long after the caller gave up: the caller's configuration keeps its
// values.
TEST_F(AudioProxyTimeout, AnOverrunQueryLeavesTheCallersConfigurationAlone)
{
    OperationScript script;
    script.duration = 3000ms;
    script.cancellation = Cancellation::Refuses;
    script.audioConfiguration = {1, 8, 8000};
    BackendScript::set(Audio, Op::GetDefaultConfiguration, script);
    auto proxy = makeAudioProxy(ProxyMode::Proxified);

    const auto configuration = audioConfiguration(2, 16, 44100);
    try {
        proxy->getDefaultConfiguration(configuration);
        ADD_FAILURE() << "no exception";
    } catch (const Plugin::ConfigurationPluginException& failure) {
        EXPECT_EQ(failure.message(),
                  "processRequest: I/O timeout: RequestType_GET_AUDIO_DEFAULT_CONFIGURATION");
    }
    EXPECT_TRUE(BackendRecord::waitForCompletions(Op::GetDefaultConfiguration, 1));
    EXPECT_EQ(configuration->getChannels(), 2);
    EXPECT_EQ(configuration->getBitsPerSample(), 16);
    EXPECT_EQ(configuration->getSampleRate(), 44100);
}

} // namespace
} // namespace Kestravion::Test
