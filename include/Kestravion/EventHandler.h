// The event handler family: EventHandlerBase, EventHandler<C, D>, GenericMethodHandler and its subclasses.
#pragma once

#include <utility>

namespace Kestravion {

// A handler stands for one member function of one object of the program. Handlers are compared by what
// they stand for, not by address: the program disconnects with a new handler equal to the connected one.
// The handler never owns its object.
class EventHandlerBase
{
public:
    virtual ~EventHandlerBase();
    // Whether other stands for the same target: same handler class (or one derived from this one's), same
    // object, same member function. False for null.
    virtual bool equals(const EventHandlerBase* other) const = 0;

    bool operator==(const EventHandlerBase& other) const;
    bool operator!=(const EventHandlerBase& other) const;
};

// What Event<C, D>::connect and disconnect take. Sender and record arrive by value: each handler gets
// copies of its own.
template <typename C, typename D>
class EventHandler : public EventHandlerBase
{
public:
    virtual void invoke(C sender, D data) = 0;
};

// Equality over an object and a member function of any type F; invoke() is left to the subclasses that
// know how to call F.
template <typename C, typename D, typename T, typename F>
class GenericMethodHandler : public EventHandler<C, D>
{
public:
    GenericMethodHandler(T* handlerObject, F handlerMethod)
        : object(handlerObject)
        , method(handlerMethod)
    {}

    bool equals(const EventHandlerBase* other) const override
    {
        const auto* same = dynamic_cast<const GenericMethodHandler*>(other);
        return same && same->object == object && same->method == method;
    }

protected:
    T* object;
    F method;
};

// Calls object->method(sender, data).
template <typename C, typename D, typename T>
class MethodHandler : public GenericMethodHandler<C, D, T, void (T::*)(C, D)>
{
public:
    using Method = void (T::*)(C, D);
    using GenericMethodHandler<C, D, T, Method>::GenericMethodHandler;

    // sender and data are this call's own copies: moved on, they reach the method without a reference
    // operation, which in a client process would be a request pair each.
    void invoke(C sender, D data) override
    {
        (this->object->*this->method)(std::move(sender), std::move(data));
    }
};

// Calls object->method(sender, data.*field): for the events whose record holds a single handle H, the
// member function takes that handle instead of the record (the nested MethodHandler of those events).
template <typename C, typename D, typename H, H D::*field, typename T>
class HandleMethodHandler : public GenericMethodHandler<C, D, T, void (T::*)(C, H)>
{
public:
    using GenericMethodHandler<C, D, T, void (T::*)(C, H)>::GenericMethodHandler;

    void invoke(C sender, D data) override
    {
        (this->object->*this->method)(std::move(sender), std::move(data.*field));
    }
};

} // namespace Kestravion
