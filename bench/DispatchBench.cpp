// One request through the dispatcher and its handler (target lookup, arguments, the call, the reply) for a
// flag getter and a map getter, each beside a direct call of the implementation operation it ends in.
#include <Kestravion/Pointer.h>

#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"
#include "ipc/dispatch/Dispatcher.h"
#include "ipc/dispatch/MethodTable.h"
#include "support/FakeObjects.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace Kestravion;
using Test::Fake;
using Test::make;

class BenchDepthNode : public Fake<DepthNodeImpl>
{
public:
    bool getEnableVertices(ContextImpl*) override { return true; }
};

class BenchDepthSample : public Fake<Depth::SampleDataImpl>
{
public:
    Pointer<short> getDepthMap(ContextImpl*) const override { return map; }
    // A QVGA depth map in the first buffer of a segment family.
    Pointer<short> map{0x1234'5678'9abc'def0ULL, 3, 4096, 320 * 240 * 2, 1 << 20};
};

// A connection's context (id 0) with a depth node (1) and a depth sample (2) sent to it.
class Connection
{
public:
    Connection()
        : context(make<Test::TestContext>())
    {
        context->getObjectID(context);
        context->decref();
        for (InterfaceImpl* object :
             {static_cast<InterfaceImpl*>(node), static_cast<InterfaceImpl*>(sample)}) {
            context->getObjectID(object);
            object->decref();
        }
    }
    ~Connection()
    {
        context->invalidate();
        context->detachSelf();
        context->decref();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static Utils::ByteArray request(std::int32_t methodID, std::int32_t target)
    {
        Utils::BinaryWriter writer;
        writer.write(static_cast<int>(methodID));
        writer.write(static_cast<int>(target));
        return writer.toByteArray();
    }

    Test::TestContext* context;
    DepthNodeImpl* node = make<BenchDepthNode>();
    Depth::SampleDataImpl* sample = make<BenchDepthSample>();
};

// The request of one method on one target, through the dispatcher.
void Dispatch(benchmark::State& state, std::int32_t methodID, std::int32_t target)
{
    Connection connection;
    const Utils::ByteArray request = Connection::request(methodID, target);
    for (auto _ : state)
        benchmark::DoNotOptimize(KVR::dispatchRequest(connection.context, request));
}

// The operation the request ends in, called on the object itself.
template <typename Impl, typename Call>
void Direct(benchmark::State& state, Impl* Connection::*object, Call call)
{
    Connection connection;
    Impl* target = connection.*object;
    for (auto _ : state) {
        benchmark::DoNotOptimize(target);
        benchmark::DoNotOptimize(call(*target, connection.context));
    }
}

BENCHMARK_CAPTURE(Dispatch, getEnableVertices,
                  KVR::methodID(KVR::MethodClass::DepthNode, "getEnableVertices"), 1);
BENCHMARK_CAPTURE(Direct, getEnableVertices, &Connection::node,
                  [](DepthNodeImpl& node, ContextImpl* caller) { return node.getEnableVertices(caller); });
BENCHMARK_CAPTURE(Dispatch, getDepthMap, KVR::methodID(KVR::MethodClass::DepthSampleData, "getDepthMap"), 2);
BENCHMARK_CAPTURE(Direct, getDepthMap, &Connection::sample,
                  [](const Depth::SampleDataImpl& sample, ContextImpl* caller) {
                      return sample.getDepthMap(caller);
                  });

} // namespace
