// Fuzz target: arbitrary bytes as an MJPEG frame into a small image capacity; the decoder refuses what does
// not fit, and the guard behind the capacity must stay untouched.
//
// The JPEG library is the system's, built without sanitizer or coverage hooks: the fuzzer steers by the
// branches of our own code around it (the header read, the size and capacity checks, the error paths), and
// a write the library makes past the capacity is caught by the guard bytes, not by AddressSanitizer. Faults
// inside the library that stay within its own memory are out of this target's sight.
#include "processing/GenericColorNodeDataProcessor.h"

#include <Kestravion/Exception.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int s_capacity = 48 * 32 * 3;
constexpr std::size_t s_guard = 4096;
constexpr unsigned char s_guardByte = 0xa5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The decoder is kept across frames, as the processor keeps it.
    static Kestravion::Calc::GenericColorNodeDataProcessor processor(nullptr);
    std::vector<unsigned char> input(data, data + size);
    std::vector<unsigned char> output(s_capacity + s_guard, s_guardByte);
    try {
        processor.decodeMjpeg(input.data(), output.data(), static_cast<int>(input.size()), s_capacity);
    } catch (const Kestravion::StreamingException&) {
        // The refusal is the answer for most inputs; only what it wrote matters here.
    }
    if (!std::all_of(output.begin() + s_capacity, output.end(),
                     [](unsigned char b) { return b == s_guardByte; }))
        std::abort();
    return 0;
}
