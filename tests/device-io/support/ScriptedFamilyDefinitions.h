// The definitions of ScriptedFamily, included by the one support library that instantiates each family.
#pragma once

#include "device-io/support/ScriptedFamily.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/ThreadBase.h"

#include <map>
#include <utility>

namespace Kestravion::Test {

namespace ScriptedFamilyState {

// Everything one family shares; guarded by lock.
template <typename Operation>
struct State
{
    Utils::Threading::Mutex lock;
    // One script for each pair of kind and operation. The map orders its keys with <, so Operation
    // has to be comparable that way.
    std::map<std::pair<ImplType, Operation>, OperationScript> scripts KESTRAVION_GUARDED_BY(lock);
    std::vector<ScriptedCall<Operation>> calls KESTRAVION_GUARDED_BY(lock);
    // Only ever grows, so a serial is not handed out twice, not even after died() or clearCalls().
    int serials KESTRAVION_GUARDED_BY(lock) = 0;
    int live KESTRAVION_GUARDED_BY(lock) = 0;
};

// Each Operation type gets its own State, and so its own lock, scripts, record and counters. The
// function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
template <typename Operation>
State<Operation>& state()
{
    static State<Operation> shared;
    return shared;
}

} // namespace ScriptedFamilyState

// Replaces an earlier script for the same kind and operation; scripts under other keys stay.
template <typename Operation>
void ScriptedFamily<Operation>::set(ImplType kind, Operation operation, OperationScript script)
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    shared.scripts[{kind, operation}] = std::move(script);
}

// Hands out a copy made under the lock, so a caller can go on using its script while another
// thread calls set() or clearScripts().
template <typename Operation>
std::optional<OperationScript> ScriptedFamily<Operation>::get(ImplType kind, Operation operation)
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    const auto found = shared.scripts.find({kind, operation});
    if (found == shared.scripts.end())
        return std::nullopt;
    return found->second;
}

// Leaves the recorded calls and both counters as they are.
template <typename Operation>
void ScriptedFamily<Operation>::clearScripts()
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    shared.scripts.clear();
}

// Has to run on the thread that performs the operation, because the thread id is taken here. The
// record's order is the order in which callers got the lock.
template <typename Operation>
void ScriptedFamily<Operation>::note(ImplType kind, int serial, Operation operation, std::string arguments)
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    shared.calls.push_back({kind, serial, operation, Utils::Threading::ThreadBase::getCurrentThreadId(),
                            std::move(arguments)});
}

template <typename Operation>
std::vector<ScriptedCall<Operation>> ScriptedFamily<Operation>::calls()
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    return shared.calls;
}

// Filters the snapshot that calls() returns, so the lock is already free during the loop, and
// moving elements out empties only the copy, not the shared record.
template <typename Operation>
std::vector<ScriptedCall<Operation>> ScriptedFamily<Operation>::calls(Operation operation)
{
    std::vector<Call> selected;
    for (Call& call : calls()) {
        if (call.operation == operation)
            selected.push_back(std::move(call));
    }
    return selected;
}

// Narrows the selection by operation further, keeping the recorded order.
template <typename Operation>
std::vector<ScriptedCall<Operation>> ScriptedFamily<Operation>::calls(ImplType kind, Operation operation)
{
    std::vector<Call> selected;
    for (Call& call : calls(operation)) {
        if (call.kind == kind)
            selected.push_back(std::move(call));
    }
    return selected;
}

template <typename Operation>
void ScriptedFamily<Operation>::clearCalls()
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    shared.calls.clear();
}

// Counts a new object as live and returns its serial, starting at 1. After two births, one died()
// and a third birth, the serial is 3 while live() gives 2.
template <typename Operation>
int ScriptedFamily<Operation>::born()
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    ++shared.live;
    return ++shared.serials;
}

// Must be paired with one earlier born(), or live() no longer matches the objects that exist.
template <typename Operation>
void ScriptedFamily<Operation>::died()
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    --shared.live;
}

template <typename Operation>
int ScriptedFamily<Operation>::live()
{
    auto& shared = ScriptedFamilyState::state<Operation>();
    Utils::Threading::AutoLock lock(shared.lock);
    return shared.live;
}

} // namespace Kestravion::Test
