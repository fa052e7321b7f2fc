// Helpers of the depth processor tests: the levels this machine can run, the rows of a test frame in this
// build, settings and camera parameters of a given size, and 32-byte aligned maps.
#pragma once

#include "processing/simd/DepthProcessors.h"

#include "ProcessorInternals.h"
#include "support/SanitizedBuild.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {

struct ProcessorLevel
{
    std::string name;
    int level;
    std::unique_ptr<Calc::Processor> (*make)();

    friend void PrintTo(const ProcessorLevel& level, std::ostream* stream) { *stream << level.name; }
};

template <typename Class>
std::unique_ptr<Calc::Processor> makeProcessor()
{
    return std::make_unique<Class>(0);
}

// The classes whose instructions this processor has; the lowest first.
inline std::vector<ProcessorLevel> availableLevels()
{
    bool features[6] = {};
    Calc::Processor::queryCpuFeatures(features);
    std::vector<ProcessorLevel> levels;
    if (features[1])
        levels.push_back({"SSEProcessor", 0, &makeProcessor<Calc::SSEProcessor>});
    if (features[2])
        levels.push_back({"SSSE3Processor", 1, &makeProcessor<Calc::SSSE3Processor>});
    if (features[3])
        levels.push_back({"SSE4_1Processor", 2, &makeProcessor<Calc::SSE4_1Processor>});
    if (features[4])
        levels.push_back({"SSE4_2Processor", 3, &makeProcessor<Calc::SSE4_2Processor>});
    if (features[5] && features[3])
        levels.push_back({"AVXProcessor", 4, &makeProcessor<Calc::AVXProcessor>});
    return levels;
}

// The class of a processor, as the factory's table names it, and its level (-1 for none of the five).
inline std::pair<const char*, int> classOf(const Calc::Processor& processor)
{
    if (dynamic_cast<const Calc::SSEProcessor*>(&processor))
        return {"SSEProcessor", 0};
    if (dynamic_cast<const Calc::SSSE3Processor*>(&processor))
        return {"SSSE3Processor", 1};
    if (dynamic_cast<const Calc::SSE4_1Processor*>(&processor))
        return {"SSE4_1Processor", 2};
    if (dynamic_cast<const Calc::SSE4_2Processor*>(&processor))
        return {"SSE4_2Processor", 3};
    if (dynamic_cast<const Calc::AVXProcessor*>(&processor))
        return {"AVXProcessor", 4};
    return {"unknown", -1};
}

// The rows a test frame of the given size has in this build. The sanitizers slow every pass several times
// over, and their checks see a stray access on a few rows as well as on many: there a frame keeps its width,
// and with it the blocks, row ends and chunks of rows each pass walks, but not all its rows. A frame of 48
// rows takes 24 (still several chunks of the output stage), a taller one 48, and one of more pixels than a
// pass mirrors as it writes them (2^17) the fewest whole blocks of 8 rows that keep it above that bound.
inline int rowsInThisBuild(int width, int height)
{
    constexpr int mirroredStepPixels = 1 << 17;
    if (!sanitizedBuild || height < 48)
        return height;
    if (height == 48)
        return 24;
    if (width * height > mirroredStepPixels)
        return (mirroredStepPixels / width / 8 + 1) * 8;
    return 48;
}

inline DepthProcessorData depthSettings(int width, int height, float range = 5.0F)
{
    DepthProcessorData data;
    data.width = width;
    data.height = height;
    data.range = range;
    return data;
}

// A pinhole depth camera of the given size (principal point at the centre) and a colour camera twice as
// large with every distortion coefficient set, a little aside.
inline StereoCameraParameters cameraFor(int width, int height)
{
    const float f = 0.7F * static_cast<float>(width);
    const IntrinsicParameters depth(width, height, f, f, 0.5F * static_cast<float>(width - 1),
                                    0.5F * static_cast<float>(height - 1), 0.0F, 0.0F, 0.0F, 0.0F, 0.0F);
    const IntrinsicParameters color(2 * width, 2 * height, 1.5F * f, 1.49F * f, static_cast<float>(width),
                                    static_cast<float>(height) - 0.5F, 0.08F, -0.15F, 0.05F, -0.0009F,
                                    0.0014F);
    const ExtrinsicParameters extrinsics(0.99836580F, -0.04873366F, -0.02984571F, 0.04818281F, 0.99865959F,
                                         -0.01890631F, 0.03072708F, 0.01743736F, 0.99937570F, 0.025F, -0.003F,
                                         0.0015F);
    return StereoCameraParameters(depth, color, extrinsics);
}

// A 32-byte aligned map of count entries, zero-filled.
template <typename T>
Calc::AlignedBuffer<T> alignedMap(std::size_t count)
{
    Calc::AlignedBuffer<T> map = Calc::allocateAligned<T>(count);
    std::memset(static_cast<void*>(map.get()), 0, count * sizeof(T));
    return map;
}

} // namespace Kestravion::Test
