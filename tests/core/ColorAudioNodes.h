// The colour and audio node servers as the tests drive them: over the camera kit's plug-ins, with a
// processor that keeps every settings copy, property changes kept by name, and contexts that keep the
// notifications of the samples they receive.
#pragma once

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>

#include "core/PropertyNotices.h"
#include "core/RecordConversions.h"
#include "core/RecordingDataProcessor.h"
#include "core/context/ContextServer.h"
#include "core/nodes/AudioNodeServer.h"
#include "core/nodes/ColorNodeServer.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/threads/Mutex.h"
#include "kit/CameraKit.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/ValueWire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// The main kit camera's colour or audio function, as an enumerator would report it.
inline Core::NodeEvent kitNodeEvent(int nodeType)
{
    Core::NodeEvent event(nullptr);
    event.nodeType = nodeType;
    event.devicePath = nodeType == Core::NodeServer::colorNodeType ? "/dev/video11" : "hw:3,0";
    event.serialNumber = "KIT0";
    event.hardwareIds = kitFunction(
            mainCamera, nodeType == Core::NodeServer::colorNodeType ? kitColorInterface : kitAudioInterface);
    return event;
}

// The recording processor of the node road, also keeping every settings copy it receives.
class SettingsRecordingProcessor : public RecordingDataProcessor
{
public:
    struct ColorSettings
    {
        int compression;
        int width;
        int height;
        int flags;
        bool operator==(const ColorSettings&) const = default;
    };
    struct AudioSettings
    {
        float level;
        int flags;
        bool operator==(const AudioSettings&) const = default;
    };

    using RecordingDataProcessor::RecordingDataProcessor;

    void setColorSettings(int compression, int width, int height, int flags) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_color.push_back({compression, width, height, flags});
    }
    void setAudioSettings(float level, int flags) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_audio.push_back({level, flags});
    }
    std::optional<ColorSettings> lastColor() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_color.empty() ? std::nullopt : std::optional(m_color.back());
    }
    std::optional<AudioSettings> lastAudio() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_audio.empty() ? std::nullopt : std::optional(m_audio.back());
    }

private:
    mutable Utils::Threading::Mutex m_lock;
    std::vector<ColorSettings> m_color KESTRAVION_GUARDED_BY(m_lock);
    std::vector<AudioSettings> m_audio KESTRAVION_GUARDED_BY(m_lock);
};

// Names of the property changes a node raised, in order; a device's read "device:<name>". A node raises each
// through the real raise too, which drops a name its class's table lacks: that fails the test here.
class PropertyChanges
{
public:
    void add(InterfaceImpl& sender, InterfaceImpl& node, const Type& type, const char* property)
    {
        EXPECT_TRUE(type.getProperty(property).isSet()) << type.name() << " has no property " << property;
        add(&sender == &node ? std::string(property) : "device:" + std::string(property));
    }
    void add(std::string name)
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_names.push_back(std::move(name));
    }
    std::vector<std::string> take()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return std::exchange(m_names, {});
    }

private:
    Utils::Threading::Mutex m_lock;
    std::vector<std::string> m_names KESTRAVION_GUARDED_BY(m_lock);
};

// Keeps its processor's settings copies (or runs the real processor), its property changes, and can fail
// its next plug-in start as a camera refusing a configuration would.
class TestColorNode : public Core::ColorNodeServer
{
public:
    explicit TestColorNode(Core::DeviceServer* device = nullptr, bool realProcessor = false)
        : NodeServer(kitNodeEvent(colorNodeType), device)
        , ColorNodeServer(kitNodeEvent(colorNodeType), device)
        , m_realProcessor(realProcessor)
    {}

    SettingsRecordingProcessor& processor()
    {
        return *static_cast<SettingsRecordingProcessor*>(getDataProcessor());
    }

    void startPluginStreaming() override
    {
        if (failNextStart.exchange(false))
            throw PStreamingException::create("the camera refused the configuration");
        ColorNodeServer::startPluginStreaming();
    }

    PropertyChanges changes;
    std::atomic<bool> failNextStart{false};

protected:
    std::unique_ptr<Calc::DataProcessor> createDataProcessor() override
    {
        return m_realProcessor ? ColorNodeServer::createDataProcessor()
                               : std::make_unique<SettingsRecordingProcessor>(*this);
    }
    void raisePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                              Core::ContextServer* onlyTo) override
    {
        changes.add(sender, *this, type, property);
        ColorNodeServer::raisePropertyChanged(sender, type, property, onlyTo);
    }

private:
    const bool m_realProcessor;
};

// As TestColorNode for audio; refused configurations count as not listed, and a device reset clears the
// plug-in's scripted start failure, as a reset camera would start.
class TestAudioNode : public Core::AudioNodeServer
{
public:
    explicit TestAudioNode(Core::DeviceServer* device = nullptr, bool realProcessor = false)
        : NodeServer(kitNodeEvent(audioNodeType), device)
        , AudioNodeServer(kitNodeEvent(audioNodeType), device)
        , m_realProcessor(realProcessor)
    {}

