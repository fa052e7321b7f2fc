// The fuzz target's alsa-lib: the calls of the ALSA back end answered from a fuzz input.
#include "FakeAlsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Stands in for alsa-lib by defining its opaque handle types and C entry points, so that the back
// end's calls land here. begin() lends the input's Answers, calls that may fail draw their result
// from it through outcome(), and end() takes it away. Results depend on the order of calls, since
// each draw consumes input. Once the input is used up, outcome() gives -ENODEV and the PCM state
// reads as disconnected, while closing still works. The counts of open handles and the largest
// read size are kept aside for the caller to check.
struct _snd_pcm
{};

struct _snd_pcm_hw_params
{};

// Elements form a singly linked list through next, which does not own; the mixer's vector does.
struct _snd_mixer_elem
{
    std::string name;
    bool volume = false;
    bool switched = false;
    _snd_mixer_elem* next = nullptr;
};

struct _snd_mixer
{
    std::vector<std::unique_ptr<_snd_mixer_elem>> elements;
};

namespace Kestravion::Fuzz::FakeAlsa {
namespace {

constexpr int s_errors[] = {EINVAL, EIO, EBUSY, ENODEV, EAGAIN, EPIPE};
constexpr const char* s_names[] = {"Mic", "Mic Boost", "Capture"};

// Borrowed, not owned: the object given to begin() has to live until end().
Answers* s_answers = nullptr;
int s_pcms = 0;
int s_mixers = 0;
std::size_t s_largestRead = 0;

bool gone()
{
    return !s_answers || s_answers->exhausted();
}

// 0 for a call that goes, else the negative error its failure byte picks.
int outcome()
{
    // Checked before any draw, so a call outside begin() and end() fails instead of reading
    // through a null pointer.
    if (gone())
        return -ENODEV;
    // One byte value in sixteen fails: 0x21 succeeds, while 0x20 fails and a second draw picks the
    // error, index 1 giving -EIO.
    if (s_answers->byte() % 16 != 0)
        return 0;
    return -s_errors[s_answers->pick(std::size(s_errors))];
}

} // namespace

void begin(Answers& answers)
{
    s_answers = &answers;
    s_pcms = 0;
    s_mixers = 0;
    s_largestRead = 0;
}

void end()
{
    // The counts stay as they are, so handles left open can still be counted after this.
    s_answers = nullptr;
}

int openPcms()
{
    return s_pcms;
}

int openMixers()
{
    return s_mixers;
}

std::size_t takeLargestRead()
{
    // Reading resets the value, so the next call reports just the reads made since.
    return std::exchange(s_largestRead, 0);
}

} // namespace Kestravion::Fuzz::FakeAlsa

using namespace Kestravion::Fuzz::FakeAlsa;

