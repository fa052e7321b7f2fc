// The emulated sound card's control device: an alsa-lib external control plug-in ("kestravion_mixer") with
// the mixer elements its card's description gives.
//
// "Mic" has a mono capture volume (MicCaptureVolume: steps 0-127 of 0.25 dB, with its dB scale) and capture
// switch; under the camera rig their values live in the control area, so that what one process (amixer) sets
// another reads back, and the card's capture PCM captures at that gain.
#include "emulation/ControlArea.h"
#include "emulation/sound/MicCaptureVolume.h"
#include "emulation/sound/SoundCardIdentity.h"
#include "emulation/sound/SoundCardSettings.h"

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sound/tlv.h>
#include <span>

namespace Kestravion::Emulation {
namespace {

// Serves one sound card's mixer elements to alsa-lib through its external control interface. The
// open function finds the card in the configuration, builds an object for it and gives alsa-lib
// the snd_ctl_ext_t inside; alsa-lib then calls back through a static table. A callback gets an
// element's key, which is its index in the element table chosen for the card. The mic volume and
// switch travel as one pair, kept in the control area when there is one and in the object
// otherwise. The object lives until the close callback deletes it.
constexpr long micVolumeMinimum = MicCaptureVolume::minimum;
constexpr long micVolumeMaximum = MicCaptureVolume::maximum;
// Step 100 with the switch on, which is 0 dB: -2500 + 100 * 25 = 0. It stands in when the control
// area has no level for the card.
constexpr ControlArea::MicLevel micDefault{MicCaptureVolume::powerOn, true};
// The capture volume's dB scale, as ALSA's TLV data gives it: its minimum and step in hundredths of a dB.
constexpr unsigned int micDbScale[] = {SNDRV_CTL_TLVT_DB_SCALE, 2 * sizeof(unsigned int),
                                       static_cast<unsigned int>(MicCaptureVolume::minimumCentiDb),
                                       static_cast<unsigned int>(MicCaptureVolume::stepCentiDb)};

// Tells the callbacks what value a key refers to. The key alone can't: key 0 is the mic volume on
// one card and the boost on another.
enum class Element
{
    MicVolume,
    MicSwitch,
    BoostVolume,
    PlaybackVolume,
};

// A row of an element table. elemList reports the same name that findElem compares with, so a
// listed element can be found again.
struct ElementInfo
{
    Element element;
    const char* name;
    int type;
};

// The order of the rows fixes the keys: 0 for the volume, 1 for the switch. The tables are static
// because each control object keeps a span over one of them.
constexpr ElementInfo micElements[] = {
        {Element::MicVolume, "Mic Capture Volume", SND_CTL_ELEM_TYPE_INTEGER},
        {Element::MicSwitch, "Mic Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN},
};
constexpr ElementInfo boostElements[] = {
        {Element::BoostVolume, "Mic Boost Capture Volume", SND_CTL_ELEM_TYPE_INTEGER},
};
constexpr ElementInfo playbackElements[] = {
        {Element::PlaybackVolume, "PCM Playback Volume", SND_CTL_ELEM_TYPE_INTEGER},
};

// Mic leaves the switch and shares the last return, so a value outside the enumeration also gets
// the microphone's elements.
std::span<const ElementInfo> elementsOf(MixerElements mixer)
{
    switch (mixer) {
    case MixerElements::MicBoostOnly:
        return boostElements;
    case MixerElements::PlaybackOnly:
        return playbackElements;
    case MixerElements::Mic:
        break;
    }
    return micElements;
}

class EmulatedMixerControl
{
public:
    // The description must be complete before snd_ctl_ext_create reads it. snprintf cuts a text
    // that is too long for its field and still ends it with a zero.
    explicit EmulatedMixerControl(const SoundCardSettings& card)
        : m_card(card)
        , m_elements(elementsOf(card.mixer))
        , m_control(ControlArea::fromEnvironment())
    {
        m_ext.version = SND_CTL_EXT_VERSION;
        m_ext.card_idx = static_cast<int>(card.card);
        std::snprintf(m_ext.id, sizeof m_ext.id, "%s", card.id.c_str());
        std::snprintf(m_ext.driver, sizeof m_ext.driver, "%s", soundCardDriver);
        std::snprintf(m_ext.name, sizeof m_ext.name, "%s", card.id.c_str());
        std::snprintf(m_ext.longname, sizeof m_ext.longname, "%s", soundCardLongName(card.id).c_str());
        std::snprintf(m_ext.mixername, sizeof m_ext.mixername, "%s", soundCardMixerName);
        // There is no descriptor to poll, in keeping with readEvent, which has no events to give.
        m_ext.poll_fd = -1;
        m_ext.callback = &callbacks;
        m_ext.tlv.c = &readTlv;
        // of() turns this pointer back into the object, so the object must stay at this address: a
        // copy's m_ext would still lead to the first one.
        m_ext.private_data = this;
    }

    snd_ctl_ext_t& ext() { return m_ext; }

private:
    static EmulatedMixerControl& of(snd_ctl_ext_t* ext)
    {
        return *static_cast<EmulatedMixerControl*>(ext->private_data);
    }

    // Asks the control area on each call, so that another process's change shows at the next read.
    // If that area has no level for the card, the result is micDefault, not m_level.
    ControlArea::MicLevel level() const
    {
        if (m_control)
            return m_control->micLevel(m_card.card).value_or(micDefault);
        return m_level;
    }

    // Replaces volume and switch together, so the caller must pass a complete pair, not just the
    // half it changes.
    void setLevel(ControlArea::MicLevel level)
    {
        if (m_control) {
            m_control->setMicLevel(m_card.card, level);
            // A fault set to wait for a mixer write becomes a Suspend fault here. Any mic volume
            // or switch write gets this far, even one that changes nothing; boost and playback
            // writes don't.
            if (m_control->takePcmFault(m_card.card, PcmFault::SuspendAtMixerWrite))
                m_control->failPcm(m_card.card, PcmFault::Suspend, 1);
        }
        m_level = level;
    }

    // Gives null for a key beyond the table, which includes SND_CTL_EXT_KEY_NOT_FOUND, the largest
    // key there is.
    const ElementInfo* at(snd_ctl_ext_key_t key) const
    {
        return key < m_elements.size() ? &m_elements[key] : nullptr;
    }

    static int elemCount(snd_ctl_ext_t* ext) { return static_cast<int>(of(ext).m_elements.size()); }

    static int elemList(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id)
    {
        const ElementInfo* info = of(ext).at(offset);
        if (!info)
            return -EINVAL;
        snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_id_set_name(id, info->name);
        return 0;
    }

    // Matches by name alone. The names within a table differ, so the first match is the only one.
    static snd_ctl_ext_key_t findElem(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id)
    {
        const auto& elements = of(ext).m_elements;
        const char* name = snd_ctl_elem_id_get_name(id);
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (std::strcmp(elements[i].name, name) == 0)
                return i;
        return SND_CTL_EXT_KEY_NOT_FOUND;
    }

    static int getAttribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* access,
                            unsigned int* count)
    {
        const ElementInfo* info = of(ext).at(key);
        if (!info)
            return -EINVAL;
        *type = info->type;
        *access = SND_CTL_EXT_ACCESS_READWRITE;
        // The callback flag makes alsa-lib fetch the scale through m_ext.tlv.c; without these
        // flags a mixer program would see steps but no dB values.
        if (info->element == Element::MicVolume)
            *access |= SND_CTL_EXT_ACCESS_TLV_READ | SND_CTL_EXT_ACCESS_TLV_CALLBACK;
        *count = 1;
        return 0;
    }

    // The boost and playback volumes share the mic's range, 0 to 127, and writeInteger clamps them
    // to it as well.
    static int getIntegerInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* minimum, long* maximum,
                              long* step)
    {
        if (!of(ext).at(key))
            return -EINVAL;
        *minimum = micVolumeMinimum;
        *maximum = micVolumeMaximum;
        *step = 1;
        return 0;
    }

