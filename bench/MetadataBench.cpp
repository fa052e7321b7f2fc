// Reading one per-frame metadata block through a reader over frame bytes, as the frame processing does on
// every depth frame, with the heap allocations each read makes.
#include "rom/metadata/Metadata.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Every allocation of this program, so that a read's allocations show beside its time.
std::atomic<int64_t> s_allocations{0};

} // namespace

// Kept out of line: inlined beside their callers, the malloc and free inside look mismatched to the compiler.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept
{
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using namespace Kestravion::Meta;

struct Frame
{
    std::vector<uint8_t> bytes;
};

void readFrame(const MetadataArgs& args, unsigned char* destination, unsigned int position,
               unsigned int count)
{
    std::memcpy(destination, static_cast<const Frame*>(args.context)->bytes.data() + position, count);
}

void put16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value)
{
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A frame's last bytes: a block of the given version from a camera with an IMU board, with a full histogram
// for version 4, after a depth frame's worth of other bytes.
Frame frameWithBlock(uint16_t version)
{
    constexpr std::size_t leading = 640 * 480 * 2;
    Frame frame{std::vector<uint8_t>(leading + Metadata::s_blockSize, 0)};
    uint8_t* block = frame.bytes.data() + leading;
    const uint8_t imuBoard[] = {0xA5, 'G', 3, 0x4D, 1, 2, 9, 7};
    std::memcpy(block, imuBoard, sizeof imuBoard);
    put16(frame.bytes, leading + Metadata::s_versionOffset, version);
    put16(frame.bytes, leading + 770, 0x5);
    put16(frame.bytes, leading + Metadata::s_histogramCountOffset,
          static_cast<uint16_t>(Metadata::s_maximumHistogramEntries));
    for (unsigned int i = 0; i < Metadata::s_maximumHistogramEntries; ++i)
        put16(frame.bytes, leading + Metadata::s_histogramOffset + 2 * i, static_cast<uint16_t>(i * 13));
    return frame;
}

// state.range(0) is the block's version.
void BM_ReadBlock(benchmark::State& state)
{
    Frame frame = frameWithBlock(static_cast<uint16_t>(state.range(0)));
    MetadataArgs args;
    args.context = &frame;
    args.rawData = frame.bytes.data();
    args.end = static_cast<uint32_t>(frame.bytes.size());
    const int64_t before = s_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        const Metadata metadata = Metadata::deserialize(args, readFrame);
        benchmark::DoNotOptimize(metadata.valid);
    }
    state.counters["allocations"] =
            benchmark::Counter(static_cast<double>(s_allocations.load(std::memory_order_relaxed) - before),
                               benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_ReadBlock)->Arg(3)->Arg(4);
