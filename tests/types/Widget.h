// Widget: a class of the tests with one property of each value form, whose methods work in a standalone
// process and over a loopback client, and its implementation object.
#pragma once

#include <Kestravion/Interface.h>
#include <Kestravion/Node.h>
#include <Kestravion/Type.h>

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/InterfaceImpl.h"
#include "support/FakeObjects.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kestravion::Test {

class WidgetImpl;

// A handle class built as the public ones are: converting from Interface tests the object's class, and
// every method runs in the process when it has a standalone context and sends a request to the server
// otherwise. Its properties are registered from a table as the public classes register theirs:
// "count" (int, writable), "label" (text, read-only), "colors" (unsigned int list, writable), "nodes"
// (Node list, read-only).
class Widget
{
public:
    static constexpr std::int32_t typeID = 40;

    Widget() = default;
    // Unset from an unset handle; std::bad_cast when the object is not a Widget.
    explicit Widget(const Interface& object);

    static Type type();

    int getCount();
    void setCount(int count);
    bool countIsReadOnly();
    std::string getLabel();
    std::vector<unsigned int> getColors();
    void setColors(std::vector<unsigned int> colors);
    bool colorsIsReadOnly();
    std::vector<Node> getNodes();

private:
    // The object when this process runs it; null in a client process. An unset handle in a standalone
    // process raises InvalidOperationException.
    WidgetImpl* local() const;
    // Sends a method request with the arguments arguments() writes, and hands the results of a successful
    // reply to results(). A failure arrives as the public exception the server sent; a transport failure
    // as TransportException.
    void request(std::int32_t method, const std::function<void(Utils::BinaryWriter&)>& arguments,
                 const std::function<void(Utils::BinaryReader&)>& results) const;

    Interface m_object;
};

// The object behind a Widget. Its values are plain fields for the test to set and read; every method first
// runs `failure` when it is set, so a test can make the methods raise. It counts the references handles
// take and give back on it.
class WidgetImpl : public virtual InterfaceImpl
{
public:
    std::int32_t typeID() const override;
    Type getType() const override;
    void incref() override;
    void decref() override;

    // References held on the object, the creator's included.
    int references() const { return m_references; }

    int getCount();
    void setCount(int count);
    bool countIsReadOnly();
    std::string getLabel();
    std::vector<unsigned int> getColors();
    void setColors(std::vector<unsigned int> colors);
    bool colorsIsReadOnly();
    std::vector<Node> getNodes();

    int count = 0;
    std::string label;
    std::vector<unsigned int> colors;
    std::vector<Node> nodes;
    // What countIsReadOnly() and colorsIsReadOnly() answer.
    bool locked = false;
    int writes = 0;
    std::function<void()> failure;

private:
    void runFailure() const;

    std::atomic<int> m_references{1};
};

// The server's request handler for Widget methods on the objects of the server context's registry.
void serveWidgetRequest(TestContext& server, std::int32_t method, Utils::BinaryReader& request,
                        Utils::BinaryWriter& reply);

} // namespace Kestravion::Test
