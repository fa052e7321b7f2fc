// The audio node server: plug-in binding, configuration, mixer level and mute, the paused start of some
// camera models, and delivery.
#include "core/nodes/AudioNodeServer.h"

#include <Kestravion/AudioNode.h>

#include "core/RecordConversions.h"
#include "core/context/ContextServer.h"
#include "core/devices/DeviceServer.h"
#include "core/nodes/AudioSampleDataServer.h"
#include "core/nodes/NodePluginSteps.h"
#include "core/nodes/NodeServerLocks.h"
#include "device-io/AudioDeviceProxy.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "processing/ProcessorMakers.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace Kestravion::Core {

using Utils::Threading::AutoLock;

namespace {

// The models whose microphones start only while the video streams pause.
constexpr std::array<std::int32_t, 4> pausedStartModels = {1, 2, 5, 10};

// Writes sample rate 16000, one channel and 16 bits as "[16000Hz, 1 channels, 16 bits per
// sample]". Both the refusal of an unlisted configuration and the refusal of one too big for a
// slot use this text.
std::string audioConfigurationText(const AudioNodeValues::Configuration& configuration)
{
    return Utils::Format("[%Hz, % channels, % bits per sample]") % configuration.sampleRate %
           configuration.channels % configuration.bitsPerSample;
}

} // namespace

AudioNodeServer::AudioNodeServer(const NodeEvent& event, DeviceServer* device)
    : NodeServer(event, device)
    , m_pluginEvent(event)
{}

// Closes here, while virtual calls still reach the overrides of this class; once the base
// destructor runs they no longer would.
AudioNodeServer::~AudioNodeServer()
{
    close();
}

std::int32_t AudioNodeServer::typeID() const
{
    return AudioNodeImpl::typeID();
}

Type AudioNodeServer::getType() const
{
    return AudioNodeImpl::getType();
}

std::unique_ptr<Calc::DataProcessor> AudioNodeServer::createDataProcessor()
{
    return Calc::ProcessorMakers::make(Calc::ProcessorMakers::audioKind, *this, getDescriptorStore());
}

void AudioNodeServer::raisePropertyChanged(const char* property)
{
    raiseNodePropertyChanged(*this, AudioNode::type(), property, nullptr, "AudioNodeServer");
}

// Gives the bytes of 50 ms of sound, or -1 when a field is zero or negative or the result exceeds
// a slot. configureDataBuffer turns the -1 into a streaming failure, so it never gets into a
// buffer record.
int AudioNodeServer::audioDataSizeOf(const AudioConfiguration& configuration)
{
    const std::int64_t bits = configuration.getBitsPerSample();
    const std::int64_t rate = configuration.getSampleRate();
    const std::int64_t channels = configuration.getChannels();
    if (bits <= 0 || rate <= 0 || channels <= 0)
        return -1;
    // 50 ms: bits × rate × channels / 8 / 20, in 64 bits. Two factors of 31 bits cannot wrap; a product
    // already past a slot is refused before the third could.
    const std::int64_t slotLimit = std::int64_t{audioDataCapacity + 1} * 160;
    // There is at least one channel, so a product above this limit would already give a size past
    // the capacity. Returning here refuses nothing that the last line would accept.
    if (bits * rate > slotLimit)
        return -1;
    // 16 bits at 48000 Hz with 2 channels give 1536000 bits a second; divided by 160 (8 bits a
    // byte, 20 parts a second) that is 9600 bytes.
    const std::int64_t size = bits * rate * channels / 160;
    return size <= audioDataCapacity ? static_cast<int>(size) : -1;
}

