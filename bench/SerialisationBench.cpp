// Throughput of BinaryWriter and BinaryReader for integers, texts and float lists, each beside a memcpy of
// the same bytes.
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "foundation/serialisation/ByteArray.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Kestravion::Utils::BinaryReader;
using Kestravion::Utils::BinaryWriter;
using Kestravion::Utils::ByteArray;

constexpr int valueCount = 4096;

std::vector<std::string> sampleTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < valueCount / 16; ++i)
        texts.emplace_back(static_cast<std::size_t>(8 + i % 56), static_cast<char>('a' + i % 26));
    return texts;
}

std::vector<float> sampleFloats()
{
    std::vector<float> floats(valueCount);
    for (int i = 0; i < valueCount; ++i)
        floats[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.25f;
    return floats;
}

// The encoded form of what a benchmark writes, for the reading and copying benchmarks.
template <typename Write>
ByteArray encoded(Write write)
{
    BinaryWriter writer;
    write(writer);
    return writer.toByteArray();
}

ByteArray encodedInts()
{
    return encoded([](BinaryWriter& writer) {
        for (int i = 0; i < valueCount; ++i)
            writer.write(i);
    });
}

// One memcpy of the given bytes per iteration: the floor each serialisation benchmark is measured against.
void copyBytes(benchmark::State& state, const ByteArray& source)
{
    std::vector<unsigned char> destination(static_cast<std::size_t>(source.size()));
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), destination.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * source.size());
}

void IntsWrite(benchmark::State& state)
{
    for (auto _ : state) {
        BinaryWriter writer;
        for (int i = 0; i < valueCount; ++i)
            writer.write(i);
        benchmark::DoNotOptimize(writer);
    }
    state.SetBytesProcessed(state.iterations() * valueCount * 4);
}

void IntsRead(benchmark::State& state)
{
    const ByteArray bytes = encodedInts();
    for (auto _ : state) {
        BinaryReader reader(bytes.data(), bytes.size());
        int sum = 0;
        for (int i = 0; i < valueCount; ++i)
            sum += reader.readInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void IntsMemcpy(benchmark::State& state)
{
    copyBytes(state, encodedInts());
}

void StringsWrite(benchmark::State& state)
{
    const std::vector<std::string> texts = sampleTexts();
    const int size = encoded([&](BinaryWriter& writer) { writer.write(texts); }).size();
    for (auto _ : state) {
        BinaryWriter writer;
        writer.write(texts);
        benchmark::DoNotOptimize(writer);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void StringsRead(benchmark::State& state)
{
    const ByteArray bytes = encoded([](BinaryWriter& writer) { writer.write(sampleTexts()); });
    for (auto _ : state) {
        BinaryReader reader(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(reader.readStrings());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void StringsMemcpy(benchmark::State& state)
{
    copyBytes(state, encoded([](BinaryWriter& writer) { writer.write(sampleTexts()); }));
}

void FloatsWrite(benchmark::State& state)
{
    const std::vector<float> floats = sampleFloats();
    for (auto _ : state) {
        BinaryWriter writer;
        writer.write(floats);
        benchmark::DoNotOptimize(writer);
    }
    state.SetBytesProcessed(state.iterations() * (4 + valueCount * 4));
}

void FloatsRead(benchmark::State& state)
{
    const ByteArray bytes = encoded([](BinaryWriter& writer) { writer.write(sampleFloats()); });
    for (auto _ : state) {
        BinaryReader reader(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(reader.readFloats());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void FloatsMemcpy(benchmark::State& state)
{
    copyBytes(state, encoded([](BinaryWriter& writer) { writer.write(sampleFloats()); }));
}

} // namespace

BENCHMARK(IntsWrite);
BENCHMARK(IntsRead);
BENCHMARK(IntsMemcpy);
BENCHMARK(StringsWrite);
BENCHMARK(StringsRead);
BENCHMARK(StringsMemcpy);
BENCHMARK(FloatsWrite);
BENCHMARK(FloatsRead);
BENCHMARK(FloatsMemcpy);
