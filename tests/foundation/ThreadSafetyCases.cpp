// Small programs that clang's lock analysis must accept or refuse, one per CASE_ macro; compiled by CTest.
#include "foundation/counting/Immortal.h"
#include "foundation/threads/Condition.h"
#include "foundation/threads/Mutex.h"
#include "foundation/threads/RecursiveMutex.h"

namespace Kestravion::Utils::Threading {

// Pairs data with the locks that guard it, so that clang can check at compile time which accesses
// hold the right one. The CASE_ macro picks one body for run(); without one the build stops at
// #error. Each body takes a guard, or none, and then touches a guarded value, so the accepted and
// refused programs differ by little more than the lock. Nothing here has to be executed: the
// compiler's verdict is the result.
struct Guarded
{
    Mutex mutex;
    RecursiveMutex recursiveMutex;
    Condition condition{&recursiveMutex};
    int value KESTRAVION_GUARDED_BY(mutex) = 0;
    int recursiveValue KESTRAVION_GUARDED_BY(recursiveMutex) = 0;

    void bump() KESTRAVION_REQUIRES(mutex) { ++value; }
};

// A process-wide lock, handed to the guard through Immortal's conversion.
Immortal<Mutex> immortalLock;
// The guard expression names the mutex inside immortalLock, so the analysis must match a guard
// built from immortalLock itself with immortalLock.get().
int immortalValue KESTRAVION_GUARDED_BY(immortalLock.get()) = 0;

int run([[maybe_unused]] Guarded& guarded)
{
#if defined(CASE_READ_WITHOUT_LOCK)
    return guarded.value;
#elif defined(CASE_READ_UNDER_AUTOLOCK)
    AutoLock lock(guarded.mutex);
    return guarded.value;
#elif defined(CASE_READ_AFTER_GUARD_ENDS)
    {
        AutoLock lock(guarded.mutex);
    }
    return guarded.value;
#elif defined(CASE_READ_UNDER_OTHER_LOCK)
    RecursiveAutoLock lock(guarded.recursiveMutex);
    return guarded.value;
#elif defined(CASE_READ_UNDER_RECURSIVE_AUTOLOCK)
    RecursiveAutoLock lock(guarded.recursiveMutex);
    return guarded.recursiveValue;
#elif defined(CASE_CALL_WITHOUT_REQUIRED_LOCK)
    guarded.bump();
    return 0;
#elif defined(CASE_CALL_WITH_REQUIRED_LOCK)
    AutoLock lock(guarded.mutex);
    guarded.bump();
    return guarded.value;
#elif defined(CASE_WRITE_UNDER_IMMORTAL_LOCK)
    AutoLock lock(immortalLock);
    return ++immortalValue;
#elif defined(CASE_WRITE_WITHOUT_IMMORTAL_LOCK)
    return ++immortalValue;
#elif defined(CASE_READ_UNDER_CONDITION_LOCK)
    ConditionAutoLock lock(guarded.condition);
    // This call is the only difference from the unasserted case below; it names recursiveMutex,
    // the lock that recursiveValue is declared with.
    guarded.recursiveMutex.assertHeld();
    return guarded.recursiveValue;
#elif defined(CASE_READ_UNDER_CONDITION_LOCK_UNASSERTED)
    ConditionAutoLock lock(guarded.condition);
    return guarded.recursiveValue;
#else
#error "no case selected"
#endif
}

} // namespace Kestravion::Utils::Threading
