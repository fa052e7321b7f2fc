// The camera ROM stack: payload encoding and decoding, loading a full image, and a section update over a
// ROM that answers at once, where the time is the settle pause after each verified write.
#include "rom/calibration/Configuration.h"
#include "rom/records/Diagnostic.h"
#include "tests/rom/MemoryAccessor.h"
#include "tests/rom/RomStack.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Kestravion;

constexpr Test::RegionLayout s_layout{0x3000, 0x9000, 10, false};

ROM::Configuration fullConfiguration()
{
    ROM::Configuration configuration;
    configuration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData(std::vector<float>(16, 1.5f));
    configuration.m_temperatureCompensation1 =
            ROM::TemperatureCompensationData(ROM::TEMP_N_FACTORS, {1, 2, 3});
    configuration
            .cyclicErrorCorrection1(ROM::CyclicErrorCorrectionData(ROM::CYCLIC_ERROR_C2S2C4S4, {1, 2, 3, 4}))
            .gradientDistortionCorrection1(ROM::GradientDistortionCorrectionData(
                    ROM::GRADIENT_DISTORTION_POLY55_LEFT_RIGHT_COLUMNS, std::vector<float>(42, 0.5f)));
    configuration.m_temperatureCalibration1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_temperatureCompensation1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_cyclicErrorCorrection1Source = ROM::OBJECT_SOURCE_USER;
    configuration.m_gradientDistortionCorrection1Source = ROM::OBJECT_SOURCE_USER;
    return configuration;
}

void BM_ConfigurationSerialize(benchmark::State& state)
{
    const ROM::Configuration configuration = fullConfiguration();
    for (auto _ : state)
        benchmark::DoNotOptimize(configuration.serialize());
}

void BM_ConfigurationDeserialize(benchmark::State& state)
{
    const std::vector<uint8_t> payload = fullConfiguration().serialize();
    for (auto _ : state)
        benchmark::DoNotOptimize(ROM::Configuration::deserialize(payload, 0x100, nullptr, nullptr));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payload.size()));
}

// An image with state.range(0) configuration sections, as a camera's calibration set.
std::vector<uint8_t> imageWithSections(int64_t sections)
{
    Test::MemoryAccessor accessor(s_layout.base, s_layout.size, 0xFF);
    Test::RomStack stack(accessor, s_layout);
    stack.rom.initialize(nullptr, nullptr);
    stack.rom.initializeRom(false);
    const ROM::Configuration configuration = fullConfiguration();
    for (int64_t uid = 1; uid <= sections; ++uid)
        stack.rom.set(static_cast<uint16_t>(uid), &configuration, 1);
    return accessor.bytes();
}

// Reads the header, the chain and every section, and builds every object.
void BM_LoadImage(benchmark::State& state)
{
    const std::vector<uint8_t> image = imageWithSections(state.range(0));
    for (auto _ : state) {
        Test::MemoryAccessor accessor(s_layout.base, image);
        Test::RomStack stack(accessor, s_layout);
        stack.rom.initialize(nullptr, nullptr);
        for (const uint16_t uid : stack.rom.getUIDs())
            benchmark::DoNotOptimize(stack.rom.get(uid));
    }
}

// One section update: the new block, the link to it and the unlinking of the old one, each a verified write.
void BM_SectionUpdate(benchmark::State& state)
{
    Test::MemoryAccessor accessor(s_layout.base, imageWithSections(1));
    Test::RomStack stack(accessor, s_layout);
    stack.rom.initialize(nullptr, nullptr);
    ROM::Diagnostic diagnostic(ROM::OverheatingDiagnosticData(0, 0), ROM::OBJECT_SOURCE_USER);
    uint8_t count = 0;
    for (auto _ : state) {
        diagnostic.setOverheatingDiagnosticData(ROM::OverheatingDiagnosticData(++count, 0));
        stack.rom.set(3, &diagnostic, 1);
    }
    state.counters["writes"] = benchmark::Counter(accessor.writes(), benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_ConfigurationSerialize);
BENCHMARK(BM_ConfigurationDeserialize);
BENCHMARK(BM_LoadImage)->Arg(1)->Arg(16);
BENCHMARK(BM_SectionUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
