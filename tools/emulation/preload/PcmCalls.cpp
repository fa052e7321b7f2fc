// snd_pcm_state, snd_pcm_resume, snd_pcm_drop and snd_pcm_close for the emulated sound cards: the answers of
// a USB sound card's driver while the system suspends it, which alsa-lib's external PCMs cannot give (they
// change state only inside their own calls, and take every resume for done). And snd_ctl_pcm_next_device and
// snd_ctl_pcm_info for the cards' control plug-in, which alsa-lib's external controls cannot answer (they
// have no PCM devices): the card's one capture device, as the kernel lists it, so that arecord -l and -L
// list the card.
//
// While the rig has a card suspended ("pcm <card> suspend 1"), its emulated capture PCM (an external PCM
// opened as "hw:<card>...") reads SUSPENDED, and a resume answers -EAGAIN while the "pcm <card>
// refuse-resume" count lasts, then ends the suspension and answers -ENOSYS: the card cannot resume where it
// stopped, so its reader prepares it again. A drop or a close fails with -EIO (after stopping or closing the
// PCM) while the "pcm <card> drop-error" or "close-error" count lasts. Every other PCM and control goes to
// alsa-lib. The preloaded library links no ALSA library: alsa-lib's functions are looked up in the copy the
// process has loaded.
#include "emulation/ControlArea.h"
#include "emulation/sound/SoundCardIdentity.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <string_view>

#include <sys/ioctl.h>
// After sys/ioctl.h, whose macros it uses.
#include <sound/asound.h>

namespace Kestravion::Emulation {
namespace {

// alsa-lib's values: SND_PCM_TYPE_IOPLUG, SND_PCM_STATE_SUSPENDED and SND_CTL_TYPE_EXT.
constexpr int externalPcmType = 28;
constexpr int suspendedState = 7;
constexpr int externalControlType = 3;

struct AlsaCalls
{
    int (*resume)(void*) = nullptr;
    int (*drop)(void*) = nullptr;
    int (*close)(void*) = nullptr;
    int (*type)(void*) = nullptr;
    int (*state)(void*) = nullptr;
    const char* (*name)(void*) = nullptr;
    int (*nextDevice)(void*, int*) = nullptr;
    int (*pcmInfo)(void*, void*) = nullptr;
    int (*controlType)(void*) = nullptr;
    const char* (*controlName)(void*) = nullptr;
    std::size_t (*pcmInfoSize)() = nullptr;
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
        calls.nextDevice = reinterpret_cast<int (*)(void*, int*)>(find("snd_ctl_pcm_next_device"));
        calls.pcmInfo = reinterpret_cast<int (*)(void*, void*)>(find("snd_ctl_pcm_info"));
        calls.controlType = reinterpret_cast<int (*)(void*)>(find("snd_ctl_type"));
        calls.controlName = reinterpret_cast<const char* (*)(void*)>(find("snd_ctl_name"));
        calls.pcmInfoSize = reinterpret_cast<std::size_t (*)()>(find("snd_pcm_info_sizeof"));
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

// The card of ctl when it is an emulated card's control plug-in ("hw:1", "hw:KV150"), none otherwise.
const SoundFunction* emulatedControlCard(void* ctl)
{
    const AlsaCalls& calls = alsa();
    if (!calls.control || !calls.controlType || !calls.controlName ||
        calls.controlType(ctl) != externalControlType)
        return nullptr;
    const char* name = calls.controlName(ctl);
    const long card = name ? cardOf(*calls.control, name) : -1;
    for (const SoundFunction& sound : calls.control->camera().sound)
        if (static_cast<long>(sound.card) == card)
            return &sound;
    return nullptr;
}

template <std::size_t Size>
void copyText(unsigned char (&field)[Size], const std::string& text)
{
    std::snprintf(reinterpret_cast<char*>(field), Size, "%s", text.c_str());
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

extern "C" __attribute__((visibility("default"))) int snd_ctl_pcm_next_device(void* ctl, int* device)
{
    using namespace Kestravion::Emulation;
    const AlsaCalls& calls = alsa();
    if (emulatedControlCard(ctl) && device) {
        *device = *device < 0 ? 0 : -1;
        return 0;
    }
    return calls.nextDevice ? calls.nextDevice(ctl, device) : -ENOSYS;
}

// alsa-lib's snd_pcm_info_t is the kernel's record; a copy of alsa-lib whose record differs is left alone.
extern "C" __attribute__((visibility("default"))) int snd_ctl_pcm_info(void* ctl, void* record)
{
    using namespace Kestravion::Emulation;
    const AlsaCalls& calls = alsa();
    const SoundFunction* card = emulatedControlCard(ctl);
    if (!card || !record || !calls.pcmInfoSize || calls.pcmInfoSize() != sizeof(snd_pcm_info))
        return calls.pcmInfo ? calls.pcmInfo(ctl, record) : -ENOSYS;
    auto* info = static_cast<snd_pcm_info*>(record);
    if (info->device != 0 || info->stream != SNDRV_PCM_STREAM_CAPTURE ||
        (info->subdevice != 0 && info->subdevice != static_cast<unsigned int>(-1)))
        return -ENOENT;
    const snd_pcm_info asked = *info;
    *info = {};
    info->device = asked.device;
    info->subdevice = 0;
    info->stream = asked.stream;
    info->card = static_cast<int>(card->card);
    copyText(info->id, capturePcmName);
    copyText(info->name, capturePcmName);
    copyText(info->subname, captureSubdeviceName);
    info->dev_class = SNDRV_PCM_CLASS_GENERIC;
    info->dev_subclass = SNDRV_PCM_SUBCLASS_GENERIC_MIX;
    info->subdevices_count = 1;
    info->subdevices_avail = 1;
    return 0;
}
