// Widget: a class of the tests with properties of every value form, in both modes.
#include "types/Widget.h"

#include <Kestravion/Exception.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/ByteArray.h"
#include "remote/Client.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/HandleAccess.h"
#include "remote/ReplyStatus.h"
#include "types/PropertyRow.h"
#include "types/TypePrivate.h"

#include <atomic>
#include <tuple>
#include <typeinfo>

namespace Kestravion::Test {

namespace {

enum WidgetMethod : std::int32_t
{
    GetCount = 1,
    SetCount,
    CountIsReadOnly,
    GetLabel,
    GetColors,
    SetColors,
    ColorsIsReadOnly,
    GetNodes,
};

constexpr auto widgetProperties = std::tuple{
        readWrite("count", &Widget::getCount, &Widget::setCount, &Widget::countIsReadOnly),
        readOnly("label", &Widget::getLabel),
        readWrite("colors", &Widget::getColors, &Widget::setColors, &Widget::colorsIsReadOnly),
        readOnly("nodes", &Widget::getNodes),
};

} // namespace

Widget::Widget(const Interface& object)
{
    if (object.isSet() && !((object.getType().typeMask() >> typeID) & 1))
        throw std::bad_cast();
    m_object = object;
}

Type Widget::type()
{
    static std::atomic<TypeData*> slot{nullptr};
    return TypePrivate::publish(slot, {"Test.Widget", typeID, (std::uint64_t{1} << typeID) | 1,
                                       [](TypeData& type) { registerProperties(type, widgetProperties); }});
}

WidgetImpl* Widget::local() const
{
    if (!ContextImpl::getStandalone())
        return nullptr;
    auto* widget = dynamic_cast<WidgetImpl*>(KVR::HandleAccess::instance(m_object));
    if (!widget)
        throw PInvalidOperationException::create("the object is not set");
    return widget;
}

void Widget::request(std::int32_t method, const std::function<void(Utils::BinaryWriter&)>& arguments,
                     const std::function<void(Utils::BinaryReader&)>& results) const
{
    KVR::InstanceBase* proxy = KVR::HandleAccess::instance(m_object);
    if (!proxy)
        throw PInvalidOperationException::create("the object is not set");
    try {
        Utils::BinaryWriter writer;
        writer.write(method);
        writer.write(proxy->getInstanceID());
        if (arguments)
            arguments(writer);
        const Utils::ByteArray reply = proxy->getClient()->call(writer.toByteArray());
        Utils::BinaryReader reader(reply.data(), reply.size());
        KVR::readReplyStatus(reader, {KVR::ReplyStatus::ArgumentException,
                                      KVR::ReplyStatus::InvalidOperationException,
                                      KVR::ReplyStatus::UnauthorizedAccessException});
        if (results)
            results(reader);
    } catch (const Utils::UException& failure) {
        throw PTransportException::create(failure.message());
    }
}

int Widget::getCount()
{
    if (WidgetImpl* widget = local())
        return widget->getCount();
    int count = 0;
    request(GetCount, {}, [&](Utils::BinaryReader& reply) { count = reply.readInt(); });
    return count;
}

void Widget::setCount(int count)
{
    if (WidgetImpl* widget = local())
        return widget->setCount(count);
    request(SetCount, [&](Utils::BinaryWriter& arguments) { arguments.write(count); }, {});
}

bool Widget::countIsReadOnly()
{
    if (WidgetImpl* widget = local())
        return widget->countIsReadOnly();
    bool readOnly = false;
    request(CountIsReadOnly, {}, [&](Utils::BinaryReader& reply) { readOnly = reply.readBool(); });
    return readOnly;
}

std::string Widget::getLabel()
{
    if (WidgetImpl* widget = local())
        return widget->getLabel();
    std::string label;
    request(GetLabel, {}, [&](Utils::BinaryReader& reply) { label = reply.readString(); });
    return label;
}

std::vector<unsigned int> Widget::getColors()
{
    if (WidgetImpl* widget = local())
        return widget->getColors();
    std::vector<unsigned int> colors;
    request(GetColors, {}, [&](Utils::BinaryReader& reply) { colors = reply.readUInts(); });
    return colors;
}

void Widget::setColors(std::vector<unsigned int> colors)
{
    if (WidgetImpl* widget = local())
        return widget->setColors(std::move(colors));
    request(SetColors, [&](Utils::BinaryWriter& arguments) { arguments.write(colors); }, {});
}

bool Widget::colorsIsReadOnly()
{
    if (WidgetImpl* widget = local())
        return widget->colorsIsReadOnly();
    bool readOnly = false;
    request(ColorsIsReadOnly, {}, [&](Utils::BinaryReader& reply) { readOnly = reply.readBool(); });
    return readOnly;
}

std::vector<Node> Widget::getNodes()
{
    if (WidgetImpl* widget = local())
        return widget->getNodes();
    std::vector<Node> nodes;
    request(GetNodes, {}, [&](Utils::BinaryReader& reply) {
        KVR::Client* client = KVR::HandleAccess::instance(m_object)->getClient();
        for (int count = reply.readInt(); count > 0; --count) {
            const std::int32_t nodeType = reply.readInt();
            nodes.push_back(client->receiveObject<Node>(TypePrivate::fromTypeID(nodeType), reply.readInt()));
        }
    });
    return nodes;
}

std::int32_t WidgetImpl::typeID() const
{
    return Widget::typeID;
}

Type WidgetImpl::getType() const
{
    return Widget::type();
}

void WidgetImpl::incref()
{
    ++m_references;
    InterfaceImpl::incref();
}

void WidgetImpl::decref()
{
    --m_references;
    InterfaceImpl::decref();
}

void WidgetImpl::runFailure() const
{
    if (failure)
        failure();
}

int WidgetImpl::getCount()
{
    runFailure();
    return count;
}

void WidgetImpl::setCount(int value)
{
    runFailure();
    count = value;
    ++writes;
}

bool WidgetImpl::countIsReadOnly()
{
    runFailure();
    return locked;
}

std::string WidgetImpl::getLabel()
{
    runFailure();
    return label;
}

std::vector<unsigned int> WidgetImpl::getColors()
{
    runFailure();
    return colors;
}

void WidgetImpl::setColors(std::vector<unsigned int> values)
{
    runFailure();
    colors = std::move(values);
    ++writes;
}

bool WidgetImpl::colorsIsReadOnly()
{
    runFailure();
    return locked;
}

std::vector<Node> WidgetImpl::getNodes()
{
    runFailure();
    return nodes;
}

void serveWidgetRequest(TestContext& server, std::int32_t method, Utils::BinaryReader& request,
                        Utils::BinaryWriter& reply)
{
    Utils::BinaryWriter results;
    try {
        auto* widget = dynamic_cast<WidgetImpl*>(server.getObject("this", request.readInt()));
        if (!widget)
            throw PArgumentException::create("this", "type mismatch");
        switch (method) {
        case GetCount:
            results.write(widget->getCount());
            break;
        case SetCount:
            widget->setCount(request.readInt());
            break;
        case CountIsReadOnly:
            results.write(widget->countIsReadOnly());
            break;
        case GetLabel:
            results.write(widget->getLabel());
            break;
        case GetColors:
            results.write(widget->getColors());
            break;
        case SetColors:
            widget->setColors(request.readUInts());
            break;
        case ColorsIsReadOnly:
            results.write(widget->colorsIsReadOnly());
            break;
        case GetNodes: {
            const std::vector<Node> nodes = widget->getNodes();
            results.write(static_cast<int>(nodes.size()));
            for (const Node& node : nodes) {
                auto* object = dynamic_cast<InterfaceImpl*>(KVR::HandleAccess::instance(node));
                results.write(object->typeID());
                results.write(server.getObjectID(object));
            }
            break;
        }
        default:
            throw PNotSupportedException::create("unknown method");
        }
    } catch (const Exception& failure) {
        KVR::writeException(reply, failure);
        return;
    }
    reply.write(static_cast<int>(KVR::ReplyStatus::Success));
    const Utils::ByteArray bytes = results.toByteArray();
    reply.write(bytes.data(), bytes.size());
}

} // namespace Kestravion::Test
