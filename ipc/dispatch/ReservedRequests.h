// The bookkeeping requests the dispatcher serves itself: acquire, release, set main loop running and the
// event-enable requests.
#pragma once

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/ContextImpl.h"

namespace KVR::Skeleton {

// Each reads its request after the id from `request` and writes the status 0, or the status 1 and the
// message of the public exception its step raised; the connection stays open either way. An instance or
// target id of -1 is answered like an id the client never received: nothing is reached through it. A
// request cut short raises Utils::UIOException, which ends the connection. Run on the connection's
// request thread.
void acquireInstance(Kestravion::Utils::BinaryWriter& reply, Kestravion::ContextImpl& context,
                     Kestravion::Utils::BinaryReader& request);
void releaseInstance(Kestravion::Utils::BinaryWriter& reply, Kestravion::ContextImpl& context,
                     Kestravion::Utils::BinaryReader& request);
void setMainLoopRunning(Kestravion::Utils::BinaryWriter& reply, Kestravion::ContextImpl& context,
                        Kestravion::Utils::BinaryReader& request);
// The event of the row's id on the target, which must be of the row's class, for the calling context.
void enableEvent(Kestravion::Utils::BinaryWriter& reply, Kestravion::ContextImpl& context,
                 Kestravion::Utils::BinaryReader& request, const MethodRow& row);

} // namespace KVR::Skeleton
