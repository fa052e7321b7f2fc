// What the ALSA back-end suites share: the real back end made by GUID inside a real audio device proxy, on
// an emulated sound card, with the faults cleared and "Mic" at its default.
#pragma once

#include "camera-model/frames/AudioFrames.h"
#include "device-io/AudioDeviceProxy.h"
#include "emulation/sound/MicCaptureVolume.h"
#include "emulation/sound/SoundConfiguration.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "support/ScratchDirectory.h"
#include "support/WarningLog.h"
#include "tools/emulation/support/EmulatedCamera.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {

inline constexpr GUID alsaGUID = findImplTypeRegistryEntry("ALSAAUDIO_IMPL").guid;
// The default emulated camera's card, which has "Mic".
inline const std::string micNode = Emulation::captureNodePath(Emulation::defaultCamera().sound[0]);

// Cards beside the camera's card 1: one whose mixer has only "Mic Boost", one without a capture element.
inline constexpr std::array<Emulation::SoundFunction, 2> extraCards{{
        {4, 2, "BOOST", 0, 0, Emulation::MixerElements::MicBoostOnly},
        {4, 3, "PLAYBACK", 0, 0, Emulation::MixerElements::PlaybackOnly},
}};

// The level the back end sets "Mic" to its power-on step with, where the card captures the tone at 0 dB.
inline constexpr float powerOnLevel =
        static_cast<float>(Emulation::MicCaptureVolume::powerOn) / Emulation::MicCaptureVolume::maximum;

// The bytes of a block of the described tone (1000 Hz, amplitude 8000), two channels, at 0 dB.
inline std::vector<uint8_t> toneBlock(int rate, int index)
{
    return pcmFrame(rate, 2, index);
}

template <typename Call>
inline std::string failureText(Call call)
{
    try {
        call();
    } catch (const Plugin::PluginException& failure) {
        return failure.message();
    }
    return "no failure";
}

// Each case logs to its own capture and closes and disposes its back end; faults are cleared and "Mic" set
// back to its default first.
class AlsaBackendTest : public EmulatedCameraTest
{
protected:
    void SetUp() override
    {
        EmulatedCameraTest::SetUp();
        for (const char* fault : {"suspend", "refuse-resume", "short-read", "read-error", "drop-error",
                                  "close-error", "wait-for-reader", "stop-delivering"})
            ASSERT_EQ(rigCommand(std::string("pcm 1 ") + fault + " 0"), "ok");
        control().setMicLevel(1, {Emulation::MicCaptureVolume::powerOn, true});
        // The suite's cards after the rig's configuration, read again at the next open.
        const std::string extra = m_scratch.file("cards.conf");
        std::ofstream(extra) << Emulation::soundCardsConfiguration(extraCards);
        static const std::string rigPath =
                std::getenv("ALSA_CONFIG_PATH") ? std::getenv("ALSA_CONFIG_PATH") : "";
        setenv("ALSA_CONFIG_PATH", (rigPath + ":" + extra).c_str(), 1);
        snd_config_update_free_global();
    }

    void TearDown() override
    {
        if (m_proxy) {
            try {
                m_proxy->close();
            } catch (const Plugin::PluginException& failure) {
                ADD_FAILURE() << failure.message();
            }
            m_proxy->dispose();
        }
    }

    // The back end of the card whose capture node is path (Emulation::captureNodePath of a description's
    // card), inside a proxified audio device proxy.
    IO::AudioDeviceProxy& backend(const std::string& path = micNode)
    {
        m_proxy = std::make_unique<IO::AudioDeviceProxy>(alsaGUID, true);
        Core::NodeEvent event(nullptr);
        event.devicePath = path;
        m_proxy->initialize(&event, nullptr);
        return *m_proxy;
    }

    // Streaming at rate from a configuration of channels, by default at 0 dB.
    IO::AudioDeviceProxy& streaming(int rate = 48000, int channels = 2, float level = powerOnLevel,
                                    bool mute = false)
    {
        IO::AudioDeviceProxy& proxy = backend();
        proxy.enableStreaming(Utils::makeCounted<AudioConfiguration>(channels, 16, rate), level, mute);
        return proxy;
    }

    struct Read
    {
        int result = 0;
        int bytes = -1;
        std::vector<uint8_t> data;
    };

    Read read(int size = 19200)
    {
        Read done;
        done.data.assign(static_cast<std::size_t>(size), 0);
        long long timestamp = 0;
        done.result = m_proxy->readBuffer(done.data.data(), size, &timestamp, &done.bytes);
        if (done.bytes >= 0)
            done.data.resize(static_cast<std::size_t>(std::min(done.bytes, size)));
        return done;
    }

    IO::AudioDeviceProxy& proxy() { return *m_proxy; }
    const WarningLog& log() const { return m_log; }

private:
    WarningLog m_log{WarningLog::ExceptionLines::Skipped};
    ScratchDirectory m_scratch;
    std::unique_ptr<IO::AudioDeviceProxy> m_proxy;
};

} // namespace Kestravion::Test
