// Fuzz target: the KV170v2 and KV160 ROM layouts loading an arbitrary camera EEPROM image, over a descriptor
// whose ROM elements shrink as the input says.
//
// Slower by design: every input builds a whole ROM layout with its calibration records.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV160ROMLayout.h"
#include "plugins/common/kv1xx/KV170v2ROMLayout.h"
#include "tests/plugins/nodes/kv170v2-depth/ImageEEPROM.h"
#include "tests/plugins/nodes/kv170v2-depth/LayoutDescriptor.h"

#include "ReusedImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace {

using namespace Kestravion;

// Input: a control byte (bit 0: the KV160 layout; bits 1-7: bytes taken off every element's size), then
// the bytes of the element area from address 0, of which every byte past 0x100 goes to the image-registration
// area from 0xF100 instead, so short inputs reach both.
constexpr std::size_t s_elementAreaSize = 0x100;
constexpr uint32_t s_registrationArea = 0xF100;

// The elements packed from address 0, each shrunk by cut bytes (at least one byte stays).
Core::DepthNodeDescriptor::ROMElementMap packedElements(uint32_t cut)
{
    const std::pair<uint64_t, uint32_t> sizes[] = {{0, 16}, {3, 32}, {4, 32}, {5, 12}, {6, 48},
                                                   {7, 40}, {8, 16}, {9, 16}, {12, 2}};
    Core::DepthNodeDescriptor::ROMElementMap elements;
    uint32_t address = 0;
    for (const auto& [id, size] : sizes) {
        const uint32_t shrunk = std::max(1U, size > cut ? size - cut : 1U);
        elements.emplace(id, Core::ROMElement{address, shrunk});
        address += size;
    }
    return elements;
}

// What every input shares: the store, the descriptor of each cut, and the EEPROM over one image.
struct Bench
{
    Core::DescriptorStore store;
    std::map<uint32_t, Core::DepthNodeDescriptor> descriptors;
    Test::ImageEEPROM eeprom{std::vector<uint8_t>(0x10000, 0xFF)};
    Fuzz::ReusedImage image{eeprom.image(), 0xFF};

    const Core::DepthNodeDescriptor& descriptorOf(uint32_t cut)
    {
        auto found = descriptors.find(cut);
        if (found == descriptors.end())
            found = descriptors.emplace(cut, Test::layoutDescriptor(packedElements(cut), (cut & 1) != 0))
                            .first;
        return found->second;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool kv160 = (data[0] & 1) != 0;
    const uint32_t cut = data[0] >> 1;

    static Bench bench;
    bench.image.blankWritten();
    const std::size_t payload = size - 1;
    bench.image.write(0, data + 1, std::min(payload, s_elementAreaSize));
    if (payload > s_elementAreaSize)
        bench.image.write(s_registrationArea, data + 1 + s_elementAreaSize, payload - s_elementAreaSize);

    // The store finds no descriptor-store plug-in here; the descriptor is set by hand.
    bench.store.setNodeDescriptor(&bench.descriptorOf(cut));
    try {
        if (kv160) {
            Plugin::KV160ROMLayout layout(&bench.store, &bench.eeprom);
            layout.loadLayout();
        } else {
            Plugin::KV170v2ROMLayout layout(1107, &bench.store, &bench.eeprom);
            layout.loadLayout();
        }
    } catch (const Plugin::PluginException&) {
        // An EEPROM read past the end is the chip's failure, which the node reports.
    }
    return 0;
}
