// The ALSA back end: opening and closing the PCM and the mixer, the hardware parameters, streaming, reads
// and the "Mic" level and mute.
#include "plugins/backends/alsa/AlsaImpl.h"

#include "device-io/AudioRequests.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/threads/Clock.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace Kestravion::Plugin {
namespace {

using Utils::Threading::AutoLock;

// Captures sound from an ALSA PCM in blocks and sets the level and mute on the card's mixer.
// enableStreaming() opens the device if needed, configures it and applies level and mute;
// disableStreaming() and closeDevice() call stopReads() before they touch the PCM. m_stateMutex
// guards what reads share with these: m_pcm and m_framesPerRead decide whether a read may begin,
// and m_readers counts the reads inside. A read that fails tries to recover the PCM, and
// readBuffer() answers readEnded once no block has come for recoveryLimitMs.
constexpr const char* micElement = "Mic";
// Together with the pause below this bounds the wait for a suspended device to about 40 * 25 =
// 1000 ms.
constexpr int resumeAttempts = 40;
constexpr unsigned long resumeRetryMs = 25;
// Two channels of 16-bit samples, 2 * 2 bytes. It must change along with the format and the
// channels that configure() sets.
constexpr int bytesPerFrame = 4;
// readBuffer's answer once the stream cannot go on.
constexpr int readEnded = 3;
// The kinds of read failures, each logged once in a run of failures.
constexpr unsigned int overrunFailure = 1U << 0;
constexpr unsigned int readFailure = 1U << 1;
constexpr unsigned int recoverFailure = 1U << 2;
constexpr unsigned int streamEnd = 1U << 3;

const char* stateName(snd_pcm_state_t state)
{
    static constexpr const char* names[] = {
            "SND_PCM_STATE_OPEN",    "SND_PCM_STATE_SETUP",     "SND_PCM_STATE_PREPARED",
            "SND_PCM_STATE_RUNNING", "SND_PCM_STATE_XRUN",      "SND_PCM_STATE_DRAINING",
            "SND_PCM_STATE_PAUSED",  "SND_PCM_STATE_SUSPENDED", "SND_PCM_STATE_DISCONNECTED"};
    // The names stand in the order of snd_pcm_state_t, which counts from 0. A negative state
    // becomes a huge index through the cast and ends as UNKNOWN, like one past the table.
    const auto index = static_cast<std::size_t>(state);
    return index < std::size(names) ? names[index] : "UNKNOWN";
}

// The format needs two places, the state's number first and its name second.
std::string stateText(const char* format, snd_pcm_state_t state)
{
    return Utils::Format(format) % static_cast<int>(state) % stateName(state);
}

// Throws ConfigurationPluginException "<what>: <error text>" when result is an error.
void checkParameter(int result, const char* what)
{
    if (result < 0)
        throw ConfigurationPluginException(Utils::Format("%: %") % what % snd_strerror(result));
}

} // namespace

AlsaImpl::AlsaImpl()
    : AudioDeviceInterface(alsaBackendGUID)
    , m_readDone(&m_stateMutex)
{}

AlsaImpl::~AlsaImpl() = default;

// The lock covers only fetching the pointer. What keeps the PCM from being freed under a read is
// m_readers, which this does not raise.
snd_pcm_t* AlsaImpl::pcm() const
{
    const AutoLock lock(m_stateMutex);
    return m_pcm;
}

void AlsaImpl::open(IO::deviceRequest*)
{
    openDevice();
}

