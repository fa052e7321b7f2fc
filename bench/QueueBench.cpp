// Hand-off through the blocking queue between a producer and a consumer thread, against the cost of a push
// and a pop on one thread.
#include "foundation/threads/Queue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using Kestravion::Utils::Collection::Queue;

struct Item
{
    std::int64_t value = 0;
};

// One push and one pop on the same thread: the queue's own cost, with no waiting and no wake-up.
void BM_PushPopOneThread(benchmark::State& state)
{
    Queue<Item> queue(static_cast<std::uint32_t>(state.range(0)), false);
    Item item;
    for (auto _ : state) {
        queue.push(&item);
        benchmark::DoNotOptimize(queue.pop());
    }
    state.SetItemsProcessed(state.iterations());
}

// A producer thread pushes as fast as it can while this thread pops: each iteration is one hand-off.
void BM_HandOff(benchmark::State& state)
{
    Queue<Item> queue(static_cast<std::uint32_t>(state.range(0)), false);
    const std::int64_t count = static_cast<std::int64_t>(state.max_iterations);
    std::vector<Item> items(static_cast<std::size_t>(count));
    std::thread producer([&] {
        for (Item& item : items)
            queue.push(&item);
    });
    for (auto _ : state)
        benchmark::DoNotOptimize(queue.pop());
    producer.join();
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Argument: the capacity, 5 as for the node sample queues, 0 (unbounded) as for the I/O request queue.
BENCHMARK(BM_PushPopOneThread)->ArgName("capacity")->Arg(5)->Arg(0);
BENCHMARK(BM_HandOff)->ArgName("capacity")->Arg(5)->Arg(0)->UseRealTime();
