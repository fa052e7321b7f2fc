// Core::NodeServerMakers: the table of node server makers, one row per node kind.
#include "core/devices/NodeServerMakers.h"

#include "core/nodes/AudioNodeServer.h"
#include "core/nodes/ColorNodeServer.h"
#include "core/nodes/DepthNodeServer.h"

#include "foundation/threads/Mutex.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <array>

namespace Kestravion::Core {

namespace {

using MakerFunction = NodeServer* (*)(const NodeEvent&, DeviceServer*);

// The library's own rows, in kind order: depth, colour, audio. A row stays empty until its node server
// class exists; a device then refuses to build that kind.
constexpr std::array<MakerFunction, NodeServerMakers::lastKind> libraryMakers = {
        &makeNodeServerOf<DepthNodeServer>, // 1 depth
        &makeNodeServerOf<ColorNodeServer>, // 2 colour
        &makeNodeServerOf<AudioNodeServer>, // 3 audio
};

struct MakerTable
{
    Utils::Threading::Mutex lock;
    std::array<NodeServerMaker, NodeServerMakers::lastKind> rows KESTRAVION_GUARDED_BY(lock);

    MakerTable()
    {
        Utils::Threading::AutoLock guard(lock);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (libraryMakers[row])
                rows[row] = libraryMakers[row];
        }
    }
};

MakerTable& table()
{
    // Built on first use, so that a maker may be registered from a static initialiser elsewhere.
    static MakerTable makers;
    return makers;
}

} // namespace

int NodeServerMakers::rowOf(int nodeKind)
{
    return nodeKind >= firstKind && nodeKind <= lastKind ? nodeKind : firstKind;
}

NodeServerMaker NodeServerMakers::set(int nodeKind, NodeServerMaker maker)
{
    if (nodeKind < firstKind || nodeKind > lastKind)
        throw PArgumentException::create("nodeKind", "node kind % has no maker row", nodeKind);
    MakerTable& makers = table();
    Utils::Threading::AutoLock guard(makers.lock);
    NodeServerMaker& row = makers.rows[static_cast<std::size_t>(nodeKind - firstKind)];
    std::swap(row, maker);
    return maker;
}

NodeServerMaker NodeServerMakers::get(int nodeKind)
{
    MakerTable& makers = table();
    Utils::Threading::AutoLock guard(makers.lock);
    return makers.rows[static_cast<std::size_t>(rowOf(nodeKind) - firstKind)];
}

} // namespace Kestravion::Core
