// The bodies of the identity methods that every node class declares (KESTRAVION_NODE_IDENTITY_METHODS).
// Whatever the handle's class, they are one remote method each: the Node row's id on the wire and NodeImpl's
// operation in process. A node class's methods file expands KESTRAVION_NODE_IDENTITY_BODIES(Class) inside
// namespace Kestravion, so the five copies cannot drift apart.
#pragma once

#include <Kestravion/Handle.h>
#include <Kestravion/String.h>

#include <cstdint>

namespace KVR::NodeIdentity {

// NodeHandle is Node, DepthNode, ColorNode, AudioNode or UnsupportedNode; api/NodeMethods.cpp instantiates
// them for exactly those, so the node classes' files need not see the method frame.
template <typename NodeHandle>
KVR::String serialNumber(const Handle<NodeHandle>& node);
template <typename NodeHandle>
std::int32_t vid(const Handle<NodeHandle>& node);
template <typename NodeHandle>
std::int32_t pid(const Handle<NodeHandle>& node);
template <typename NodeHandle>
std::int32_t revision(const Handle<NodeHandle>& node);
template <typename NodeHandle>
std::int32_t mediaInterface(const Handle<NodeHandle>& node);

} // namespace KVR::NodeIdentity

#define KESTRAVION_NODE_IDENTITY_BODIES(NodeClass)                                                           \
    KVR::String NodeClass::_p_getSerialNumber()                                                              \
    {                                                                                                        \
        return KVR::NodeIdentity::serialNumber(*this);                                                       \
    }                                                                                                        \
    std::int32_t NodeClass::getVID()                                                                         \
    {                                                                                                        \
        return KVR::NodeIdentity::vid(*this);                                                                \
    }                                                                                                        \
    std::int32_t NodeClass::getPID()                                                                         \
    {                                                                                                        \
        return KVR::NodeIdentity::pid(*this);                                                                \
    }                                                                                                        \
    std::int32_t NodeClass::getRevision()                                                                    \
    {                                                                                                        \
        return KVR::NodeIdentity::revision(*this);                                                           \
    }                                                                                                        \
    std::int32_t NodeClass::getMediaInterface()                                                              \
    {                                                                                                        \
        return KVR::NodeIdentity::mediaInterface(*this);                                                     \
    }
