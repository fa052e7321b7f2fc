// Tests of properties in a client process: reads and writes reach the server object through the loopback
// client, every handle copy made on the way is given back, and failures arrive as public exceptions.
#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>
#include <Kestravion/Property.h>

#include "support/FakeObjects.h"
#include "support/LoopbackClient.h"
#include "types/InProcessFixture.h"
#include "types/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace Kestravion::Test {
namespace {

// Drives a Widget's properties from the client side of a loopback connection and checks the effect
// at the server. The fixture holds both ends: object is the client's handle, widget the server
// object it stands for. A method request passes through the handler, which counts it and lets
// serveWidgetRequest act on the widget. The tests compare returned values with the widget's
// fields, and use methodRequests and heldReferences() to show whether the server was asked and
// whether the references taken were given back.
class ClientProperties : public testing::Test
{
protected:
    ClientProperties()
    {
        // Counting comes before serving, so a request that ends in an exception is counted too.
        client.setMethodHandler(
                [this](std::int32_t method, Utils::BinaryReader& request, Utils::BinaryWriter& reply) {
                    ++methodRequests;
                    serveWidgetRequest(connection.server(), method, request, reply);
                });
        widget->count = 4;
        widget->label = "front";
        widget->colors = {0xff0000, 0x00ff00};
        // Gives back the reference that came from make. From here on the raw pointer relies on the
        // connection keeping the object alive for the client.
        widget->decref();
    }

    // References the client holds on server objects beyond those it held at the start.
    int heldReferences() const { return client.requests(-1) - client.requests(-2) - m_startHeld; }

    // The order of these members matters: client, object and m_startHeld are initialised from the
    // ones above them, and on destruction the handle goes before the connection.
    LoopbackConnection connection;
    LoopbackClient& client = connection.client();
    WidgetImpl* widget = make<WidgetImpl>();
    Interface object = connection.send(widget, Widget::type());
    int methodRequests = 0;

private:
    // Taken after object was sent, so that handle's own reference is part of the starting level.
    // If the two counts stand at 1 and 0 here and at 4 and 3 later, heldReferences() gives 1 - 1 =
    // 0.
    int m_startHeld = client.requests(-1) - client.requests(-2);
};

TEST_F(ClientProperties, ReadAndWriteThroughTheServerWithEveryCopyGivenBack)
{
    const Property<int> count(Widget::type().getProperty("count"));
    EXPECT_EQ(count.getValue(object), 4);
    count.setValue(object, 9);
    EXPECT_EQ(widget->count, 9);
    EXPECT_EQ(Property<int>::getValue(object, "count"), 9);
    Property<int>::setValue(object, "count", 10);
    EXPECT_EQ(widget->count, 10);

    EXPECT_EQ(KVR::toStdString(Property<std::string>::getValue_p(object, "label")), "front");
    EXPECT_EQ(Property<std::vector<unsigned int>>::getValue(object, "colors"),
              (std::vector<unsigned int>{0xff0000, 0x00ff00}));
    Property<std::vector<unsigned int>>::setValue(object, "colors", {1, 2, 3});
    EXPECT_EQ(widget->colors, (std::vector<unsigned int>{1, 2, 3}));

    // One request for each access: four for count, one for label and two for colors. Looking up a
    // property by name adds none.
    EXPECT_EQ(methodRequests, 7);
    EXPECT_EQ(heldReferences(), 0);
}

TEST_F(ClientProperties, TheReadOnlyTestIsAnsweredByTheServer)
{
    // The flag is changed directly on the server object between two calls on the same property, so
    // the second answer shows that the first was not kept.
    const PropertyBase count = Widget::type().getProperty("count");
    EXPECT_FALSE(count.isReadOnly(object));
    widget->locked = true;
    EXPECT_TRUE(count.isReadOnly(object));
    EXPECT_EQ(methodRequests, 2);
    // A property without test answers without asking.
    EXPECT_TRUE(Widget::type().getProperty("label").isReadOnly(object));
    EXPECT_EQ(methodRequests, 2);
    EXPECT_EQ(heldReferences(), 0);
}

TEST_F(ClientProperties, NodeListsArriveAsHandlesOnProxies)
{
    Lifetimes lifetimes;
    InterfaceImpl* depth = make<Fake<DepthNodeImpl>>(&lifetimes);
    // The list takes over the reference from make and is the server's only owner of the node.
    widget->nodes = {adopt<Node>(depth)};
    {
        // The inner block ends the client's handles before the server's list is cleared; otherwise
        // the node would outlive the clear and the count of destroyed objects would still be 0.
        const std::vector<Node> nodes = Property<std::vector<Node>>::getValue(object, "nodes");
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].getType(), DepthNode::type());
        EXPECT_NE(KVR::HandleAccess::instance(nodes[0]), static_cast<KVR::InstanceBase*>(depth));
    }
    // The server holds the node only while the client's handles do.
    widget->nodes.clear();
    EXPECT_EQ(lifetimes.destroyed, 1);
    client.deliverNotifications();
}