    static int readInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
    {
        EmulatedMixerControl& self = of(ext);
        const ElementInfo* info = self.at(key);
        if (!info)
            return -EINVAL;
        const ControlArea::MicLevel level = self.level();
        *value = info->element == Element::MicSwitch   ? (level.on ? 1 : 0)
                 : info->element == Element::MicVolume ? level.volume
                                                       : self.m_other;
        return 0;
    }

    // Returns 1 if the value changed and 0 if not, as alsa-lib expects. A value out of range is
    // clamped, not refused: with the mic volume at 127, writing 200 gives 127 again and returns 0.
    static int writeInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
    {
        EmulatedMixerControl& self = of(ext);
        const ElementInfo* info = self.at(key);
        if (!info)
            return -EINVAL;
        // The current pair is read first because this write carries only one half, and setLevel
        // stores both.
        ControlArea::MicLevel level = self.level();
        const ControlArea::MicLevel before = level;
        if (info->element == Element::MicSwitch)
            level.on = *value != 0;
        else if (info->element == Element::MicVolume)
            level.volume = static_cast<int32_t>(std::clamp(*value, micVolumeMinimum, micVolumeMaximum));
        else {
            const long other = std::clamp(*value, micVolumeMinimum, micVolumeMaximum);
            const bool changed = other != self.m_other;
            self.m_other = other;
            return changed ? 1 : 0;
        }
        self.setLevel(level);
        return level.volume != before.volume || level.on != before.on ? 1 : 0;
    }

