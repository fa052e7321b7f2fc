// Core::NodeServerMakers: which node server a device builds for a camera function, one row per node kind.
#pragma once

#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/interfaces/NodeEvent.h"

#include <functional>

namespace Kestravion::Core {

class DeviceServer;
class NodeServer;

// A maker builds a new node server (one reference, which the caller takes) for the event on the device; a
// failure is thrown. It neither opens the node nor adds it to the device.
using NodeServerMaker = std::function<NodeServer*(const NodeEvent& event, DeviceServer* device)>;

// The maker of a node server class whose constructor takes the event and the device.
template <typename T>
NodeServer* makeNodeServerOf(const NodeEvent& event, DeviceServer* device)
{
    return Utils::makeCounted<T>(event, device).detach();
}

// One table for the process, read by DeviceServer::addNode. Rows 1 (depth), 2 (colour) and 3 (audio)
// start as the library's own makers (a row whose node server does not exist yet starts empty); kind 4 and
// a function whose hardware ids select no descriptor always give an UnsupportedNode and have no row. A
// kind outside 1-4 is served by the depth row, as the descriptor tables read it.
//
// Threads: any; the table has a lock of its own, held only while a row is read or written, never while a
// maker runs.
class NodeServerMakers
{
public:
    static constexpr int firstKind = 1;
    static constexpr int lastKind = 3;

    // Replaces the maker of a kind 1-3 and returns the former one; an empty maker leaves the row without
    // one. ArgumentException ("nodeKind") for any other kind.
    static NodeServerMaker set(int nodeKind, NodeServerMaker maker);
    // The maker of the row that serves the kind; empty when the row has none.
    static NodeServerMaker get(int nodeKind);
    // The row that serves a node kind: the kind itself for 1-3, the depth row otherwise.
    static int rowOf(int nodeKind);
};

// Sets a row for the lifetime of the scope and puts the former maker back at its end (tests, and a node
// server's own registration in a program that needs it for a while only).
class ScopedNodeServerMaker
{
public:
    ScopedNodeServerMaker(int nodeKind, NodeServerMaker maker)
        : m_kind(nodeKind)
        , m_former(NodeServerMakers::set(nodeKind, std::move(maker)))
    {}
    ~ScopedNodeServerMaker() { NodeServerMakers::set(m_kind, std::move(m_former)); }
    ScopedNodeServerMaker(const ScopedNodeServerMaker&) = delete;
    ScopedNodeServerMaker& operator=(const ScopedNodeServerMaker&) = delete;

private:
    const int m_kind;
    NodeServerMaker m_former;
};

} // namespace Kestravion::Core
