// A node server over the camera kit's fake depth plug-in, with a data processor that records its raw
// buffers: what the node road's tests drive.
#pragma once

#include "core/KitDepthNodeEvent.h"
#include "core/RecordingDataProcessor.h"
#include "core/context/ContextServer.h"
#include "core/nodes/NodeServer.h"
#include "device-io/VideoDeviceProxy.h"
#include "kit/CameraKit.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/configurations/DepthProcessorData.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"
#include "processing/DataProcessor.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace Kestravion::Test {

// Every raw buffer the node's processors made and freed, kept beyond the processor (the node deletes it at
// close). A buffer freed twice, or one never made, counts as a fault.
class RawBufferRecord
{
public:
    void allocated(void* buffer)
    {
        std::lock_guard lock(m_mutex);
        ++m_allocations;
        m_live[buffer] = true;
    }
    void freed(void* buffer)
    {
        std::lock_guard lock(m_mutex);
        ++m_frees;
        if (m_live.erase(buffer) == 0)
            ++m_faults;
    }
    int allocations() const
    {
        std::lock_guard lock(m_mutex);
        return m_allocations;
    }
    int frees() const
    {
        std::lock_guard lock(m_mutex);
        return m_frees;
    }
    int faults() const
    {
        std::lock_guard lock(m_mutex);
        return m_faults;
    }

private:
    mutable std::mutex m_mutex;
    int m_allocations = 0;
    int m_frees = 0;
    int m_faults = 0;
    std::map<void*, bool> m_live;
};

// The recording processor, also counting the raw buffers it makes and frees for the node's samples.
class KitDataProcessor : public RecordingDataProcessor
{
public:
    KitDataProcessor(Core::NodeServer& node, RawBufferRecord& record)
        : RecordingDataProcessor(node)
        , m_record(record)
    {}

    void* allocateRawBuffer(int size) override
    {
        void* buffer = DataProcessor::allocateRawBuffer(size);
        m_record.allocated(buffer);
        return buffer;
    }

    void freeRawBuffer(void* buffer) override
    {
        m_record.freed(buffer);
        DataProcessor::freeRawBuffer(buffer);
    }

private:
    RawBufferRecord& m_record;
};

// Opens the kit's depth plug-in; its raw buffers have room for the largest raw pixel of a QVGA frame.
class KitNodeServer : public Core::NodeServer
{
public:
    static constexpr int rawBufferSize = 320 * 240 * 8;

    explicit KitNodeServer(RawBufferRecord& record, Core::DeviceServer* device = nullptr)
        : NodeServer(kitDepthNodeEvent(), device)
        , m_pluginEvent(kitDepthNodeEvent())
        , m_record(record)
    {}

    // Thrown by configureDataBuffer while set: a failure of the node's own before the plug-in starts.
    std::function<void()> configureFailure;
    // Thrown by stopPluginStreaming, after the plug-in stopped, while set.
    std::function<void()> stopFailure;
    // When 0 or more: allocateSampleBuffers fails with StreamingException after adding that many samples.
    int allocationFailsAfter = -1;

    void open() override
    {
        NodeServer::open();
        setDataProcessor(std::make_unique<KitDataProcessor>(*this, m_record));
        m_plugin = Core::PluginImplPtr<Core::DepthNodeInterface>(getDescriptorStore()->getNodeImplGUID());
        m_plugin->initialize(&m_pluginEvent, getDescriptorStore(), &m_data);
    }

    void deliver(Core::ContextServer*) override {}
    int configureDataBuffer(Core::ContextServer*) override
    {
        if (configureFailure)
            configureFailure();
        return 0;
    }
    void allocateSampleBuffers(int) override
    {
        for (int index = 0; index < sampleCount; ++index) {
            if (index == allocationFailsAfter)
                throw PStreamingException::create("out of sample buffers");
            addSample(getDataProcessor()->allocateRawBuffer(rawBufferSize), rawBufferSize);
        }
    }
    IO::AVDeviceProxy* getAVDeviceProxy() override
    {
        return m_plugin ? m_plugin->getAVDeviceProxy() : nullptr;
    }
    void removeContextSettings(Core::ContextServer*) override {}
    void releasePlugin() override
    {
        if (m_plugin)
            m_plugin->dispose();
        m_plugin = {};
    }
    void startPluginStreaming() override { m_plugin->startStreaming(m_plugin->getDefaultConfiguration()); }
    void stopPluginStreaming(int flags) override
    {
        m_plugin->stopStreaming(static_cast<uint32_t>(flags));
        if (stopFailure)
            stopFailure();
    }
    void pushProcessorData(Core::ContextServer*) override {}
    void updateOutputMaps() override {}

private:
    Core::NodeEvent m_pluginEvent;
    RawBufferRecord& m_record;
    DepthProcessorData m_data;
    Core::PluginImplPtr<Core::DepthNodeInterface> m_plugin;
};

} // namespace Kestravion::Test
