// Attributes that let clang check at compile time which lock guards which data; empty for other compilers.
#pragma once

// Clang's -Wthread-safety proves that guarded members are only touched with their mutex held. Other
// compilers ignore the attributes, so each macro expands to nothing there.
#if defined(__clang__)
#define KESTRAVION_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KESTRAVION_THREAD_ANNOTATION(x)
#endif

// A class whose objects are locks.
#define KESTRAVION_CAPABILITY(name) KESTRAVION_THREAD_ANNOTATION(capability(name))
// A class whose objects hold a lock for their own lifetime.
#define KESTRAVION_SCOPED_CAPABILITY KESTRAVION_THREAD_ANNOTATION(scoped_lockable)

// A member read or written only with the lock held; the pointer form guards what the pointer points to.
#define KESTRAVION_GUARDED_BY(lock) KESTRAVION_THREAD_ANNOTATION(guarded_by(lock))
#define KESTRAVION_PT_GUARDED_BY(lock) KESTRAVION_THREAD_ANNOTATION(pt_guarded_by(lock))

// A function that takes or gives up the locks (its own object when none is named).
#define KESTRAVION_ACQUIRE(...) KESTRAVION_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define KESTRAVION_RELEASE(...) KESTRAVION_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// A function its caller must call with the locks held, or without them.
#define KESTRAVION_REQUIRES(...) KESTRAVION_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define KESTRAVION_EXCLUDES(...) KESTRAVION_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// A function that returns with the lock held when the analysis cannot see where it was taken.
#define KESTRAVION_ASSERT_CAPABILITY(lock) KESTRAVION_THREAD_ANNOTATION(assert_capability(lock))
// A function that returns the lock it names, so callers can guard with it.
#define KESTRAVION_RETURN_CAPABILITY(lock) KESTRAVION_THREAD_ANNOTATION(lock_returned(lock))
// One function whose correct locking the analysis cannot follow; say why beside each use.
#define KESTRAVION_NO_THREAD_SAFETY_ANALYSIS KESTRAVION_THREAD_ANNOTATION(no_thread_safety_analysis)
