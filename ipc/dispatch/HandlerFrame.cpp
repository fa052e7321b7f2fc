// Target lookups by class and the failure answers of the request handlers.
#include "ipc/dispatch/HandlerFrame.h"

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/ZQLogger.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"

namespace KVR::Skeleton {

namespace {

using namespace Kestravion;

template <typename T>
bool isA(InterfaceImpl* object)
{
    return dynamic_cast<T*>(object) != nullptr;
}

// The implementation class each row class's target must have; Interface takes every object.
struct ClassCheck
{
    MethodClass owner;
    bool (*accepts)(InterfaceImpl*);
};
constexpr ClassCheck classChecks[] = {
        {MethodClass::Context, isA<ContextImpl>},
        {MethodClass::Device, isA<DeviceImpl>},
        {MethodClass::Node, isA<NodeImpl>},
        {MethodClass::DepthNode, isA<DepthNodeImpl>},
        {MethodClass::ColorNode, isA<ColorNodeImpl>},
        {MethodClass::AudioNode, isA<AudioNodeImpl>},
        {MethodClass::UnsupportedNode, isA<UnsupportedNodeImpl>},
        {MethodClass::DepthSampleData, isA<Depth::SampleDataImpl>},
        {MethodClass::ColorSampleData, isA<Color::SampleDataImpl>},
        {MethodClass::AudioSampleData, isA<Audio::SampleDataImpl>},
        {MethodClass::DepthIMUData, isA<Depth::IMUDataImpl>},
        {MethodClass::DepthButtonEventData, isA<Depth::ButtonEventDataImpl>},
        {MethodClass::Interface, isA<InterfaceImpl>},
};

bool isOfClass(InterfaceImpl* object, MethodClass owner)
{
    for (const ClassCheck& check : classChecks) {
        if (check.owner == owner)
            return check.accepts(object);
    }
    return false;
}

} // namespace

InterfaceImpl* lookup(ContextImpl& context, MethodClass owner, const char* parameterName, std::int32_t id)
{
    InterfaceImpl* object = context.getObject(parameterName, id);
    if (object && !isOfClass(object, owner))
        throw PArgumentException::create(parameterName, "type mismatch");
    return object;
}

void writeFailure(Utils::BinaryWriter& reply, const Exception& failure)
{
    // An exception outside the ten public kinds has no status of its own; the caller still learns why.
    if (!writeException(reply, failure)) {
        reply.write(static_cast<int>(ReplyStatus::InvalidOperationException));
        reply.write(failure.getMessage());
    }
}

void writeForeignFailure(Utils::BinaryWriter& reply, const std::exception& failure)
{
    Utils::writeLog(Utils::ZQ_LOG_ERROR, "request failed: %", failure.what());
    reply.write(static_cast<int>(ReplyStatus::InvalidOperationException));
    reply.write(std::string(failure.what()));
}

void writeOutOfMemory(Utils::BinaryWriter& reply)
{
    reply.write(static_cast<int>(ReplyStatus::OutOfMemory));
}

} // namespace KVR::Skeleton
