// The ALSA back end on an alsa-lib the test scripts in the card's place: the "Mic" level set within any
// capture volume range the card answers, the widest and the empty ones included, and sample rates at the
// ends of their range. A program of its own, since it defines alsa-lib's functions.
#include "device-io/StreamingRequests.h"
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "plugins/backends/alsa/AlsaImpl.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <climits>
#include <optional>
#include <string>

struct _snd_pcm
{};
struct _snd_pcm_hw_params
{};
struct _snd_mixer
{};
struct _snd_mixer_elem
{};

namespace {

// The card: every call succeeds, its one element is "Mic", with a capture volume of the case's range; the
// rate it was asked for is noted.
_snd_pcm s_pcm;
_snd_pcm_hw_params s_parameters;
_snd_mixer s_mixer;
_snd_mixer_elem s_mic;
long s_minimum = 0;
long s_maximum = 0;
std::optional<long> s_volume;
std::optional<unsigned int> s_rate;
snd_pcm_state_t s_state = SND_PCM_STATE_OPEN;

} // namespace

extern "C" {

const char* snd_strerror(int)
{
    return "scripted";
}
int snd_config_update_free_global(void)
{
    return 0;
}
int snd_pcm_open(snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int)
{
    *pcm = &s_pcm;
    s_state = SND_PCM_STATE_OPEN;
    return 0;
}
int snd_pcm_close(snd_pcm_t*)
{
    return 0;
}
int snd_pcm_drop(snd_pcm_t*)
{
    s_state = SND_PCM_STATE_SETUP;
    return 0;
}
snd_pcm_state_t snd_pcm_state(snd_pcm_t*)
{
    return s_state;
}
int snd_pcm_start(snd_pcm_t*)
{
    return 0;
}
int snd_pcm_resume(snd_pcm_t*)
{
    return 0;
}
int snd_pcm_recover(snd_pcm_t*, int, int)
{
    return 0;
}
snd_pcm_sframes_t snd_pcm_avail_update(snd_pcm_t*)
{
    return 0;
}
snd_pcm_sframes_t snd_pcm_readi(snd_pcm_t*, void*, snd_pcm_uframes_t)
{
    return -EIO;
}
int snd_pcm_wait(snd_pcm_t*, int)
{
    return 0;
}
int snd_pcm_hw_params_malloc(snd_pcm_hw_params_t** parameters)
{
    *parameters = &s_parameters;
    return 0;
}
void snd_pcm_hw_params_free(snd_pcm_hw_params_t*)
{}
int snd_pcm_hw_params_any(snd_pcm_t*, snd_pcm_hw_params_t*)
{
    return 0;
}
int snd_pcm_hw_params_set_access(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_access_t)
{
    return 0;
}
int snd_pcm_hw_params_set_format(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_format_t)
{
    return 0;
}
int snd_pcm_hw_params_set_channels(snd_pcm_t*, snd_pcm_hw_params_t*, unsigned int)
{
    return 0;
}
int snd_pcm_hw_params_set_rate_resample(snd_pcm_t*, snd_pcm_hw_params_t*, unsigned int)
{
    return 0;
}
int snd_pcm_hw_params_set_rate(snd_pcm_t*, snd_pcm_hw_params_t*, unsigned int rate, int)
{
    s_rate = rate;
    return 0;
}
int snd_pcm_hw_params_set_period_size(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_uframes_t, int)
{
    return 0;
}
int snd_pcm_hw_params_set_buffer_size(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_uframes_t)
{
    return 0;
}
int snd_pcm_hw_params(snd_pcm_t*, snd_pcm_hw_params_t*)
{
    s_state = SND_PCM_STATE_PREPARED;
    return 0;
}
int snd_mixer_open(snd_mixer_t** mixer, int)
{
    *mixer = &s_mixer;
    return 0;
}
int snd_mixer_close(snd_mixer_t*)
{
    return 0;
}
int snd_mixer_attach(snd_mixer_t*, const char*)
{
    return 0;
}
int snd_mixer_detach(snd_mixer_t*, const char*)
{
    return 0;
}
int snd_mixer_selem_register(snd_mixer_t*, snd_mixer_selem_regopt*, snd_mixer_class_t**)
{
    return 0;
}
int snd_mixer_load(snd_mixer_t*)
{
    return 0;
}
void snd_mixer_free(snd_mixer_t*)
{}
snd_mixer_elem_t* snd_mixer_first_elem(snd_mixer_t*)
{
    return &s_mic;
}
snd_mixer_elem_t* snd_mixer_elem_next(snd_mixer_elem_t*)
{
    return nullptr;
}
const char* snd_mixer_selem_get_name(snd_mixer_elem_t*)
{
    return "Mic";
}
int snd_mixer_selem_get_capture_volume_range(snd_mixer_elem_t*, long* minimum, long* maximum)
{
    *minimum = s_minimum;
    *maximum = s_maximum;
    return 0;
}
int snd_mixer_selem_has_capture_volume(snd_mixer_elem_t*)
{
    return 1;
}
int snd_mixer_selem_has_capture_switch(snd_mixer_elem_t*)
{
    return 0;
}
int snd_mixer_selem_set_capture_volume_all(snd_mixer_elem_t*, long value)
{
    s_volume = value;
    return 0;
}
int snd_mixer_selem_set_capture_switch_all(snd_mixer_elem_t*, int)
{
    return 0;
}

} // extern "C"

