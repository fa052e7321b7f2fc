// Scoped holds of a node server's locks for the concrete node servers (device and node, context lists, and
// the data-buffer lock through the data processor or one context's output record), and the streaming
// contexts read without nesting them.
#pragma once

#include "core/nodes/NodeServer.h"

#include <vector>

namespace Kestravion::Core {

// Each hold is a scoped capability: the analysis checks its scope against the lock it names. The analysis
// does not look into constructors and destructors, where the holds call the base's lock operations.

class KESTRAVION_SCOPED_CAPABILITY DeviceAndNodeHold
{
public:
    explicit DeviceAndNodeHold(NodeServer& node) KESTRAVION_ACQUIRE(node.m_nodeLock)
        : m_node(node)
    {
        m_node.lockDeviceAndNode();
    }
    ~DeviceAndNodeHold() KESTRAVION_RELEASE() { m_node.unlockDeviceAndNode(); }
    DeviceAndNodeHold(const DeviceAndNodeHold&) = delete;
    DeviceAndNodeHold& operator=(const DeviceAndNodeHold&) = delete;

private:
    NodeServer& m_node;
};

class KESTRAVION_SCOPED_CAPABILITY ContextListsHold
{
public:
    explicit ContextListsHold(NodeServer& node) KESTRAVION_ACQUIRE(node.m_contextListsLock)
        : m_node(node)
    {
        m_node.lockContextLists();
        m_contexts = &m_node.getRegisteredContexts();
    }
    ~ContextListsHold() KESTRAVION_RELEASE() { m_node.unlockContextLists(); }
    ContextListsHold(const ContextListsHold&) = delete;
    ContextListsHold& operator=(const ContextListsHold&) = delete;

    // The registered contexts, for the hold's lifetime.
    const std::list<ContextServer*>& contexts() const { return *m_contexts; }

private:
    NodeServer& m_node;
    const std::list<ContextServer*>* m_contexts;
};

// The data-buffer lock, with the data processor (null when the node has none).
class KESTRAVION_SCOPED_CAPABILITY DataProcessorHold
{
public:
    explicit DataProcessorHold(NodeServer& node) KESTRAVION_ACQUIRE(node.m_dataBufferLock)
        : m_node(node)
        , m_processor(node.lockDataProcessor())
    {}
    ~DataProcessorHold() KESTRAVION_RELEASE() { m_node.releaseDataBufferLock(); }
    DataProcessorHold(const DataProcessorHold&) = delete;
    DataProcessorHold& operator=(const DataProcessorHold&) = delete;

    Calc::DataProcessor* processor() const { return m_processor; }

private:
    NodeServer& m_node;
    Calc::DataProcessor* const m_processor;
};

// The data-buffer lock, with one context's output record as the node's kind T (null without one).
template <typename T>
class KESTRAVION_SCOPED_CAPABILITY DataBufferHold
{
public:
    DataBufferHold(NodeServer& node, ContextServer* context) KESTRAVION_ACQUIRE(node.m_dataBufferLock)
        : m_node(node)
        , m_buffer(dynamic_cast<T*>(node.lockDataBuffer(context)))
    {}
    ~DataBufferHold() KESTRAVION_RELEASE()
    {
        if (m_held)
            m_node.unlockDataBuffers();
    }
    DataBufferHold(const DataBufferHold&) = delete;
    DataBufferHold& operator=(const DataBufferHold&) = delete;

    T* buffer() const { return m_buffer; }
    // Ends the hold before the scope does.
    void release() KESTRAVION_RELEASE()
    {
        if (m_held)
            m_node.unlockDataBuffers();
        m_held = false;
        m_buffer = nullptr;
    }

private:
    NodeServer& m_node;
    T* m_buffer;
    bool m_held = true;
};

// The registered contexts that stream from the node. The list is copied under the context-lists lock and
// each context asked afterwards, under the data-buffer lock: the node takes its locks one at a time.
inline std::vector<ContextServer*> streamingContextsOf(NodeServer& node)
{
    std::vector<ContextServer*> registered;
    {
        ContextListsHold lists(node);
        registered.assign(lists.contexts().begin(), lists.contexts().end());
    }
    std::vector<ContextServer*> streaming;
    for (ContextServer* context : registered) {
        if (node.isStreamingFor(context))
            streaming.push_back(context);
    }
    return streaming;
}

} // namespace Kestravion::Core
