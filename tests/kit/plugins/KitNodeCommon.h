// What the kit's three node plug-ins share: the texts their calls are recorded with and the proxy check.
#pragma once

#include "foundation/SmartPtr.h"
#include "plugin-framework/DescriptorStore.h"
#include "plugin-framework/NodeEvent.h"
#include "plugin-framework/PluginException.h"

#include <string>

namespace Kestravion::Test {

// "path /dev/video20 store set".
inline std::string initializeText(const Core::NodeEvent* event, const Core::DescriptorStore* store)
{
    return "path " + (event ? event->devicePath : std::string()) + " store " + (store ? "set" : "null");
}

// The configuration's name, "none" for an unset one.
template <typename Configuration>
std::string nameOf(const Utils::SmartPtr<Configuration>& configuration)
{
    return configuration ? configuration->getName() : "none";
}

// The node's device proxy; streaming on a node that was not initialised is the caller's fault.
template <typename Proxy>
Proxy& requireProxy(Proxy* proxy)
{
    if (!proxy)
        throw Plugin::InvalidOperationPluginException("the node has no device proxy: not initialised");
    return *proxy;
}

} // namespace Kestravion::Test
