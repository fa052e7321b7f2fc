// The steps the node servers share: binding and releasing the node plug-in, raising a property change, and
// raising a sample's two events to one context.
#pragma once

#include "core/context/ContextServer.h"
#include "core/nodes/NodeServer.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginImplPtr.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "remote/ExceptionFactoryPrivate.h"

namespace Kestravion::Core {

// The plug-in the node's descriptor names, of interface T; InitializationException "Failed to instantiate %
// class" when none comes back.
template <typename T>
PluginImplPtr<T> createNodePlugin(const DescriptorStore& store)
{
    const GUID guid = store.getNodeImplGUID();
    PluginImplPtr<T> plugin(guid);
    if (!plugin)
        throw PInitializationException::create(Utils::Format("Failed to instantiate % class") %
                                               GUID_toString(guid));
    return plugin;
}

// Disposes of a bound plug-in and drops it with its manager reference. A plug-in that fails its dispose
// (a camera that is gone) is logged and dropped all the same.
template <typename T>
void releaseNodePlugin(PluginImplPtr<T>& plugin)
{
    if (plugin) {
        try {
            plugin->dispose();
        } catch (const std::exception& failure) {
            Utils::writeLog(Utils::ZQ_LOG_ERROR, "cannot dispose of the node plug-in %: %",
                            GUID_toString(plugin->getGUID()), failure.what());
        }
    }
    plugin = {};
}

// PropertyChanged of property on sender (of class type), to one context or, without one, to every context
// that enabled it. Never throws: a failure is logged as a WARNING in the name of who.
inline void raiseNodePropertyChanged(InterfaceImpl& sender, const Type& type, const char* property,
                                     ContextServer* onlyTo, const char* who)
{
    try {
        const Interface::PropertyChangedData data{type.getProperty(property)};
        if (onlyTo)
            KVR::raiseEventTo<Interface::PropertyChangedEvent>(sender, onlyTo, data, false);
        else
            KVR::raiseEvent<Interface::PropertyChangedEvent>(sender, data, false);
    } catch (const std::exception& failure) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "%: PropertyChanged of %: %", who, property, failure.what());
    }
}

// Whether a raise of EventClass by node would reach context (the context runs its loop and enabled the
// event), so that what only that event carries is worth making.
template <typename EventClass, typename Node>
bool raiseReaches(Node& node, ContextServer* context)
{
    return context->isRunning() &&
           static_cast<InterfaceImpl&>(node).isEventEnabled(EventClass::eventID, context);
}

// Completes data with the context's dropped counts (-1 without an entry) and raises NewSampleReceived with
// it, then NewSampleReceived2 with a new SampleObject of the same values (and of extras, when the object
// carries more), both synchronous; the object is made only for a context that the second event reaches.
// Events: the node kind's event family (ColorNodeEvents, AudioNodeEvents, DepthNodeEvents).
template <typename Events, typename SampleObject, typename Node, typename... Extras>
void raiseSampleEvents(Node& node, ContextServer* context, typename Events::NewSampleReceivedData& data,
                       Extras&&... extras)
{
    int cumulative = -1;
    int last = -1;
    node.getDroppedSampleCounts(context, &cumulative, &last);
    data.droppedSampleCount = last;
    data.cumulativeDroppedSampleCount = cumulative;
    KVR::raiseEventTo<typename Events::NewSampleReceivedEvent>(node, context, data, true);
    if (!raiseReaches<typename Events::NewSampleReceived2Event>(node, context))
        return;
    const auto sample = Utils::makeCounted<SampleObject>(data, std::forward<Extras>(extras)...);
    KVR::raiseEventTo<typename Events::NewSampleReceived2Event>(
            node, context, KVR::recordOf<typename Events::NewSampleReceived2Event>(sample.get()), true);
}

} // namespace Kestravion::Core
