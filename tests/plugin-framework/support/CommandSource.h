// The interface of the test plug-in that builds depth configurations holding commands of its own code.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/GUID.h"
#include "plugin-framework/ImplType.h"
#include "plugin-framework/Plugin.h"
#include "plugin-framework/configurations/DepthConfiguration.h"

namespace Kestravion::Test {

// Defined out of line in the config test support library, so that dynamic_cast finds it in objects built by
// the plug-in. Its kind is the depth node's.
class CommandSource : public Core::Plugin
{
public:
    static ImplType getImplType() { return IMPL_TYPE_DEPTH_NODE; }

    ~CommandSource() override;

    // A configuration with commands numbered 1 to count, each made with makeCounted. The commands note
    // "clone command <n>" and "destroy command <n>" in the LifecycleRecord.
    virtual Utils::SmartPtr<DepthConfiguration> makeConfiguration(int count) const = 0;

protected:
    explicit CommandSource(GUID guid);
};

} // namespace Kestravion::Test