void AlsaImpl::openDevice()
{
    if (m_open)
        return;
    // Comes before anything is acquired, so a path without the expected marks throws with nothing
    // to release.
    m_names = alsaDeviceNames(getPath());
    snd_pcm_t* device = nullptr;
    m_mixer = nullptr;
    m_element = nullptr;
    snd_pcm_hw_params_malloc(&m_parameters);
    // Tells fail whether there is an attachment to undo. For the closes the pointers tell it,
    // which is why a failed open sets its pointer back to null before calling fail.
    bool attached = false;
    // Releases what is open so far and throws message.
    const auto fail = [&](const std::string& message) {
        if (attached)
            snd_mixer_detach(m_mixer, m_names.mixer.c_str());
        if (m_mixer)
            snd_mixer_close(m_mixer);
        if (device)
            snd_pcm_close(device);
        snd_pcm_hw_params_free(m_parameters);
        // Frees the configuration that ALSA caches when a device is opened by name; closing the
        // handles does not release it.
        snd_config_update_free_global();
        m_parameters = nullptr;
        m_mixer = nullptr;
        m_element = nullptr;
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "could not open ALSA device: %", message);
        throw StreamingPluginException(message);
    };
    // Mode 0 opens the PCM blocking: snd_pcm_readi would wait for all the frames asked for, so
    // readBlock() asks a running PCM only for those already there.
    int result = snd_pcm_open(&device, m_names.pcm.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (result < 0) {
        device = nullptr;
        fail(Utils::Format("unable to open PCM device % (%)") % m_names.pcm % snd_strerror(result));
    }
    if ((result = snd_mixer_open(&m_mixer, 0)) < 0) {
        m_mixer = nullptr;
        fail(Utils::Format("unable to open mixer (%)") % snd_strerror(result));
    }
    if ((result = snd_mixer_attach(m_mixer, m_names.mixer.c_str())) < 0)
        fail(Utils::Format("unable to attach mixer (%)") % snd_strerror(result));
    attached = true;
    // The simple element class has to be registered before the load, which creates the elements
    // walked below.
    if ((result = snd_mixer_selem_register(m_mixer, nullptr, nullptr)) < 0)
        fail(Utils::Format("unable to register mixer (%)") % snd_strerror(result));
    if ((result = snd_mixer_load(m_mixer)) < 0)
        fail(Utils::Format("unable to load mixer (%)") % snd_strerror(result));
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(m_mixer); element;
         element = snd_mixer_elem_next(element)) {
        if (std::strcmp(snd_mixer_selem_get_name(element), micElement) != 0)
            continue;
        long minimum = 0;
        long maximum = 0;
        // Only the success of the call counts here; applyLevel() reads the range again each time
        // it sets a level.
        if ((result = snd_mixer_selem_get_capture_volume_range(element, &minimum, &maximum)) < 0) {
            // The elements go first, then fail detaches and closes the mixer, the same order as in
            // closeDevice().
            snd_mixer_free(m_mixer);
            fail(Utils::Format("error getting volume range (%)") % snd_strerror(result));
        }
        m_element = element;
        break;
    }
    if (!m_element) {
        snd_mixer_free(m_mixer);
        fail("unable to find mixer control");
    }
    {
        // Readers get the PCM last, when no step can fail any more. m_framesPerRead at 0 still
        // turns them away until configure() has finished.
        const AutoLock lock(m_stateMutex);
        m_pcm = device;
        m_gone = false;
        m_framesPerRead = 0;
        m_loggedFailures = 0;
    }
    m_open = true;
}

void AlsaImpl::close(IO::deviceRequest*)
{
    // The failures are thrown only after closeDevice() has gone through all its steps, so m_open
    // is already false when the caller sees them.
    const std::string failures = closeDevice();
    if (!failures.empty())
        throw StreamingPluginException(failures);
}

// For callers that are handling another failure or must go on after the close: a failure to close
// is logged, so it cannot take the place of the exception they are about to throw.
void AlsaImpl::closeQuietly()
{
    const std::string failures = closeDevice();
    if (!failures.empty())
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "AlsaImpl: close: %", failures);
}

