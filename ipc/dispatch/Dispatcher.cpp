// The request dispatcher: one table row per id decides who answers.
#include "ipc/dispatch/Dispatcher.h"

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/MethodTable.h"
#include "ipc/dispatch/OperationBindings.h"
#include "ipc/dispatch/ReservedRequests.h"

namespace KVR {

Kestravion::Utils::ByteArray dispatchRequest(Kestravion::ContextImpl* context,
                                             const Kestravion::Utils::ByteArray& request)
{
    Kestravion::Utils::BinaryReader reader(request.data(), request.size());
    Kestravion::Utils::BinaryWriter reply;
    const MethodRow* row = findMethod(reader.readInt());
    if (!row)
        return reply.toByteArray();
    switch (row->servedBy) {
    case ServedBy::Reserved:
        if (row->id == methodID(MethodClass::Reserved, "acquire"))
            Skeleton::acquireInstance(reply, *context, reader);
        else if (row->id == methodID(MethodClass::Reserved, "release"))
            Skeleton::releaseInstance(reply, *context, reader);
        else
            Skeleton::setMainLoopRunning(reply, *context, reader);
        break;
    case ServedBy::EventEnable:
        Skeleton::enableEvent(reply, *context, reader, *row);
        break;
    case ServedBy::Handler:
    case ServedBy::Dispatcher:
        // Every such row has its binding (checked where the bindings are listed).
        Skeleton::findHandler(row->id)(reply, *context, reader);
        break;
    }
    return reply.toByteArray();
}

} // namespace KVR
