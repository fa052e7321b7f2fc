// Fuzz target: the request dispatcher over arbitrary request payloads, on a connection's context to which
// an object of every class was sent.
#include "foundation/BinaryWriter.h"
#include "foundation/ByteArray.h"
#include "foundation/UException.h"
#include "ipc/dispatch/Dispatcher.h"
#include "support/FakeObjects.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace Kestravion;
using Test::Fake;
using Test::make;

// One context for the whole run, as a long-lived connection: the fuzzer's requests pile up state in it
// (references, enabled events, the running flag), which is the point. Its objects get the ids 1 to 12.
ContextImpl* connectionContext()
{
    static ContextImpl* const context = [] {
        ContextImpl* made = make<Test::TestContext>();
        made->getObjectID(made);
        made->decref();
        for (InterfaceImpl* object : std::initializer_list<InterfaceImpl*>{
                     make<Fake<DeviceImpl>>(), make<Fake<NodeImpl>>(), make<Fake<DepthNodeImpl>>(),
                     make<Fake<ColorNodeImpl>>(), make<Fake<AudioNodeImpl>>(),
                     make<Fake<UnsupportedNodeImpl>>(), make<Fake<Depth::SampleDataImpl>>(),
                     make<Fake<Color::SampleDataImpl>>(), make<Fake<Audio::SampleDataImpl>>(),
                     make<Fake<Depth::IMUDataImpl>>(), make<Fake<Depth::ButtonEventDataImpl>>(),
                     make<Fake<InterfaceImpl>>()}) {
            made->getObjectID(object);
            object->decref();
        }
        return made;
    }();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Utils::BinaryWriter writer;
    writer.write(data, static_cast<int>(size));
    try {
        KVR::dispatchRequest(connectionContext(), writer.toByteArray());
    } catch (const Utils::UException&) {
        // A request cut short: the connection would close, the server goes on.
    }
    return 0;
}
