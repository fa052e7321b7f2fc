// Placeholder of the public method frame, in-process path only, until the shared frame lands.
#pragma once

#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>
#include <Kestravion/String.h>
#include <Kestravion/Vector.h>

#include "ipc/dispatch/MethodTable.h"
#include "remote/HandleAccess.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace KVR::Stub {

namespace Placeholder {
template <typename T>
const T& toOperation(const T& value)
{
    return value;
}
inline std::string toOperation(const KVR::String& value)
{
    return KVR::toStdString(value);
}
template <typename T>
std::vector<T> toOperation(const KVR::Vector<T>& value)
{
    return value.unmarshal();
}
template <typename Result, typename Value>
Result toPublic(Value&& value)
{
    if constexpr (std::is_same_v<Result, KVR::Vector<KVR::String>>) {
        Result result;
        for (auto& item : value)
            result.push_back(KVR::String(item));
        return result;
    } else {
        return Result(std::forward<Value>(value));
    }
}
template <typename>
struct OwnerOf;
template <typename R, typename C, typename... A>
struct OwnerOf<R (C::*)(A...)>
{
    using type = C;
};
} // namespace Placeholder

template <typename Result, std::int32_t id, auto operation, typename Self, typename... Args>
Result call(const Handle<Self>& target, const Args&... args)
{
    using Owner = typename Placeholder::OwnerOf<decltype(operation)>::type;
    InstanceBase* instance = HandleAccess::instance(target);
    if (!instance) {
        const std::string name = Self::type().name();
        throw Kestravion::PInvalidOperationException::create(name.substr(name.rfind('.') + 1) +
                                                             " handle is unset");
    }
    Kestravion::ContextImpl* caller = Kestravion::ContextImpl::getStandalone();
    if (!caller)
        throw Kestravion::PTransportException::create("remote path not available");
    auto* object = dynamic_cast<Owner*>(instance);
    if constexpr (std::is_void_v<Result>)
        (object->*operation)(caller, Placeholder::toOperation(args)...);
    else
        return Placeholder::toPublic<Result>((object->*operation)(caller, Placeholder::toOperation(args)...));
}

} // namespace KVR::Stub
