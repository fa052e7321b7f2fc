// Core::ControlGate: the control of a node or a device by one context at a time, with bounded waits.
#pragma once

#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "remote/ControlTimeout.h"
#include "remote/ExceptionFactoryPrivate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Core {

// The holder is a context; the gate neither owns it nor takes a reference. The owner ties the holder's
// life to the gate through the attach and detach hooks (a weak reference on the context), which run under
// the gate's lock when control is granted and when it ends.
//
// A request's time-out is a deadline from the request, not a wait restarted at every wake-up: a waiter
// woken while another context took control again waits only for what is left. -1 waits without limit,
// looking every 500 ms whether the subject is gone; any other negative time-out is refused.
//
// A refused request logs its TimeoutException once for the same asker and holder, whatever its time-out:
// not again while that holding lasts and the asker asks again within newWaitGap of the answer to its last
// request here. A client that waits through the server asks with a time-out of 0 ten times a second, and
// its wait would otherwise leave ten lines a second that report no fault; a later wait (a request more
// than newWaitGap after the last answer) and another holding are logged again, and so is a refusal after a
// grant of the asker, which only the end of that holding let in. The record of a refusal also ends with
// either context (forgetRefusals, forget) or with the gate.
//
// Ending control can run a step of the owner's under the gate's lock before a waiter wakes (a device gives
// back its nodes there), so that no request is granted before that step is done.
//
// Threads: any; the lock guards the hooks' calls, the waits, the steps and the refusals; the holder is also
// readable without it.
template <typename Holder>
class ControlGate
{
public:
    using Clock = std::chrono::steady_clock;
    using Hook = std::function<void(Holder*)>;
    // "Is the subject removed or being removed?", asked under the gate's lock.
    using GoneTest = std::function<bool()>;
    // The owner's step when control ends, under the gate's lock, before a waiter wakes.
    using EndStep = std::function<void()>;

    static constexpr int noLimit = -1;
    static constexpr int goneCheckMs = 500;
    // A request this long after the answer to the asker's last one begins a new wait, whose refusal is
    // logged again; a wait through the server asks every 100 ms.
    static constexpr std::chrono::milliseconds newWaitGap{250};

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
    // the subject is gone, TimeoutException when the deadline passes first (logged as timedOut says).
    void request(Holder* holder, int timeoutMs, const GoneTest& gone)
    {
        const Clock::time_point asked = Clock::now();
        if (Holder* other = take(holder, timeoutMs, gone))
            throw timedOut(holder, other, asked);
    }

    // As request, for an owner that reports the time-out itself (a device, for itself or one of its
    // nodes): null once granted, else the context that still had control at the deadline. Nothing is
    // logged for it.
    Holder* take(Holder* holder, int timeoutMs, const GoneTest& gone)
    {
        checkControlTimeout(timeoutMs);
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        if (m_holder.load() == holder)
            throw PArgumentException::create(m_subject, "context already has control over the " + m_subject);
        const WaitingRequest waiting(m_waiting);
        while (Holder* other = m_holder.load()) {
            throwIfGone(gone);
            unsigned long waitMs = goneCheckMs;
            if (timeoutMs != noLimit) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
                if (left.count() <= 0)
                    return other;
                waitMs = static_cast<unsigned long>(left.count());
            }
            m_condition->timedWait(waitMs);
        }
        throwIfGone(gone);
        m_holder.store(holder);
        if (m_attach)
            m_attach(holder);
        return nullptr;
    }

    // The TimeoutException of asker's request that arrived at asked and was refused, answered now, while
    // other had control: logged unless it repeats the asker's last refusal here (the same holding, asked
    // within newWaitGap of that refusal's answer). A grant of the asker in between follows the end of that
    // holding, which ended the record.
    TimeoutException timedOut(Holder* asker, Holder* other, Clock::time_point asked)
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        const Refusal refusal{asker, other, Clock::now()};
        const auto last = std::find_if(m_refusals.begin(), m_refusals.end(),
                                       [asker](const Refusal& earlier) { return earlier.asker == asker; });
        if (last == m_refusals.end()) {
            m_refusals.push_back(refusal);
            return PTimeoutException::create();
        }
        const bool sameWait = last->other == other && asked - last->answered <= newWaitGap;
        *last = refusal;
        return sameWait ? PTimeoutException::createAgain() : PTimeoutException::create();
    }

    // Ends every record of a refusal that names context, as the asker or as the other holder: a context that
    // goes (or a new one at its address) starts afresh.
    void forgetRefusals(Holder* context)
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        dropRefusalsOf(context);
    }

    // Ends holder's control, runs the owner's step and then wakes one waiting request: false, and no step,
    // when holder does not have control.
    bool release(Holder* holder, const EndStep& beforeWake = {})
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        if (!holder || m_holder.load() != holder)
            return false;
        if (m_detach)
            m_detach(holder);
        endControl(holder, beforeWake);
        return true;
    }

    // Ends a dying holder's control without the detach hook: its weak references are already gone, and the
    // holder must not be called any more. Its records of refusals end too. The owner's step runs as for
    // release. False, and no step, when it did not have control.
    bool forget(Holder* holder, const EndStep& beforeWake = {})
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        dropRefusalsOf(holder);
        if (!holder || m_holder.load() != holder)
            return false;
        endControl(holder, beforeWake);
        return true;
    }

    // Ends whatever control is held: the former holder, or null.
    Holder* releaseAny()
    {
        Utils::Threading::ConditionAutoLock lock(*m_condition);
        m_lock.assertHeld();
        Holder* holder = m_holder.load();
        if (holder) {
            if (m_detach)
                m_detach(holder);
            endControl(holder, {});
        }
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

    // The last refusal of an asker: who had control, and when the refusal was answered.
    struct Refusal
    {
        Holder* asker;
        Holder* other;
        Clock::time_point answered;
    };

    template <typename Which>
    void dropRefusals(Which which) KESTRAVION_REQUIRES(m_lock)
    {
        std::erase_if(m_refusals, which);
    }

    void dropRefusalsOf(Holder* context) KESTRAVION_REQUIRES(m_lock)
    {
        dropRefusals([context](const Refusal& refusal) {
            return refusal.asker == context || refusal.other == context;
        });
    }

    void throwIfGone(const GoneTest& gone) const
    {
        if (gone && gone())
            throw PArgumentException::create(m_subject, m_subject + " no longer exists");
    }

    // The holding ends, and with it the refusals it caused; the owner's step runs before the wake-up.
    void endControl(Holder* holder, const EndStep& beforeWake) KESTRAVION_REQUIRES(m_lock)
    {
        m_holder.store(nullptr);
        dropRefusals([holder](const Refusal& refusal) { return refusal.other == holder; });
        if (beforeWake)
            beforeWake();
        m_condition->notify(false);
    }

    const std::string m_subject;
    const Hook m_attach;
    const Hook m_detach;
    Utils::Threading::Mutex m_lock;
    std::unique_ptr<Utils::Threading::Condition> m_condition; // over m_lock
    std::atomic<Holder*> m_holder{nullptr};
    std::atomic<int> m_waiting{0};
    // The last refusal of each context that asked, while neither context has gone and that holding lasts.
    std::vector<Refusal> m_refusals KESTRAVION_GUARDED_BY(m_lock);
};

} // namespace Kestravion::Core