TEST_F(ClientProperties, FailuresLeaveNoReferenceAtTheServer)
{
    // These three fail before a request is sent: a write to a read-only property, a wrong value
    // type, and a name that differs only in case.
    expectFailure<InvalidOperationException>([&] { Property<std::string>::setValue(object, "label", "x"); },
                                             "property is read-only");
    expectFailure<InvalidOperationException>([&] { Property<float>::getValue(object, "count"); },
                                             "type mismatch");
    expectFailure<ArgumentException>([&] { Property<int>::getValue(object, "Count"); },
                                     "argument \"propertyName\": property \"Count\" does not exist",
                                     "propertyName");
    EXPECT_EQ(methodRequests, 0);

    // From here the failure arises at the server, where the internal exception is thrown; the
    // client must see its public counterpart with the same message.
    widget->failure = [] { throw PUnauthorizedAccessException::create("no control of the node"); };
    expectFailure<UnauthorizedAccessException>([&] { Property<int>::setValue(object, "count", 1); },
                                               "no control of the node");
    expectFailure<UnauthorizedAccessException>(
            [&] { Property<std::vector<unsigned int>>::getValue_p(object, "colors"); },
            "no control of the node");
    EXPECT_EQ(methodRequests, 2);
    // The refused write left the value set by the fixture.
    EXPECT_EQ(widget->count, 4);
    EXPECT_EQ(heldReferences(), 0);
}

TEST_F(ClientProperties, AnObjectOfAnotherClassIsRefusedWithoutAsking)
{
    InterfaceImpl* depth = make<Fake<DepthNodeImpl>>();
    const DepthNode node = connection.send<DepthNode>(depth);
    depth->decref();
    // The node's handle holds a reference of its own, so the level after sending it is the one to
    // compare with, not 0.
    const int held = heldReferences();
    EXPECT_THROW(Widget::type().getProperty("count").isReadOnly(node), std::bad_cast);
    EXPECT_THROW(Property<int>(Widget::type().getProperty("count")).getValue(node), std::bad_cast);
    EXPECT_EQ(heldReferences(), held);
    EXPECT_EQ(methodRequests, 0);
}

TEST_F(ClientProperties, ABrokenConnectionIsATransportFailure)
{
    client.breakConnection();
    // The property is still found by name without the server; only the access itself fails.
    EXPECT_THROW(Property<int>::getValue(object, "count"), TransportException);
    EXPECT_THROW(Property<int>(Widget::type().getProperty("count")).setValue(object, 1), TransportException);
    EXPECT_EQ(methodRequests, 0);
    EXPECT_EQ(widget->count, 4);
    // The server never heard the release: the proxy stays until the object's removal, which the test
    // stands in for.
    const std::int32_t id = KVR::HandleAccess::instance(object)->getInstanceID();
    // The id had to be read first, because an unset handle no longer leads to the instance.
    object.unset();
    client.removeInstance(id);
}

} // namespace
} // namespace Kestravion::Test
