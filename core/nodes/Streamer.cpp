// The capture loop of a node's "Streamer" thread.
#include "core/nodes/Streamer.h"

#include "core/context/EventQueue.h"
#include "core/nodes/NewSampleEvent.h"
#include "core/nodes/NodeServer.h"
#include "device-io/AVDeviceProxy.h"
#include "foundation/threads/Clock.h"
#include "remote/ContextImpl.h"

#include <memory>

namespace Kestravion::Core {

Streamer::Streamer(NodeServer* node)
    : m_node(node)
    , m_newestSample(1, true)
{}

Streamer::~Streamer()
{
    // Whatever a stop left in the slot goes back to the pool while the node still has one.
    while (Sample* sample = m_newestSample.tryPop())
        sample->release();
}

int Streamer::run(void*)
{
    if (!m_node)
        return 0;
    // A context's end stops its nodes' streams and waits for their streamers, so it cannot end on one.
    const ContextImpl::EndsElsewhere mark;
    IO::AVDeviceProxy* proxy = m_node->getAVDeviceProxy();
    if (proxy)
        proxy->threadInitialize();
    while (!exitRequested()) {
        Sample* sample = m_node->acquireSample();
        const long long now = Utils::Clock::nowUs();
        if (!sample)
            break;
        sample->setTimeOfArrival(now);
        if (Sample* older = m_newestSample.push(sample))
            older->release();
        {
            Utils::Threading::RecursiveAutoLock lists(m_node->m_contextListsLock);
            for (EventQueue* queue : m_node->getStreamingEventQueues())
                queue->postPurging(std::make_unique<NewSampleEvent>(m_node, now));
        }
        m_node->runPeriodicOperations();
    }
    closeSlot();
    if (proxy)
        proxy->threadUninitialize();
    m_node->waitWhileReadStopped(*this);
    return 0;
}

void Streamer::exit()
{
    Runnable::exit();
    if (m_node)
        m_node->wakeStreamer();
}

void Streamer::closeSlot()
{
    while (Sample* sample = m_newestSample.tryPop())
        sample->release();
    if (Sample* older = m_newestSample.push(nullptr))
        older->release();
}

void Streamer::openSlot()
{
    while (!m_newestSample.isEmpty()) {
        if (Sample* sample = m_newestSample.tryPop())
            sample->release();
    }
}

Sample* Streamer::takeNewestSample(int timeoutMs)
{
    return m_newestSample.pop(timeoutMs);
}

NodeServer* Streamer::getNode() const
{
    return m_node;
}

} // namespace Kestravion::Core
