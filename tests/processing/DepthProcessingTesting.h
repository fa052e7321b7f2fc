// Helpers of the depth data processor's tests: a depth processor that records its passes, and the output
// records and settings they are used with on a test host.
#pragma once

#include "core/SharedMemoryScope.h"
#include "foundation/system/SharedMemoryManager.h"
#include "foundation/threads/Mutex.h"
#include "processing/DepthNodeDataProcessor.h"
#include "processing/DepthRecords.h"
#include "processing/FrameHost.h"
#include "processing/HostFixture.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {

// The passes write recognisable maps instead of decoding: phase 1000 + pixel, confidence 500, the planes
// (x, y, z) = (0.25, 0.5, 1.5) m, and the output passes do their plain job, so that the data processor's
// own steps (regions, flips, sizes) show. Every pass is recorded with the format the processor reads then.
class RecordingProcessor : public Calc::Processor
{
public:
    struct Call
    {
        std::string pass;
        std::uint32_t fourCC = 0;
        const void* first = nullptr;
        const void* second = nullptr;
        std::int32_t confidenceThreshold = 0;
        std::int32_t binningMode = 0;
    };

    RecordingProcessor()
        : Processor(0, 0)
    {}

    std::vector<Call> calls() const
    {
        Utils::Threading::AutoLock guard(m_callsLock);
        return m_calls;
    }
    int count(const std::string& pass) const
    {
        int n = 0;
        for (const Call& call : calls())
            n += call.pass == pass;
        return n;
    }
    void clearCalls()
    {
        Utils::Threading::AutoLock guard(m_callsLock);
        m_calls.clear();
    }
    // Runs inside processRawFrame, with the lock held: lets a test throw or look at the settings.
    std::function<void(RecordingProcessor&)> onRawFrame;

    void processRawFrame(const Calc::FramePass& pass, const std::uint16_t* raw,
                         const std::uint16_t* secondRaw, std::int16_t* confidence, std::int16_t* phase,
                         float* planes) override KESTRAVION_REQUIRES(lock())
    {
        record("processRawFrame", raw, secondRaw, &pass);
        if (onRawFrame)
            onRawFrame(*this);
        const auto n = static_cast<std::size_t>(pixelCount());
        for (std::size_t k = 0; k < n; ++k) {
            phase[k] = static_cast<std::int16_t>(1000 + k % 1000);
            confidence[k] = 500;
        }
        if (planes)
            for (std::size_t k = 0; k < n; ++k) {
                planes[k] = 0.25F;
                planes[n + k] = 0.5F;
                planes[2 * n + k] = 1.5F;
            }
    }
    // The main pass and then the base's output passes one after another, each recorded.
    void processRawFrame(const Calc::FramePass& pass, const std::uint16_t* raw,
                         const std::uint16_t* secondRaw, std::int16_t* confidence, std::int16_t* phase,
                         const Calc::OutputMaps& outputs) override KESTRAVION_REQUIRES(lock())
    {
        processRawFrame(pass, raw, secondRaw, confidence, phase, outputs.planes);
        writeOutputMaps(outputs);
    }
    void extractUpperNibbles(const Calc::FramePass&, const std::uint16_t*, const void*,
                             std::uint16_t*) override KESTRAVION_REQUIRES(lock())
    {}
    void convertVerticesToMillimetres(const float* planes, std::int16_t* out) override
            KESTRAVION_REQUIRES(lock())
    {
        record("convertVerticesToMillimetres");
        for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(pixelCount()); ++k)
            out[k] = static_cast<std::int16_t>(planes[k] * 1000.0F);
    }
    void interleaveVertices(const std::int16_t* planes, Vertex* out) override KESTRAVION_REQUIRES(lock())
    {
        record("interleaveVertices");
        const auto n = static_cast<std::size_t>(pixelCount());
        for (std::size_t k = 0; k < n; ++k)
            out[k] = Vertex{planes[k], planes[n + k], planes[2 * n + k]};
    }
    void interleaveFPVertices(const float* planes, FPVertex* out) override KESTRAVION_REQUIRES(lock())
    {
        record("interleaveFPVertices");
        const auto n = static_cast<std::size_t>(pixelCount());
        for (std::size_t k = 0; k < n; ++k)
            out[k] = FPVertex{planes[k], planes[n + k], planes[2 * n + k]};
    }
    void computeUVMap(const float* planes, UV* out, const StereoCameraParameters*) override
            KESTRAVION_REQUIRES(lock())
    {
        record("computeUVMap");
        const auto n = static_cast<std::size_t>(pixelCount());
        for (std::size_t k = 0; k < n; ++k)
            out[k] = UV{planes[k] / planes[2 * n + k], planes[n + k] / planes[2 * n + k]};
    }
    void smoothPhaseMap(std::int16_t*) override KESTRAVION_REQUIRES(lock()) { record("smoothPhaseMap"); }
    void extractMetadataBits(const std::int16_t* raw, std::uint8_t* out, int wordOffset,
                             unsigned count) override KESTRAVION_REQUIRES(lock())
    {
        record("extractMetadataBits");
        const std::int16_t* words = raw + 2 * static_cast<std::ptrdiff_t>(wordOffset);
        for (unsigned k = 0; k < count; ++k) {
            std::uint8_t byte = 0;
            for (int j = 0; j < 8; ++j)
                byte = static_cast<std::uint8_t>(byte | ((words[16 * k + j] < 0 ? 1 : 0) << j));
            out[k] = byte;
        }
    }
    // Like the real passes, decodes phase-and-confidence words only.
    void decodePhaseConfidenceFrame(const Calc::FramePass& pass, const std::uint16_t* raw,
                                    std::int16_t* confidence, std::int16_t* phase) override
            KESTRAVION_REQUIRES(lock())
    {
        record("decodePhaseConfidenceFrame", raw, nullptr, &pass);
        if (pass.format.code != Core::FOURCC_I8CP)
            return;
        for (std::size_t k = 0; k < static_cast<std::size_t>(pixelCount()); ++k) {
            phase[k] = 2000;
            confidence[k] = 600;
        }
    }
    void computeFPVertexPlanes(const std::int16_t*, float* planes) override KESTRAVION_REQUIRES(lock())
    {
        record("computeFPVertexPlanes");
        const auto n = static_cast<std::size_t>(pixelCount());
        for (std::size_t k = 0; k < n; ++k) {
            planes[k] = 0.25F;
            planes[n + k] = 0.5F;
            planes[2 * n + k] = 1.5F;
        }
    }
    void computeDepthMap(const std::int16_t*, std::int16_t* depth) override KESTRAVION_REQUIRES(lock())
    {
        record("computeDepthMap");
        for (std::size_t k = 0; k < static_cast<std::size_t>(pixelCount()); ++k)
            depth[k] = 1500;
    }
    void deinterleaveBlocks(const std::int16_t*, std::int16_t*) override KESTRAVION_REQUIRES(lock())
    {
        record("deinterleaveBlocks");
    }
    void deinterleaveBlocksScalar(const std::int16_t*, std::int16_t*) override KESTRAVION_REQUIRES(lock()) {}
    void accumulateSubFrame(const std::int16_t*, std::int16_t*, std::int8_t*) override
            KESTRAVION_REQUIRES(lock())
    {
        record("accumulateSubFrame");
    }
    bool shouldRestartAccumulation(int, int, int) override { return false; }
    void computeIQ(const std::int16_t*, std::int16_t*) override KESTRAVION_REQUIRES(lock())
    {
        record("computeIQ");
    }
    void computeIQScalar(const std::int16_t*, std::int16_t*) override KESTRAVION_REQUIRES(lock()) {}
    void setLaserGeometry(const std::vector<LaserPosition>*, const float*,
                          const IntrinsicParameters*) override KESTRAVION_REQUIRES(lock())
    {}
    void selectLaser(int activeLaser) override
    {
        Utils::Threading::RecursiveAutoLock guard(lock());
        record("selectLaser:" + std::to_string(activeLaser));
    }

