// The choice of the depth processor's instruction-set level: the processor's features (CPUID leaf 1), the
// operating system's register state (XGETBV) and the level cap "KESTRAVION_SIMD_MAX_LEVEL".
#include "processing/simd/DepthProcessors.h"

#include "foundation/system/EnvironmentVariable.h"

#include <cpuid.h>

#include <cstdint>
#include <new>

namespace Kestravion::Calc {

namespace {

struct CpuIdRegisters
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuIdRegisters readCpuIdLeaf1()
{
    CpuIdRegisters registers;
    if (!__get_cpuid(1, &registers.eax, &registers.ebx, &registers.ecx, &registers.edx))
        return {};
    return registers;
}

// XGETBV is written out: its intrinsic needs the XSAVE instruction set enabled for the whole file.
std::uint64_t readXcr0()
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool bit(unsigned value, int index)
{
    return ((value >> index) & 1U) != 0;
}

struct CpuFeatures
{
    bool sse = false, sse2 = false, ssse3 = false, sse41 = false, sse42 = false, avx = false;
};

CpuFeatures detectCpuFeatures()
{
    const CpuIdRegisters registers = readCpuIdLeaf1();
    CpuFeatures features;
    features.sse = bit(registers.edx, 25);
    features.sse2 = bit(registers.edx, 26);
    features.ssse3 = bit(registers.ecx, 9);
    features.sse41 = bit(registers.ecx, 19);
    features.sse42 = bit(registers.ecx, 20);
    // XGETBV may only run when OSXSAVE says the operating system manages the extended state.
    const bool avxInstructions = bit(registers.ecx, 26) && bit(registers.ecx, 27) && bit(registers.ecx, 28);
    features.avx = avxInstructions && Processor::isAvxStateEnabled();
    return features;
}

template <typename Class>
std::unique_ptr<Processor> make(std::uint64_t flags)
{
    return std::make_unique<Class>(flags);
}

struct LevelRow
{
    bool CpuFeatures::*feature;
    int level; // the least cap that allows the row
    std::unique_ptr<Processor> (*create)(std::uint64_t);
};

// The first row whose feature is present and whose level the cap allows; the last row needs SSE2 alone.
constexpr LevelRow s_levels[] = {
        {&CpuFeatures::avx, AvxLevel::level, &make<AVXProcessor>},
        {&CpuFeatures::sse42, Sse42Level::level, &make<SSE4_2Processor>},
        {&CpuFeatures::sse41, Sse41Level::level, &make<SSE4_1Processor>},
        {&CpuFeatures::ssse3, Ssse3Level::level, &make<SSSE3Processor>},
        {&CpuFeatures::sse2, Sse2Level::level, &make<SSEProcessor>},
};

} // namespace

void Processor::getCpuIdRegisters(int& eax, int& ebx, int& ecx, int& edx)
{
    const CpuIdRegisters registers = readCpuIdLeaf1();
    eax = static_cast<int>(registers.eax);
    ebx = static_cast<int>(registers.ebx);
    ecx = static_cast<int>(registers.ecx);
    edx = static_cast<int>(registers.edx);
}

bool Processor::isAvxStateEnabled()
{
    if (!bit(readCpuIdLeaf1().ecx, 27))
        return false;
    return (readXcr0() & 0x6U) == 0x6U;
}

void Processor::queryCpuFeatures(bool* features)
{
    const CpuFeatures detected = detectCpuFeatures();
    features[0] = detected.sse;
    features[1] = detected.sse2;
    features[2] = detected.ssse3;
    features[3] = detected.sse41;
    features[4] = detected.sse42;
    features[5] = detected.avx;
}

std::unique_ptr<Processor> createProcessor(std::uint64_t flags)
{
    const CpuFeatures features = detectCpuFeatures();
    Utils::EnvironmentVariable maximumLevel("KESTRAVION_SIMD_MAX_LEVEL");
    int cap = maximumLevel.getIntValue(99);
    if (cap < 0)
        cap = 99;
    for (const LevelRow& row : s_levels) {
        if (features.*row.feature && cap >= row.level)
            return row.create(flags);
    }
    return nullptr;
}

} // namespace Kestravion::Calc
