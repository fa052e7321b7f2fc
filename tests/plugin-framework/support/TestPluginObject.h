// The interface of the objects that test plug-ins make.
#pragma once

#include "foundation/counting/Refcounted.h"
#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/Plugin.h"

#include <string>

namespace Kestravion::Test {

// Defined out of line in the test support library, which the tests and the plug-ins share, so that
// dynamic_cast finds it in objects built by plug-in code. Its kind is the depth node's, as for the test
// plug-ins that PluginImplPtr creates.
class TestPluginObject : public Core::Plugin
{
public:
    static ImplType getImplType() { return IMPL_TYPE_DEPTH_NODE; }

    ~TestPluginObject() override;

    // The name of the test plug-in whose code made the object.
    virtual std::string libraryName() const = 0;
    // A new object allocated and destroyed by the plug-in's code, held with the plug-in's library.
    virtual Utils::SmartPtr<Utils::Refcounted> makeData() const = 0;

protected:
    TestPluginObject(ImplType implType, GUID guid);
};

} // namespace Kestravion::Test