private:
    // The format and threshold of the call's pass, or of the configured stream for a call without one.
    void record(const std::string& pass, const void* first = nullptr, const void* second = nullptr,
                const Calc::FramePass* framePass = nullptr) KESTRAVION_REQUIRES(lock())
    {
        const Calc::FramePass used = framePass ? *framePass : this->framePass();
        Utils::Threading::AutoLock guard(m_callsLock);
        m_calls.push_back({pass, used.format.code, first, second, used.confidenceThreshold,
                           settings().binningArgs.mode});
    }

    mutable Utils::Threading::Mutex m_callsLock;
    std::vector<Call> m_calls;
};

// The depth data processor of a test host.
inline Calc::DepthNodeDataProcessor& depthProcessorOf(FrameHost& host)
{
    return static_cast<Calc::DepthNodeDataProcessor&>(host.processor());
}

// A data processor for the scratch blocks of the binning and dual-frequency steps alone, on a host of its
// own that it never calls.
class ScratchOwner : public Calc::DataProcessor
{
public:
    ScratchOwner()
        : DataProcessor(idleHost())
    {}
    void skipFrame(Calc::DataBuffer*, Calc::RawFrame&, bool*) override {}
    void processFrame(Calc::DataBuffer*, Calc::RawFrame&, bool*) override {}

private:
    static FrameHost& idleHost()
    {
        static FrameHost host;
        return host;
    }
};

// Settings of a stream of the given format and size, wanting every map.
inline DepthProcessorData depthStream(Core::FourCCs code, int width, int height)
{
    DepthProcessorData data;
    data.width = width;
    data.height = height;
    data.range = 5.0F;
    data.fourCC = Core::createFourCC(code);
    data.mf1_mhz = 80.0F;
    data.mf2_mhz = 60.0F;
    data.enabledOutputMaps = {true, true, true, true, true, true, true, true, true};
    return data;
}

} // namespace Kestravion::Test
