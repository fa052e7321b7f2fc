// The implementation classes behind the node handles: their type ids and types.
#include "remote/NodeImpl.h"

#include "remote/ClassTable.h"

namespace Kestravion {

NodeImpl::NodeImpl() = default;

NodeImpl::~NodeImpl() = default;

std::int32_t NodeImpl::typeID() const
{
    return typeIDOf<Node>;
}

Type NodeImpl::getType() const
{
    return Node::type();
}

AudioNodeImpl::AudioNodeImpl() = default;

AudioNodeImpl::~AudioNodeImpl() = default;

std::int32_t AudioNodeImpl::typeID() const
{
    return typeIDOf<AudioNode>;
}

Type AudioNodeImpl::getType() const
{
    return AudioNode::type();
}

ColorNodeImpl::ColorNodeImpl() = default;

ColorNodeImpl::~ColorNodeImpl() = default;

std::int32_t ColorNodeImpl::typeID() const
{
    return typeIDOf<ColorNode>;
}

Type ColorNodeImpl::getType() const
{
    return ColorNode::type();
}

DepthNodeImpl::DepthNodeImpl() = default;

DepthNodeImpl::~DepthNodeImpl() = default;

std::int32_t DepthNodeImpl::typeID() const
{
    return typeIDOf<DepthNode>;
}

Type DepthNodeImpl::getType() const
{
    return DepthNode::type();
}

UnsupportedNodeImpl::UnsupportedNodeImpl() = default;

UnsupportedNodeImpl::~UnsupportedNodeImpl() = default;

std::int32_t UnsupportedNodeImpl::typeID() const
{
    return typeIDOf<UnsupportedNode>;
}

Type UnsupportedNodeImpl::getType() const
{
    return UnsupportedNode::type();
}

} // namespace Kestravion
