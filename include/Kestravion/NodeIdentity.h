// The identity methods that every node class declares: Node, DepthNode, ColorNode, AudioNode and
// UnsupportedNode each expand KESTRAVION_NODE_IDENTITY_METHODS in their public section.
#pragma once

#include <Kestravion/String.h>

#include <cstdint>
#include <string>

// The identity of the camera function behind the node, fixed when the node was made. The five copies are one
// remote method each (one method id, NodeImpl's operation in process), so a Node handle and a DepthNode
// handle on the same node give the same answers.
#define KESTRAVION_NODE_IDENTITY_METHODS                                                                     \
    KVR::String _p_getSerialNumber();                                                                        \
    std::string getSerialNumber()                                                                            \
    {                                                                                                        \
        return KVR::toStdString(_p_getSerialNumber());                                                       \
    }                                                                                                        \
    std::int32_t getVID();                                                                                   \
    std::int32_t getPID();                                                                                   \
    std::int32_t getRevision();                                                                              \
    std::int32_t getMediaInterface();
