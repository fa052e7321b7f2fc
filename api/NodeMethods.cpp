// Bodies of the node identity methods and of UnsupportedNode's own.
#include "api/NodeIdentity.h"

#include <Kestravion/AudioNode.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "api/MethodFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/NodeImpl.h"

namespace KVR::NodeIdentity {

using Kestravion::NodeImpl;

// The rows belong to Node whatever class the handle is: the server answers them for every node kind, and in
// process every node implementation is a NodeImpl.
template <typename NodeHandle>
KVR::String serialNumber(const Handle<NodeHandle>& node)
{
    return Stub::call<KVR::String, methodID(MethodClass::Node, "_p_getSerialNumber"),
                      &NodeImpl::_p_getSerialNumber>(node);
}

template <typename NodeHandle>
std::int32_t vid(const Handle<NodeHandle>& node)
{
    return Stub::call<std::int32_t, methodID(MethodClass::Node, "getVID"), &NodeImpl::getVID>(node);
}

template <typename NodeHandle>
std::int32_t pid(const Handle<NodeHandle>& node)
{
    return Stub::call<std::int32_t, methodID(MethodClass::Node, "getPID"), &NodeImpl::getPID>(node);
}

template <typename NodeHandle>
std::int32_t revision(const Handle<NodeHandle>& node)
{
    return Stub::call<std::int32_t, methodID(MethodClass::Node, "getRevision"), &NodeImpl::getRevision>(node);
}

template <typename NodeHandle>
std::int32_t mediaInterface(const Handle<NodeHandle>& node)
{
    return Stub::call<std::int32_t, methodID(MethodClass::Node, "getMediaInterface"),
                      &NodeImpl::getMediaInterface>(node);
}

#define KESTRAVION_NODE_IDENTITY_FOR(NodeHandle)                                                             \
    template KVR::String serialNumber(const Handle<NodeHandle>&);                                            \
    template std::int32_t vid(const Handle<NodeHandle>&);                                                    \
    template std::int32_t pid(const Handle<NodeHandle>&);                                                    \
    template std::int32_t revision(const Handle<NodeHandle>&);                                               \
    template std::int32_t mediaInterface(const Handle<NodeHandle>&);
KESTRAVION_NODE_IDENTITY_FOR(Kestravion::Node)
KESTRAVION_NODE_IDENTITY_FOR(Kestravion::DepthNode)
KESTRAVION_NODE_IDENTITY_FOR(Kestravion::ColorNode)
KESTRAVION_NODE_IDENTITY_FOR(Kestravion::AudioNode)
KESTRAVION_NODE_IDENTITY_FOR(Kestravion::UnsupportedNode)
#undef KESTRAVION_NODE_IDENTITY_FOR

} // namespace KVR::NodeIdentity

namespace Kestravion {

KESTRAVION_NODE_IDENTITY_BODIES(Node)
KESTRAVION_NODE_IDENTITY_BODIES(UnsupportedNode)

KVR::String UnsupportedNode::_p_getReason()
{
    return KVR::Stub::call<KVR::String, KVR::methodID(KVR::MethodClass::UnsupportedNode, "_p_getReason"),
                           &UnsupportedNodeImpl::_p_getReason>(*this);
}

} // namespace Kestravion
