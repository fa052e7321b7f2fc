// The binding of every served method row to its implementation operation. The table is sorted once at
// compile time and checked against the method table there: each served row has exactly one binding.
#include "ipc/dispatch/OperationBindings.h"

#include "remote/ContextImpl.h"
#include "remote/DeviceImpl.h"
#include "remote/NodeImpl.h"
#include "remote/SampleDataImpl.h"

#include <algorithm>
#include <array>

namespace KVR::Skeleton {

namespace {

using namespace Kestravion;

// One row by class and name, its operation of the same name.
#define KESTRAVION_BIND(Class, Impl, name) bind<methodID(MethodClass::Class, #name), &Impl::name>()
// An overloaded name: the row by its declared argument types, the operation by its type.
#define KESTRAVION_BIND_OVERLOAD(Class, Impl, name, signature, Type)                                         \
    bind<methodID(MethodClass::Class, #name, signature), static_cast<Type>(&Impl::name)>()
// The getter, setter and read-only query of one property of the node classes' lists.
#define KESTRAVION_BIND_PROPERTY(Class, Impl, Name, name)                                                    \
    bind<methodID(MethodClass::Class, "get" #Name), &Impl::get##Name>(),                                     \
            bind<methodID(MethodClass::Class, "set" #Name), &Impl::set##Name>(),                             \
            bind<methodID(MethodClass::Class, #name "IsReadOnly"), &Impl::name##IsReadOnly>(),
#define KESTRAVION_BIND_DEPTH_PROPERTY(Name, name, Type)                                                     \
    KESTRAVION_BIND_PROPERTY(DepthNode, DepthNodeImpl, Name, name)
#define KESTRAVION_BIND_COLOR_PROPERTY(Name, name, Type)                                                     \
    KESTRAVION_BIND_PROPERTY(ColorNode, ColorNodeImpl, Name, name)
#define KESTRAVION_BIND_AUDIO_PROPERTY(Name, name, Type)                                                     \
    KESTRAVION_BIND_PROPERTY(AudioNode, AudioNodeImpl, Name, name)

using DeviceControl = void (ContextImpl::*)(ContextImpl*, DeviceImpl*);
using DeviceControlWithin = void (ContextImpl::*)(ContextImpl*, DeviceImpl*, std::int32_t);
using NodeControl = void (ContextImpl::*)(ContextImpl*, NodeImpl*);
using NodeControlWithin = void (ContextImpl::*)(ContextImpl*, NodeImpl*, std::int32_t);

// clang-format off
constexpr Binding unsortedBindings[] = {
    KESTRAVION_BIND(Context, ContextImpl, getServerVersion),
    bind<methodID(MethodClass::Context, "_p_getDevices"), &ContextImpl::getDevices>(),
    bind<methodID(MethodClass::Context, "_p_getRegisteredNodes"), &ContextImpl::getRegisteredNodes>(),
    KESTRAVION_BIND(Context, ContextImpl, registerNode),
    KESTRAVION_BIND(Context, ContextImpl, unregisterNode),
    KESTRAVION_BIND(Context, ContextImpl, startNodes),
    KESTRAVION_BIND(Context, ContextImpl, stopNodes),
    KESTRAVION_BIND_OVERLOAD(Context, ContextImpl, requestControl, "Device", DeviceControl),
    KESTRAVION_BIND_OVERLOAD(Context, ContextImpl, requestControl, "Device, int", DeviceControlWithin),
    KESTRAVION_BIND_OVERLOAD(Context, ContextImpl, requestControl, "Node", NodeControl),
    KESTRAVION_BIND_OVERLOAD(Context, ContextImpl, requestControl, "Node, int", NodeControlWithin),
    KESTRAVION_BIND_OVERLOAD(Context, ContextImpl, releaseControl, "Device", DeviceControl),
    KESTRAVION_BIND_OVERLOAD(Context, ContextImpl, releaseControl, "Node", NodeControl),

    KESTRAVION_BIND(Device, DeviceImpl, getCapabilities),
    KESTRAVION_BIND(Device, DeviceImpl, getModel),
    KESTRAVION_BIND(Device, DeviceImpl, getOverheated),
    KESTRAVION_BIND(Device, DeviceImpl, getOverheating),
    KESTRAVION_BIND(Device, DeviceImpl, getStereoCameraParameters),
    KESTRAVION_BIND(Device, DeviceImpl, getTofControllerVersion),
    KESTRAVION_BIND(Device, DeviceImpl, getUsbBackendVersion),
    KESTRAVION_BIND(Device, DeviceImpl, _p_getNodes),
    KESTRAVION_BIND(Device, DeviceImpl, _p_getSerialNumber),

    KESTRAVION_BIND(Node, NodeImpl, getMediaInterface),
    KESTRAVION_BIND(Node, NodeImpl, getPID),
    KESTRAVION_BIND(Node, NodeImpl, getRevision),
    KESTRAVION_BIND(Node, NodeImpl, getVID),
    KESTRAVION_BIND(Node, NodeImpl, _p_getSerialNumber),

    KESTRAVION_DEPTH_NODE_OUTPUTS(KESTRAVION_BIND_DEPTH_PROPERTY)
    KESTRAVION_DEPTH_NODE_SETTINGS(KESTRAVION_BIND_DEPTH_PROPERTY)
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, getConfiguration),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, setConfiguration),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, configurationIsReadOnly),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, setConfigurationByName),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, getImuFwVersion),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, getPrvNumber),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, getRange),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, _p_getConfigurationList),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, _p_getConfigurationName),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, _p_getConfigurations),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, _p_getImuLedsColor),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, _p_setImuLedsColor),
    KESTRAVION_BIND(DepthNode, DepthNodeImpl, imuLedsColorIsReadOnly),

    KESTRAVION_COLOR_NODE_OUTPUTS(KESTRAVION_BIND_COLOR_PROPERTY)
    KESTRAVION_COLOR_NODE_CONTROLS(KESTRAVION_BIND_COLOR_PROPERTY)
    KESTRAVION_BIND(ColorNode, ColorNodeImpl, getConfiguration),
    KESTRAVION_BIND(ColorNode, ColorNodeImpl, setConfiguration),
    KESTRAVION_BIND(ColorNode, ColorNodeImpl, configurationIsReadOnly),
    KESTRAVION_BIND(ColorNode, ColorNodeImpl, _p_getConfigurations),

    KESTRAVION_AUDIO_NODE_PROPERTIES(KESTRAVION_BIND_AUDIO_PROPERTY)
    KESTRAVION_BIND(AudioNode, AudioNodeImpl, getConfiguration),
    KESTRAVION_BIND(AudioNode, AudioNodeImpl, setConfiguration),
    KESTRAVION_BIND(AudioNode, AudioNodeImpl, configurationIsReadOnly),
    KESTRAVION_BIND(AudioNode, AudioNodeImpl, _p_getConfigurations),

    KESTRAVION_BIND(UnsupportedNode, UnsupportedNodeImpl, _p_getReason),

    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getAcceleration),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getActiveLasers),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getCaptureConfiguration),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getConfidenceMap),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getCoordinateSystemType),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getCumulativeDroppedSampleCount),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getDepthMap),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getDepthMapFloatingPoint),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getDroppedSampleCount),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getImuData),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getPhaseMap),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getStereoCameraParameters),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getTimeOfArrival),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getTimeOfCapture),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getUvMap),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getVertices),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, getVerticesFloatingPoint),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, _p_getCaptureConfigurationName),
    KESTRAVION_BIND(DepthSampleData, Depth::SampleDataImpl, _p_getExposureHistogram),

    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getCaptureConfiguration),
    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getColorMap),
    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getCompressedData),
    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getCumulativeDroppedSampleCount),
    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getDroppedSampleCount),
    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getTimeOfArrival),
    KESTRAVION_BIND(ColorSampleData, Color::SampleDataImpl, getTimeOfCapture),

    KESTRAVION_BIND(AudioSampleData, Audio::SampleDataImpl, getAudioData),
    KESTRAVION_BIND(AudioSampleData, Audio::SampleDataImpl, getCaptureConfiguration),
    KESTRAVION_BIND(AudioSampleData, Audio::SampleDataImpl, getCumulativeDroppedSampleCount),
    KESTRAVION_BIND(AudioSampleData, Audio::SampleDataImpl, getDroppedSampleCount),
    KESTRAVION_BIND(AudioSampleData, Audio::SampleDataImpl, getTimeOfArrival),
    KESTRAVION_BIND(AudioSampleData, Audio::SampleDataImpl, getTimeOfCapture),

    KESTRAVION_BIND(DepthIMUData, Depth::IMUDataImpl, getAccuracy),
    KESTRAVION_BIND(DepthIMUData, Depth::IMUDataImpl, getDataType),
    KESTRAVION_BIND(DepthIMUData, Depth::IMUDataImpl, getLastError),
    KESTRAVION_BIND(DepthIMUData, Depth::IMUDataImpl, isValid),
    KESTRAVION_BIND(DepthIMUData, Depth::IMUDataImpl, _p_getValues),

    KESTRAVION_BIND(DepthButtonEventData, Depth::ButtonEventDataImpl, getButtonID),
    KESTRAVION_BIND(DepthButtonEventData, Depth::ButtonEventDataImpl, getTimeOfArrival),
};
// clang-format on