    // The dB scale of "Mic"'s capture volume; the other elements have none.
    static int readTlv(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int operation, unsigned int,
                       unsigned int* tlv, unsigned int size)
    {
        const ElementInfo* info = of(ext).at(key);
        // Operation 0 is a read; a TLV write or command gets the same error as an element without
        // a scale.
        if (!info || info->element != Element::MicVolume || operation != 0)
            return -ENXIO;
        // The size is in bytes and must hold the whole block: type, length, minimum and step, 16
        // bytes with 4-byte integers.
        if (size < sizeof micDbScale)
            return -ENOMEM;
        std::memcpy(tlv, micDbScale, sizeof micDbScale);
        return 0;
    }

    static int readEvent(snd_ctl_ext_t*, snd_ctl_elem_id_t*, unsigned int*) { return -EAGAIN; }

    // Takes back the ownership that the open function released. ext is part of the object, so it
    // is gone too when this returns.
    static void close(snd_ctl_ext_t* ext) { std::unique_ptr<EmulatedMixerControl> owned(&of(ext)); }

    static const snd_ctl_ext_callback_t callbacks;

    snd_ctl_ext_t m_ext{};
    SoundCardSettings m_card;
    std::span<const ElementInfo> m_elements;
    // Null when the environment names no control area; the level then stays in this object, unseen
    // by other processes.
    std::unique_ptr<ControlArea> m_control;
    ControlArea::MicLevel m_level = micDefault;
    // One slot is enough for boost and playback, since no element table holds both.
    long m_other = micVolumeMaximum;
};

// Entries not set here stay null. Integer and boolean elements both go through read_integer and
// write_integer; an element of another type would need entries of its own.
const snd_ctl_ext_callback_t EmulatedMixerControl::callbacks = [] {
    snd_ctl_ext_callback_t table{};
    table.close = &EmulatedMixerControl::close;
    table.elem_count = &EmulatedMixerControl::elemCount;
    table.elem_list = &EmulatedMixerControl::elemList;
    table.find_elem = &EmulatedMixerControl::findElem;
    table.get_attribute = &EmulatedMixerControl::getAttribute;
    table.get_integer_info = &EmulatedMixerControl::getIntegerInfo;
    table.read_integer = &EmulatedMixerControl::readInteger;
    table.write_integer = &EmulatedMixerControl::writeInteger;
    table.read_event = &EmulatedMixerControl::readEvent;
    return table;
}();

} // namespace
} // namespace Kestravion::Emulation

// alsa-lib looks this function up by name, made from the configuration's "type kestravion_mixer",
// so the type and the name must change together.
extern "C" __attribute__((visibility("default"))) int
_snd_ctl_kestravion_mixer_open(snd_ctl_t** handlep, const char* name, snd_config_t* root, snd_config_t* conf,
                               int mode)
{
    using namespace Kestravion::Emulation;
    const std::optional<SoundCardSettings> card = findSoundCard(root, conf);
    if (!card)
        return -ENOENT;
    auto control = std::make_unique<EmulatedMixerControl>(*card);
    // Until this succeeds the unique_ptr owns the object, and an error return deletes it.
    // Afterwards it is released, and the close callback deletes it.
    const int error = snd_ctl_ext_create(&control->ext(), name, mode);
    if (error < 0)
        return error;
    *handlep = control.release()->ext().handle;
    return 0;
}
// alsa-lib checks the entry's version through this symbol, which must be visible too.
#pragma GCC visibility push(default)
extern "C" {
SND_CTL_PLUGIN_SYMBOL(kestravion_mixer);
}
#pragma GCC visibility pop
