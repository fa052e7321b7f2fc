// The out-of-line key functions of the config test plug-ins' interfaces.
#include "config/support/CommandSource.h"
#include "config/support/TestEnumeratorProbe.h"

namespace Kestravion::Test {

TestEnumeratorProbe::~TestEnumeratorProbe() = default;

CommandSource::CommandSource(GUID guid)
    : Core::Plugin(IMPL_TYPE_DEPTH_NODE, guid)
{}

CommandSource::~CommandSource() = default;

} // namespace Kestravion::Test
