// The node that stands for a camera function the system cannot drive.
#include "core/nodes/UnsupportedNode.h"

#include "core/context/ContextServer.h"

namespace Kestravion::Core {

UnsupportedNode::UnsupportedNode(const NodeEvent& event, DeviceServer* device, std::string reason)
    : NodeServer(event, device)
    , m_reason(std::move(reason))
{}

UnsupportedNode::~UnsupportedNode() = default;

std::int32_t UnsupportedNode::typeID() const
{
    return UnsupportedNodeImpl::typeID();
}

Type UnsupportedNode::getType() const
{
    return UnsupportedNodeImpl::getType();
}

std::string UnsupportedNode::_p_getReason(ContextImpl* caller)
{
    ContextServer::fromCaller(caller);
    checkExists();
    return m_reason;
}

void UnsupportedNode::close()
{
    closeForRemoval();
}

void UnsupportedNode::removeContextSettings(ContextServer*)
{}

Sample* UnsupportedNode::acquireSample()
{
    return nullptr;
}

void UnsupportedNode::deliver(ContextServer*)
{}

int UnsupportedNode::configureDataBuffer(ContextServer*)
{
    return 0;
}

void UnsupportedNode::allocateSampleBuffers(int)
{}

IO::AVDeviceProxy* UnsupportedNode::getAVDeviceProxy()
{
    return nullptr;
}

void UnsupportedNode::releasePlugin()
{}

void UnsupportedNode::startPluginStreaming()
{}

void UnsupportedNode::stopPluginStreaming(int)
{}

void UnsupportedNode::pushProcessorData(ContextServer*)
{}

void UnsupportedNode::updateOutputMaps()
{}

} // namespace Kestravion::Core
