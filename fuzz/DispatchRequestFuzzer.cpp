// Fuzz target: the request dispatcher and every method handler, on a connection's context to which an
// object of every class was sent. The first two bytes pick a row of the method table, the third the
// target among the context's objects (and -1 and an id never sent); the rest are the arguments.
#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"
#include "ipc/dispatch/Dispatcher.h"
#include "ipc/dispatch/MethodTable.h"
#include "support/FakeObjects.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

using namespace Kestravion;
using Test::Fake;
using Test::make;

// Objects whose operations hand back objects and lists, so that the object-result paths (registration,
// transit counts, references dropped) run too; the rest answer as the plain fakes do.
class FuzzDevice : public Fake<DeviceImpl>
{
public:
    std::vector<Utils::SmartPtr<NodeImpl>> _p_getNodes(ContextImpl*) override
    {
        std::vector<Utils::SmartPtr<NodeImpl>> listed;
        for (const Utils::SmartPtr<NodeImpl>& node : nodes)
            listed.push_back(node);
        return listed;
    }
    std::vector<Utils::SmartPtr<NodeImpl>> nodes;
};

class FuzzContext : public Test::TestContext
{
public:
    std::vector<Utils::SmartPtr<DeviceImpl>> getDevices(ContextImpl*) override
    {
        return {device, Utils::SmartPtr<DeviceImpl>()};
    }
    Utils::SmartPtr<DeviceImpl> device;
};

class FuzzDepthSample : public Fake<Depth::SampleDataImpl>
{
public:
    Utils::SmartPtr<Depth::IMUDataImpl> getImuData(ContextImpl*) const override { return imuData; }
    Utils::SmartPtr<Depth::IMUDataImpl> imuData;
};

class FuzzDepthNode : public Fake<DepthNodeImpl>
{
public:
    std::vector<DepthNodeValues::Configuration> _p_getConfigurations(ContextImpl*) override
    {
        return std::vector<DepthNodeValues::Configuration>(2);
    }
    std::vector<std::uint32_t> _p_getImuLedsColor(ContextImpl*) override { return leds; }
    void _p_setImuLedsColor(ContextImpl*, const std::vector<std::uint32_t>& colors) override
    {
        leds = colors;
    }
    std::vector<std::uint32_t> leds;
};

// One context for the whole run, as a long-lived connection: the fuzzer's requests pile up state in it
// (references, enabled events, the running flag), which is the point. Its objects get the ids 1 to 12; the
// context keeps every one alive through its registry, so nothing is left unreachable at exit.
ContextImpl* connectionContext()
{
    static ContextImpl* const context = [] {
        FuzzContext* made = make<FuzzContext>();
        made->getObjectID(made);
        made->decref();
        auto* device = make<FuzzDevice>();
        auto* depthNode = make<FuzzDepthNode>();
        auto* colorNode = make<Fake<ColorNodeImpl>>();
        auto* sample = make<FuzzDepthSample>();
        auto* imuData = make<Fake<Depth::IMUDataImpl>>();
        // The objects that others hand out hold a reference each there, so that a client releasing its
        // last count on them (the reserved request -2) cannot leave those pointing at nothing.
        const auto share = [](auto* object) {
            object->incref();
            return Utils::SmartPtr<std::remove_pointer_t<decltype(object)>>(object);
        };
        device->nodes = {share(depthNode), share(colorNode)};
        made->device = share(device);
        sample->imuData = share(imuData);
        for (InterfaceImpl* object : std::initializer_list<InterfaceImpl*>{
                     device, make<Fake<NodeImpl>>(), depthNode, colorNode, make<Fake<AudioNodeImpl>>(),
                     make<Fake<UnsupportedNodeImpl>>(), sample, make<Fake<Color::SampleDataImpl>>(),
                     make<Fake<Audio::SampleDataImpl>>(), imuData, make<Fake<Depth::ButtonEventDataImpl>>(),
                     make<Fake<InterfaceImpl>>()}) {
            made->getObjectID(object);
            object->decref();
        }
        return made;
    }();
    return context;
}

// The targets a request may name: the context, its objects, none, and an id the client was never sent.
constexpr std::array<std::int32_t, 15> targets{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, 99};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const KVR::MethodRow& row = KVR::methodTable[(data[0] | data[1] << 8) % KVR::methodTable.size()];
    Utils::BinaryWriter writer;
    writer.write(static_cast<int>(row.id));
    // Reserved requests have no target: their bytes are all arguments.
    if (row.servedBy != KVR::ServedBy::Reserved)
        writer.write(static_cast<int>(targets[data[2] % targets.size()]));
    writer.write(data + 3, static_cast<int>(size - 3));
    try {
        KVR::dispatchRequest(connectionContext(), writer.toByteArray());
    } catch (const Utils::UException&) {
        // A request cut short: the connection would close, the server goes on.
    }
    return 0;
}