    SettingsRecordingProcessor& processor()
    {
        return *static_cast<SettingsRecordingProcessor*>(getDataProcessor());
    }

    bool isValidConfiguration(const Utils::SmartPtr<AudioConfiguration>& configuration) override
    {
        for (const AudioNodeValues::Configuration& one : refused) {
            if (one == Core::toAudioConfiguration(configuration))
                return false;
        }
        return AudioNodeServer::isValidConfiguration(configuration);
    }
    using AudioNodeServer::isValidConfiguration;

    void startPluginStreaming() override
    {
        if (failNextStart.exchange(false))
            throw PStreamingException::create("the device refused the configuration");
        AudioNodeServer::startPluginStreaming();
    }

    void resetDevice() override
    {
        AudioNodeServer::resetDevice();
        if (resetClearsStartFailure)
            NodeScript::set(IMPL_TYPE_AUDIO_NODE, NodeOperation::StartStreaming, {});
    }

    PropertyChanges changes;
    std::vector<AudioNodeValues::Configuration> refused;
    std::atomic<bool> failNextStart{false};
    std::atomic<bool> resetClearsStartFailure{false};

protected:
    std::unique_ptr<Calc::DataProcessor> createDataProcessor() override
    {
        return m_realProcessor ? AudioNodeServer::createDataProcessor()
                               : std::make_unique<SettingsRecordingProcessor>(*this);
    }
    void raisePropertyChanged(const char* property) override
    {
        changes.add(*this, *this, AudioNode::type(), property);
        AudioNodeServer::raisePropertyChanged(property);
    }

private:
    const bool m_realProcessor;
};

// A context of the server's kind whose client acknowledges at once; it keeps each notification sent.
class NotedContext : public Core::ContextServer
{
public:
    // Runs its loop and enables PropertyChanged on object, as a client that connected a handler would.
    void listenTo(InterfaceImpl& object)
    {
        setRunning(true);
        object.enableEvent(InterfaceEvents::PropertyChangedEvent::eventID, this, true);
    }
    void sendNotification(const Utils::ByteArray& payload) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_payloads.emplace_back(payload.data(), payload.data() + payload.size());
    }
    void waitAcknowledgement() override {}

    std::vector<std::vector<unsigned char>> take()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return std::exchange(m_payloads, {});
    }
    std::size_t count()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_payloads.size();
    }

private:
    Utils::Threading::Mutex m_lock;
    std::vector<std::vector<unsigned char>> m_payloads KESTRAVION_GUARDED_BY(m_lock);
};

// A reference as it travels: unset, or {segment, buffer, offset, size, buffer size}.
struct WireReference
{
    bool set = false;
    std::uint64_t segment = 0;
    int buffer = 0;
    int offset = 0;
    int size = 0;
    int bufferSize = 0;

    static WireReference read(Utils::BinaryReader& reader)
    {
        WireReference reference;
        reference.segment = reader.readULong();
        if (reference.segment == ~0ULL)
            return {};
        reference.set = true;
        reference.buffer = reader.readInt();
        reference.offset = reader.readInt();
        reference.size = reader.readInt();
        reference.bufferSize = reader.readInt();
        return reference;
    }
};

// Reads a notification's head (id, flag, sender) and answers its event id.
inline std::int32_t readHead(Utils::BinaryReader& reader)
{
    const std::int32_t id = reader.readInt();
    reader.readBool();
    reader.readInt();
    reader.readInt();
    return id;
}

inline Utils::BinaryReader readerOf(const std::vector<unsigned char>& payload)
{
    return Utils::BinaryReader(payload.data(), static_cast<int>(payload.size()));
}

struct ColorSampleNotice
{
    WireReference colorMap;
    WireReference compressedData;
    ColorNodeValues::Configuration configuration;
    std::uint64_t timeOfCapture = 0;
    std::uint64_t timeOfArrival = 0;
    int dropped = 0;
    int cumulativeDropped = 0;
};

// The NewSampleReceived notifications among payloads, decoded.
inline std::vector<ColorSampleNotice> colorSamples(const std::vector<std::vector<unsigned char>>& payloads)
{
    std::vector<ColorSampleNotice> samples;
    for (const auto& payload : payloads) {
        Utils::BinaryReader reader = readerOf(payload);
        if (readHead(reader) != ColorNode::NewSampleReceivedEvent::eventID)
            continue;
        ColorSampleNotice sample;
        sample.colorMap = WireReference::read(reader);
        sample.compressedData = WireReference::read(reader);
        sample.configuration = KVR::readValue<ColorNodeValues::Configuration>(reader);
        sample.timeOfCapture = reader.readULong();
        sample.timeOfArrival = reader.readULong();
        sample.dropped = reader.readInt();
        sample.cumulativeDropped = reader.readInt();
        samples.push_back(sample);
    }
    return samples;
}

inline std::size_t countEvents(const std::vector<std::vector<unsigned char>>& payloads, std::int32_t eventID)
{
    std::size_t count = 0;
    for (const auto& payload : payloads) {
        Utils::BinaryReader reader = readerOf(payload);
        count += readHead(reader) == eventID ? 1 : 0;
    }
    return count;
}

} // namespace Kestravion::Test
