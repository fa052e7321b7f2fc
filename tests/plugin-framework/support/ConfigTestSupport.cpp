// The out-of-line key functions of the config test plug-ins' interfaces.
#include "plugin-framework/support/CommandSource.h"
#include "plugin-framework/support/TestEnumeratorProbe.h"

namespace Kestravion::Test {

TestEnumeratorProbe::~TestEnumeratorProbe() = default;

CommandSource::CommandSource(GUID guid)
    : Core::Plugin(IMPL_TYPE_DEPTH_NODE, guid)
{}

CommandSource::~CommandSource() = default;

} // namespace Kestravion::Test
