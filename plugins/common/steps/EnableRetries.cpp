// The three-try enable shared by the KV170v2 colour and audio nodes.
#include "plugins/common/steps/EnableRetries.h"

#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"

namespace Kestravion::Plugin {

// Runs enable in a loop that ends by returning on the first success or by throwing after the third
// plug-in failure; disable runs only in that last case.
void enableWithRetries(const std::function<void()>& enable, const std::function<void()>& disable)
{
    constexpr int tries = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            enable();
            return;
        } catch (const PluginException& failure) {
            if (attempt < tries) {
                Utils::writeLog(Utils::ZQ_LOG_WARNING, "enabling streaming failed: % - retrying...",
                                failure.message());
                continue;
            }
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "enabling streaming failed: %", failure.message());
            // Comes before the throw so that the caller sees the failure after the clean-up; an
            // exception from disable would reach the caller instead.
            disable();
            kv_throw(failure);
        }
    }
}

} // namespace Kestravion::Plugin