std::string AlsaImpl::closeDevice()
{
    // Closing twice, or again while a close is under way, does nothing and gives the empty text
    // that callers take as success.
    if (!m_open || m_closing)
        return {};
    m_closing = true;
    // Fetched before stopReads(), which sets m_pcm to null when told to withdraw it.
    snd_pcm_t* const device = pcm();
    bool readInside = !stopReads(device, true);
    if (readInside) {
        const AutoLock lock(m_stateMutex);
        // Read again: the read may have left since.
        readInside = m_readers > 0;
        // m_abandoned hands the PCM to finishRead(), which closes it when m_readers falls to 0.
        // The count is tested under the lock that finishRead() counts down under, so the read
        // cannot leave unnoticed between the test and this store.
        if (readInside && !m_abandoned)
            m_abandoned = device;
    }
    // Failures are gathered as text instead of thrown, so that one failing step does not keep the
    // later ones from releasing their part.
    std::string failures;
    const auto note = [&failures](int result, const char* format, const std::string& name) {
        if (result < 0)
            failures += Utils::Format(format) % name % snd_strerror(result);
    };
    // Reads do not use the mixer, so it is released even when the PCM has to stay open.
    snd_mixer_free(m_mixer);
    note(snd_mixer_detach(m_mixer, m_names.mixer.c_str()), "unable to detach mixer % (%)\n", m_names.mixer);
    note(snd_mixer_close(m_mixer), "unable to close mixer % (%)\n", m_names.mixer);
    if (readInside) {
        // Closing would free the PCM under the read; it stays open until the read leaves.
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AlsaImpl: PCM device % left open: a read is still inside it",
                        m_names.pcm);
        failures += Utils::Format("PCM device % left open: a read is still inside it\n") % m_names.pcm;
    } else {
        note(snd_pcm_drop(device), "unable to stop PCM device % (%)\n", m_names.pcm);
        note(snd_pcm_close(device), "unable to close PCM device % (%)\n", m_names.pcm);
    }
    snd_pcm_hw_params_free(m_parameters);
    const int result = snd_config_update_free_global();
    if (result < 0)
        failures += Utils::Format("snd_config_update_free_global() error (%)\n") % snd_strerror(result);
    // Reset whatever failed above, so that the next openDevice() starts afresh and does not take
    // the device for open.
    m_parameters = nullptr;
    m_mixer = nullptr;
    m_element = nullptr;
    m_open = false;
    m_closing = false;
    m_streaming = false;
    return failures;
}

void AlsaImpl::configure(int sampleRate)
{
    snd_pcm_t* device = pcm();
    {
        // Turns new reads away while the parameters change. The size is set again only at the very
        // end, so a throw on the way leaves the stream closed to reads.
        const AutoLock lock(m_stateMutex);
        m_framesPerRead = 0;
    }
    // ALSA takes new hardware parameters only in the states OPEN and SETUP, the two lowest. A PCM
    // that is prepared, running or overrun is brought back to SETUP by the drop.
    if (snd_pcm_state(device) > SND_PCM_STATE_SETUP) {
        if (snd_pcm_drop(device) < 0)
            throw ConfigurationPluginException("error changing state");
        if (snd_pcm_state(device) != SND_PCM_STATE_SETUP)
            throw ConfigurationPluginException(
                    stateText("device did not enter SETUP state as expected -- current state = % [%]",
                              snd_pcm_state(device)));
    }
    // Starts from everything the card can do, and each call below narrows that set. Without it the
    // limits of the previous configuration would still apply.
    checkParameter(snd_pcm_hw_params_any(device, m_parameters), "error setting default parameters");
    checkParameter(snd_pcm_hw_params_set_access(device, m_parameters, SND_PCM_ACCESS_RW_INTERLEAVED),
                   "error setting access");
    checkParameter(snd_pcm_hw_params_set_format(device, m_parameters, SND_PCM_FORMAT_S16_LE),
                   "error setting format");
    // The cameras' microphones are captured as two channels, whatever the configuration says.
    checkParameter(snd_pcm_hw_params_set_channels(device, m_parameters, 2),
                   "error setting number of channels");
    // With resampling off, a rate the card does not have fails below instead of being converted.
    checkParameter(snd_pcm_hw_params_set_rate_resample(device, m_parameters, 0),
                   "error setting rate resample");
    // A rate below 1 is none: the card is not asked for it.
    checkParameter(sampleRate > 0 ? snd_pcm_hw_params_set_rate(device, m_parameters,
                                                               static_cast<unsigned int>(sampleRate), 0)
                                  : -EINVAL,
                   "error setting rate");
    // Period and buffer are asked for exactly: a card that cannot give these sizes fails here
    // rather than running with others near them.
    checkParameter(snd_pcm_hw_params_set_period_size(device, m_parameters, periodFrames, 0),
                   "error setting period size");
    checkParameter(snd_pcm_hw_params_set_buffer_size(device, m_parameters, bufferFrames),
                   "error setting buffer size");
    // Installs the parameters and prepares the PCM in one call, hence the state expected next.
    const int result = snd_pcm_hw_params(device, m_parameters);
    if (result < 0)
        throw ConfigurationPluginException(Utils::Format("unable to set ALSA hardware parameters: %") %
                                           snd_strerror(result));
    if (snd_pcm_state(device) != SND_PCM_STATE_PREPARED)
        throw ConfigurationPluginException(
                stateText("device did not enter the PREPARED state as expected -- current state = % [%]",
                          snd_pcm_state(device)));
    const AutoLock lock(m_stateMutex);
    // Lets reads in. The product is formed in 64 bits, so a high rate cannot overflow it; at 16000
    // Hz, a read time of 20 ms would give 16000 * 20 / 1000 = 320 frames.
    m_framesPerRead = static_cast<uint32_t>(int64_t{sampleRate} * readTimeMs / 1000);
    // A new stream: its first block has the whole limit to come.
    m_lastBlockUs = Utils::Clock::nowUs();
    m_loggedFailures = 0;
}