// The base opens first, then the processor and the plug-in are made, and the default configuration
// is chosen last. If the store has no default, the node opens without a configuration:
// getConfiguration and configureDataBuffer then throw until setConfiguration selects one.
void AudioNodeServer::open()
{
    NodeServer::open();
    setDataProcessor(createDataProcessor());
    m_plugin = createNodePlugin<AudioNodeInterface>(*getDescriptorStore());
    AudioProcessorData* data = nullptr;
    {
        AutoLock lock(m_stateLock);
        data = &m_processorData;
    }
    // Plug-in exceptions are a family of their own; here and in the other plug-in calls they go
    // through rethrowPluginException, while the callers in this file catch Exception.
    try {
        m_plugin->initialize(&m_pluginEvent, getDescriptorStore(), data);
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
    ConfigurationPtr initial;
    getDescriptorStore()->getDefaultConfiguration(initial);
    makeCurrent(initial ? Utils::makeCounted<AudioConfiguration>(initial.get()) : ConfigurationPtr());
}

// Changes the configuration and the mix-down flag under one hold of the state lock, so the two
// stay in step. The flag is set for exactly one channel and cleared for more channels or for no
// configuration. Only stored data changes: a running processor learns of it through
// applyProcessorData, and raising the property change is left to the caller.
void AudioNodeServer::makeCurrent(const ConfigurationPtr& configuration)
{
    AutoLock lock(m_stateLock);
    m_current = configuration;
    m_processorData.mixDown = configuration && configuration->getChannels() == 1;
}

// Returns a counted pointer taken under the lock, so the caller can go on using its configuration
// after another thread has made a different one current.
AudioNodeServer::ConfigurationPtr AudioNodeServer::copyCurrentConfiguration()
{
    AutoLock lock(m_stateLock);
    return m_current;
}

AudioProcessorData AudioNodeServer::getProcessorData()
{
    AutoLock lock(m_stateLock);
    return m_processorData;
}

// A configuration is valid when the descriptor store lists one with equal values; it need not be
// the same object. Without a store, or for a null configuration, the answer is false.
bool AudioNodeServer::isValidConfiguration(const ConfigurationPtr& configuration)
{
    DescriptorStore* store = getDescriptorStore();
    if (!store || !configuration)
        return false;
    std::vector<ConfigurationPtr> listed;
    store->getConfigurations(&listed);
    return std::any_of(listed.begin(), listed.end(), [&](const ConfigurationPtr& candidate) {
        return candidate && candidate->isEqual(configuration.get());
    });
}

bool AudioNodeServer::isValidConfiguration(const AudioNodeValues::Configuration& configuration)
{
    return isValidConfiguration(fromAudioConfiguration(configuration));
}

AudioNodeValues::Configuration AudioNodeServer::getConfiguration(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    const ConfigurationPtr current = copyCurrentConfiguration();
    if (!current)
        throw PInvalidOperationException::create("No configuration has been selected");
    return toAudioConfiguration(current);
}

// Does not call checkExists, so a node on its way out answers "read only" instead of throwing.
// Otherwise the answer depends on whether the caller controls the node; mixer level and mute
// follow the same rule.
bool AudioNodeServer::configurationIsReadOnly(ContextImpl* caller)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    return isRemovalStarted() || !isControlledBy(context);
}

bool AudioNodeServer::inputMixerLevelIsReadOnly(ContextImpl* caller)
{
    return configurationIsReadOnly(caller);
}

bool AudioNodeServer::muteIsReadOnly(ContextImpl* caller)
{
    return configurationIsReadOnly(caller);
}

// Empty entries of the store are left out, and a node without a store gives an empty list.
std::vector<AudioNodeValues::Configuration> AudioNodeServer::_p_getConfigurations(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    std::vector<ConfigurationPtr> listed;
    if (DescriptorStore* store = getDescriptorStore())
        store->getConfigurations(&listed);
    std::vector<AudioNodeValues::Configuration> configurations;
    for (const ConfigurationPtr& configuration : listed) {
        if (configuration)
            configurations.push_back(toAudioConfiguration(configuration));
    }
    return configurations;
}

// Changes the configuration for the whole node and restarts its streams when there are some. If
// the restart fails, the previous configuration comes back, each context that streamed is started
// again, and the failure is thrown. The property change is raised only when the new configuration
// stays.
void AudioNodeServer::setConfiguration(ContextImpl* caller,
                                       const AudioNodeValues::Configuration& configuration)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    checkExists();
    checkControl(context);
    if (!isValidConfiguration(configuration))
        throw PArgumentException::create("Configuration", "% is not a valid configuration",
                                         audioConfigurationText(configuration));
    const ConfigurationPtr previous = copyCurrentConfiguration();
    // Setting the current values again neither restarts a stream nor raises an event.
    if (previous && toAudioConfiguration(previous) == configuration)
        return;
    // Taken before the restart, because the roll-back needs the contexts that streamed before the
    // change.
    const std::vector<ContextServer*> restarted = streamingContextsOf(*this);
    makeCurrent(fromAudioConfiguration(configuration));
    if (!restarted.empty()) {
        try {
            restartStreaming();
        } catch (const Exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot restart streaming for node %: %", getDevicePath(),
                            failure.getMessage());
            // The device goes on with the previous configuration, and so does the node.
            makeCurrent(previous);
            // makeCurrent has put back only the stored data; this gives the processor the settings
            // that belong to it.
            applyProcessorData();
            for (ContextServer* stopped : restarted) {
                // Each context has its own try, so one that cannot start again is logged and the
                // next still gets its turn. None of these failures replaces the one that caused
                // the roll-back.
                try {
                    startStreaming(stopped);
                } catch (const std::exception& again) {
                    Utils::writeLog(
                            Utils::ZQ_LOG_ERROR,
                            "AudioNodeServer: streaming again with the previous configuration failed: %",
                            again.what());
                }
            }
            // I/O and streaming failures reach the caller as a StreamingException with the same
            // message. Any other kind is rethrown below as it was, since the inner handlers have
            // ended and the restart failure is the current exception again.
            if (dynamic_cast<const IOException*>(&failure) ||
                dynamic_cast<const StreamingException*>(&failure))
                throw PStreamingException::create(failure.getMessage());
            throw;
        }
    }
    raisePropertyChanged("configuration");
}

