// The ALSA audio back end: the capture PCM and the "Mic" mixer element of a camera's sound card.
#pragma once

#include "device-io/AudioDeviceInterface.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadSafety.h"
#include "plugin-framework/ImplTypeRegistry.h"
#include "plugins/backends/alsa/AlsaDeviceNames.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <string>

namespace Kestravion::Plugin {

inline constexpr GUID alsaBackendGUID = findImplTypeRegistryEntry("ALSAAUDIO_IMPL").guid;

// One sound card's capture PCM (the node event's path, /dev/snd/pcmC<card>D<device>c, opened as
// hw:<card>,<device>) and its mixer (hw:<card>), whose simple element "Mic" must exist. Closed -> open ->
// streaming (S16_LE, 2 channels, read/write interleaved at the configuration's exact rate, periods of 800
// frames, a buffer of 2400) -> open (disable with keep-open) or closed. A failed configure closes the device.
//
// Failures are plug-in exceptions: StreamingPluginException for open and close (close joins every failing
// step's text, in order), ConfigurationPluginException for the hardware parameters and the mixer level and
// mute, a PluginException of type Streaming for a path that names no capture node. readBuffer never throws:
// 1 with data (at most size / 4 frames of the 50 ms block), 0 after a repaired overrun, -1 on an error, and
// 3 once the stream cannot go on (the node's stream is interrupted): when reads have failed or only repaired
// overruns with no block for recoveryLimitMs, or a read waited that long without a frame (a device that
// stopped delivering). A read waits for its frames in bounded steps and takes only those there, so it never
// blocks for ever. Each kind of failure is logged once in a run of failures
// that no block ends; a device that vanished (-ENODEV) fails every later read at once.
//
// Threads: every slot but readBuffer runs on the I/O request thread, one at a time. readBuffer runs on the
// audio node's reading thread beside them: it takes m_stateMutex only to fetch the PCM and note a read in
// progress, and a disable or a close first turns new reads away and waits for the one in progress (a read
// takes one 50 ms block) for half of readEndWaitMs. A read still inside then is blocked on a device that
// stopped delivering: the PCM is stopped, which ends it with a failure, and waited for the other half. The
// PCM is never closed while a read is inside: one that never leaves keeps it open (an ERROR), and it closes
// the PCM itself when it leaves. The whole wait stays within the I/O request thread's 2000 ms.
class AlsaImpl : public IO::AudioDeviceInterface
{
public:
    static constexpr snd_pcm_uframes_t periodFrames = 800;
    static constexpr snd_pcm_uframes_t bufferFrames = 3 * periodFrames;
    static constexpr int readTimeMs = 50;
    static constexpr unsigned long readEndWaitMs = 2000;
    static constexpr long long recoveryLimitMs = 2000;

    AlsaImpl();
    // Does not close the device.
    ~AlsaImpl() override;

    void threadInitialize() override {}
    void threadUninitialize() override {}
    bool cancelIO() override { return false; }
    int readBuffer(void* buffer, int size, long long* timestamp, int* bytes) override
            KESTRAVION_EXCLUDES(m_stateMutex);

    // Opens the PCM and the mixer and finds "Mic"; nothing when open.
    void open(IO::deviceRequest* request) override;
    // Nothing when closed or while a close runs.
    void close(IO::deviceRequest* request) override;
    // Resumes a suspended PCM (up to 40 tries 25 ms apart while it answers -EAGAIN), stops it and, unless
    // request asks to keep it open, closes the device; nothing when not streaming.
    void disableStreaming(IO::disableRequest* request) override;
    // NotSupportedPluginException "not supported".
    void getDefaultConfiguration(IO::getAudioDefaultConfigurationsRequest* request) override;
    // Opens when closed, programs the hardware parameters and applies the request's level and mute to
    // "Mic"; nothing when streaming.
    void enableStreaming(IO::enableAudioRequest* request) override;
    // Level 0.0-1.0 scaled to "Mic"'s capture volume range (ConfigurationPluginException for a range whose
    // maximum is below its minimum); mute as its capture switch. Nothing when closed.
    void setInputMixerLevel(IO::setAudioLevelRequest* request) override;
    void setMute(IO::setAudioMuteRequest* request) override;

private:
    snd_pcm_t* pcm() const KESTRAVION_EXCLUDES(m_stateMutex);
    void openDevice() KESTRAVION_EXCLUDES(m_stateMutex);
    // Withdraws the PCM from reads, waits for a read in progress, then releases everything but a PCM a read
    // is still inside; the texts of the failed steps, joined.
    std::string closeDevice() KESTRAVION_EXCLUDES(m_stateMutex);
    void closeQuietly() KESTRAVION_EXCLUDES(m_stateMutex);
    void configure(int sampleRate) KESTRAVION_EXCLUDES(m_stateMutex);
    // Turns new reads away (withdraw: the PCM too, for a close) and waits for the read in progress, ending
    // a blocked one by stopping device; whether no read is left inside.
    bool stopReads(snd_pcm_t* device, bool withdraw) KESTRAVION_EXCLUDES(m_stateMutex);
    void applyLevel(float level);
    void applyMute(bool mute);
    int finishRead(int result) KESTRAVION_EXCLUDES(m_stateMutex);
    // The frames of one block as they come, waiting for them at most recoveryLimitMs in all: the frames read
    // (fewer when the device cut the read short or the time ran out, 0 when nothing came), or the device's
    // error.
    snd_pcm_sframes_t readBlock(snd_pcm_t* device, void* buffer, snd_pcm_uframes_t frames);
    // readBuffer's answer to a read that failed (-1) or gave nothing (0): 3 once no block has come for
    // recoveryLimitMs, logged once.
    int withoutBlock(int result) KESTRAVION_EXCLUDES(m_stateMutex);
    // Whether the failure of kind is the first of its run (every kind is logged once a run).
    bool firstOfRun(unsigned int kind) KESTRAVION_EXCLUDES(m_stateMutex);

    mutable Utils::Threading::Mutex m_stateMutex;
    // Signalled when a read ends; bound to m_stateMutex.
    Utils::Threading::Condition m_readDone;
    snd_pcm_t* m_pcm KESTRAVION_GUARDED_BY(m_stateMutex) = nullptr;
    int m_readers KESTRAVION_GUARDED_BY(m_stateMutex) = 0;
    // A PCM a close withdrew while a read was still inside it; the last read to leave closes it.
    snd_pcm_t* m_abandoned KESTRAVION_GUARDED_BY(m_stateMutex) = nullptr;
    uint32_t m_framesPerRead KESTRAVION_GUARDED_BY(m_stateMutex) = 0;
    // Set when a read found the device gone; cleared by the next open.
    bool m_gone KESTRAVION_GUARDED_BY(m_stateMutex) = false;
    // The monotonic time in microseconds of the last block read, or of the stream's start (whole
    // milliseconds would end a stream up to one early); the kinds of failure logged since.
    long long m_lastBlockUs KESTRAVION_GUARDED_BY(m_stateMutex) = 0;
    unsigned int m_loggedFailures KESTRAVION_GUARDED_BY(m_stateMutex) = 0;

    // The I/O request thread's alone.
    bool m_open = false;
    bool m_closing = false;
    bool m_streaming = false;
    AlsaDeviceNames m_names;
    snd_pcm_hw_params_t* m_parameters = nullptr;
    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_element = nullptr;
};

} // namespace Kestravion::Plugin