void AlsaImpl::enableStreaming(IO::enableAudioRequest* request)
{
    // Enabling a running stream changes nothing: the request's rate, level and mute are not looked
    // at.
    if (m_streaming)
        return;
    // A request without a configuration counts as rate 0, which configure() refuses with "error
    // setting rate".
    const int sampleRate = request->configuration() ? request->configuration()->getSampleRate() : 0;
    const bool wasOpen = m_open;
    try {
        if (!wasOpen)
            openDevice();
        configure(sampleRate);
        applyLevel(request->level());
        applyMute(request->mute());
    } catch (const IOPluginException& failure) {
        // The device is closed even when it was open before this call. An IO failure goes on as a
        // streaming one, while a configuration failure below keeps its type.
        closeQuietly();
        throw StreamingPluginException(failure.message());
    } catch (const StreamingPluginException& failure) {
        closeQuietly();
        throw StreamingPluginException(failure.message());
    } catch (const ConfigurationPluginException& failure) {
        closeQuietly();
        throw ConfigurationPluginException(failure.message());
    }
    if (snd_pcm_state(pcm()) != SND_PCM_STATE_PREPARED) {
        closeQuietly();
        throw StreamingPluginException("failed to configure ALSA device");
    }
    // readBuffer() does not look at this flag; reads have been let in since configure() set
    // m_framesPerRead.
    m_streaming = true;
}

void AlsaImpl::disableStreaming(IO::disableRequest* request)
{
    if (!m_streaming)
        return;
    // Stopped: reads fail at once until the next enable configures the PCM again, and the one in progress
    // ends with its block before the PCM stops under it.
    snd_pcm_t* const device = pcm();
    // With false m_pcm stays in place, so a device kept open can be configured again. The answer
    // is not needed here: the drop below stops the PCM but does not free it.
    stopReads(device, false);
    // Resuming answers -EAGAIN while the hardware is still waking up. Any other answer, success or
    // failure, ends the attempts.
    if (snd_pcm_state(device) == SND_PCM_STATE_SUSPENDED)
        for (int attempt = 0; attempt < resumeAttempts && snd_pcm_resume(device) == -EAGAIN; ++attempt)
            Utils::Threading::ThreadBase::sleep(resumeRetryMs);
    // Failures from here on are logged and not thrown, so the stream ends up disabled whatever the
    // device answers.
    const int result = snd_pcm_drop(device);
    if (result < 0)
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "AlsaImpl: snd_pcm_drop: errcode=% [%]", result,
                        snd_strerror(result));
    if (snd_pcm_state(device) != SND_PCM_STATE_SETUP)
        Utils::writeLog(
                Utils::ZQ_LOG_WARNING,
                stateText("AlsaImpl: device did not enter SETUP state as expected -- current state = % [%]",
                          snd_pcm_state(device)));
    // No request at all counts as one that does not keep the device open.
    if (!request || !request->keepOpen())
        closeQuietly();
    // closeDevice() clears the flag as well; this line covers a device kept open.
    m_streaming = false;
}

void AlsaImpl::getDefaultConfiguration(IO::getAudioDefaultConfigurationsRequest*)
{
    throw NotSupportedPluginException("not supported");
}

void AlsaImpl::setInputMixerLevel(IO::setAudioLevelRequest* request)
{
    // m_element is set only while the device is open. On a closed one the request is dropped
    // without an error, and the next enable brings its own level.
    if (m_open)
        applyLevel(request->level());
}

void AlsaImpl::setMute(IO::setAudioMuteRequest* request)
{
    if (m_open)
        applyMute(request->mute());
}

