// Kestravion::NodeImpl and its four kinds: the implementation classes behind the node handles.
#pragma once

#include "remote/InterfaceImpl.h"

namespace Kestravion {

// The node servers derive from these; each class answers the type queries of its handles with its public
// class. The kinds derive from NodeImpl as a virtual base, as every implementation class does from
// InterfaceImpl, so a server class may combine them.
class NodeImpl : public virtual InterfaceImpl
{
public:
    NodeImpl();
    ~NodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

class AudioNodeImpl : public virtual NodeImpl
{
public:
    AudioNodeImpl();
    ~AudioNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

class ColorNodeImpl : public virtual NodeImpl
{
public:
    ColorNodeImpl();
    ~ColorNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

class DepthNodeImpl : public virtual NodeImpl
{
public:
    DepthNodeImpl();
    ~DepthNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

class UnsupportedNodeImpl : public virtual NodeImpl
{
public:
    UnsupportedNodeImpl();
    ~UnsupportedNodeImpl() override;
    std::int32_t typeID() const override;
    Type getType() const override;
};

} // namespace Kestravion
