// The counted object reference under every public handle class, for the thirteen classes.
#include <Kestravion/Handle.h>

#include "foundation/messages/ZQLogger.h"
#include "remote/Client.h"
#include "remote/HandleAccess.h"
#include "remote/Instance.h"

#include <exception>
#include <utility>

namespace KVR {

namespace {

// Giving a reference back never raises out of a destructor or an assignment; a refusal by the server is
// logged.
void giveBack(InstanceBase* instance) noexcept
{
    try {
        instance->giveHandleReference();
    } catch (const std::exception& failure) {
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "giving back a reference failed: %",
                                    failure.what());
    } catch (...) {
        Kestravion::Utils::writeLog(Kestravion::Utils::ZQ_LOG_WARNING, "giving back a reference failed");
    }
}

} // namespace

template <typename Self>
Handle<Self>::Handle()
    : instance(nullptr)
{}

template <typename Self>
Handle<Self>::Handle(void* object)
    : instance(static_cast<InstanceBase*>(object))
{
    if (instance)
        instance->takeHandleReference();
}

template <typename Self>
Handle<Self>::Handle(const Handle& other)
    : Handle(static_cast<void*>(other.instance))
{}

template <typename Self>
Handle<Self>& Handle<Self>::operator=(const Handle& other)
{
    // The new reference first: assigning a handle to itself, or from a handle that only the old reference
    // keeps alive, stays safe; a failed acquire leaves this handle as it was.
    InstanceBase* incoming = other.instance;
    if (incoming)
        incoming->takeHandleReference();
    if (InstanceBase* old = std::exchange(instance, incoming))
        giveBack(old);
    return *this;
}

template <typename Self>
Handle<Self>::Handle(Handle&& other) noexcept
    : instance(std::exchange(other.instance, nullptr))
{}

template <typename Self>
Handle<Self>& Handle<Self>::operator=(Handle&& other) noexcept
{
    // Taken out of other first: moving a handle into itself finds nothing to give back and stays as it was.
    InstanceBase* incoming = std::exchange(other.instance, nullptr);
    if (InstanceBase* old = std::exchange(instance, incoming))
        giveBack(old);
    return *this;
}

template <typename Self>
Handle<Self>::~Handle()
{
    if (instance)
        giveBack(instance);
}

template <typename Self>
void Handle<Self>::unset()
{
    if (InstanceBase* old = std::exchange(instance, nullptr))
        giveBack(old);
}

template <typename Self>
void Handle<Self>::incref()
{
    if (instance)
        instance->takeHandleReference();
}

template <typename Self>
void Handle<Self>::decref()
{
    if (instance)
        instance->giveHandleReference();
}

template <typename Self>
Kestravion::Type Handle<Self>::getType() const
{
    if (!instance)
        return Kestravion::Type();
    if (Kestravion::ContextImpl::getStandalone()) {
        // A proxy left from before the standalone context existed has no implementation class.
        const auto* object = dynamic_cast<const Implementation<Self>*>(instance);
        return object ? object->getType() : Kestravion::Type();
    }
    return instance->getType();
}

template <typename Self>
Kestravion::Context Handle<Self>::getContext() const
{
    if (Kestravion::ContextImpl::getStandalone()) {
        // A context whose end is under way (its last reference given back on another thread) has no
        // context to give: a handle made on it would count it back to life.
        Kestravion::ContextImpl* const held = Kestravion::ContextImpl::holdStandalone();
        if (!held)
            return Kestravion::Context();
        Kestravion::Context context(static_cast<void*>(static_cast<InstanceBase*>(held)));
        held->decref();
        return context;
    }
    Client* client = instance ? instance->getClient() : nullptr;
    // A closed connection has no context left: its Context proxy went with the last Context handle, and a
    // new one could never acquire a reference.
    if (!client || client->getContextID() < 0 || !client->isConnected())
        return Kestravion::Context();
    // Held while the handle is made, so that the last Context handle going on another thread cannot
    // destroy the proxy in between; once that has begun there is no context to give.
    struct Hold
    {
        Instance* const proxy;
        ~Hold()
        {
            if (proxy)
                proxy->releaseLocal();
        }
    } hold{client->holdContextInstance()};
    if (!hold.proxy)
        return Kestravion::Context();
    return Kestravion::Context(static_cast<void*>(static_cast<InstanceBase*>(hold.proxy)));
}

template class Handle<Kestravion::Interface>;
template class Handle<Kestravion::Node>;
template class Handle<Kestravion::AudioNode>;
template class Handle<Kestravion::ColorNode>;
template class Handle<Kestravion::DepthNode>;
template class Handle<Kestravion::UnsupportedNode>;
template class Handle<Kestravion::Context>;
template class Handle<Kestravion::Device>;
template class Handle<Kestravion::Depth::SampleData>;
template class Handle<Kestravion::Depth::IMUData>;
template class Handle<Kestravion::Depth::ButtonEventData>;
template class Handle<Kestravion::Color::SampleData>;
template class Handle<Kestravion::Audio::SampleData>;

} // namespace KVR