void AlsaImpl::applyLevel(float level)
{
    // Has to come first: std::clamp would let a NaN through, and converting it to long is
    // undefined.
    if (std::isnan(level))
        throw ConfigurationPluginException("mixer level is not a number");
    // A microphone without a volume control is no error; the level has no effect there.
    if (!snd_mixer_selem_has_capture_volume(m_element))
        return;
    long minimum = 0;
    long maximum = 0;
    int result = snd_mixer_selem_get_capture_volume_range(m_element, &minimum, &maximum);
    if (result >= 0 && maximum < minimum)
        throw ConfigurationPluginException(
                Utils::Format("unable to set mixer level (the capture volume range % to % holds no value)") %
                minimum % maximum);
    if (result >= 0) {
        // In double precision: the card's range may be wider than a long holds between its ends.
        const double share = std::clamp(static_cast<double>(level), 0.0, 1.0);
        // With a range of 0 to 31, level 0.5 gives round(15.5) = 16, and level 1.7 is clamped to 1
        // and gives 31.
        const double wanted =
                static_cast<double>(minimum) +
                std::round(share * (static_cast<double>(maximum) - static_cast<double>(minimum)));
        // The ends are compared before the cast and returned as the longs they are. The largest
        // long becomes 2^63 as a double, and casting that back would overflow.
        const long volume = wanted >= static_cast<double>(maximum)   ? maximum
                            : wanted <= static_cast<double>(minimum) ? minimum
                                                                     : static_cast<long>(wanted);
        result = snd_mixer_selem_set_capture_volume_all(m_element, volume);
    }
    // Covers both calls: a range that could not be read skips the block above and arrives here
    // with its error.
    if (result < 0)
        throw ConfigurationPluginException(Utils::Format("unable to set mixer level (%)") %
                                           snd_strerror(result));
}

void AlsaImpl::applyMute(bool mute)
{
    if (!snd_mixer_selem_has_capture_switch(m_element))
        return;
    // The switch turns capturing on, so it is the reverse of mute: 0 silences the microphone and 1
    // opens it.
    const int result = snd_mixer_selem_set_capture_switch_all(m_element, mute ? 0 : 1);
    if (result < 0)
        throw ConfigurationPluginException(Utils::Format("unable to set mixer mute (%)") %
                                           snd_strerror(result));
}

// Turns new reads away, then waits up to half of readEndWaitMs for those inside to finish their
// block. If one stays, the PCM is stopped under it and the second half is waited. True means no
// read is inside any more; on false the caller must not free the PCM.
bool AlsaImpl::stopReads(snd_pcm_t* device, bool withdraw)
{
    using Clock = std::chrono::steady_clock;
    const auto half = std::chrono::milliseconds(readEndWaitMs / 2);
    // Takes m_stateMutex, on which the condition was built. readBuffer() checks and counts itself
    // in under the same mutex, so a read is either turned away or seen in m_readers.
    m_readDone.lock();
    m_stateMutex.assertHeld();
    if (withdraw)
        m_pcm = nullptr;
    m_framesPerRead = 0;
    bool stopped = false;
    for (auto end = Clock::now() + half; m_readers > 0;) {
        const auto now = Clock::now();
        if (now < end) {
            // Rounded up, because a rest of 0.4 ms would otherwise become a wait of 0 and the loop
            // would spin. The loop tests the count again after each wake-up, whatever caused it.
            m_readDone.timedWait(static_cast<unsigned long>(
                    std::chrono::ceil<std::chrono::milliseconds>(end - now).count()));
            continue;
        }
        if (stopped)
            break;
        // Many blocks' time gone by: the read waits on a device that stopped delivering (a kernel read gives
        // up only after seconds). Stopping the PCM ends it with a failure.
        stopped = true;
        // The read needs the mutex to count itself out in finishRead(), so it must not be held
        // while the PCM is being stopped.
        m_readDone.unlock();
        const int result = snd_pcm_drop(device);
        if (result < 0)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "AlsaImpl: snd_pcm_drop: errcode=% [%]", result,
                            snd_strerror(result));
        m_readDone.lock();
        // The second half starts after the drop, so time spent in that call is not taken from the
        // read's chance to leave.
        end = Clock::now() + half;
    }
    // Noted while the mutex is held; the count may fall right after the unlock, which is why
    // closeDevice() looks at it once more.
    const bool left = m_readers == 0;
    m_readDone.unlock();
    if (!left)
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AlsaImpl: a read did not end within % ms", readEndWaitMs);
    return left;
}

