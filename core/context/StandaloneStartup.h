// The standalone context's start-up and event loop, behind the public Context methods of that path.
#pragma once

#include <Kestravion/Context.h>

#include <chrono>
#include <functional>

namespace Kestravion {
class ContextImpl;
}

namespace Kestravion::Core {

// Any application thread. Creating refuses while a handle holds the process's standalone context, and when
// one that no handle holds has not ended within endBound: it waits for that end, since the library's own
// references (a raise under way on another thread) may outlast the program's last handle, and the end joins
// the context's threads. It fails when another process holds the single-instance lock for longer than the
// retries last. waiting, when given, runs as the wait for an end begins (tests). run and quit take the
// context behind the handle, which must still be the process's standalone context.
//
// The public create's wait for an old context's end: the bound of the quit path.
inline constexpr std::chrono::milliseconds standaloneEndBound{5000};
Context createStandaloneContext();
Context createStandaloneContext(std::chrono::milliseconds endBound, const std::function<void()>& waiting);
void runStandalone(ContextImpl& context);
void quitStandalone(ContextImpl& context);

} // namespace Kestravion::Core
