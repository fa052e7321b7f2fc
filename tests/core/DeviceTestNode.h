// The node server that device tests put in the maker rows: it records what its device asks of it and
// fails its opens as the test scripts them.
#pragma once

#include "core/HandFedNodeServer.h"
#include "core/devices/DeviceServer.h"
#include "core/devices/NodeServerMakers.h"
#include "core/devices/NodesOfDevice.h"
#include "foundation/threads/Mutex.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

// What the nodes a maker builds do, shared by all of them; set before the node is made or while nothing
// else reads it.
struct DeviceTestScript
{
    // The failure of each open attempt in turn (empty: the open succeeds); attempts past the list succeed.
    std::vector<std::function<void()>> openFailures;
    // Thrown by the maker itself instead of building a node.
    std::function<void()> makeFailure;
    std::string serialNumber = "NODESERIAL";
    int frameRate = 30;
    Color::Configuration colorConfiguration{FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ,
                                            COMPRESSION_TYPE_YUY2};
    // Thrown by resetDevice; empty: the reset succeeds.
    std::function<void()> resetFailure;
    // Thrown by setEnableVideoSync; empty: it succeeds.
    std::function<void()> videoSyncFailure;
    // Called with the context as the device ends its control of a node (a release, a request's roll-back,
    // the context's death), before the node lets go; empty: nothing.
    std::function<void(Core::ContextServer*)> deviceControlEnding;
};

// One camera function of any kind 1-3; the device reaches its depth and colour sides by kind.
class DeviceTestNode : public HandFedNodeServer,
                       public Core::DepthNodeOfDevice,
                       public Core::ColorNodeOfDevice
{
public:
    DeviceTestNode(const Core::NodeEvent& event, Core::DeviceServer* device, const DeviceTestScript& script)
        : HandFedNodeServer(event, device, 16)
        , m_script(script)
    {}

    void open() override
    {
        const int attempt = m_opens++;
        if (attempt < static_cast<int>(m_script.openFailures.size()) && m_script.openFailures[attempt])
            m_script.openFailures[attempt]();
    }
    void close() override
    {
        ++m_closes;
        NodeServer::close();
    }
    using HandFedNodeServer::_p_getSerialNumber;
    std::string _p_getSerialNumber() override { return m_script.serialNumber; }
    void resetDevice() override
    {
        ++m_resets;
        if (m_script.resetFailure)
            m_script.resetFailure();
    }
    void releaseControl(Core::ContextServer* context) override
    {
        deviceControlEnding(context);
        HandFedNodeServer::releaseControl(context);
    }
    void dropControlForDevice(Core::ContextServer* context) override
    {
        deviceControlEnding(context);
        HandFedNodeServer::dropControlForDevice(context);
    }
    void onControllingContextDestroyed(Core::ContextServer* context) override
    {
        deviceControlEnding(context);
        HandFedNodeServer::onControllingContextDestroyed(context);
    }
    int getStreamingContextCount() override { return m_streaming.load() ? 1 : 0; }
    void deliver(Core::ContextServer*) override {}
    int configureDataBuffer(Core::ContextServer*) override { return 0; }

    std::int32_t getConfiguredFrameRate() override { return m_frameRate.load(); }
    void setEnableVideoSync(bool enable) override
    {
        if (m_script.videoSyncFailure)
            m_script.videoSyncFailure();
        m_videoSync = enable ? 1 : 0;
    }
    void pushStereoCameraParameters(FrameFormat frameFormat, std::int32_t framerate,
                                    PowerLineFrequency frequency, CompressionType compression) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_pushed.emplace_back(frameFormat, framerate, frequency, compression);
    }
    StereoCameraParameters getStereoCameraParameters(FrameFormat, std::int32_t framerate, PowerLineFrequency,
                                                     CompressionType) override
    {
        StereoCameraParameters parameters;
        parameters.depthIntrinsics.width = getNodeNumber();
        parameters.colorIntrinsics.width = framerate;
        return parameters;
    }
    Color::Configuration getColorConfiguration() override
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_colorConfiguration;
    }

    int opens() const { return m_opens.load(); }
    int closes() const { return m_closes.load(); }
    int resets() const { return m_resets.load(); }
    // -1 before the device set it, then 0 or 1.
    int videoSync() const { return m_videoSync.load(); }
    void setStreaming(bool streaming) { m_streaming = streaming; }
    void setFrameRate(int frameRate) { m_frameRate = frameRate; }
    void setColorConfiguration(const Color::Configuration& configuration)
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_colorConfiguration = configuration;
    }
    std::vector<Color::Configuration> pushed() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_pushed;
    }

private:
    void deviceControlEnding(Core::ContextServer* context)
    {
        if (m_script.deviceControlEnding)
            m_script.deviceControlEnding(context);
    }

    const DeviceTestScript& m_script;
    std::atomic<int> m_opens{0};
    std::atomic<int> m_closes{0};
    std::atomic<int> m_resets{0};
    std::atomic<int> m_videoSync{-1};
    std::atomic<bool> m_streaming{false};
    std::atomic<int> m_frameRate{m_script.frameRate};
    mutable Utils::Threading::Mutex m_lock;
    Color::Configuration m_colorConfiguration KESTRAVION_GUARDED_BY(m_lock){m_script.colorConfiguration};
    std::vector<Color::Configuration> m_pushed KESTRAVION_GUARDED_BY(m_lock);
};

// Puts DeviceTestNode in the rows of kinds 1-3 for its lifetime and keeps every node made, in order.
class DeviceTestMakers
{
public:
    DeviceTestMakers()
        : m_depth(1, maker())
        , m_colour(2, maker())
        , m_audio(3, maker())
    {}

    DeviceTestScript script;

    std::vector<Utils::SmartPtr<DeviceTestNode>> made() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_made;
    }
    int madeCount() const
    {
        Utils::Threading::AutoLock lock(m_lock);
        return static_cast<int>(m_made.size());
    }

private:
    Core::NodeServerMaker maker()
    {
        return [this](const Core::NodeEvent& event, Core::DeviceServer* device) -> Core::NodeServer* {
            if (script.makeFailure)
                script.makeFailure();
            auto* node = new DeviceTestNode(event, device, script);
            node->incref();
            Utils::Threading::AutoLock lock(m_lock);
            m_made.emplace_back(node);
            return node;
        };
    }

    mutable Utils::Threading::Mutex m_lock;
    std::vector<Utils::SmartPtr<DeviceTestNode>> m_made KESTRAVION_GUARDED_BY(m_lock);
    Core::ScopedNodeServerMaker m_depth;
    Core::ScopedNodeServerMaker m_colour;
    Core::ScopedNodeServerMaker m_audio;
};

} // namespace Kestravion::Test