// Each path of readBuffer() that has raised m_readers must return through here. One that did not
// would make later stops wait their full time and closes leave the PCM open.
int AlsaImpl::finishRead(int result)
{
    snd_pcm_t* abandoned = nullptr;
    {
        const AutoLock lock(m_stateMutex);
        // The swap takes the pointer and clears it under the lock, so it is closed only once; the
        // close itself runs after the lock is released.
        if (--m_readers == 0)
            std::swap(abandoned, m_abandoned);
    }
    // No read is inside the PCM a close had to leave open any more.
    if (abandoned)
        snd_pcm_close(abandoned);
    // Comes after the count has changed, so a woken stopReads() finds the new value.
    m_readDone.notifyAll();
    return result;
}

// Each kind has its own bit. An overrun sets 1 and a failed recovery then makes it 5; each is
// logged once, until a block sets the mask back to 0.
bool AlsaImpl::firstOfRun(unsigned int kind)
{
    const AutoLock lock(m_stateMutex);
    const bool first = (m_loggedFailures & kind) == 0;
    m_loggedFailures |= kind;
    return first;
}

// Passes the result on while the last block is recent enough, so that the caller may try again,
// and turns it into readEnded after that. m_lastBlockUs is in microseconds, hence the limit times
// 1000.
int AlsaImpl::withoutBlock(int result)
{
    {
        const AutoLock lock(m_stateMutex);
        if (Utils::Clock::nowUs() - m_lastBlockUs < recoveryLimitMs * 1000)
            return result;
    }
    if (firstOfRun(streamEnd))
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AlsaImpl: the stream did not recover within % ms: it ends",
                        recoveryLimitMs);
    return readEnded;
}

// Gathers the frames in rounds: look at the state, start the PCM if it is only prepared, take what
// is there, else wait for more. It gives the number of frames, which may be fewer than asked for
// when time runs out, 0 when none came, or the negative ALSA error when it failed before the first
// frame.
snd_pcm_sframes_t AlsaImpl::readBlock(snd_pcm_t* device, void* buffer, snd_pcm_uframes_t frames)
{
    auto* at = static_cast<uint8_t*>(buffer);
    snd_pcm_uframes_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(recoveryLimitMs);
    // An error after some frames ends the read with them; the next read meets it again.
    const auto failed = [&got](snd_pcm_sframes_t error) {
        return got > 0 ? static_cast<snd_pcm_sframes_t>(got) : error;
    };
    while (got < frames) {
        const snd_pcm_state_t state = snd_pcm_state(device);
        // A capture starts with its first read.
        if (state == SND_PCM_STATE_PREPARED) {
            // Recovering from an overrun also leaves a capture prepared, so the next read starts
            // it again here.
            const int started = snd_pcm_start(device);
            if (started < 0)
                return failed(started);
            continue;
        }
        // Stopped, overrun, suspended or gone: the read answers which at once; otherwise it takes only the
        // frames there, so that it never waits on its own.
        const snd_pcm_sframes_t available = state == SND_PCM_STATE_RUNNING
                                                    ? snd_pcm_avail_update(device)
                                                    : static_cast<snd_pcm_sframes_t>(frames - got);
        if (available < 0)
            return failed(available);
        if (available > 0) {
            // With 320 frames wanted, 200 taken and 500 there, it asks for 120 and stores them
            // from byte 800 on.
            const auto asked = std::min(static_cast<snd_pcm_uframes_t>(available), frames - got);
            const snd_pcm_sframes_t read = snd_pcm_readi(device, at + got * bytesPerFrame, asked);
            if (read < 0)
                return failed(read);
            got += static_cast<snd_pcm_uframes_t>(read);
            // The device cut the read short.
            if (static_cast<snd_pcm_uframes_t>(read) < asked)
                break;
            continue;
        }
        const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Keeps a negative time from snd_pcm_wait, which would take it as a wait without end.
        if (left.count() <= 0)
            break;
        // A wait that timed out gives 0 and goes round once more, so frames that came at the last
        // moment are still taken before the time is found to be up.
        const int ready = snd_pcm_wait(device, static_cast<int>(left.count()));
        if (ready < 0)
            return failed(ready);
    }
    return static_cast<snd_pcm_sframes_t>(got);
}

