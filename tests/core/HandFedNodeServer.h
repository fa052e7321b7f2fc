// A node server without plug-in that the test hands frames one by one, the base of the tests' own nodes.
#pragma once

#include "core/context/ContextServer.h"
#include "core/nodes/NewSampleEvent.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"
#include "foundation/threads/Mutex.h"
#include "plugin-framework/interfaces/NodeEvent.h"
#include "processing/DataProcessor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

// offer() plays the streamer: the frame becomes the node's newest sample (an unclaimed older one goes back
// to the pool) and every streaming context's queue gets its event. Counting on the samples is the test's
// own, so that a sample released twice or never shows in returnedTwice() and freeSampleCount(). What the
// plug-in would do is nothing here; a derived node gives the processor, deliver() and the output records.
// Base is the node server kind the test node stands in for (Core::NodeServer or one derived from it).
template <class Base>
class HandFedNode : public Base
{
public:
    static constexpr int samples = 4;

    // One of the node's samples: rawCapacity bytes of its own; its count and its return are the node's.
    class HandFedSample : public Core::Sample
    {
    public:
        HandFedSample(HandFedNode* node, int rawCapacity)
            : Sample(node, nullptr, 0)
            , m_node(node)
            , m_raw(static_cast<std::size_t>(rawCapacity))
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
        friend class HandFedNode;
        HandFedNode* m_node;
        std::vector<unsigned char> m_raw;
        int m_references = 0;
    };

    // The contexts whose queues get the node's events; isStreamingFor answers from it.
    void setStreaming(Core::ContextServer* context, bool streaming = true)
    {
        Utils::Threading::AutoLock lock(m_lock);
        if (streaming)
            m_streaming.insert(context);
        else
            m_streaming.erase(context);
    }

    // A new frame of these bytes (cut to the sample's capacity; none copied for null bytes), whose data size
    // is size, arriving at frameCounter * 1000 µs; false when every sample is taken.
    bool offer(const unsigned char* bytes, std::size_t size, int frameCounter)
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
            HandFedSample* sample = m_free.back();
            m_free.pop_back();
            sample->m_references = 1;
            if (bytes)
                std::memcpy(sample->m_raw.data(), bytes, std::min(size, sample->m_raw.size()));
            sample->setFrameCounter(frameCounter);
            sample->setTimeOfArrival(time);
            sample->setTimeOfCapture(time + 1);
            sample->setDataSize(static_cast<int>(size));
            sample->setNotReady(false);
            sample->setProcessed(false);
            m_newest = sample;
            contexts.assign(m_streaming.begin(), m_streaming.end());
        }
        for (Core::ContextServer* context : contexts)
            context->getEventQueue()->postPurging(std::make_unique<Core::NewSampleEvent>(this, time));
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

    int returnedTwice()
    {
        Utils::Threading::AutoLock lock(m_lock);
        return m_returnedTwice;
    }

    void allocateSampleBuffers(int) override {}
    IO::AVDeviceProxy* getAVDeviceProxy() override { return nullptr; }
    void removeContextSettings(Core::ContextServer*) override {}
    void releasePlugin() override {}
    void startPluginStreaming() override {}
    void stopPluginStreaming(int) override {}
    void pushProcessorData(Core::ContextServer*) override {}
    void updateOutputMaps() override {}

protected:
    HandFedNode(int nodeType, const char* devicePath, Core::DeviceServer* device, int rawCapacity)
        : HandFedNode(nodeEvent(nodeType, devicePath), device, rawCapacity)
    {}

    // A node of a given event, as a device's maker builds it.
    HandFedNode(const Core::NodeEvent& event, Core::DeviceServer* device, int rawCapacity)
        : Base(event, device)
    {
        for (int index = 0; index < samples; ++index) {
            m_samples.push_back(std::make_unique<HandFedSample>(this, rawCapacity));
            m_free.push_back(m_samples.back().get());
        }
    }

    // The derived node's processor, which the node owns from here, with a pool of count buffers of
    // bufferSize bytes.
    void attachProcessor(std::unique_ptr<Calc::DataProcessor> processor, int count, int bufferSize)
    {
        processor->allocateBuffers(count, bufferSize);
        this->setDataProcessor(std::move(processor));
    }

private:
    static Core::NodeEvent nodeEvent(int nodeType, const char* devicePath)
    {
        Core::NodeEvent event(nullptr);
        event.nodeType = nodeType;
        event.devicePath = devicePath;
        return event;
    }

    Utils::Threading::Mutex m_lock;
    std::vector<std::unique_ptr<HandFedSample>> m_samples;
    std::vector<HandFedSample*> m_free KESTRAVION_GUARDED_BY(m_lock);
    HandFedSample* m_newest KESTRAVION_GUARDED_BY(m_lock) = nullptr;
    int m_returnedTwice KESTRAVION_GUARDED_BY(m_lock) = 0;
    std::set<Core::ContextServer*> m_streaming KESTRAVION_GUARDED_BY(m_lock);
};

using HandFedNodeServer = HandFedNode<Core::NodeServer>;

} // namespace Kestravion::Test
