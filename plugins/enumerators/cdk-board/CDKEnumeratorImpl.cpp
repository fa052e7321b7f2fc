// The CDK board enumerator: node events of USB devices whose descriptor carries the board flag, and the
// plug-in's exports.
#include "plugins/enumerators/cdk-board/CDKEnumeratorImpl.h"

#include "plugin-framework/PluginExport.h"
#include "plugins/common/udev/LibudevDeviceView.h"
#include "plugins/common/udev/UdevNodeEvents.h"

#include <cstring>

namespace Kestravion::Plugin {
CDKEnumeratorImpl::CDKEnumeratorImpl()
    : UdevEnumeratorBase(cdkEnumeratorGUID)
{}

void CDKEnumeratorImpl::initialize(EventQueue* queue, Core::DescriptorStore* store)
{
    EnumeratorInterface::initialize(queue, store);
    setUpUdev({"usb"}, {"usb"});
}

const char* CDKEnumeratorImpl::deviceKey(udev_device* device) const
{
    return udev_device_get_syspath(device);
}

bool CDKEnumeratorImpl::acceptsAdd(udev_device* device) const
{
    const char* subsystem = udev_device_get_subsystem(device);
    return subsystem && std::strcmp(subsystem, "usb") == 0;
}

std::unique_ptr<Core::NodeEvent> CDKEnumeratorImpl::buildEvent(udev_device* device)
{
    const LibudevDeviceView view(device);
    return boardNodeEvent(view, this, [this](Core::NodeEvent& event) {
        if (!selectNodeDescriptor(&event, Core::PROFILE_DISCOVERY) || !(getNodeFlags() & cdkBoardNodeFlag))
            return false;
        fillEvent(&event);
        return true;
    });
}

bool CDKEnumeratorImpl::removedWith(const Core::NodeEvent& known, const std::string& key) const
{
    // The parent path alone would keep a board of maxParentLevel 2, whose parent path is empty, for ever.
    return UdevEnumeratorBase::removedWith(known, key) || known.devicePath == key;
}

} // namespace Kestravion::Plugin

KESTRAVION_PLUGIN(Kestravion::Plugin::CDKEnumeratorImpl, Kestravion::Plugin::cdkEnumeratorGUID,
                  Kestravion::IMPL_TYPE_ENUMERATOR)
