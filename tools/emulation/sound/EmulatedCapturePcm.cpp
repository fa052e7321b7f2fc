// The emulated sound card's capture PCM: an alsa-lib external PCM ("kestravion_capture") that plays a
// microphone paced by the monotonic clock.
//
// It serves the described tone on every channel, S16_LE interleaved, at the rate set, honouring the period
// and buffer sizes: a reader that falls behind by the buffer gets an overrun (-EPIPE). Under the camera rig
// it follows the control area: the tone comes at the gain of the card's "Mic" capture volume (its step in
// dB, MicCaptureVolume.h), silent while its capture switch is off; unplugged reads fail with -ENODEV
// (DISCONNECTED), and the rig's "pcm" command suspends it, shortens a read or fails one (its resumes are
// answered by preload/PcmCalls.cpp); the hardware parameters it receives are written back there. Unpaced (the
// rig's "unpaced on"), a full buffer is always ready; waiting for its reader (the rig's "pcm <card>
// wait-for-reader 1"), it never overruns; stopped delivering ("pcm <card> stop-delivering 1"), a read blocks
// until the PCM is stopped, which wakes it as a kernel driver's stop does.
#include "emulation/ControlArea.h"
#include "emulation/sound/MicCaptureVolume.h"
#include "emulation/sound/SoundCardSettings.h"

#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <numbers>
#include <numeric>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace Kestravion::Emulation {
namespace {

uint64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

class EmulatedCapturePcm
{
public:
    EmulatedCapturePcm(const SoundCardSettings& card, int timerFd)
        : m_card(card)
        , m_control(ControlArea::fromEnvironment())
        , m_connection(m_control ? m_control->connection() : 0)
        , m_timerFd(timerFd)
    {
        m_io.version = SND_PCM_IOPLUG_VERSION;
        m_io.name = "Kestravion emulated capture";
        m_io.callback = &callbacks;
        m_io.private_data = this;
        m_io.poll_fd = timerFd;
        m_io.poll_events = POLLIN;
        m_io.mmap_rw = 0;
    }
    ~EmulatedCapturePcm() { ::close(m_timerFd); }
    EmulatedCapturePcm(const EmulatedCapturePcm&) = delete;
    EmulatedCapturePcm& operator=(const EmulatedCapturePcm&) = delete;

    snd_pcm_ioplug_t& io() { return m_io; }

