// A node server without plug-in for the colour and audio processors' tests: the test hands it frames of
// real bytes, and the processor under test converts them into real shared memory.
#pragma once

#include "core/context/ContextServer.h"
#include "core/nodes/NewSampleEvent.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"
#include "foundation/Mutex.h"
#include "plugin-framework/NodeEvent.h"
#include "processing/DataProcessor.h"

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// offer() plays the streamer: the bytes become the node's newest sample and every streaming context's queue
// gets its event; deliver() does nothing, the test reads the contexts' records itself.
class FrameNodeServer : public Core::NodeServer
{
public:
    static constexpr int samples = 4;
    using DataBufferFactory = std::function<DataBuffer*()>;

    class FrameSample : public Core::Sample
    {
    public:
        FrameSample(FrameNodeServer* node, int capacity)
            : Sample(node, nullptr, 0)
            , m_node(node)
            , m_raw(static_cast<std::size_t>(capacity))
        {}
        void* getRawBuffer() const override { return const_cast<unsigned char*>(m_raw.data()); }
        int getRawBufferSize() const override { return static_cast<int>(m_raw.size()); }
        void addRef() override
        {
            Utils::Threading::AutoLock lock(m_node->m_lock);
            ++m_references;
        }
        void release() override
        {
            Utils::Threading::AutoLock lock(m_node->m_lock);
            if (m_references > 0 && --m_references == 0)
                m_node->m_free.push_back(this);
        }
        int getRefCount() const override
        {
            Utils::Threading::AutoLock lock(m_node->m_lock);
            return m_references;
        }

    private:
        friend class FrameNodeServer;
        FrameNodeServer* m_node;
        std::vector<unsigned char> m_raw;
        int m_references = 0;
    };

    // The processor is made on this node; its pool holds count buffers of bufferSize bytes.
    FrameNodeServer(int nodeType, std::function<std::unique_ptr<Calc::DataProcessor>(Core::NodeServer*)> make,
                    DataBufferFactory makeDataBuffer, int rawCapacity, int count, int bufferSize)
        : NodeServer(nodeEvent(nodeType), nullptr)
        , m_processor(make(this))
        , m_makeDataBuffer(std::move(makeDataBuffer))
    {
        m_processor->allocateBuffers(count, bufferSize);
        setDataProcessor(m_processor.get());
        for (int index = 0; index < samples; ++index) {
            m_samples.push_back(std::make_unique<FrameSample>(this, rawCapacity));
            m_free.push_back(m_samples.back().get());
        }
    }

    ~FrameNodeServer() override { setDataProcessor(nullptr); }

    void setStreaming(Core::ContextServer* context)
    {
        Utils::Threading::AutoLock lock(m_lock);
        m_streaming.insert(context);
    }

    // A new frame of these bytes (cut to the sample's capacity); false when every sample is taken.
    bool offer(const std::vector<unsigned char>& bytes, int frameCounter)
    {
        std::vector<Core::ContextServer*> contexts;
        const std::int64_t time = std::int64_t{frameCounter} * 1000;
        {
            Utils::Threading::AutoLock lock(m_lock);
            if (m_newest) {
                m_newest->m_references = 0;
                m_free.push_back(std::exchange(m_newest, nullptr));
            }
            if (m_free.empty())
                return false;
            FrameSample* sample = m_free.back();
            m_free.pop_back();
            sample->m_references = 1;
            const std::size_t size = std::min(bytes.size(), sample->m_raw.size());
            std::memcpy(sample->m_raw.data(), bytes.data(), size);
            sample->setFrameCounter(frameCounter);
            sample->setTimeOfArrival(time);
            sample->setTimeOfCapture(time + 1);
            sample->setDataSize(static_cast<int>(bytes.size()));
            sample->setNotReady(false);
            sample->setProcessed(false);
            m_newest = sample;
            contexts.assign(m_streaming.begin(), m_streaming.end());
        }
        for (Core::ContextServer* context : contexts)
            context->getEventQueue()->postPurging(new Core::NewSampleEvent(this, time));
        return true;
    }

    Core::Sample* takeNewestSample(int) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        return std::exchange(m_newest, nullptr);
    }

    bool isStreamingFor(Core::ContextServer* context) override
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_streaming.count(context) != 0;
    }

    // Samples back in the pool or waiting as the newest: all of them once every context is done.
    int freeSampleCount()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return static_cast<int>(m_free.size()) + (m_newest ? 1 : 0);
    }

    Calc::DataProcessor& processor() { return *m_processor; }

    void deliver(Core::ContextServer*) override {}
    int configureDataBuffer(Core::ContextServer*) override { return 0; }
    void allocateSampleBuffers(int) override {}
    IO::AVDeviceProxy* getAVDeviceProxy() override { return nullptr; }
    void removeContextSettings(Core::ContextServer*) override {}
    void releasePlugin() override {}
    void startPluginStreaming() override {}
    void stopPluginStreaming(int) override {}
    void pushProcessorData(Core::ContextServer*) override {}
    void updateOutputMaps() override {}
    DataBuffer* createDataBuffer(Core::ContextServer*) override { return m_makeDataBuffer(); }

private:
    static Core::NodeEvent nodeEvent(int nodeType)
    {
        Core::NodeEvent event(nullptr);
        event.nodeType = nodeType;
        event.devicePath = "/dev/video-frames";
        return event;
    }

    Utils::Threading::Mutex m_lock;
    std::unique_ptr<Calc::DataProcessor> m_processor;
    DataBufferFactory m_makeDataBuffer;
    std::vector<std::unique_ptr<FrameSample>> m_samples;
    std::vector<FrameSample*> m_free KESTRAVION_GUARDED_BY(m_lock);
    FrameSample* m_newest KESTRAVION_GUARDED_BY(m_lock) = nullptr;
    std::set<Core::ContextServer*> m_streaming KESTRAVION_GUARDED_BY(m_lock);
};

} // namespace Kestravion::Test
