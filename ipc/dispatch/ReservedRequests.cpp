// Acquire, release, set main loop running and event enabling, as the server answers them.
#include "ipc/dispatch/ReservedRequests.h"

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "ipc/dispatch/HandlerFrame.h"

#include <cstdint>

namespace KVR::Skeleton {

namespace {

using namespace Kestravion;

// The bookkeeping answers: 0, or 1 and the message. Unlike a method's, they carry no failure kind.
constexpr int bookkeepingDone = 0;
constexpr int bookkeepingRefused = 1;

template <typename Step>
void answerBookkeeping(Utils::BinaryWriter& reply, Step&& step)
{
    try {
        step();
    } catch (const Exception& failure) {
        reply.write(bookkeepingRefused);
        reply.write(failure.getMessage());
        return;
    }
    reply.write(bookkeepingDone);
}

// The registry takes -1 for "no object" and would let it pass; from a client it names nothing.
void refuseUnset(std::int32_t id)
{
    if (id == -1)
        throw PArgumentException::create("this", "invalid object ID");
}

} // namespace

void acquireInstance(Utils::BinaryWriter& reply, ContextImpl& context, Utils::BinaryReader& request)
{
    const std::int32_t id = request.readInt();
    answerBookkeeping(reply, [&] {
        refuseUnset(id);
        context.acquireObject(id);
    });
}

void releaseInstance(Utils::BinaryWriter& reply, ContextImpl& context, Utils::BinaryReader& request)
{
    const std::int32_t id = request.readInt();
    answerBookkeeping(reply, [&] {
        refuseUnset(id);
        context.releaseObject(id);
    });
}

void setMainLoopRunning(Utils::BinaryWriter& reply, ContextImpl& context, Utils::BinaryReader& request)
{
    const bool running = request.readBool();
    answerBookkeeping(reply, [&] { context.setRunning(running); });
}

void enableEvent(Utils::BinaryWriter& reply, ContextImpl& context, Utils::BinaryReader& request,
                 const MethodRow& row)
{
    const std::int32_t target = request.readInt();
    const bool enable = request.readBool();
    answerBookkeeping(reply, [&] {
        refuseUnset(target);
        lookup(context, row.owner, "this", target)->enableEvent(row.id, &context, enable);
    });
}

} // namespace KVR::Skeleton