    int constrain()
    {
        static const unsigned int accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
        static const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE};
        int error = snd_pcm_ioplug_set_param_list(&m_io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
        if (error >= 0)
            error = snd_pcm_ioplug_set_param_list(&m_io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
        if (error >= 0)
            error = snd_pcm_ioplug_set_param_minmax(&m_io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
        if (error >= 0)
            error = snd_pcm_ioplug_set_param_minmax(&m_io, SND_PCM_IOPLUG_HW_RATE, 8000, 96000);
        if (error >= 0)
            error = snd_pcm_ioplug_set_param_minmax(&m_io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 64 * 1024);
        if (error >= 0)
            error = snd_pcm_ioplug_set_param_minmax(&m_io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
        if (error >= 0)
            error = snd_pcm_ioplug_set_param_minmax(&m_io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 1024 * 1024);
        return error;
    }

private:
    static EmulatedCapturePcm& of(snd_pcm_ioplug_t* io)
    {
        return *static_cast<EmulatedCapturePcm*>(io->private_data);
    }

    bool unpaced() const { return m_control && m_control->unpaced(); }

    bool delivering() const
    {
        return !(m_control && m_control->pcmFaultPending(m_card.card, PcmFault::StopDelivering));
    }

    // Frames the microphone has made since the start.
    uint64_t produced() const
    {
        if (unpaced())
            return m_consumed + m_io.buffer_size - 1;
        return (nowNs() - m_startNs) * m_io.rate / 1000000000ULL;
    }

    // Whether the reader fell a buffer behind. A microphone that waits for its reader is set back instead, a
    // period short of a full buffer ahead of it: a reader stalled by a loaded machine loses nothing.
    bool overrun()
    {
        if (produced() - m_consumed < m_io.buffer_size)
            return false;
        if (!(m_control && m_control->pcmFaultPending(m_card.card, PcmFault::WaitForReader)))
            return true;
        const uint64_t ahead = m_consumed + m_io.buffer_size - m_io.period_size;
        m_startNs = nowNs() - ahead * 1000000000ULL / m_io.rate;
        return false;
    }

    // Unplugged or suspended on demand: the state it leaves the PCM in and the error a read gets.
    bool unplugged() const
    {
        return m_control && (!m_control->plugged() || m_control->connection() != m_connection);
    }

    int takeStop()
    {
        if (unplugged()) {
            snd_pcm_ioplug_set_state(&m_io, SND_PCM_STATE_DISCONNECTED);
            return -ENODEV;
        }
        if (m_control && m_control->pcmFaultPending(m_card.card, PcmFault::Suspend)) {
            m_running = false;
            disarm();
            snd_pcm_ioplug_set_state(&m_io, SND_PCM_STATE_SUSPENDED);
            return -ESTRPIPE;
        }
        return 0;
    }

    // Wakes the poll once a period beyond what was read is there (setting the timer clears its expiries).
    void arm()
    {
        const uint64_t due = m_startNs + (m_consumed + m_io.period_size) * 1000000000ULL / m_io.rate;
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(due / 1000000000ULL);
        when.it_value.tv_nsec = static_cast<long>(due % 1000000000ULL);
        if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0)
            when.it_value.tv_nsec = 1;
        timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &when, nullptr);
    }

    void disarm()
    {
        const itimerspec never{};
        timerfd_settime(m_timerFd, 0, &never, nullptr);
        uint64_t expiries = 0;
        static_cast<void>(::read(m_timerFd, &expiries, sizeof expiries));
    }

    static int start(snd_pcm_ioplug_t* io)
    {
        EmulatedCapturePcm& self = of(io);
        self.m_startNs = nowNs();
        self.m_consumed = 0;
        self.m_running = true;
        self.arm();
        return 0;
    }

    static int stop(snd_pcm_ioplug_t* io)
    {
        EmulatedCapturePcm& self = of(io);
        if (self.m_running)
            self.m_streamFrames += self.m_consumed;
        self.m_running = false;
        self.disarm();
        // A read waiting on the poll wakes and finds the PCM stopped.
        itimerspec now{};
        now.it_value.tv_nsec = 1;
        timerfd_settime(self.m_timerFd, 0, &now, nullptr);
        return 0;
    }

    static int prepare(snd_pcm_ioplug_t* io)
    {
        stop(io);
        of(io).m_consumed = 0;
        of(io).m_position = 0;
        return 0;
    }

    static snd_pcm_sframes_t pointer(snd_pcm_ioplug_t* io)
    {
        EmulatedCapturePcm& self = of(io);
        if (!self.m_running)
            return 0;
        // Gone before it fell behind: nothing more comes, and the wait that follows reports the device gone.
        if (self.unplugged()) {
            snd_pcm_ioplug_set_state(io, SND_PCM_STATE_DISCONNECTED);
            return static_cast<snd_pcm_sframes_t>(self.m_consumed % io->buffer_size);
        }
        // Not delivering: the position stays where it was last told (alsa-lib takes a lower one for a wrap).
        if (!self.delivering())
            return self.m_position;
        if (self.overrun())
            return -EPIPE;
        self.m_position = static_cast<snd_pcm_sframes_t>(self.produced() % io->buffer_size);
        return self.m_position;
    }

    static snd_pcm_sframes_t transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                                      snd_pcm_uframes_t offset, snd_pcm_uframes_t size)
    {
        EmulatedCapturePcm& self = of(io);
        if (const int stopped = self.takeStop())
            return stopped;
        if (self.m_failNext) {
            // The second half of a short read: the read ends with what it had.
            self.m_failNext = false;
            return -EIO;
        }
        if (self.m_control && self.m_control->takePcmFault(self.m_card.card, PcmFault::ReadError))
            return -EIO;
        if (self.m_control && self.m_control->takePcmFault(self.m_card.card, PcmFault::ShortRead)) {
            size = size > 1 ? size / 2 : 1;
            self.m_failNext = true;
        }
        self.followMic();
        const uint64_t first = self.m_streamFrames + self.m_consumed;
        const std::vector<int16_t>& tone = self.m_tone;
        for (snd_pcm_uframes_t n = 0; n < size; ++n) {
            const int16_t sample = tone[(first + n) % tone.size()];
            for (unsigned int c = 0; c < io->channels; ++c) {
                const snd_pcm_channel_area_t& area = areas[c];
                auto* at = static_cast<uint8_t*>(area.addr) + (area.first + (offset + n) * area.step) / 8;
                at[0] = static_cast<uint8_t>(sample & 0xFF);
                at[1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
            }
        }
        self.m_consumed += size;
        self.arm();
        return static_cast<snd_pcm_sframes_t>(size);
    }

    static int pollRevents(snd_pcm_ioplug_t* io, struct pollfd*, unsigned int, unsigned short* revents)
    {
        EmulatedCapturePcm& self = of(io);
        *revents = 0;
        if (self.takeStop() != 0) {
            *revents = POLLERR;
            return 0;
        }
        // Nothing comes: the timer is cleared, so the poll waits (to alsa-lib's time-out, then again).
        if (self.m_running && !self.delivering()) {
            self.disarm();
            return 0;
        }
        // Ready, the timer stays readable until a read re-arms it; otherwise it is set for the next period.
        if (!self.m_running || self.overrun() || self.produced() - self.m_consumed >= io->period_size)
            *revents = POLLIN;
        else
            self.arm();
        return 0;
    }

    // One whole number of the tone's cycles (rate / gcd(rate, tone) frames, at most a second) at the gain of
    // level, computed as camera-model/frames/AudioFrames.h does at 0 dB, so that a read only copies.
    void makeTone(ControlArea::MicLevel level)
    {
        m_toneLevel = level;
        const uint32_t tone = std::max<uint32_t>(m_card.toneHz, 1);
        const double amplitude = level.on ? m_card.amplitude * MicCaptureVolume::gain(level.volume) : 0.0;
        m_tone.resize(m_io.rate / std::gcd(m_io.rate, tone));
        for (std::size_t n = 0; n < m_tone.size(); ++n) {
            const double time = static_cast<double>(n) / m_io.rate;
            // The converter saturates as a gain above the tone's headroom drives it.
            m_tone[n] = static_cast<int16_t>(
                    std::clamp<long>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * tone * time)),
                                     INT16_MIN, INT16_MAX));
        }
    }

    // The microphone's gain follows "Mic" as its control sets it, from the next block on.
    void followMic()
    {
        const ControlArea::MicLevel level = micLevel();
        if (level.volume != m_toneLevel.volume || level.on != m_toneLevel.on)
            makeTone(level);
    }

    ControlArea::MicLevel micLevel() const
    {
        const ControlArea::MicLevel powerOn{MicCaptureVolume::powerOn, true};
        return m_control ? m_control->micLevel(m_card.card).value_or(powerOn) : powerOn;
    }

    static int hwParams(snd_pcm_ioplug_t* io, snd_pcm_hw_params_t*)
    {
        EmulatedCapturePcm& self = of(io);
        self.makeTone(self.micLevel());
        if (self.m_control)
            self.m_control->setPcmParameters(
                    self.m_card.card, {static_cast<uint32_t>(io->access), static_cast<uint32_t>(io->format),
                                       io->channels, io->rate, static_cast<uint32_t>(io->period_size),
                                       static_cast<uint32_t>(io->buffer_size)});
        return 0;
    }

    static int close(snd_pcm_ioplug_t* io)
    {
        std::unique_ptr<EmulatedCapturePcm> owned(&of(io));
        return 0;
    }

    static const snd_pcm_ioplug_callback_t callbacks;

    snd_pcm_ioplug_t m_io{};
    SoundCardSettings m_card;
    std::unique_ptr<ControlArea> m_control;
    uint32_t m_connection;
    int m_timerFd;
    uint64_t m_startNs = 0;
    // Frames read since the start, and the frames of earlier runs: the tone runs on across them.
    uint64_t m_consumed = 0;
    uint64_t m_streamFrames = 0;
    // The position pointer last gave.
    snd_pcm_sframes_t m_position = 0;
    bool m_running = false;
    bool m_failNext = false;
    std::vector<int16_t> m_tone{0};
    ControlArea::MicLevel m_toneLevel{MicCaptureVolume::powerOn, true};
};

