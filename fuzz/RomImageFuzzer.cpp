// Fuzz target: arbitrary bytes as a camera ROM region, loaded through the block store, the section container
// and every payload reader; and the same bytes given to each payload reader directly.
#include "foundation/serialisation/BigEndian.h"
#include "plugin-framework/PluginException.h"
#include "rom/calibration/Configuration.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"
#include "rom/records/SystemInfo.h"
#include "rom/sections/ChunkedMemoryManagementHeader.h"
#include "tests/rom/MemoryAccessor.h"
#include "tests/rom/RomStack.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

using namespace Kestravion;

// Input: a control byte (bit 0: header at the start; bits 1-2: chunk size), two bytes of an allocation size,
// then the region's bytes.
constexpr uint32_t s_base = 0x3000;
constexpr std::array<uint32_t, 4> s_chunkSizes{1, 10, 100, 7};
constexpr std::size_t s_controlSize = 3;

void readEveryPayloadKind(const std::vector<uint8_t>& bytes)
{
    for (int type = 0; type <= 5; ++type)
        ROM::Object::deserialize(static_cast<ROM::ContainerSectionType>(type), bytes, 1, nullptr, nullptr);
    ROM::SystemInfoData::deserialize(bytes);
    ROM::KV290HardwareInfoData::deserialize(bytes);
    ROM::OverheatingDiagnosticData::deserialize(bytes);
    ROM::IntrinsicsData::deserialize(bytes);
    ROM::ExtrinsicsData::deserialize(bytes);
    ROM::AccelerometerData::deserialize(bytes);
    ROM::SerializedDataBlock::deserialize(bytes);
    ROM::Section::deserialize(bytes);
    ROM::ContainerHeader::deserialize(bytes);
    ROM::ChunkedMemoryManagementHeader::deserialize(bytes);
    ROM::MemoryBlockHeader::deserialize(bytes);
}

// Loads the region and reads every section as an object; then checks that a new block would land inside the
// region, clear of the management header. Nothing is written: every write costs the ROM's settle time. The
// region's bytes move into the accessor.
void loadRegion(std::vector<uint8_t> region, bool headerAtStart, uint32_t chunkSize, uint16_t allocation)
{
    const auto size = static_cast<uint32_t>(region.size());
    Test::MemoryAccessor accessor(s_base, std::move(region));
    Test::RomStack stack(accessor, {s_base, size, chunkSize, headerAtStart});
    try {
        stack.rom.initialize(nullptr, nullptr);
        for (const uint16_t uid : stack.rom.getUIDs())
            stack.rom.get(uid);
        if (const ROM::MemoryBlockHeader* block = stack.manager.allocate(allocation)) {
            const uint64_t begin = block->getBlockOffset();
            const uint64_t chunks = (uint64_t{block->getAllocatedSize()} + chunkSize - 1) / chunkSize;
            const uint64_t end = begin + chunks * chunkSize;
            const uint64_t header =
                    headerAtStart ? s_base : s_base + size - ROM::ChunkedMemoryManagementHeader::s_size;
            const bool clearOfHeader =
                    end <= header || begin >= header + ROM::ChunkedMemoryManagementHeader::s_size;
            if (begin < s_base || end > s_base + uint64_t{size} || !clearOfHeader)
                __builtin_trap();
        }
    } catch (const Plugin::PluginException&) {
        // A damaged ROM may refuse an operation; what matters is how it refuses.
    }
    if (accessor.accessesOutsideRegion() != 0 || accessor.largestRead() > size)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < s_controlSize)
        return 0;
    std::vector<uint8_t> bytes(data + s_controlSize, data + size);
    readEveryPayloadKind(bytes);
    const bool headerAtStart = data[0] & 1;
    const uint32_t chunkSize = s_chunkSizes[(data[0] >> 1) & 3];
    const auto allocation = Utils::BigEndian::load<uint16_t>(data + 1);
    loadRegion(std::move(bytes), headerAtStart, chunkSize, allocation);
    return 0;
}