namespace Kestravion::Test {
namespace {

Utils::SmartPtr<Plugin::AlsaImpl> cardBackend()
{
    auto backend = Utils::makeCounted<Plugin::AlsaImpl>();
    Core::NodeEvent event(nullptr);
    event.devicePath = "/dev/snd/pcmC1D0c";
    backend->initialize(&event, nullptr);
    return backend;
}

// The enable's ConfigurationPluginException, empty when it streams.
std::string enableFailure(Plugin::AlsaImpl& backend, int sampleRate, float level)
{
    const auto configuration = Utils::makeCounted<AudioConfiguration>(2, 16, sampleRate);
    try {
        backend.enableStreaming(
                Utils::makeCounted<IO::enableAudioRequest>(&backend, configuration, level, false).get());
    } catch (const Plugin::ConfigurationPluginException& refused) {
        return refused.message();
    }
    return "";
}

TEST(AlsaScriptedCard, TheMicLevelIsSetWithinAnyRangeAndAnEmptyRangeRefusesIt)
{
    struct Case
    {
        long minimum;
        long maximum;
        float level;
        // The volume written, or none when the enable is refused.
        std::optional<long> volume;
    };
    const Case cases[] = {
            {0, 127, 0.5F, 64},
            {-4096, 4096, 1.0F, 4096},
            {-4096, 4096, 0.25F, -2048},
            // Wider than a long can hold between its ends.
            {LONG_MIN, LONG_MAX, 0.0F, LONG_MIN},
            {LONG_MIN, LONG_MAX, 1.0F, LONG_MAX},
            {LONG_MIN, LONG_MAX, 0.5F, 0},
            {5, 5, 0.7F, 5},
            {10, 0, 0.5F, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minimum) + " to " + std::to_string(c.maximum) + " at " +
                     std::to_string(c.level));
        s_minimum = c.minimum;
        s_maximum = c.maximum;
        s_volume.reset();
        const auto backend = cardBackend();
        const std::string failure = enableFailure(*backend, 48000, c.level);
        EXPECT_EQ(s_volume, c.volume);
        if (c.volume) {
            EXPECT_EQ(failure, "");
            backend->close(nullptr);
        } else {
            EXPECT_EQ(failure, "unable to set mixer level (the capture volume range " +
                                       std::to_string(c.minimum) + " to " + std::to_string(c.maximum) +
                                       " holds no value)");
        }
    }
}

// A rate below 1 is refused before the card is asked; the largest one is read in blocks of 50 ms without
// overflowing their size.
TEST(AlsaScriptedCard, SampleRatesAtTheEndsOfTheirRange)
{
    s_minimum = 0;
    s_maximum = 127;
    for (const int rate : {0, -1, INT_MIN}) {
        SCOPED_TRACE(rate);
        s_rate.reset();
        EXPECT_EQ(enableFailure(*cardBackend(), rate, 1.0F), "error setting rate: scripted");
        EXPECT_EQ(s_rate, std::nullopt);
    }
    const auto backend = cardBackend();
    EXPECT_EQ(enableFailure(*backend, INT_MAX, 1.0F), "");
    EXPECT_EQ(s_rate, static_cast<unsigned int>(INT_MAX));
    backend->close(nullptr);
}

} // namespace
} // namespace Kestravion::Test
