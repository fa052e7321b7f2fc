// Fuzz target: arbitrary bytes as an MJPEG frame into a small image capacity; the decoder refuses what does
// not fit, and the guard behind the capacity must stay untouched.
//
// The JPEG library is the system's, built without sanitizer or coverage hooks: the fuzzer steers by the
// branches of our own code around it (the header read, the size and capacity checks, the error paths), and
// a write the library makes past the capacity is caught by the guard bytes, not by AddressSanitizer. Faults
// inside the library that stay within its own memory are out of this target's sight.
#include "processing/GenericColorNodeDataProcessor.h"
#include "processing/ProcessorHost.h"

#include <Kestravion/Exception.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int s_capacity = 48 * 32 * 3;
constexpr std::size_t s_guard = 4096;
constexpr unsigned char s_guardByte = 0xa5;

// The decoder never reaches its node: a host that holds nothing is enough.
class NoHost : public Kestravion::Calc::ProcessorHost
{
public:
    int getSelectedBufferIndex(Kestravion::Calc::ContextKey) override { return -1; }
    void setSelectedBufferIndex(Kestravion::Calc::ContextKey, int) override {}
    void setHeldBufferIndex(Kestravion::Calc::ContextKey, int) override {}
    Kestravion::Calc::DataBuffer* getOutputRecord(Kestravion::Calc::ContextKey) override { return nullptr; }
    bool recordLastSample(const Kestravion::Calc::RawFrame&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The decoder is kept across frames, as the processor keeps it.
    static NoHost host;
    static Kestravion::Calc::GenericColorNodeDataProcessor processor(host);
    // The image and its guard, kept across inputs; the guard is laid again before each.
    static std::vector<unsigned char> output(s_capacity + s_guard);
    static const std::vector<unsigned char> guard(s_guard, s_guardByte);
    std::memcpy(output.data() + s_capacity, guard.data(), s_guard);
    std::vector<unsigned char> input(data, data + size);
    try {
        processor.decodeMjpeg(input.data(), output.data(), static_cast<int>(input.size()), s_capacity);
    } catch (const Kestravion::StreamingException&) {
        // The refusal is the answer for most inputs; only what it wrote matters here.
    }
    if (std::memcmp(output.data() + s_capacity, guard.data(), s_guard) != 0)
        std::abort();
    return 0;
}