extern "C" {

const char* snd_strerror(int error)
{
    return error < 0 ? std::strerror(-error) : "Success";
}

int snd_config_update_free_global(void)
{
    return 0;
}

int snd_pcm_open(snd_pcm_t** pcm, const char*, snd_pcm_stream_t, int)
{
    const int result = outcome();
    if (result == 0) {
        *pcm = new _snd_pcm;
        // Counted on success alone; a failed open leaves the caller's pointer unwritten.
        ++s_pcms;
    }
    return result;
}

int snd_pcm_close(snd_pcm_t* pcm)
{
    // Draws no input and cannot fail, so teardown balances the count even after the input has run
    // out.
    delete pcm;
    --s_pcms;
    return 0;
}

int snd_pcm_drop(snd_pcm_t*)
{
    return outcome();
}

snd_pcm_state_t snd_pcm_state(snd_pcm_t*)
{
    if (gone())
        return SND_PCM_STATE_DISCONNECTED;
    const std::uint8_t state = s_answers->byte();
    // Usually one of the states 0 to 8: byte 20 gives 2, prepared. A byte whose low four bits are
    // all set passes unchanged, so 31 reaches the caller as a value outside the enumeration.
    return static_cast<snd_pcm_state_t>(state % 16 == 15 ? state : state % 9);
}

int snd_pcm_start(snd_pcm_t*)
{
    return outcome();
}

// Never -EAGAIN: the back end waits 25 ms in real time after each such answer, which would make the inputs
// that find it slow without reaching anything else.
int snd_pcm_resume(snd_pcm_t*)
{
    const int result = outcome();
    return result == -EAGAIN ? -ENOSYS : result;
}

int snd_pcm_recover(snd_pcm_t*, int, int)
{
    return outcome();
}

snd_pcm_sframes_t snd_pcm_avail_update(snd_pcm_t*)
{
    const int result = outcome();
    if (result < 0)
        return result;
    return s_answers->value<std::uint32_t>();
}

snd_pcm_sframes_t snd_pcm_readi(snd_pcm_t*, void* buffer, snd_pcm_uframes_t size)
{
    const int result = outcome();
    if (result < 0)
        return result;
    // From 0 to size frames, so short and empty reads occur: with size 480, a drawn 1000 gives
    // 1000 % 481 = 38. Only that many frames of the buffer are written.
    const auto frames = static_cast<snd_pcm_uframes_t>(s_answers->value<std::uint16_t>()) % (size + 1);
    // Four bytes a frame: S16_LE, two channels.
    std::memset(buffer, s_answers->byte(), frames * 4);
    // Records the size asked for, not the frames returned, and skips reads that failed.
    s_largestRead = std::max<std::size_t>(s_largestRead, size);
    return static_cast<snd_pcm_sframes_t>(frames);
}

int snd_pcm_wait(snd_pcm_t*, int)
{
    const int result = outcome();
    if (result < 0)
        return result;
    // Ready (1) or timed out (0), answered at once without waiting.
    return s_answers->byte() & 1;
}

int snd_pcm_hw_params_malloc(snd_pcm_hw_params_t** parameters)
{
    *parameters = new _snd_pcm_hw_params;
    return 0;
}

void snd_pcm_hw_params_free(snd_pcm_hw_params_t* parameters)
{
    delete parameters;
}

int snd_pcm_hw_params_any(snd_pcm_t*, snd_pcm_hw_params_t*)
{
    // The parameter calls store nothing; each draws its own result, so a set-up can break off at
    // any step.
    return outcome();
}

int snd_pcm_hw_params_set_access(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_access_t)
{
    return outcome();
}

int snd_pcm_hw_params_set_format(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_format_t)
{
    return outcome();
}

int snd_pcm_hw_params_set_channels(snd_pcm_t*, snd_pcm_hw_params_t*, unsigned int)
{
    return outcome();
}

int snd_pcm_hw_params_set_rate_resample(snd_pcm_t*, snd_pcm_hw_params_t*, unsigned int)
{
    return outcome();
}

int snd_pcm_hw_params_set_rate(snd_pcm_t*, snd_pcm_hw_params_t*, unsigned int, int)
{
    return outcome();
}

int snd_pcm_hw_params_set_period_size(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_uframes_t, int)
{
    return outcome();
}

int snd_pcm_hw_params_set_buffer_size(snd_pcm_t*, snd_pcm_hw_params_t*, snd_pcm_uframes_t)
{
    return outcome();
}

int snd_pcm_hw_params(snd_pcm_t*, snd_pcm_hw_params_t*)
{
    return outcome();
}

int snd_mixer_open(snd_mixer_t** mixer, int)
{
    const int result = outcome();
    if (result == 0) {
        *mixer = new _snd_mixer;
        ++s_mixers;
    }
    return result;
}

int snd_mixer_close(snd_mixer_t* mixer)
{
    // A null mixer is refused before the count changes.
    if (!mixer)
        return -EINVAL;
    delete mixer;
    --s_mixers;
    return 0;
}

int snd_mixer_attach(snd_mixer_t*, const char*)
{
    return outcome();
}

int snd_mixer_detach(snd_mixer_t*, const char*)
{
    return 0;
}

int snd_mixer_selem_register(snd_mixer_t*, snd_mixer_selem_regopt*, snd_mixer_class_t**)
{
    return outcome();
}

int snd_mixer_load(snd_mixer_t* mixer)
{
    const int result = outcome();
    if (result < 0)
        return result;
    // None to three elements, appended to those already loaded; names may repeat.
    const std::size_t count = s_answers->byte() % 4;
    for (std::size_t index = 0; index < count; ++index) {
        auto element = std::make_unique<_snd_mixer_elem>();
        const std::size_t pick = s_answers->pick(std::size(s_names) + 1);
        if (pick < std::size(s_names)) {
            element->name = s_names[pick];
        } else {
            char text[8] = {};
            // Up to seven bytes of free text, then cut at the first zero byte so that the length
            // matches what the C string shows.
            element->name.assign(text, s_answers->take(text, s_answers->byte() % sizeof text));
            element->name.resize(std::strlen(element->name.c_str()));
        }
        const std::uint8_t has = s_answers->byte();
        element->volume = has & 1;
        element->switched = has & 2;
        // The raw pointer stays valid when the vector grows, because each element has its own
        // allocation.
        if (!mixer->elements.empty())
            mixer->elements.back()->next = element.get();
        mixer->elements.push_back(std::move(element));
    }
    return 0;
}

void snd_mixer_free(snd_mixer_t* mixer)
{
    if (mixer)
        mixer->elements.clear();
}

snd_mixer_elem_t* snd_mixer_first_elem(snd_mixer_t* mixer)
{
    return mixer->elements.empty() ? nullptr : mixer->elements.front().get();
}

snd_mixer_elem_t* snd_mixer_elem_next(snd_mixer_elem_t* element)
{
    return element->next;
}

const char* snd_mixer_selem_get_name(snd_mixer_elem_t* element)
{
    return element->name.c_str();
}

int snd_mixer_selem_get_capture_volume_range(snd_mixer_elem_t*, long* minimum, long* maximum)
{
    // The two limits are drawn independently, so the minimum may exceed the maximum; on failure
    // neither is written.
    const int result = outcome();
    if (result < 0)
        return result;
    *minimum = s_answers->value<std::int64_t>();
    *maximum = s_answers->value<std::int64_t>();
    return 0;
}

int snd_mixer_selem_has_capture_volume(snd_mixer_elem_t* element)
{
    // Fixed at load, so repeated queries agree and use no input.
    return element->volume ? 1 : 0;
}

int snd_mixer_selem_has_capture_switch(snd_mixer_elem_t* element)
{
    return element->switched ? 1 : 0;
}

int snd_mixer_selem_set_capture_volume_all(snd_mixer_elem_t*, long)
{
    return outcome();
}

int snd_mixer_selem_set_capture_switch_all(snd_mixer_elem_t*, int)
{
    return outcome();
}

} // extern "C"
