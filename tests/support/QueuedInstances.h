// A queued event instance whose firing is a test's function, and the loop Context::run drives over a list.
#pragma once

#include "events/EventInstance.h"
#include "events/PendingEventQueue.h"
#include "foundation/counting/MakeCounted.h"

#include <atomic>
#include <functional>
#include <utility>

namespace Kestravion::Test {

// Fires by calling its action; counts its destruction so that tests see who ended it.
class ActionInstance : public KVR::EventInstanceBase
{
public:
    ActionInstance(bool synchronous, std::function<void()> action, std::atomic<int>* destroyed = nullptr)
        : EventInstanceBase(synchronous)
        , m_action(std::move(action))
        , m_destroyed(destroyed)
    {}
    ~ActionInstance() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

protected:
    void fire() override { m_action(); }

private:
    std::function<void()> m_action;
    std::atomic<int>* m_destroyed;
};

inline Utils::SmartPtr<KVR::EventInstanceBase> action(bool synchronous, std::function<void()> fire,
                                                      std::atomic<int>* destroyed = nullptr)
{
    return Utils::makeCounted<ActionInstance>(synchronous, std::move(fire), destroyed);
}

// The heart of the standalone loop: executes entries until the quit marker. An exception from a handler
// leaves it as it leaves Context::run.
inline void executeUntilQuit(KVR::PendingEventQueue& queue)
{
    while (Utils::SmartPtr<KVR::EventInstanceBase> instance = queue.pop())
        instance->execute();
}

// The whole standalone loop: drop what is left, execute until the quit marker, drop what is behind it.
inline void runLoop(KVR::PendingEventQueue& queue)
{
    queue.clear();
    executeUntilQuit(queue);
    queue.clear();
}

} // namespace Kestravion::Test
