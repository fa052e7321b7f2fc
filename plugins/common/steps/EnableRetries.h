// The three-try enable of the KV170v2 colour and audio start procedures.
#pragma once

#include <functional>

namespace Kestravion::Plugin {

// Calls enable up to three times in a row, without delay, until one call returns. A plug-in exception from a
// try other than the third is logged as the warning "enabling streaming failed: % - retrying..."; after the
// third the warning "enabling streaming failed: %" is logged, disable is called and an exception of the
// third failure's kind and message is thrown. Anything else enable throws passes on at once. Runs on the
// caller's thread.
void enableWithRetries(const std::function<void()>& enable, const std::function<void()>& disable);

} // namespace Kestravion::Plugin