const snd_pcm_ioplug_callback_t EmulatedCapturePcm::callbacks = [] {
    snd_pcm_ioplug_callback_t table{};
    table.start = &EmulatedCapturePcm::start;
    table.stop = &EmulatedCapturePcm::stop;
    table.pointer = &EmulatedCapturePcm::pointer;
    table.transfer = &EmulatedCapturePcm::transfer;
    table.close = &EmulatedCapturePcm::close;
    table.hw_params = &EmulatedCapturePcm::hwParams;
    table.prepare = &EmulatedCapturePcm::prepare;
    table.poll_revents = &EmulatedCapturePcm::pollRevents;
    return table;
}();

} // namespace
} // namespace Kestravion::Emulation

extern "C" __attribute__((visibility("default"))) int
_snd_pcm_kestravion_capture_open(snd_pcm_t** pcmp, const char* name, snd_config_t* root, snd_config_t* conf,
                                 snd_pcm_stream_t stream, int mode)
{
    using namespace Kestravion::Emulation;
    if (stream != SND_PCM_STREAM_CAPTURE)
        return -EINVAL;
    const std::optional<SoundCardSettings> card = findSoundCard(root, conf);
    if (!card)
        return -ENOENT;
    const std::unique_ptr<ControlArea> control = ControlArea::fromEnvironment();
    if (control && !control->plugged())
        return -ENOENT;
    const int timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd < 0)
        return -errno;
    auto pcm = std::make_unique<EmulatedCapturePcm>(*card, timerFd);
    int error = snd_pcm_ioplug_create(&pcm->io(), name, stream, mode);
    if (error < 0)
        return error;
    error = pcm->constrain();
    if (error < 0) {
        snd_pcm_ioplug_delete(&pcm.release()->io());
        return error;
    }
    *pcmp = pcm.release()->io().pcm;
    return 0;
}
// alsa-lib checks the entry's version through this symbol, which must be visible too.
#pragma GCC visibility push(default)
extern "C" {
SND_PCM_PLUGIN_SYMBOL(kestravion_capture);
}
#pragma GCC visibility pop
