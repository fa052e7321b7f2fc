// The one frame every request handler runs in: a handler is a method row and the implementation operation
// it calls, and bind<id, &Impl::operation>() makes it.
#pragma once

#include <Kestravion/ExceptionFactory.h>

#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/dispatch/HandlerFrame.h"
#include "ipc/dispatch/MethodTable.h"
#include "ipc/dispatch/WireForms.h"
#include "remote/ContextImpl.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace KVR::Skeleton {

// Serves one request of a row: the reader stands after the method id.
using Handler = void (*)(Kestravion::Utils::BinaryWriter& reply, Kestravion::ContextImpl& context,
                         Kestravion::Utils::BinaryReader& request);

struct Binding
{
    std::int32_t id;
    Handler handler;
};

namespace FrameDetail {

// What an operation is: its class, result and arguments after the calling context.
template <typename Operation>
struct OperationOf;

template <typename R, typename C, typename... A>
struct OperationOf<R (C::*)(Kestravion::ContextImpl*, A...)>
{
    using Impl = C;
    using Result = R;
    using Arguments = std::tuple<std::remove_cvref_t<A>...>;
};

template <typename R, typename C, typename... A>
struct OperationOf<R (C::*)(Kestravion::ContextImpl*, A...) const>
    : OperationOf<R (C::*)(Kestravion::ContextImpl*, A...)>
{};

constexpr std::size_t argumentCount(const MethodRow& row)
{
    std::size_t count = 0;
    for (const Encoding encoding : row.arguments) {
        if (encoding != Encoding::Nothing)
            ++count;
    }
    return count;
}

template <std::int32_t id>
constexpr const MethodRow& rowOf()
{
    static_assert(findMethod(id) != nullptr, "no row has this id");
    return *findMethod(id);
}

// The row as a constant that templates take by reference.
template <std::int32_t id>
inline constexpr const MethodRow& rowAt = rowOf<id>();

template <std::int32_t id, typename Arguments, std::size_t... index>
constexpr bool argumentsFit(std::index_sequence<index...>)
{
    return (Wire::Form<rowAt<id>.arguments[index], std::tuple_element_t<index, Arguments>>::defined && ...);
}

// The arguments in request order: the braces read them left to right.
template <std::int32_t id, typename Arguments, std::size_t... index>
Arguments readArguments(Kestravion::Utils::BinaryReader& request, Kestravion::ContextImpl& context,
                        std::index_sequence<index...>)
{
    return Arguments{Wire::Form<rowAt<id>.arguments[index], std::tuple_element_t<index, Arguments>>::read(
            request, context)...};
}

template <std::int32_t id, auto operation>
void serve(Kestravion::Utils::BinaryWriter& reply, Kestravion::ContextImpl& context,
           Kestravion::Utils::BinaryReader& request)
{
    using Operation = OperationOf<decltype(operation)>;
    using Impl = typename Operation::Impl;
    using Result = typename Operation::Result;
    using Arguments = typename Operation::Arguments;
    constexpr const MethodRow& row = rowAt<id>;
    constexpr auto indexes = std::make_index_sequence<std::tuple_size_v<Arguments>>();

    answerCall(reply, [&](Kestravion::Utils::BinaryWriter& results) {
        // A target of -1 names no object; no operation runs on none.
        const std::int32_t targetID = request.readInt();
        if (targetID == -1)
            throw Kestravion::PArgumentException::create("this", "invalid object ID");
        Impl* target = lookupObject<Impl>(context, "this", targetID);
        Arguments arguments = readArguments<id, Arguments>(request, context, indexes);
        const auto call = [&](auto&... values) { return (target->*operation)(&context, values...); };
        if constexpr (std::is_void_v<Result>) {
            std::apply(call, arguments);
        } else {
            const Result result = std::apply(call, arguments);
            Wire::Form<row.result, Result>::write(results, context, result);
        }
    });
}

} // namespace FrameDetail

// The handler of row `id` calling `operation` of its implementation class. It does not compile unless
// the operation belongs to the row's class and its arguments and result are the row's encodings, so a
// binding cannot drift from its row. Overloaded operations are named through a cast to their type.
template <std::int32_t id, auto operation>
constexpr Binding bind()
{
    using Operation = FrameDetail::OperationOf<decltype(operation)>;
    using Impl = typename Operation::Impl;
    using Result = typename Operation::Result;
    using Arguments = typename Operation::Arguments;
    constexpr const MethodRow& row = FrameDetail::rowAt<id>;
    static_assert(servedByHandler(row), "the row is not served by a handler");
    static_assert(Wire::ImplClass<Impl>::defined && Wire::ImplClass<Impl>::owner == row.owner,
                  "the operation belongs to another class than the row");
    static_assert(std::tuple_size_v<Arguments> == FrameDetail::argumentCount(row),
                  "the operation takes another number of arguments than the row");
    static_assert(FrameDetail::argumentsFit<id, Arguments>(
                          std::make_index_sequence<std::tuple_size_v<Arguments>>()),
                  "an argument of the operation does not travel in the row's encoding");
    if constexpr (std::is_void_v<Result>)
        static_assert(row.result == Encoding::Nothing, "the row has a result the operation does not return");
    else
        static_assert(Wire::Form<row.result, Result>::defined,
                      "the operation's result does not travel in the row's encoding");
    return {id, &FrameDetail::serve<id, operation>};
}

} // namespace KVR::Skeleton
