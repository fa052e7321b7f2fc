// Helpers of the main pass's tests: the raw formats as a table, settings that make every correction step
// visible, random raw frames that reach every status bit, saturation and marker value, and a processor of
// one level prepared with its tables together with the reference model's view of them.
#pragma once

#include "DepthDecodeModel.h"
#include "DepthProcessorTesting.h"
#include "GuardedMap.h"
#include "ProcessorInternals.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <set>

namespace Kestravion::Test {

struct Format
{
    const char* name;
    Core::FourCCs code;
    bool laser;
    // Phase codes (interim or final) and confidences that random words must reach at 64 x 48.
    std::set<int> codesSeen;
    bool fullConfidenceSeen;
};

inline const Format s_piq{"PIQ", Core::FOURCC_PIQ, false, {32002, 32003, 32004}, true};
inline const Format s_i8iq{"I8IQ", Core::FOURCC_I8IQ, false, {32002, 32003, 32004}, true};
inline const Format s_m8iq{"M8IQ", Core::FOURCC_M8IQ, false, {32002, 32003, 32004}, true};
inline const Format s_m8iqLaser{"M8IQLaser", Core::FOURCC_M8IQ, true, {32002, 32003, 32004}, true};
inline const Format s_i8cp{"I8CP", Core::FOURCC_I8CP, false, {32002, 32003, 32005}, false};
inline const Format s_i8cd{"I8CD", Core::FOURCC_I8CD, false, {-32767, -32766, -32764, -32763, -32762}, false};
inline const Format s_ti32{"TI32", Core::FOURCC_TI32, false, {-32767, -32766}, false};
inline const Format s_stlr{"STLR", Core::FOURCC_STLR, false, {}, false};

inline const Format* const s_formats[] = {&s_piq,  &s_i8iq, &s_m8iq, &s_m8iqLaser,
                                          &s_i8cp, &s_i8cd, &s_ti32, &s_stlr};

inline bool endsInDecoding(const Format& format)
{
    return format.code == Core::FOURCC_I8CD || format.code == Core::FOURCC_TI32 ||
           format.code == Core::FOURCC_STLR;
}

// Settings that differ from the defaults where a default would hide a step: an offset, a gradient and a
// cyclic-error table move every phase, and a TI32 scale above 1 reaches the wrap of large phases.
struct Settings
{
    std::int32_t confidenceThreshold = 200;
    std::int16_t phaseOffset = 37;
    bool gradient = true;
    bool cyclicTable = true;
    std::uint16_t maxRawDepthValue = 12000;
    float outputScale = 1.7F;
};

struct DecodeCase
{
    const Format* format;
    int width;
    int height;
    bool interleaved;
    bool vertices;
};

inline void PrintTo(const DecodeCase& c, std::ostream* stream)
{
    *stream << c.format->name << "_" << c.width << "x" << c.height << (c.interleaved ? "_interleaved" : "")
            << (c.vertices ? "_vertices" : "_noVertices");
}

inline const LaserPosition s_laser{1.0F, 0.5F, 0.0F};
constexpr float s_pixelSize = 0.01F;

// The raw words of one frame: two streams, or both in blocks of 8 from the first (the second stays null),
// or one byte a pixel.
struct RawFrame
{
    RawFrame(int pixelCount, bool interleaved, unsigned seed)
        : n(pixelCount)
        , interleaved(interleaved)
        , first(2 * static_cast<std::size_t>(pixelCount))
        , second(static_cast<std::size_t>(pixelCount))
    {
        // A mix of any word, small samples (low confidence) and the words with a meaning of their own.
        const std::uint16_t special[] = {0x7FFF, 0x7FFD, 0x8000, 0x8003, 0x0000, 0xFFFF, 0x8001, 0x7FFE};
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> word(0, 65535);
        std::uniform_int_distribution<int> small(-40, 40);
        std::uniform_int_distribution<int> kind(0, 19);
        auto next = [&] {
            const int k = kind(random);
            if (k < 9)
                return static_cast<std::uint16_t>(word(random));
            if (k < 14)
                return static_cast<std::uint16_t>(small(random));
            return special[word(random) % 8];
        };
        for (std::size_t i = 0; i < first.size(); ++i)
            first.get()[i] = next();
        for (std::size_t i = 0; i < second.size(); ++i)
            second.get()[i] = next();
    }

    const std::uint16_t* secondWords() const { return interleaved ? nullptr : second.get(); }

