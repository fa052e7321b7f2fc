// Tests of the audio device proxy over the scripted audio back end: creation, the threads each operation runs
// on, arguments and the default configuration in both modes, an overrun query, and dispose.
#include "device-io/DeviceProxyTestSupport.h"
#include "foundation/counting/MakeCounted.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using Op = BackendOperation;

constexpr ImplType Audio = IMPL_TYPE_AUDIO_DEVICE;

Utils::SmartPtr<AudioConfiguration> audioConfiguration(int channels, int bitsPerSample, int sampleRate)
{
    return Utils::makeCounted<AudioConfiguration>(channels, bitsPerSample, sampleRate);
}

TEST(AudioDeviceProxyCreation, AGUIDWithoutAnAudioBackEndIsAnInitializationFailureNamingIt)
{
    expectPluginFailure<Plugin::InitializationPluginException>(
            [] { IO::AudioDeviceProxy proxy(scriptedVideoBackendGUID, true); },
            "Couldn't instantiate object " + GUID_toString(scriptedVideoBackendGUID));
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

using AudioProxyMode = ProxyModeTest;

TEST_P(AudioProxyMode, AFailedThreadSetUpIsRaisedAgainAndReleasesTheBackEnd)
{
    BackendScript::set(Audio, Op::ThreadInitialize,
                       OperationScript().fails(Plugin::PLUGIN_EXCEPTION_INITIALIZATION, "no sound card"));
    expectPluginFailure<Plugin::InitializationPluginException>([this] { makeAudioProxy(mode()); },
                                                               "no sound card");
    EXPECT_EQ(BackendRecord::liveBackends(), 0);
}

TEST_P(AudioProxyMode, RequestsRunOnTheIOThreadOnlyWhenProxifiedAndTheRestOnTheCaller)
{
    expectRequestsOnTheIOThreadOnlyWhenProxified(mode(), makeAudioProxy(mode()), "hw:2,0",
                                                 [](IO::AudioDeviceProxy&) {});
}

TEST_P(AudioProxyMode, EveryOperationHandsItsArgumentsToTheBackEnd)
{
    const InputCase<IO::AudioDeviceProxy> cases[] = {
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
    expectArgumentsReachTheBackEnd(*makeAudioProxy(mode()), cases);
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
    BackendScript::set(Audio, Op::ThreadUninitialize,
                       OperationScript().fails(Plugin::PLUGIN_EXCEPTION_IO, "mixer closed"));
    expectTearDownFailureLogged(makeAudioProxy(mode()), "threadUninitialize operation failed");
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
    expectPluginFailure<Plugin::ConfigurationPluginException>(
            [&] { proxy->getDefaultConfiguration(configuration); },
            "processRequest: I/O timeout: RequestType_GET_AUDIO_DEFAULT_CONFIGURATION");
    EXPECT_TRUE(BackendRecord::waitForCompletions(Op::GetDefaultConfiguration, 1));
    EXPECT_EQ(configuration->getChannels(), 2);
    EXPECT_EQ(configuration->getBitsPerSample(), 16);
    EXPECT_EQ(configuration->getSampleRate(), 44100);
}

} // namespace
} // namespace Kestravion::Test
