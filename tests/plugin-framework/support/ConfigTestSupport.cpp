// The out-of-line key function of the config test plug-ins' interface.
#include "plugin-framework/support/CommandSource.h"

namespace Kestravion::Test {

CommandSource::CommandSource(GUID guid)
    : Core::Plugin(IMPL_TYPE_DEPTH_NODE, guid)
{}

CommandSource::~CommandSource() = default;

} // namespace Kestravion::Test
