// Small programs over the node server's scoped holds that clang's lock analysis must accept or refuse, one
// per CASE_ macro; compiled by CTest. Each hold must name the lock it takes, for as long as it takes it.
#include "core/nodes/NodeServerLocks.h"

namespace Kestravion::Core {

std::size_t run([[maybe_unused]] NodeServer& node, [[maybe_unused]] ContextServer* context)
{
#if defined(CASE_LIST_READ_UNDER_HOLD)
    ContextListsHold lists(node);
    return node.getRegisteredContexts().size();
#elif defined(CASE_LIST_READ_AFTER_HOLD_ENDS)
    {
        ContextListsHold lists(node);
    }
    return node.getRegisteredContexts().size();
#elif defined(CASE_NODE_LOCK_TAKEN_UNDER_ITS_HOLD)
    DeviceAndNodeHold held(node);
    node.lockDeviceAndNode();
    return 0;
#elif defined(CASE_DATA_BUFFER_LOCK_TAKEN_UNDER_PROCESSOR_HOLD)
    DataProcessorHold held(node);
    node.acquireDataBufferLock();
    return 0;
#elif defined(CASE_DATA_BUFFER_LOCK_TAKEN_UNDER_BUFFER_HOLD)
    DataBufferHold<NodeServer::DataBuffer> held(node, context);
    node.acquireDataBufferLock();
    return 0;
#elif defined(CASE_DATA_BUFFER_LOCK_TAKEN_AFTER_EARLY_RELEASE)
    DataBufferHold<NodeServer::DataBuffer> held(node, context);
    held.release();
    node.acquireDataBufferLock();
    node.releaseDataBufferLock();
    return 0;
#else
#error "no CASE_ macro"
#endif
}

} // namespace Kestravion::Core
