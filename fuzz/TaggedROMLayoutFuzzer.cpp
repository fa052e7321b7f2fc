// Fuzz target: arbitrary bytes as the 4095-byte tagged ROM region of a depth node, loaded by the generic ROM
// layout, and every getter asked.
//
// Slower by design: every input loads a whole tagged ROM layout and asks all its getters.
#include "plugin-framework/PluginException.h"
#include "plugins/common/rom-layout/ROMLayout.h"
#include "tests/rom/MemoryAccessor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace Kestravion;

// The KV17Xv3 cameras' region: 0xF000 to 0xFFFE, chunks of 100 bytes, the header at its end.
constexpr uint32_t s_start = 0xF000;
constexpr uint32_t s_end = 0xFFFF;
constexpr uint32_t s_chunk = 100;

void askEveryGetter(Plugin::ROMLayout& layout, const std::vector<uint8_t>& uids)
{
    layout.getSystemInfo();
    layout.getPrvNumber();
    layout.getProductionId();
    layout.getLensType();
    layout.getSensorType();
    layout.getIlluminationType();
    layout.getDiffuserType();
    layout.getAccelerometerCalibration();
    layout.getDiagnosticData();
    try {
        layout.getSystemCalibration();
    } catch (const Plugin::ArgumentPluginException&) {
        // A stored resolution without a frame format is refused, as it should be.
    }
    for (const uint8_t uid : uids)
        layout.getCalibration(uid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input's end is the region's end, where the management header lies; a short input is erased ROM
    // below it.
    std::vector<uint8_t> region(s_end - s_start, 0xFF);
    const std::size_t used = std::min(size, region.size());
    std::copy(data + (size - used), data + size, region.end() - static_cast<std::ptrdiff_t>(used));
    const std::vector<uint8_t> uids(data, data + std::min<std::size_t>(size, 8));

    auto memory = std::make_unique<Test::MemoryAccessor>(s_start, region);
    const Test::MemoryAccessor& accessor = *memory;
    Plugin::ROMLayout layout;
    try {
        layout.initialize(std::move(memory), s_start, s_end, s_chunk, false, nullptr, nullptr);
    } catch (const Plugin::PluginException&) {
        // A damaged ROM may refuse to load; what matters is how it refuses.
    }
    askEveryGetter(layout, uids);
    if (accessor.accessesOutsideRegion() != 0 || accessor.largestRead() > region.size() ||
        accessor.writes() != 0)
        __builtin_trap();
    return 0;
}
