// The main pass allocates nothing per frame: with every filter on (both sides of each exclusive pair), the
// smoother's state maps and the temporal filters' handles are made by the first frame of a size and
// settings, and no later frame allocates. Every heap allocation of the process is counted: the sanitizer
// builds report them through the allocator's hooks, the others through this program's own malloc family.
#include "DepthProcessorTesting.h"
#include "FilterStageTesting.h"
#include "support/SanitizedBuild.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <random>

namespace {

std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};

void noteAllocation()
{
    if (s_counting.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#ifdef KESTRAVION_TEST_SANITIZED
#include <sanitizer/allocator_interface.h>

namespace {

void onMalloc(const volatile void*, std::size_t)
{
    noteAllocation();
}

void onFree(const volatile void*)
{}

const bool s_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;

} // namespace
#else
// glibc's own entry points, which this program's malloc family forwards to after counting; libKestravion's
// calls bind to these definitions, since the program exports what its libraries use.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(block, size);
}

void free(void* block)
{
    __libc_free(block);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    void* block = __libc_memalign(alignment, size);
    if (!block)
        return 12; // ENOMEM
    *out = block;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}
}
const bool s_hooksInstalled = true;
#endif

namespace Kestravion::Test {
namespace {

using Utils::Threading::RecursiveAutoLock;

TEST(FilterAllocation, FramesAfterTheFirstAllocateNothing)
{
    ASSERT_TRUE(s_hooksInstalled);
    const int width = 64, height = 48;
    const std::size_t n = static_cast<std::size_t>(width) * height;
    auto raw = alignedMap<std::uint16_t>(2 * n);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < 2 * n; ++i)
        raw[i] = static_cast<std::uint16_t>(random() % 4000);
    auto confidence = alignedMap<std::int16_t>(n);
    auto phase = alignedMap<std::int16_t>(n);
    auto vertices = alignedMap<float>(3 * n);
    // Both sides of each exclusive pair, plain and binned flying-pixel filters.
    const unsigned sides[] = {s_allFilters & ~(s_shampooBit | s_confidenceTapBit),
                              s_allFilters & ~(s_eparBit | s_tapBit)};
    for (const ProcessorLevel& level : availableLevels()) {
        for (unsigned bits : sides) {
            for (int binning : {0, 1}) {
                SCOPED_TRACE(level.name + " " + combinationName(bits) + (binning ? " binned" : ""));
                std::unique_ptr<Calc::Processor> p = level.make();
                RecursiveAutoLock guard(p->lock());
                DepthProcessorData settings = filterSettings(width, height, bits, binning);
                settings.fourCC = {Core::FOURCC_I8IQ, false, 4};
                p->configure({settings, true});
                p->setCameraParameters(cameraFor(width, height));
                const Calc::FramePass pass = p->framePass();
                p->processRawFrame(pass, raw.get(), raw.get() + n, confidence.get(), phase.get(),
                                   vertices.get());
                s_allocations = 0;
                s_counting = true;
                for (int frame = 0; frame < 4; ++frame)
                    p->processRawFrame(pass, raw.get(), raw.get() + n, confidence.get(), phase.get(),
                                       vertices.get());
                s_counting = false;
                EXPECT_EQ(s_allocations.load(), 0);
            }
        }
    }
}

} // namespace
} // namespace Kestravion::Test
