// Kestravion::AudioNode: the handle on an audio node (the microphones of a camera).
#pragma once

#include <Kestravion/AudioNodeEvents.h>
#include <Kestravion/Handle.h>
#include <Kestravion/String.h>
#include <Kestravion/Values.h>
#include <Kestravion/Vector.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestravion {

class Interface;
class Node;

// The nested records (AudioNode::Configuration, ...) come from AudioNodeValues.
class AudioNode : public KVR::Handle<AudioNode>, public AudioNodeValues, public AudioNodeEvents
{
public:
    AudioNode() = default;
    using Handle::Handle;

    // Narrowing: unset from an unset handle; std::bad_cast when the object is not a AudioNode.
    AudioNode(const Interface& other);
    AudioNode(const Node& other);

    static Type type();

    // The events of the object, made on first use and living as long as the object; every accessor
    // raises InvalidOperationException on an unset handle.
    InterfaceEvents::PropertyChangedEvent& propertyChangedEvent() const;
    NewSampleReceivedEvent& newSampleReceivedEvent() const;
    NewSampleReceived2Event& newSampleReceived2Event() const;

    // Every method below runs in this process on a standalone context and in the server otherwise; the
    // failures are the node's, in both modes. Any method raises InvalidOperationException on an unset
    // handle without reaching the node.

    // Identity of the camera function, the same answers as through any node handle on this node.
    KVR::String _p_getSerialNumber();
    std::string getSerialNumber() { return KVR::toStdString(_p_getSerialNumber()); }
    std::int32_t getVID();
    std::int32_t getPID();
    std::int32_t getRevision();
    std::int32_t getMediaInterface();

    // The active configuration, one of getConfigurations(); setting it needs control of the node
    // (Context::requestControl), without which it raises UnauthorizedAccessException. A record the node does
    // not offer raises ArgumentException for the parameter "Configuration": "argument \"Configuration\":
    // [8000Hz, 2 channels, 16 bits per sample] is not a valid configuration" for that record. The read-only
    // tests here answer true while the calling context lacks that control, and once the node is being
    // removed.
    Configuration getConfiguration();
    void setConfiguration(Configuration configuration);
    bool configurationIsReadOnly();
    KVR::Vector<Configuration> _p_getConfigurations();
    std::vector<Configuration> getConfigurations() { return _p_getConfigurations().unmarshal(); }

    // The microphones' input level (0.0 to 1.0; another value raises ArgumentException) and mute, shared by
    // every context; setting them needs control. The level acts twice: it sets the sound card's "Mic"
    // capture volume to that share of its range, and it scales the samples by about 10 x level (exactly
    // trunc(level x 1000) x 41 / 4096, saturated to 16 bits; 0.1 passes them unchanged and 0 silences them).
    // Opening the camera sets 0.2. On the emulated card ("Mic" steps of 0.25 dB from -25 dB to +6.75 dB)
    // the two give the microphone's signal x 0.082 at 0.1, x 0.23 at 0.2, x 1.8 at 0.5 and x 21.8 at 1.0,
    // and its tone of amplitude 8,000 clips from 0.66 on (a peak of 31,908 at 0.65; at 1.0, 88% of the
    // samples are at full scale).
    float getInputMixerLevel();
    void setInputMixerLevel(float value);
    bool inputMixerLevelIsReadOnly();
    bool getMute();
    void setMute(bool value);
    bool muteIsReadOnly();
};

} // namespace Kestravion

template <>
struct std::hash<Kestravion::AudioNode> : KVR::HandleHash<Kestravion::AudioNode>
{};