float AudioNodeServer::getInputMixerLevel(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    return getProcessorData().inputMixerLevel;
}

bool AudioNodeServer::getMute(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    return getProcessorData().mute;
}

void AudioNodeServer::setInputMixerLevel(ContextImpl* caller, float level)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    checkExists();
    checkControl(context);
    // Written so that NaN fails as well.
    if (!(level >= 0.0F && level <= 1.0F))
        throw PArgumentException::create("inputMixerLevel", "out of range (min: %, max: %, step: 1): asked %",
                                         "0.0f", "1.0f", level);
    // An unchanged level ends here, without a plug-in call or an event; setMute does the same.
    if (getProcessorData().inputMixerLevel == level)
        return;
    changeMixer(
            "inputMixerLevel", [level](AudioNodeInterface& plugin) { plugin.setInputMixerLevel(level); },
            [level](AudioProcessorData& data) { data.inputMixerLevel = level; });
}

void AudioNodeServer::setMute(ContextImpl* caller, bool mute)
{
    ContextServer* const context = ContextServer::fromCaller(caller);
    checkExists();
    checkControl(context);
    if (getProcessorData().mute == mute)
        return;
    changeMixer(
            "mute", [mute](AudioNodeInterface& plugin) { plugin.setMute(mute); },
            [mute](AudioProcessorData& data) { data.mute = mute; });
}

// The device comes first and the stored value second, so a plug-in failure leaves the stored value
// as it was and raises nothing. The plug-in lock is released before the state lock is taken; the
// two are not nested here.
void AudioNodeServer::changeMixer(const char* property,
                                  const std::function<void(AudioNodeInterface&)>& toDevice,
                                  const std::function<void(AudioProcessorData&)>& store)
{
    // Without a stream the plug-in is not called. A level of 0.5 set on an idle node is only
    // stored, and startPluginOnce passes it along at the next start.
    if (getStreamingContextCount() > 0) {
        AutoLock lock(m_pluginLock);
        try {
            if (m_plugin)
                toDevice(*m_plugin);
        } catch (const Kestravion::Plugin::PluginException& failure) {
            rethrowPluginException(failure);
        }
    }
    {
        AutoLock lock(m_stateLock);
        store(m_processorData);
    }
    applyProcessorData();
    raisePropertyChanged(property);
}

// Hands the stored level and flags to the processor, or does nothing when there is none. Call it
// without the state lock, which getProcessorData takes.
void AudioNodeServer::applyProcessorData()
{
    DataProcessorHold hold(*this);
    if (Calc::DataProcessor* processor = hold.processor()) {
        const AudioProcessorData data = getProcessorData();
        processor->setAudioSettings(data.inputMixerLevel, data.settingsFlags());
    }
}

// The context is ignored, because level, mute and mix-down belong to the node and are the same for
// every context. startPluginStreaming passes null for that reason.
void AudioNodeServer::pushProcessorData(ContextServer*)
{
    updateOutputMaps();
    applyProcessorData();
}

void AudioNodeServer::updateOutputMaps()
{}

// Nothing to remove: this node keeps its audio settings for itself and not per context.
void AudioNodeServer::removeContextSettings(ContextServer*)
{}

