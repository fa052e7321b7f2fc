// Fuzz target: the KV170 and KV150 ROM layouts loading an arbitrary image of their bridge's memories, over a
// descriptor whose ROM elements shrink as the input says.
//
// Slower by design: every input builds a whole ROM layout with its calibration records.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/kv1xx/KV150ROMLayout.h"
#include "plugins/common/kv1xx/KV170ROMLayout.h"
#include "tests/plugins/nodes/kv170v2-depth/ImageEEPROM.h"
#include "tests/plugins/nodes/kv170v2-depth/LayoutDescriptor.h"

#include "ReusedImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

using namespace Kestravion;

// Input: a control byte (bit 0: the KV150 layout; bit 1: descriptor defaults; bits 2-7: bytes taken off
// every element's size), then the memory from address 0, where the elements lie packed in the order serial
// number, production id, phase delays, image registration.
Core::DepthNodeDescriptor::ROMElementMap packedElements(uint32_t cut)
{
    const std::pair<uint64_t, uint32_t> sizes[] = {{4, 64}, {3, 64}, {0, 16}, {2, 160}};
    Core::DepthNodeDescriptor::ROMElementMap elements;
    uint32_t address = 0;
    for (const auto& [id, size] : sizes) {
        elements.emplace(id, Core::ROMElement{address, size > cut ? size - cut : 0U});
        address += size;
    }
    return elements;
}

// What every input shares: the store, the descriptor of each cut and default choice, and the EEPROM over
// one image.
struct Bench
{
    Core::DescriptorStore store;
    std::map<std::pair<uint32_t, bool>, Core::DepthNodeDescriptor> descriptors;
    Test::ImageEEPROM eeprom{std::vector<uint8_t>(0x10000, 0xFF)};
    Fuzz::ReusedImage image{eeprom.image(), 0xFF};

    const Core::DepthNodeDescriptor& descriptorOf(uint32_t cut, bool withDefaults)
    {
        const std::pair<uint32_t, bool> key{cut, withDefaults};
        auto found = descriptors.find(key);
        if (found == descriptors.end())
            found = descriptors.emplace(key, Test::layoutDescriptor(packedElements(cut), withDefaults)).first;
        return found->second;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool kv150 = (data[0] & 1) != 0;
    const bool withDefaults = (data[0] & 2) != 0;
    const uint32_t cut = data[0] >> 2;

    static Bench bench;
    bench.image.blankWritten();
    bench.image.write(0, data + 1, size - 1);

    // The store finds no descriptor-store plug-in here; the descriptor is set by hand.
    bench.store.setNodeDescriptor(&bench.descriptorOf(cut, withDefaults));
    try {
        if (kv150) {
            Plugin::KV150ROMLayout layout(&bench.store, &bench.eeprom);
            layout.loadLayout();
        } else {
            Plugin::KV170ROMLayout layout(&bench.store, &bench.eeprom);
            layout.loadLayout();
        }
    } catch (const Plugin::PluginException&) {
        // A read past the memory's end is the chip's failure, and a camera block of no known resolution the
        // layout's: the node reports both.
    }
    return 0;
}
