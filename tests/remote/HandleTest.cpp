// Tests of the public handles: life cycle, comparison, type tests and conversions, in a process with a
// standalone context and in a client process over a loopback client.
#include <Kestravion/AudioNode.h>
#include <Kestravion/AudioSampleData.h>
#include <Kestravion/ColorNode.h>
#include <Kestravion/ColorSampleData.h>
#include <Kestravion/Context.h>
#include <Kestravion/DepthButtonEventData.h>
#include <Kestravion/DepthIMUData.h>
#include <Kestravion/DepthNode.h>
#include <Kestravion/DepthSampleData.h>
#include <Kestravion/Device.h>
#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/UnsupportedNode.h>

#include "remote/HandleAccess.h"
#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"
#include "types/TypePrivate.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <utility>

namespace Kestravion {
namespace {

using Test::adopt;
using Test::Fake;
using Test::Lifetimes;
using Test::LoopbackConnection;
using Test::make;
using Test::TestContext;
using Test::untyped;

// A handle of class From on an object of mask: its type test, as() and narrowing for T agree with the
// mask; an unset handle narrows to an unset one.
template <typename T, typename From>
void expectTypeTest(const From& handle, std::uint64_t mask)
{
    const bool expected = (mask >> T::type().typeID()) & 1;
    SCOPED_TRACE(T::type().name());
    EXPECT_EQ(handle.template is<T>(), expected);
    const T converted = handle.template as<T>();
    EXPECT_EQ(converted.isSet(), expected);
    if (expected) {
        EXPECT_EQ(converted, handle);
        EXPECT_EQ(T(handle), handle);
    } else if (handle.isSet()) {
        EXPECT_THROW(T narrowed(handle), std::bad_cast);
    } else {
        EXPECT_FALSE(T(handle).isSet());
    }
}

void expectTypeTests(const Interface& handle, std::uint64_t mask)
{
    expectTypeTest<Node>(handle, mask);
    expectTypeTest<AudioNode>(handle, mask);
    expectTypeTest<ColorNode>(handle, mask);
    expectTypeTest<DepthNode>(handle, mask);
    expectTypeTest<UnsupportedNode>(handle, mask);
    expectTypeTest<Context>(handle, mask);
    expectTypeTest<Device>(handle, mask);
    expectTypeTest<Depth::SampleData>(handle, mask);
    expectTypeTest<Depth::IMUData>(handle, mask);
    expectTypeTest<Depth::ButtonEventData>(handle, mask);
    expectTypeTest<Color::SampleData>(handle, mask);
    expectTypeTest<Audio::SampleData>(handle, mask);
    if (handle.is<Node>()) {
        const Node node(handle);
        expectTypeTest<AudioNode>(node, mask);
        expectTypeTest<ColorNode>(node, mask);
        expectTypeTest<DepthNode>(node, mask);
        expectTypeTest<UnsupportedNode>(node, mask);
    }
}

struct ObjectKind
{
    const char* name;
    InterfaceImpl* (*make)();
    Type (*type)();
};

void PrintTo(const ObjectKind& kind, std::ostream* os)
{
    *os << kind.name;
}

template <typename Impl>
InterfaceImpl* makeFake()
{
    return make<Fake<Impl>>();
}

const ObjectKind objectKinds[] = {
        {"AudioNode", &makeFake<AudioNodeImpl>, &AudioNode::type},
        {"ColorNode", &makeFake<ColorNodeImpl>, &ColorNode::type},
        {"DepthNode", &makeFake<DepthNodeImpl>, &DepthNode::type},
        {"UnsupportedNode", &makeFake<UnsupportedNodeImpl>, &UnsupportedNode::type},
        {"Device", &makeFake<DeviceImpl>, &Device::type},
        {"DepthSampleData", &makeFake<Depth::SampleDataImpl>, &Depth::SampleData::type},
        {"DepthIMUData", &makeFake<Depth::IMUDataImpl>, &Depth::IMUData::type},
        {"DepthButtonEventData", &makeFake<Depth::ButtonEventDataImpl>, &Depth::ButtonEventData::type},
        {"ColorSampleData", &makeFake<Color::SampleDataImpl>, &Color::SampleData::type},
        {"AudioSampleData", &makeFake<Audio::SampleDataImpl>, &Audio::SampleData::type},
        {"Context", &makeFake<TestContext>, &Context::type},
};

std::string kindName(const testing::TestParamInfo<ObjectKind>& info)
{
    return info.param.name;
}

// A process that runs its own standalone context.
class InProcess : public testing::Test
{
protected:
    InProcess() { ContextImpl::setStandalone(standalone); }
    ~InProcess() override { standalone->decref(); }