// Prepares the context's record for the current configuration and returns the slot size. That is
// the full capacity and not the size of 50 ms, which goes into audioDataSize and tells how much of
// the slot a sample fills.
int AudioNodeServer::configureDataBuffer(ContextServer* context)
{
    const ConfigurationPtr current = copyCurrentConfiguration();
    if (!current)
        throw PStreamingException::create("No configuration has been selected");
    const int size = audioDataSizeOf(*current);
    // No reference may reach past its slot.
    if (size < 0)
        throw PStreamingException::create(Utils::Format("50 ms of % do not fit a slot of % bytes") %
                                          audioConfigurationText(toAudioConfiguration(current)) %
                                          audioDataCapacity);
    DataBufferHold<AudioDataBuffer> hold(*this, context);
    if (AudioDataBuffer* buffer = hold.buffer()) {
        buffer->timeOfArrival = 0;
        buffer->timeOfCapture = 0;
        buffer->audioDataSize = size;
        buffer->audioDataCapacity = audioDataCapacity;
    }
    return audioDataCapacity;
}

// Asks the processor for its output slots and for raw buffers of the same size, stopping at the
// first failure. Without a processor it returns without an error.
void AudioNodeServer::allocateSampleBuffers(int outputSize)
{
    bool failed = false;
    {
        DataProcessorHold hold(*this);
        Calc::DataProcessor* processor = hold.processor();
        if (!processor)
            return;
        failed = processor->allocateBuffers(outputSlotCount, outputSize) != 0;
        for (int index = 0; index < rawSampleCount && !failed; ++index) {
            void* raw = processor->allocateRawBuffer(outputSize);
            failed = raw == nullptr;
            if (raw)
                addSample(raw, outputSize);
        }
    }
    // Thrown only after the block above has ended, so the processor is no longer held when the
    // exception leaves.
    if (failed)
        throw PStreamingException::create("AudioNodeServer: the sample buffers cannot be allocated");
}

std::unique_ptr<NodeServer::DataBuffer> AudioNodeServer::createDataBuffer(ContextServer*)
{
    return std::make_unique<AudioDataBuffer>();
}

IO::AVDeviceProxy* AudioNodeServer::getAVDeviceProxy()
{
    return m_plugin ? m_plugin->getAVDeviceProxy() : nullptr;
}

void AudioNodeServer::releasePlugin()
{
    releaseNodePlugin(m_plugin);
}

// Unlike stopPluginStreaming, this throws when there is no plug-in. DeviceServer::restartNodes
// reaches it for this node too, between the attempts of a paused start.
void AudioNodeServer::resetDevice()
{
    AutoLock lock(m_pluginLock);
    if (!m_plugin)
        throw PInvalidOperationException::create("The node no longer exists");
    try {
        m_plugin->resetDevice();
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
}

// One start attempt with the current configuration, level and mute. Its own failures are plug-in
// exceptions as well, so startPlain and startWithPausedVideo sort them with those of the device.
// The state lock is released before the plug-in lock is taken.
void AudioNodeServer::startPluginOnce()
{
    const ConfigurationPtr current = copyCurrentConfiguration();
    if (!current)
        throw Kestravion::Plugin::StreamingPluginException("No configuration has been selected");
    const AudioProcessorData data = getProcessorData();
    AutoLock lock(m_pluginLock);
    if (!m_plugin)
        throw Kestravion::Plugin::StreamingPluginException("cannot start streaming: the node is not open");
    m_plugin->startStreaming(Utils::makeCounted<AudioConfiguration>(current.get()), data.inputMixerLevel,
                             data.mute);
}

std::optional<AudioNodeServer::StartFailure> AudioNodeServer::startPlain()
{
    // The configuration failure is caught before its base class, otherwise its flag would be lost
    // and the caller would get a StreamingException.
    try {
        startPluginOnce();
    } catch (const Kestravion::Plugin::ConfigurationPluginException& failure) {
        return StartFailure{true, failure.message()};
    } catch (const Kestravion::Plugin::PluginException& failure) {
        return StartFailure{false, failure.message()};
    }
    return std::nullopt;
}

// Stops the video nodes, tries the start up to pausedStartAttempts times and starts the video
// nodes again. Only a streaming failure is tried again, after a restart of the camera's nodes; a
// configuration failure or any other plug-in failure ends the attempts at once. An empty result
// means that both the microphones and the video came through.
std::optional<AudioNodeServer::StartFailure> AudioNodeServer::startWithPausedVideo(DeviceServer& device)
{
    std::optional<StartFailure> failure;
    try {
        device.suspendVideoNodes();
    } catch (const Exception& suspendFailure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AudioNodeServer %: failed to suspend video nodes",
                        static_cast<const void*>(this));
        failure = StartFailure{false, suspendFailure.getMessage()};
    }
    // A failed suspend has already set failure, so no start is attempted and control goes straight
    // to the resume.
    for (int attempt = 1; !failure && attempt <= pausedStartAttempts; ++attempt) {
        try {
            startPluginOnce();
            break;
        } catch (const Kestravion::Plugin::StreamingPluginException& streamingFailure) {
            // The last attempt ends here without a restart, as no further start would follow it.
            if (attempt == pausedStartAttempts) {
                failure = StartFailure{false, streamingFailure.message()};
                break;
            }
        } catch (const Kestravion::Plugin::ConfigurationPluginException& configurationFailure) {
            failure = StartFailure{true, configurationFailure.message()};
            break;
        } catch (const Kestravion::Plugin::PluginException& otherFailure) {
            failure = StartFailure{false, otherFailure.message()};
            break;
        }
        // startPluginOnce has released the plug-in lock by now, which resetDevice takes again for
        // this node. A failed restart sets failure and so ends the loop.
        try {
            device.restartNodes();
        } catch (const Exception& resetFailure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "AudioNodeServer %: failed to reset device",
                            static_cast<const void*>(this));
            failure = StartFailure{false, resetFailure.getMessage()};
        }
    }
    // Runs on every path, after a failed suspend or start as well, so that video nodes already
    // stopped do not stay so.
    try {
        device.resumeVideoNodes();
    } catch (const Exception& resumeFailure) {
        Utils::writeLog(Utils::ZQ_LOG_ERROR, "AudioNodeServer %: failed to restart video nodes",
                        static_cast<const void*>(this));
        // The message becomes that of the resume, but an earlier configuration failure keeps its
        // kind. After a good start the flag is false, and the caller stops the audio again and
        // reports a streaming failure.
        failure = StartFailure{failure && failure->configuration, resumeFailure.getMessage()};
    }
    return failure;
}

