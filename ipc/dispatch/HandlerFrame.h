// The frame every server-side request handler runs in: target lookups by class, and the answer of a failed
// call.
#pragma once

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/MethodTable.h"
#include "remote/ContextImpl.h"
#include "remote/ReplyStatus.h"

#include <cstdint>
#include <exception>
#include <new>
#include <vector>

namespace KVR::Skeleton {

// The object a connection's registry holds under an id, if it is of the row class's kind: null for -1;
// ArgumentException (parameterName, "invalid object ID") for an id the client holds no reference on, and
// (parameterName, "type mismatch") for an object of another class. Node accepts every kind of node,
// Interface every object. The registry's reference keeps the object alive; none is taken here.
Kestravion::InterfaceImpl* lookup(Kestravion::ContextImpl& context, MethodClass owner,
                                  const char* parameterName, std::int32_t id);

// The same, typed: the object as T (an implementation class), with one cast. Null for -1, which object
// arguments pass on; the frame refuses a target of -1 itself.
template <typename T>
T* lookupObject(Kestravion::ContextImpl& context, const char* parameterName, std::int32_t id)
{
    Kestravion::InterfaceImpl* object = context.getObject(parameterName, id);
    if (!object)
        return nullptr;
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        throw Kestravion::PArgumentException::create(parameterName, "type mismatch");
    return typed;
}

// Runs one call and writes its reply: the success status -1 and what `call` writes, or the failure the
// call raised. Every public exception is answered with its own status and fields (also a kind the method
// does not list, so that a plug-in's failure never ends the connection) and std::bad_alloc with its bare
// status. Utils::UException, a request cut short above all, is not answered: it ends the connection.
template <typename Call>
void answerCall(Kestravion::Utils::BinaryWriter& reply, Call&& call);

// Writes the failure of a public exception; what answerCall() does in its catch clause.
void writeFailure(Kestravion::Utils::BinaryWriter& reply, const Kestravion::Exception& failure);
void writeOutOfMemory(Kestravion::Utils::BinaryWriter& reply);
// An exception outside the public family: logged at ERROR (it is a fault of the server), and answered as
// InvalidOperation with its text.
void writeForeignFailure(Kestravion::Utils::BinaryWriter& reply, const std::exception& failure);

template <typename Call>
void answerCall(Kestravion::Utils::BinaryWriter& reply, Call&& call)
{
    // A failure after some results were written must not leave them in front of its status.
    Kestravion::Utils::BinaryWriter results;
    try {
        results.write(static_cast<int>(ReplyStatus::Success));
        call(results);
    } catch (const Kestravion::Exception& failure) {
        writeFailure(reply, failure);
        return;
    } catch (const std::bad_alloc&) {
        writeOutOfMemory(reply);
        return;
    } catch (const Kestravion::Utils::UException&) {
        throw;
    } catch (const std::exception& failure) {
        writeForeignFailure(reply, failure);
        return;
    }
    const Kestravion::Utils::ByteArray bytes = results.toByteArray();
    reply.write(bytes.data(), bytes.size());
}

} // namespace KVR::Skeleton