    int n;
    bool interleaved;
    GuardedMap<std::uint16_t> first;
    GuardedMap<std::uint16_t> second;
};

inline void setActiveLaserGeometry(Calc::Processor& processor, const Calc::LaserGeometry& geometry)
{
    auto set = [&](auto* typed) {
        if (!typed)
            return false;
        Utils::Threading::RecursiveAutoLock guard(typed->lock());
        Calc::ProcessorInternals::activeLaserGeometry(*typed) = geometry;
        return true;
    };
    const bool known = set(dynamic_cast<Calc::SSEProcessor*>(&processor)) ||
                       set(dynamic_cast<Calc::SSSE3Processor*>(&processor)) ||
                       set(dynamic_cast<Calc::SSE4_1Processor*>(&processor)) ||
                       set(dynamic_cast<Calc::SSE4_2Processor*>(&processor)) ||
                       set(dynamic_cast<Calc::AVXProcessor*>(&processor));
    ASSERT_TRUE(known);
}

// A processor of one level configured for the case, with its tables, and the model's view of them.
struct PreparedProcessor
{
    std::unique_ptr<Calc::Processor> processor;
    bool laser = false;
    Calc::LaserGeometry geometry;
    DecodeModelInput tables;

    // The configured stream's pass with the case's phase offset; the caller holds the processor's lock.
    Calc::FramePass pass() const
    {
        processor->lock().assertHeld();
        Calc::FramePass pass = processor->framePass();
        pass.phaseOffset = tables.phaseOffset;
        return pass;
    }

    DecodeModelInput model(const RawFrame& raw, bool vertices) const
    {
        DecodeModelInput input = tables;
        input.laserGeometry = laser ? geometry.element : nullptr;
        input.firstWords = raw.first.get();
        input.secondWords = raw.secondWords();
        input.wantVertices = vertices;
        return input;
    }
};

inline PreparedProcessor prepare(const ProcessorLevel& level, const Format& format, int width, int height,
                                 bool interleaved, const Settings& settings)
{
    PreparedProcessor prepared{level.make(), format.laser, {}, {}};
    Calc::Processor& p = *prepared.processor;
    DepthProcessorData data = depthSettings(width, height);
    data.fourCC = {format.code, interleaved, 4};
    data.confidenceThreshold = settings.confidenceThreshold;
    data.maxRawDepthValue = settings.maxRawDepthValue;
    data.outputScale = settings.outputScale;
    data.laserGeometryEnabled = format.laser;
    data.pixelSize = s_pixelSize;
    data.laserPositions = {s_laser};
    p.configure(data);
    const StereoCameraParameters camera = cameraFor(width, height);
    p.setCameraParameters(camera);
    Utils::Threading::RecursiveAutoLock guard(p.lock());
    const int n = width * height;
    std::mt19937 random(static_cast<unsigned>(n));
    std::uniform_int_distribution<int> correction(-150, 150);
    std::int16_t* gradient = Calc::ProcessorInternals::gradientTable(p, 0);
    for (int i = 0; i < n; ++i)
        gradient[i] = static_cast<std::int16_t>(settings.gradient ? correction(random) : 0);
    Calc::CyclicErrorCorrectionTable& cyclic = *Calc::ProcessorInternals::cyclicErrorTable(p, 0);
    if (settings.cyclicTable)
        EXPECT_TRUE(cyclic.update({ROM::CYCLIC_ERROR_C2S2C4S4, {0.01F, -0.02F, 0.005F, 0.003F}}));
    else
        EXPECT_TRUE(cyclic.update({ROM::CYCLIC_ERROR_NONE, {}}));
    prepared.geometry = Calc::computeLaserGeometry(s_laser, s_pixelSize, camera.depthIntrinsics, data.range);

    DecodeModelInput& m = prepared.tables;
    m.fourCC = format.code;
    m.interleaved = interleaved;
    m.pixelCount = n;
    m.confidenceThreshold = settings.confidenceThreshold;
    m.phaseOffset = settings.phaseOffset;
    m.gradient = gradient;
    m.cyclicCentre = settings.cyclicTable ? cyclic.centre : nullptr;
    m.rays = Calc::ProcessorInternals::rayPlanes(p);
    m.range = data.range;
    m.maxRawDepthValue = settings.maxRawDepthValue;
    m.outputScale = settings.outputScale;
    return prepared;
}

} // namespace Kestravion::Test
