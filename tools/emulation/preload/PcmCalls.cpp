// snd_pcm_state, snd_pcm_resume, snd_pcm_drop and snd_pcm_close for the emulated sound cards: the answers of
// a USB sound card's driver while the system suspends it, which alsa-lib's external PCMs cannot give (they
// change state only inside their own calls, and take every resume for done).
//
// While the rig has a card suspended ("pcm <card> suspend 1"), its emulated capture PCM (an external PCM
// opened as "hw:<card>...") reads SUSPENDED, and a resume answers -EAGAIN while the "pcm <card>
// refuse-resume" count lasts, then ends the suspension and answers -ENOSYS: the card cannot resume where it
// stopped, so its reader prepares it again. A drop or a close fails with -EIO (after stopping or closing the
// PCM) while the "pcm <card> drop-error" or "close-error" count lasts. Every other PCM goes to alsa-lib. The
// preloaded library links no ALSA library: alsa-lib's functions are looked up in the copy the process has
// loaded.
#include "emulation/ControlArea.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string_view>

namespace Kestravion::Emulation {
namespace {

// alsa-lib's values: SND_PCM_TYPE_IOPLUG and SND_PCM_STATE_SUSPENDED.
constexpr int externalPcmType = 28;
constexpr int suspendedState = 7;

struct AlsaCalls
{
    int (*resume)(void*) = nullptr;
    int (*drop)(void*) = nullptr;
    int (*close)(void*) = nullptr;
    int (*type)(void*) = nullptr;
    int (*state)(void*) = nullptr;
    const char* (*name)(void*) = nullptr;
    std::unique_ptr<ControlArea> control;
};

const AlsaCalls& alsa()
{
    static AlsaCalls calls;
    static std::once_flag once;
    std::call_once(once, [] {
        // alsa-lib is loaded whenever these are called, but maybe privately (a plug-in's dependency), where
        // RTLD_NEXT does not look.
        void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        const auto find = [library](const char* name) {
            void* found = library ? dlsym(library, name) : nullptr;
            return found ? found : dlsym(RTLD_NEXT, name);
        };
        calls.resume = reinterpret_cast<int (*)(void*)>(find("snd_pcm_resume"));
        calls.drop = reinterpret_cast<int (*)(void*)>(find("snd_pcm_drop"));
        calls.close = reinterpret_cast<int (*)(void*)>(find("snd_pcm_close"));
        calls.type = reinterpret_cast<int (*)(void*)>(find("snd_pcm_type"));
        calls.state = reinterpret_cast<int (*)(void*)>(find("snd_pcm_state"));
        calls.name = reinterpret_cast<const char* (*)(void*)>(find("snd_pcm_name"));
        calls.control = ControlArea::fromEnvironment();
    });
    return calls;
}

// The card of an emulated PCM's name ("hw:1,0", "hw:KV150,0"), -1 for another PCM.
long cardOf(const ControlArea& control, std::string_view name)
{
    if (!name.starts_with("hw:"))
        return -1;
    name.remove_prefix(3);
    const std::string_view card = name.substr(0, name.find(','));
    for (const SoundFunction& sound : control.camera().sound)
        if (card == sound.cardId)
            return sound.card;
    char* end = nullptr;
    const std::string text(card);
    const long number = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' ? number : -1;
}

// The card of pcm when it is an emulated capture PCM, -1 otherwise.
long emulatedCard(void* pcm)
{
    const AlsaCalls& calls = alsa();
    if (!calls.control || !calls.type || !calls.name || calls.type(pcm) != externalPcmType)
        return -1;
    const char* name = calls.name(pcm);
    return name ? cardOf(*calls.control, name) : -1;
}

bool suspended(long card)
{
    return card >= 0 && alsa().control->pcmFaultPending(static_cast<uint32_t>(card), PcmFault::Suspend);
}

} // namespace
} // namespace Kestravion::Emulation

extern "C" __attribute__((visibility("default"))) int snd_pcm_state(void* pcm)
{
    using namespace Kestravion::Emulation;
    const AlsaCalls& calls = alsa();
    if (suspended(emulatedCard(pcm)))
        return suspendedState;
    return calls.state ? calls.state(pcm) : -ENOSYS;
}

extern "C" __attribute__((visibility("default"))) int snd_pcm_resume(void* pcm)
{
    using namespace Kestravion::Emulation;
    const AlsaCalls& calls = alsa();
    const long card = emulatedCard(pcm);
    if (card >= 0 && (suspended(card) || (calls.state && calls.state(pcm) == suspendedState))) {
        if (alsa().control->takePcmFault(static_cast<uint32_t>(card), PcmFault::RefuseResume))
            return -EAGAIN;
        alsa().control->failPcm(static_cast<uint32_t>(card), PcmFault::Suspend, 0);
        return -ENOSYS;
    }
    return calls.resume ? calls.resume(pcm) : -ENOSYS;
}

extern "C" __attribute__((visibility("default"))) int snd_pcm_drop(void* pcm)
{
    using namespace Kestravion::Emulation;
    const AlsaCalls& calls = alsa();
    const int result = calls.drop ? calls.drop(pcm) : -ENOSYS;
    const long card = emulatedCard(pcm);
    if (card >= 0 && alsa().control->takePcmFault(static_cast<uint32_t>(card), PcmFault::DropError))
        return -EIO;
    return result;
}

extern "C" __attribute__((visibility("default"))) int snd_pcm_close(void* pcm)
{
    using namespace Kestravion::Emulation;
    const AlsaCalls& calls = alsa();
    // Asked before the close, which frees the PCM.
    const long card = emulatedCard(pcm);
    const int result = calls.close ? calls.close(pcm) : -ENOSYS;
    if (card >= 0 && alsa().control->takePcmFault(static_cast<uint32_t>(card), PcmFault::CloseError))
        return -EIO;
    return result;
}
