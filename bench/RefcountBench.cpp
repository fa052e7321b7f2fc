// Atomic reference counting: incref/decref pairs from 1, 2 and 4 threads on one shared object, against the
// same on one object per thread.
#include "foundation/counting/Refcounted.h"

#include <benchmark/benchmark.h>

namespace {

using Kestravion::Utils::Refcounted;

// A cache line of its own, so that objects of different threads never share one.
struct alignas(64) Counted : Refcounted
{};

Refcounted* shared = nullptr;

void BM_IncrefDecrefShared(benchmark::State& state)
{
    if (state.thread_index() == 0)
        shared = new Counted;
    for (auto _ : state) {
        shared->incref();
        shared->decref();
    }
    if (state.thread_index() == 0)
        shared->decref();
    state.SetItemsProcessed(state.iterations());
}

void BM_IncrefDecrefSeparate(benchmark::State& state)
{
    Refcounted* own = new Counted;
    for (auto _ : state) {
        own->incref();
        own->decref();
    }
    own->decref();
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_IncrefDecrefShared)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(BM_IncrefDecrefSeparate)->ThreadRange(1, 4)->UseRealTime();
