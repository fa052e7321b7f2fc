// Core::ControlGate: the control of a node or a device by one context at a time, with bounded waits.
#pragma once

#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "remote/ControlTimeout.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Kestravion::Core {

// The holder is a context; the gate neither owns it nor takes a reference. The owner ties the holder's
// life to the gate through the attach and detach hooks (a weak reference on the context), which run under
// the gate's lock when control is granted and when it ends.
//
// A request's time-out is a deadline from the request, not a wait restarted at every wake-up: a waiter
// woken while another context took control again waits only for what is left. -1 waits without limit,
// looking every 500 ms whether the subject is gone; any other negative time-out is refused.
//
// Threads: any; the lock guards the hooks' calls and the waits, the holder is also readable without it.
template <typename Holder>
class ControlGate
{
public:
    using Hook = std::function<void(Holder*)>;
    // "Is the subject removed or being removed?", asked under the gate's lock.
    using GoneTest = std::function<bool()>;

    static constexpr int noLimit = -1;
    static constexpr int goneCheckMs = 500;

    // subject names the controlled thing in the failures ("node", "device").
    ControlGate(std::string subject, Hook attach, Hook detach)
        : m_subject(std::move(subject))
        , m_attach(std::move(attach))
        , m_detach(std::move(detach))
        , m_condition(std::make_unique<Utils::Threading::Condition>(&m_lock))
    {}
    ControlGate(const ControlGate&) = delete;
    ControlGate& operator=(const ControlGate&) = delete;

    // Grants control to holder, waiting while another context has it. Throws ArgumentException
    // ("timeout") for a time-out below -1, ArgumentException (subject) when holder already has control or
    // the subject is gone, TimeoutException when the deadline passes first.
    void request(Holder* holder, int timeoutMs, const GoneTest& gone)
    {
        if (!take(holder, timeoutMs, gone))
            throw PTimeoutException::create();
    }

    // One round of a wait that a client asks in rounds: as request with a time-out of 0, except that a
    // subject another context holds is no failure but false, and no time-out is logged for it (a waiting
    // client asks ten times a second).
    bool tryRequest(Holder* holder, const GoneTest& gone) { return take(holder, 0, gone); }

    // Ends holder's control and wakes one waiting request: false when holder does not have control.
    bool release(Holder* holder)
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        if (!holder || m_holder.load() != holder)
            return false;
        endControl(holder);
        return true;
    }

    // Ends a dying holder's control without the detach hook: its weak references are already gone, and the
    // holder must not be called any more. False when it did not have control.
    bool forget(Holder* holder)
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        if (!holder || m_holder.load() != holder)
            return false;
        m_holder.store(nullptr);
        m_condition->notify(false);
        return true;
    }

    // Ends whatever control is held: the former holder, or null.
    Holder* releaseAny()
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        Holder* holder = m_holder.load();
        if (holder)
            endControl(holder);
        return holder;
    }

    // Wakes every waiting request so that it looks at once whether the subject is gone.
    void wakeAll() { m_condition->notifyAll(); }

    // A plain read: the answer may be stale by the time the caller uses it.
    Holder* holder() const { return m_holder.load(); }
    // Requests inside request() now, waiting or about to be granted; a plain read like holder().
    int waiting() const { return m_waiting.load(); }
    bool isHeldBy(const Holder* holder) const { return holder && m_holder.load() == holder; }

private:
    // Counts one request for its time inside request(), however it leaves.
    class WaitingRequest
    {
    public:
        explicit WaitingRequest(std::atomic<int>& count)
            : m_count(count)
        {
            ++m_count;
        }
        ~WaitingRequest() { --m_count; }
        WaitingRequest(const WaitingRequest&) = delete;
        WaitingRequest& operator=(const WaitingRequest&) = delete;

    private:
        std::atomic<int>& m_count;
    };

    // The body of request: false when the deadline passes while another context has control.
    bool take(Holder* holder, int timeoutMs, const GoneTest& gone)
    {
        checkControlTimeout(timeoutMs);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        if (m_holder.load() == holder)
            throw PArgumentException::create(m_subject, "context already has control over the " + m_subject);
        const WaitingRequest waiting(m_waiting);
        while (m_holder.load() != nullptr) {
            throwIfGone(gone);
            unsigned long waitMs = goneCheckMs;
            if (timeoutMs != noLimit) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0)
                    return false;
                waitMs = static_cast<unsigned long>(left.count());
            }
            m_condition->timedWait(waitMs);
        }
        throwIfGone(gone);
        m_holder.store(holder);
        if (m_attach)
            m_attach(holder);
        return true;
    }

    void throwIfGone(const GoneTest& gone) const
    {
        if (gone && gone())
            throw PArgumentException::create(m_subject, m_subject + " no longer exists");
    }

    void endControl(Holder* holder)
    {
        if (m_detach)
            m_detach(holder);
        m_holder.store(nullptr);
        m_condition->notify(false);
    }

    const std::string m_subject;
    const Hook m_attach;
    const Hook m_detach;
    Utils::Threading::Mutex m_lock;
    std::unique_ptr<Utils::Threading::Condition> m_condition; // over m_lock
    std::atomic<Holder*> m_holder{nullptr};
    std::atomic<int> m_waiting{0};
};

} // namespace Kestravion::Core
