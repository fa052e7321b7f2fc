// A node server without plug-in for tests of the dispatch: the test hands it frames one by one.
#pragma once

#include "core/DeliveryRecord.h"
#include "core/RecordingDataProcessor.h"
#include "core/context/ContextServer.h"
#include "core/nodes/NewSampleEvent.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"
#include "foundation/Mutex.h"
#include "plugin-framework/NodeEvent.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Test {

// offer() plays the streamer: the frame becomes the node's newest sample (an unclaimed older one goes back
// to the pool) and every streaming context's queue gets its event. deliver() records, per context, each new
// frame the context's output holds with the context's dropped counts. Counting on the samples is the
// test's own, so that a sample released twice or never shows in returnedTwice() and freeSampleCount().
class ScriptedNodeServer : public Core::NodeServer
{
public:
    static constexpr int samples = 4;

    using Delivery = DeliveryRecord::Delivery;

    // One of the node's samples; its count and its return to the node are the test node's.
    class ScriptedSample : public Core::Sample
    {
    public:
        explicit ScriptedSample(ScriptedNodeServer* node)
            : Sample(node, m_raw, sizeof(m_raw))
            , m_node(node)
        {}
        void addRef() override
        {
            Utils::Threading::AutoLock lock(m_node->m_lock);
            ++m_references;
        }
        void release() override
        {
            Utils::Threading::AutoLock lock(m_node->m_lock);
            if (m_references <= 0) {
                ++m_node->m_returnedTwice;
                return;
            }
            if (--m_references == 0)
                m_node->m_free.push_back(this);
        }
        int getRefCount() const override
        {
            Utils::Threading::AutoLock lock(m_node->m_lock);
            return m_references;
        }

    private:
        friend class ScriptedNodeServer;
        ScriptedNodeServer* m_node;
        int m_references = 0;
        unsigned char m_raw[64] = {};
    };

    explicit ScriptedNodeServer(Core::DeviceServer* device = nullptr)
        : NodeServer(depthNodeEvent(), device)
        , m_processor(std::make_unique<RecordingDataProcessor>(this))
    {
        m_processor->allocateBuffers(16, 64);
        setDataProcessor(m_processor.get());
        for (int index = 0; index < samples; ++index) {
            m_samples.push_back(std::make_unique<ScriptedSample>(this));
            m_free.push_back(m_samples.back().get());
        }
    }

    ~ScriptedNodeServer() override { setDataProcessor(nullptr); }

    // The contexts whose queues get the node's events; isStreamingFor answers from it.
    void setStreaming(Core::ContextServer* context, bool streaming)
    {
        Utils::Threading::AutoLock lock(m_lock);
        if (streaming)
            m_streaming.insert(context);
        else
            m_streaming.erase(context);
    }

    // A new frame with arrival time frameCounter * 1000 µs; false when every sample is taken.
    bool offer(int frameCounter)
    {
        std::vector<Core::ContextServer*> contexts;
        const std::int64_t time = std::int64_t{frameCounter} * 1000;
        {
            Utils::Threading::AutoLock lock(m_lock);
            if (m_newest) {
                m_newest->m_references = 0;
                m_free.push_back(m_newest);
                m_newest = nullptr;
            }
            if (m_free.empty())
                return false;
            ScriptedSample* sample = m_free.back();
            m_free.pop_back();
            sample->m_references = 1;
            sample->setFrameCounter(frameCounter);
            sample->setTimeOfArrival(time);
            sample->setDataSize(64);
            sample->setNotReady(false);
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

    void deliver(Core::ContextServer* context) override
    {
        if (failingDelivery)
            throw InvalidOperationException();
        m_deliveries.record(*this, context);
    }

    std::vector<Delivery> deliveries(Core::ContextServer* context)
    {
        return m_deliveries.deliveries(context);
    }

    int freeSampleCount()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return static_cast<int>(m_free.size()) + (m_newest ? 1 : 0);
    }

    int returnedTwice()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_returnedTwice;
    }

    RecordingDataProcessor& processor() { return *m_processor; }

    std::atomic<bool> failingDelivery{false};

    // What the plug-in would do: nothing here.
    int configureDataBuffer(Core::ContextServer*) override { return 64; }
    void allocateSampleBuffers(int) override {}
    IO::AVDeviceProxy* getAVDeviceProxy() override { return nullptr; }
    void removeContextSettings(Core::ContextServer*) override {}
    void releasePlugin() override {}
    void startPluginStreaming() override {}
    void stopPluginStreaming(int) override {}
    void pushProcessorData(Core::ContextServer*) override {}
    void updateOutputMaps() override {}
    DataBuffer* createDataBuffer(Core::ContextServer*) override { return new RecordedDataBuffer; }

private:
    static Core::NodeEvent depthNodeEvent()
    {
        Core::NodeEvent event(nullptr);
        event.nodeType = 1;
        event.devicePath = "/dev/video-scripted";
        return event;
    }

    Utils::Threading::Mutex m_lock;
    std::vector<std::unique_ptr<ScriptedSample>> m_samples;
    std::vector<ScriptedSample*> m_free KESTRAVION_GUARDED_BY(m_lock);
    ScriptedSample* m_newest KESTRAVION_GUARDED_BY(m_lock) = nullptr;
    int m_returnedTwice KESTRAVION_GUARDED_BY(m_lock) = 0;
    std::set<Core::ContextServer*> m_streaming KESTRAVION_GUARDED_BY(m_lock);
    DeliveryRecord m_deliveries;
    std::unique_ptr<RecordingDataProcessor> m_processor;
};

} // namespace Kestravion::Test
