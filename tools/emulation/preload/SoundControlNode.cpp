// The emulated sound cards' control nodes: the card's information for alsa-lib's card scan.
#include "emulation/preload/SoundControlNode.h"

#include "emulation/preload/NodeDescriptor.h"
#include "emulation/sound/SoundCardIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include <sys/ioctl.h>
// After sys/ioctl.h, whose macros it uses.
#include <sound/asound.h>

namespace Kestravion::Emulation {
namespace {

// What an ioctl needs to know of one open descriptor, taken down when the node is opened. Both
// pointers are borrowed: card points into the camera description that control hands out, so the
// control area and its description must outlive the entry.
struct ControlFile
{
    const ControlArea* control;
    const SoundFunction* card;
    // The connection at the time of the open. A different number later means an unplug in between,
    // so the descriptor answers ENODEV even when the camera is back.
    uint32_t connection;
};

std::mutex registryMutex;
// Guarded by registryMutex; never destroyed, as descriptors may outlive every static destructor.
std::map<int, ControlFile>& files()
{
    static auto* open = new std::map<int, ControlFile>;
    return *open;
}

// The size comes from the array itself, and snprintf cuts the text to Size - 1 characters and
// terminates it: a 16-byte id field takes at most 15.
template <std::size_t Size>
void copyText(unsigned char (&field)[Size], const std::string& text)
{
    std::snprintf(reinterpret_cast<char*>(field), Size, "%s", text.c_str());
}

} // namespace

int openSoundControlNode(const ControlArea& control, const char* path, int flags, bool& handled)
{
    handled = false;
    // 17 is the length of the prefix, so path + 17 below is the card number's text.
    if (!path || std::strncmp(path, "/dev/snd/controlC", 17) != 0)
        return -1;
    const std::span<const SoundFunction> cards = control.camera().sound;
    const auto card = std::find_if(cards.begin(), cards.end(), [path](const SoundFunction& sound) {
        // Compared as text and whole: card 1 answers to "controlC1", but not to "controlC01" or
        // "controlC1x".
        return path + 17 == std::to_string(sound.card);
    });
    if (card == cards.end())
        return -1;
    // Set before the open, so that a failed open also counts as handled and its errno reaches the
    // caller.
    handled = true;
    const int fd = openNodeDescriptor(control, flags);
    if (fd >= 0) {
        const std::lock_guard lock(registryMutex);
        files()[fd] = {&control, &*card, control.connection()};
    }
    return fd;
}

bool isSoundControlNode(int fd)
{
    const std::lock_guard lock(registryMutex);
    return files().contains(fd);
}

int soundControlIoctl(int fd, unsigned long request, void* argument)
{
    ControlFile file{};
    {
        // Held for the lookup and the copy alone; the answer is built from the copy, which a
        // concurrent close cannot take away.
        const std::lock_guard lock(registryMutex);
        const auto found = files().find(fd);
        if (found == files().end())
            return -EBADF;
        file = found->second;
    }
    if (!file.control->plugged() || file.control->connection() != file.connection)
        return -ENODEV;
    switch (request) {
    case SNDRV_CTL_IOCTL_PVERSION:
        *static_cast<int*>(argument) = SNDRV_CTL_VERSION;
        return 0;
    case SNDRV_CTL_IOCTL_CARD_INFO: {
        auto* info = static_cast<snd_ctl_card_info*>(argument);
        *info = {};
        const std::string id(file.card->cardId);
        info->card = static_cast<int>(file.card->card);
        copyText(info->id, id);
        copyText(info->driver, soundCardDriver);
        copyText(info->name, id);
        copyText(info->longname, soundCardLongName(id));
        copyText(info->mixername, soundCardMixerName);
        return 0;
    }
    default:
        return -ENOTTY;
    }
}

void forgetSoundControlNode(int fd)
{
    const std::lock_guard lock(registryMutex);
    files().erase(fd);
}

} // namespace Kestravion::Emulation