    TestContext* standalone = make<TestContext>();
    Lifetimes lifetimes;
};

class InProcessKinds : public InProcess, public testing::WithParamInterface<ObjectKind>
{};

TEST_P(InProcessKinds, TypeTestsFollowTheImplementationClass)
{
    const Interface handle = adopt<Interface>(GetParam().make());
    EXPECT_EQ(handle.getType(), GetParam().type());
    expectTypeTests(handle, GetParam().type().typeMask());
}

INSTANTIATE_TEST_SUITE_P(Objects, InProcessKinds, testing::ValuesIn(objectKinds), kindName);

TEST_F(InProcess, AnUnsetHandleIsNothing)
{
    const Interface unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_EQ(unset.getType(), Type());
    EXPECT_EQ(std::hash<Interface>()(unset), 0u);
    EXPECT_EQ(unset, Interface());
    EXPECT_FALSE(unset < Interface() || unset > Interface());
    expectTypeTests(unset, 0);
    EXPECT_FALSE(DepthNode(unset).isSet());
    EXPECT_FALSE(DepthNode(Node()).isSet());
}

TEST_F(InProcess, WideningKeepsTheObjectAndItsDynamicType)
{
    const DepthNode depth = adopt<DepthNode>(make<Fake<DepthNodeImpl>>());
    const Node node(depth);
    const Interface object(node);
    EXPECT_EQ(object, depth);
    EXPECT_EQ(node.getType(), DepthNode::type());
    EXPECT_EQ(object.getType(), DepthNode::type());
    EXPECT_EQ(std::hash<Interface>()(object), std::hash<DepthNode>()(depth));
    EXPECT_NE(object.getType(), Interface::type());
}

TEST_F(InProcess, HandlesKeepTheObjectAliveUntilTheLastGoes)
{
    DepthNode first = adopt<DepthNode>(make<Fake<DepthNodeImpl>>(&lifetimes));
    DepthNode second = first;
    Interface third(second);
    first.unset();
    second = DepthNode();
    EXPECT_EQ(lifetimes.destroyed, 0);
    third = Interface();
    EXPECT_EQ(lifetimes.destroyed, 1);
}

TEST_F(InProcess, SelfAssignmentKeepsTheObject)
{
    DepthNode handle = adopt<DepthNode>(make<Fake<DepthNodeImpl>>(&lifetimes));
    const DepthNode& alias = handle;
    handle = alias;
    EXPECT_TRUE(handle.isSet());
    EXPECT_EQ(handle.getType(), DepthNode::type());
    handle.unset();
    EXPECT_EQ(lifetimes.destroyed, 1) << "self-assignment left the count unchanged";
}

TEST_F(InProcess, MovingHandsTheReferenceOver)
{
    DepthNode first = adopt<DepthNode>(make<Fake<DepthNodeImpl>>(&lifetimes));
    DepthNode second = std::move(first);
    EXPECT_FALSE(first.isSet());
    DepthNode& alias = second;
    second = std::move(alias);
    EXPECT_TRUE(second.isSet()) << "moving a handle into itself dropped its object";
    DepthNode other = adopt<DepthNode>(make<Fake<DepthNodeImpl>>(&lifetimes));
    DepthNode sameObject = other;
    other = std::move(sameObject);
    EXPECT_EQ(lifetimes.destroyed, 0);
    second = std::move(other);
    EXPECT_EQ(lifetimes.destroyed, 1) << "the object only the overwritten handle held";
    EXPECT_FALSE(other.isSet());
    second.unset();
    EXPECT_EQ(lifetimes.destroyed, 2) << "each object given back exactly once";
}

TEST_F(InProcess, ManualReferenceCounting)
{
    DepthNode handle = adopt<DepthNode>(make<Fake<DepthNodeImpl>>(&lifetimes));
    KVR::InstanceBase* object = KVR::HandleAccess::instance(handle);
    handle.incref();
    handle.unset();
    EXPECT_EQ(lifetimes.destroyed, 0);
    object->decref();
    EXPECT_EQ(lifetimes.destroyed, 1);
    DepthNode().incref();
    DepthNode().decref();
}

TEST_F(InProcess, GetContextIsTheStandaloneContextForEveryHandle)
{
    const Context expected(untyped(standalone));
    EXPECT_EQ(Interface().getContext(), expected);
    EXPECT_EQ(adopt<Device>(make<Fake<DeviceImpl>>()).getContext(), expected);
}

TEST(InProcessProxies, AProxyMadeBeforeTheStandaloneContextHasNoClass)
{
    LoopbackConnection connection;
    InterfaceImpl* node = make<Fake<DepthNodeImpl>>();
    const Interface handle = connection.send<Interface>(node);
    node->decref();
    TestContext* standalone = make<TestContext>();
    ContextImpl::setStandalone(standalone);
    EXPECT_EQ(handle.getType(), Type());
    EXPECT_FALSE(handle.is<Node>());
    EXPECT_THROW(Node narrowed(handle), std::bad_cast);
    standalone->decref();
    EXPECT_EQ(ContextImpl::getStandalone(), nullptr);
}

class InClient : public testing::Test
{
protected:
    LoopbackConnection connection;
};

class InClientKinds : public InClient, public testing::WithParamInterface<ObjectKind>
{};

TEST_P(InClientKinds, TypeTestsFollowTheTypeOfTheReferenceWithoutRequests)
{
    InterfaceImpl* object = GetParam().make();
    const Interface handle = connection.send<Interface>(object);
    object->decref();
    const int acquires = connection.client().requests(-1);
    const int releases = connection.client().requests(-2);

    EXPECT_EQ(handle.getType(), GetParam().type());
    EXPECT_EQ(handle.is<Device>(), GetParam().type() == Device::type());
    EXPECT_EQ(connection.client().requests(-1), acquires);
    EXPECT_EQ(connection.client().requests(-2), releases);
    expectTypeTests(handle, GetParam().type().typeMask());
}

// Every kind but Context, whose proxy is the connection's own.
INSTANTIATE_TEST_SUITE_P(Objects, InClientKinds, testing::ValuesIn(objectKinds, objectKinds + 10), kindName);

TEST_F(InClient, AProxyOfAnUnknownTypeBelongsToNoClass)
{
    InterfaceImpl* object = make<Fake<DepthNodeImpl>>();
    const std::int32_t id = connection.server().getObjectID(object);
    object->decref();
    KVR::Instance* proxy = connection.client().getInstance(id, TypePrivate::fromTypeID(99));
    const Interface handle(static_cast<void*>(static_cast<KVR::InstanceBase*>(proxy)));
    proxy->decref();
    EXPECT_TRUE(handle.isSet());
    EXPECT_EQ(handle.getType(), Type());
    expectTypeTests(handle, 0);
}

TEST_F(InClient, CopiesAreRequestsAndComparisonsAreNot)
{
    InterfaceImpl* object = make<Fake<DepthNodeImpl>>();
    const DepthNode handle = connection.send<DepthNode>(object);
    object->decref();
    const int acquires = connection.client().requests(-1);
    const int releases = connection.client().requests(-2);
    {
        const Node copy(handle);
        EXPECT_EQ(copy, handle);
        EXPECT_FALSE(copy < handle);
        EXPECT_EQ(std::hash<Node>()(copy), std::hash<DepthNode>()(handle));
    }
    EXPECT_EQ(connection.client().requests(-1), acquires + 1);
    EXPECT_EQ(connection.client().requests(-2), releases + 1);
}

TEST_F(InClient, MovesAreNoRequests)
{
    InterfaceImpl* object = make<Fake<DepthNodeImpl>>();
    DepthNode handle = connection.send<DepthNode>(object);
    object->decref();
    const int acquires = connection.client().requests(-1);
    const int releases = connection.client().requests(-2);
    {
        DepthNode moved = std::move(handle);
        handle = std::move(moved);
    }
    EXPECT_TRUE(handle.isSet());
    EXPECT_EQ(connection.client().requests(-1), acquires);
    EXPECT_EQ(connection.client().requests(-2), releases);
}

} // namespace
} // namespace Kestravion
