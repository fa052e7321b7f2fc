// The out-of-line key function of the test plug-ins' interface.
#include "plugin-framework/support/TestPluginObject.h"

namespace Kestravion::Test {

TestPluginObject::TestPluginObject(ImplType implType, GUID guid)
    : Core::Plugin(implType, guid)
{}

TestPluginObject::~TestPluginObject() = default;

} // namespace Kestravion::Test
