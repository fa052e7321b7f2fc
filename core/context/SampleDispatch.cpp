// Core::ContextServer::dispatchSamples: one pass of the sample dispatch of a context, newest sample wins.
#include "core/context/ContextServer.h"

#include "core/nodes/NewSampleEvent.h"
#include "core/nodes/NodeServer.h"
#include "core/nodes/Sample.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/system/SharedMemoryFailure.h"
#include "processing/DataProcessor.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace Kestravion::Core {

namespace {

// A node this dispatch works with: selected for the context (its data-buffer lock held) until deselect or
// the end of the entry, so a failure anywhere in the dispatch gives every node's lock back.
struct SelectedNode
{
    explicit SelectedNode(Utils::SmartPtr<NodeServer> selectedNode)
        : node(std::move(selectedNode))
    {}
    SelectedNode(SelectedNode&&) noexcept = default;
    SelectedNode& operator=(SelectedNode&&) = delete;
    ~SelectedNode() { deselect(); }

    void deselect()
    {
        if (Utils::SmartPtr<NodeServer> held = std::move(node))
            held->selectContext(nullptr);
    }

    Utils::SmartPtr<NodeServer> node;
};

// Claims a sample of a node for an event of time eventTime: the streamer's newest sample, or else the
// node's last-sample record when this context has not had that frame yet. True when claimed.
bool claimSample(NodeServer& node, std::int64_t eventTime)
{
    Sample* sample = node.takeNewestSample(0);
    if (!sample) {
        Sample* last = node.getLastSample();
        if (!last || last->getFrameCounter() == node.getLastFrameCounter() ||
            last->getTimeOfArrival() < eventTime || last->isNotReady())
            return false;
        sample = last;
    }
    sample->setProcessed(false);
    node.setPendingSample(sample, sample->getTimeOfArrival(), false);
    return true;
}

SelectedNode* findSelected(std::vector<SelectedNode>& selected, CoreEvent::Source* source)
{
    for (SelectedNode& entry : selected) {
        if (static_cast<CoreEvent::Source*>(entry.node.get()) == source)
            return &entry;
    }
    return nullptr;
}

// Takes one event of the queue into the dispatch: true when it gave a node its first claimed sample. A node
// whose stream for the context stopped while the dispatch waited (the wait had taken its event) yields
// nothing: its stop has released the context from the processor, which must not hold a frame for it again.
bool takeEvent(std::vector<SelectedNode>& selected, const CoreEvent& event, ContextServer* context)
{
    const std::int64_t time = static_cast<const NewSampleEvent&>(event).getTimeOfArrival();
    SelectedNode* entry = findSelected(selected, event.getSource());
    if (!entry || !entry->node->isStreamingFor(context))
        return false;
    NodeServer& node = *entry->node;
    Sample* pending = nullptr;
    std::int64_t pendingTime = 0;
    node.getPendingSample(&pending, &pendingTime, nullptr);
    if (!pending)
        return claimSample(node, time);
    if (time <= pendingTime)
        return false;
    if (claimSample(node, time))
        pending->release();
    return false;
}

// Whether the selected context's record holds no sample after a conversion.
bool recordNotReady(NodeServer& node)
{
    const NodeServer::DataBuffer* record = node.getDataBuffer(nullptr);
    return record && record->notReady;
}

// What tells one failure of a frame from another: for a segment that cannot be made or given room, the
// system's error alone, whatever segment, bytes and offset its text names (maps switched on and off move a
// full /dev/shm's failure from range to range); the text for any other failure.
std::string causeOf(const std::exception& failure)
{
    if (const auto* segment = dynamic_cast<const Utils::SharedMemoryFailure*>(&failure))
        return "system error " + std::to_string(segment->error());
    return failure.what();
}

// Once while the same cause repeats: a node whose frames all fail would otherwise log a line a frame.
void logProcessingFailure(NodeServer& node, const std::exception& failure)
{
    if (Calc::DataProcessor* processor = node.getDataProcessor();
        processor && !processor->isNewFailure(causeOf(failure)))
        return;
    if (Utils::ScopedLogger logger; logger)
        logger->error("NsrEventGenerator: processing a frame of node % failed: %", node.getNodeNumber(),
                      std::string(failure.what()));
}

// Selects every node of the working set for the context, clears its pending sample and has its processor
// prepare the context's buffer; a node that refuses (it no longer knows the context) leaves the working set.
std::vector<SelectedNode> selectWorkingSet(std::vector<Utils::SmartPtr<NodeServer>>& workingSet,
                                           ContextServer* context)
{
    std::vector<SelectedNode> selected;
    selected.reserve(workingSet.size());
    for (auto node = workingSet.begin(); node != workingSet.end();) {
        if (!(*node)->selectContext(context)) {
            node = workingSet.erase(node);
            continue;
        }
        SelectedNode& entry = selected.emplace_back(*node);
        entry.node->resetPendingSample();
        if (Calc::DataProcessor* processor = entry.node->getDataProcessor())
            processor->selectContextBuffer(context);
        ++node;
    }
    return selected;
}

bool inWorkingSet(const std::vector<Utils::SmartPtr<NodeServer>>& workingSet, CoreEvent::Source* source)
{
    return std::any_of(workingSet.begin(), workingSet.end(),
                       [source](const Utils::SmartPtr<NodeServer>& node) {
                           return static_cast<CoreEvent::Source*>(node.get()) == source;
                       });
}

// Deselects in reverse list order.
void deselectAll(std::vector<SelectedNode>& selected)
{
    for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry)
        entry->deselect();
    selected.clear();
}

