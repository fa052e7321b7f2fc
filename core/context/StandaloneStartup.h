// The standalone context's start-up and event loop, behind the public Context methods of that path.
#pragma once

#include <Kestravion/Context.h>

namespace Kestravion {
class ContextImpl;
}

namespace Kestravion::Core {

// Any application thread. Creating refuses while a standalone context is active, and fails when another
// process holds the single-instance lock for longer than the retries last; run and quit take the context
// behind the handle, which must still be the process's standalone context.
Context createStandaloneContext();
void runStandalone(ContextImpl& context);
void quitStandalone(ContextImpl& context);

} // namespace Kestravion::Core