#undef KESTRAVION_BIND
#undef KESTRAVION_BIND_OVERLOAD
#undef KESTRAVION_BIND_PROPERTY
#undef KESTRAVION_BIND_DEPTH_PROPERTY
#undef KESTRAVION_BIND_COLOR_PROPERTY
#undef KESTRAVION_BIND_AUDIO_PROPERTY

constexpr std::size_t bindingCount = std::size(unsortedBindings);

constexpr std::array<Binding, bindingCount> sortedBindings()
{
    std::array<Binding, bindingCount> sorted{};
    std::copy(std::begin(unsortedBindings), std::end(unsortedBindings), sorted.begin());
    std::sort(sorted.begin(), sorted.end(), [](const Binding& a, const Binding& b) { return a.id < b.id; });
    return sorted;
}

constexpr std::array<Binding, bindingCount> table = sortedBindings();

// Every row a handler or the dispatcher serves is bound, and none twice (bind() already refuses a row of
// another kind), so no id of the table can stay unserved.
constexpr bool bindsEveryServedRowOnce()
{
    std::size_t served = 0;
    for (const MethodRow& row : methodTable) {
        if (servedByHandler(row))
            ++served;
    }
    if (served != table.size())
        return false;
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i - 1].id == table[i].id)
            return false;
    }
    return true;
}
static_assert(bindsEveryServedRowOnce(), "a served row has no binding, or more than one");

} // namespace

Handler findHandler(std::int32_t id)
{
    const auto found =
            std::lower_bound(table.begin(), table.end(), id,
                             [](const Binding& binding, std::int32_t key) { return binding.id < key; });
    if (found == table.end() || found->id != id)
        return nullptr;
    return found->handler;
}

std::span<const Binding> bindings()
{
    return table;
}

} // namespace KVR::Skeleton