// Answers 1 for a block, 0 after an overrun it recovered from, -1 for a failure or a stream that
// is not running, and readEnded when the stream is over. Only the answer 1 sets timestamp and
// bytes.
int AlsaImpl::readBuffer(void* buffer, int size, long long* timestamp, int* bytes)
{
    snd_pcm_t* device = nullptr;
    snd_pcm_uframes_t frames = 0;
    {
        const AutoLock lock(m_stateMutex);
        // A stream that is closed or stopped answers without withoutBlock(), so waiting for the
        // next enable does not turn into readEnded.
        if (!m_pcm || m_framesPerRead == 0)
            return -1;
        // Never more than the caller's buffer holds.
        frames = std::min<snd_pcm_uframes_t>(
                m_framesPerRead, size > 0 ? static_cast<snd_pcm_uframes_t>(size / bytesPerFrame) : 0);
        // The division drops a part of a frame: 4003 bytes hold 1000 frames, and fewer than 4
        // bytes hold none.
        if (frames == 0)
            return -1;
        // Counted under the same lock as the tests above, so stopReads() cannot slip in between
        // and miss this read.
        if (!m_gone) {
            device = m_pcm;
            ++m_readers;
        }
    }
    // No recovery brings a vanished device back: its reads fail at once until the stream ends.
    if (!device)
        return withoutBlock(-1);
    // Runs without the lock, since it may take as long as recoveryLimitMs and a stop needs the
    // mutex meanwhile.
    const snd_pcm_sframes_t count = readBlock(device, buffer, frames);
    if (count == 0) {
        // Not one frame for the whole limit: the device stopped delivering.
        if (firstOfRun(streamEnd))
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "AlsaImpl: no audio block came within % ms: the stream ends",
                            recoveryLimitMs);
        return finishRead(readEnded);
    }
    if (count == -EPIPE) {
        if (firstOfRun(overrunFailure))
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "audio node: read overrun occurred");
        // The last argument keeps ALSA from printing its own message about the overrun.
        const int recovered = snd_pcm_recover(device, -EPIPE, 1);
        // A recovery is no block: a stream that overruns again and again without delivering one
        // still ends at the limit.
        if (recovered >= 0)
            return finishRead(withoutBlock(0));
        if (firstOfRun(recoverFailure))
            Utils::writeLog(Utils::ZQ_LOG_WARNING,
                            "audio node: could not recover from previous error: errcode=% [%]", recovered,
                            snd_strerror(recovered));
        return finishRead(withoutBlock(-1));
    }
    if (count > 0) {
        // A short block is still handed on; the caller learns its length from bytes.
        if (static_cast<snd_pcm_uframes_t>(count) < frames)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "audio node: short read: readCount=%, expected=%",
                            static_cast<long long>(count), static_cast<long long>(frames));
        // Taken when the frames are already in, so it marks the end of the block and not its first
        // sample.
        const long long now = Utils::Clock::nowUs();
        *timestamp = now;
        *bytes = static_cast<int>(count) * bytesPerFrame;
        {
            // A block ends the run of failures.
            const AutoLock lock(m_stateMutex);
            m_lastBlockUs = now;
            m_loggedFailures = 0;
        }
        return finishRead(1);
    }
    const int error = static_cast<int>(count);
    // m_gone stays set until the next openDevice(). Until then reads no longer enter the PCM and
    // answer -1, then readEnded once the limit has passed.
    if (error == -ENODEV) {
        {
            const AutoLock lock(m_stateMutex);
            m_gone = true;
        }
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "audio node: device vanished: errcode=% [%]", error,
                        snd_strerror(error));
        return finishRead(withoutBlock(-1));
    }
    if (firstOfRun(readFailure))
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "audio node: read error: errcode=% [%]", error,
                        snd_strerror(error));
    // Helps a stream that was interrupted or suspended; for other errors ALSA hands the same error
    // back.
    const int recovered = snd_pcm_recover(device, error, 1);
    if (recovered < 0 && firstOfRun(recoverFailure))
        Utils::writeLog(Utils::ZQ_LOG_WARNING,
                        "audio node: could not recover from previous error: errcode=% [%]", recovered,
                        snd_strerror(recovered));
    // Answers -1 even when the recovery worked, unlike an overrun, and the next read tries the PCM
    // again.
    return finishRead(withoutBlock(-1));
}

} // namespace Kestravion::Plugin