// Chooses the way to start by the camera's model: model 5 is in the list and starts with the video
// paused, while a node without a device counts as model 0 and starts plainly. The processor gets
// its settings only after a good start.
void AudioNodeServer::startPluginStreaming()
{
    DeviceServer* device = getDeviceServer();
    const std::int32_t model = device ? device->getModel() : 0;
    const bool paused = device && std::find(pausedStartModels.begin(), pausedStartModels.end(), model) !=
                                          pausedStartModels.end();
    const std::optional<StartFailure> failure = paused ? startWithPausedVideo(*device) : startPlain();
    if (failure) {
        // A failed start may have left the plug-in partly running, so it is stopped first. A
        // failure of that stop is only logged, and the caller still gets the reason for the failed
        // start.
        try {
            stopPluginStreaming(0);
        } catch (const Exception& stopFailure) {
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "AudioNodeServer: stop after a failed start: %",
                            stopFailure.getMessage());
        }
        if (failure->configuration)
            throw PConfigurationException::create(failure->message);
        throw PStreamingException::create(failure->message);
    }
    pushProcessorData(nullptr);
}

// Returns quietly without a plug-in, so the stop after a failed start also works on a node that
// was never opened. The argument is not used.
void AudioNodeServer::stopPluginStreaming(int)
{
    AutoLock lock(m_pluginLock);
    if (!m_plugin)
        return;
    try {
        m_plugin->stopStreaming();
    } catch (const Kestravion::Plugin::PluginException& failure) {
        rethrowPluginException(failure);
    }
}

// Copies what the event needs out of the context's record and raises the event after the hold has
// ended, so that handlers do not run while the record is held.
void AudioNodeServer::deliver(ContextServer* context)
{
    AudioNodeEvents::NewSampleReceivedData data;
    {
        DataBufferHold<AudioDataBuffer> hold(*this, context);
        const AudioDataBuffer* buffer = hold.buffer();
        // Nothing is raised for a context without a record, without a buffer, or before the
        // processor has written its first sample.
        if (!buffer || buffer->bufferSize == 0 || buffer->notReady)
            return;
        // Refers to the shared memory instead of copying samples: offset 0 of the slot and
        // audioDataSize bytes, which configureDataBuffer has checked against the capacity.
        data.audioData = Pointer<unsigned char>(buffer->sharedMemoryId, buffer->bufferIndex, 0,
                                                buffer->audioDataSize, buffer->bufferSize);
        data.timeOfCapture = static_cast<std::uint64_t>(buffer->timeOfCapture);
        data.timeOfArrival = static_cast<std::uint64_t>(buffer->timeOfArrival);
    }
    if (const ConfigurationPtr capture = copyCurrentConfiguration())
        data.captureConfiguration = toAudioConfiguration(capture);
    raiseSampleEvents<AudioNodeEvents, AudioSampleDataServer>(*this, context, data);
}

void AudioNodeServer::close()
{
    closeForRemoval();
}

} // namespace Kestravion::Core
