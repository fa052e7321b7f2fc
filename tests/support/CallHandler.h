// An event handler of the public API that calls a function of the test, for any sender and data.
#pragma once

#include <Kestravion/EventHandler.h>

#include <functional>
#include <utility>

namespace Kestravion::Test {

template <typename C, typename D>
class CallHandler : public EventHandler<C, D>
{
public:
    explicit CallHandler(std::function<void(C, D)> call)
        : m_call(std::move(call))
    {}
    void invoke(C sender, D data) override { m_call(std::move(sender), std::move(data)); }
    bool equals(const EventHandlerBase* other) const override { return other == this; }

private:
    std::function<void(C, D)> m_call;
};

} // namespace Kestravion::Test
