// Target lookups by class and the failure answers of the request handlers.
#include "ipc/dispatch/HandlerFrame.h"

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/ZQLogger.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"

namespace KVR::Skeleton {

namespace {

using namespace Kestravion;

// Whether an object is of the class a row's target must have.
bool isOfClass(InterfaceImpl* object, MethodClass owner)
{
    switch (owner) {
    case MethodClass::Context:
        return dynamic_cast<ContextImpl*>(object) != nullptr;
    case MethodClass::Device:
        return dynamic_cast<DeviceImpl*>(object) != nullptr;
    case MethodClass::Node:
        return dynamic_cast<NodeImpl*>(object) != nullptr;
    case MethodClass::DepthNode:
        return dynamic_cast<DepthNodeImpl*>(object) != nullptr;
    case MethodClass::ColorNode:
        return dynamic_cast<ColorNodeImpl*>(object) != nullptr;
    case MethodClass::AudioNode:
        return dynamic_cast<AudioNodeImpl*>(object) != nullptr;
    case MethodClass::UnsupportedNode:
        return dynamic_cast<UnsupportedNodeImpl*>(object) != nullptr;
    case MethodClass::DepthSampleData:
        return dynamic_cast<Depth::SampleDataImpl*>(object) != nullptr;
    case MethodClass::ColorSampleData:
        return dynamic_cast<Color::SampleDataImpl*>(object) != nullptr;
    case MethodClass::AudioSampleData:
        return dynamic_cast<Audio::SampleDataImpl*>(object) != nullptr;
    case MethodClass::DepthIMUData:
        return dynamic_cast<Depth::IMUDataImpl*>(object) != nullptr;
    case MethodClass::DepthButtonEventData:
        return dynamic_cast<Depth::ButtonEventDataImpl*>(object) != nullptr;
    case MethodClass::Interface:
        return true;
    case MethodClass::Reserved:
        break;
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
    Utils::writeLog(Utils::ZQ_LOG_WARNING, "request failed: %", failure.what());
    reply.write(static_cast<int>(ReplyStatus::InvalidOperationException));
    reply.write(std::string(failure.what()));
}

void writeOutOfMemory(Utils::BinaryWriter& reply)
{
    reply.write(static_cast<int>(ReplyStatus::OutOfMemory));
}

} // namespace KVR::Skeleton