// Has each node's processor convert the node's pending sample for the context (a sample another context
// converted already is taken as it is) and counts its frame; then deselects the node. In reverse list order.
void finish(std::vector<SelectedNode>& selected)
{
    for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry) {
        NodeServer& node = *entry->node;
        Sample* pending = nullptr;
        node.getPendingSample(&pending, nullptr, nullptr);
        if (pending && pending->getDataSize() != 0) {
            // Read before processing: once the processor released the sample it may already be back in the
            // node's pool, holding the next frame.
            const int frameCounter = pending->getFrameCounter();
            const bool notReady = pending->isNotReady();
            if (!pending->isProcessed()) {
                // A processor that fails must not end the dispatch thread; the node gives the sample back.
                try {
                    node.processSample(pending);
                    if (Calc::DataProcessor* processor = node.getDataProcessor())
                        processor->frameProcessed();
                } catch (const std::exception& failure) {
                    logProcessingFailure(node, failure);
                }
            }
            // A frame whose conversion failed is one the context does not get: its next sample's dropped
            // count takes it in.
            if (!notReady && !recordNotReady(node))
                node.countFrame(frameCounter);
        } else if (pending) {
            pending->release();
        }
        entry->deselect();
    }
    selected.clear();
}

} // namespace

std::unique_ptr<CoreEvent> ContextServer::awaitEvent(int timeoutMs)
{
    return m_eventQueue->pop(timeoutMs);
}

void ContextServer::dispatchSamples()
{
    std::vector<Utils::SmartPtr<NodeServer>> workingSet = getRegisteredNodes();
    // The event that ended the last wait, taken into the dispatch once the nodes are selected again.
    std::unique_ptr<CoreEvent> waited;
    for (;;) {
        std::vector<SelectedNode> selected = selectWorkingSet(workingSet, this);
        bool anyNew = waited && takeEvent(selected, *waited, this);
        waited.reset();
        while (const std::unique_ptr<CoreEvent> event = m_eventQueue->tryPop())
            anyNew |= takeEvent(selected, *event, this);
        if (anyNew) {
            finish(selected);
            return;
        }
        // Nothing claimed, so no node holds a pending sample of this dispatch: the nodes are given back
        // for the wait, so that the other contexts' dispatches and the setters have them meanwhile.
        deselectAll(selected);
        waited = awaitEvent(notificationTimeout);
        if (!waited)
            throw PTimeoutException::create();
        // A node registered since this pass began (a camera plugged in again) is selected by the next
        // pass; waiting on here for the other nodes would never end while its events keep coming.
        if (!inWorkingSet(workingSet, waited->getSource()))
            return;
    }
}

} // namespace Kestravion::Core
