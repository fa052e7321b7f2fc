// Fuzz target: the legacy KV290 ROM layout and the serial number record over an arbitrary camera EEPROM and
// element map, as the legacy node reads them at initialisation; a serial read outside its element ends the
// run.
//
// Slower by design: every input builds a whole ROM layout with its calibration records.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugins/common/fx2/FX2SerialNumber.h"
#include "plugins/nodes/kv290-legacy/KV290RomLayout.h"

#include "ReusedImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;

// Input: a control byte (bits 0-3: elements 0, 4, 10 and 11 present; bit 4: firmware 10, else 8), then the
// 16-bit addresses of those four elements and the serial element's size byte, then the EEPROM from address
// 0 (missing bytes read as 0xFF).
constexpr std::size_t s_headerSize = 1 + 8 + 1;
constexpr unsigned long long s_elementIds[] = {0, 4, 10, 11};
constexpr uint32_t s_elementSizes[] = {2, 0, 6, 4};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < s_headerSize)
        return 0;
    const uint8_t control = data[0];
    Core::DepthNodeDescriptor::ROMElementMap elements;
    for (int i = 0; i < 4; ++i) {
        if (!(control & (1 << i)))
            continue;
        const uint32_t address = static_cast<uint32_t>(data[1 + 2 * i] | data[2 + 2 * i] << 8);
        const uint32_t length = s_elementIds[i] == 4 ? data[9] : s_elementSizes[i];
        elements.emplace(s_elementIds[i], Core::ROMElement{address, length});
    }
    // The EEPROM and the store of the whole run; each input writes its bytes over the erased image.
    static std::vector<uint8_t> eeprom(0x10000, 0xFF);
    static Fuzz::ReusedImage image(eeprom, 0xFF);
    image.blankWritten();
    image.write(0, data + s_headerSize, size - s_headerSize);

    Core::DepthNodeDescriptor::Fields fields;
    fields.romElements = elements;
    const Core::DepthNodeDescriptor descriptor(fields);
    // The store finds no descriptor-store plug-in here; the descriptor is set by hand.
    static Core::DescriptorStore store;
    store.setNodeDescriptor(&descriptor);

    // The EEPROM's 16-bit addresses wrap, as the FX2 sends them.
    const Plugin::ROMReader wrapping = [](uint32_t address, uint8_t* buffer, uint32_t length) {
        for (uint32_t done = 0; done < length;) {
            const uint32_t at = (address + done) & 0xFFFF;
            const uint32_t run = std::min(length - done, 0x10000 - at);
            std::memcpy(buffer + done, eeprom.data() + at, run);
            done += run;
        }
    };
    const auto serial = elements.find(4);
    if (serial != elements.end()) {
        const Core::ROMElement element = serial->second;
        const Plugin::ROMReader bounded = [&](uint32_t address, uint8_t* buffer, uint32_t length) {
            if (address < element.address || uint64_t{address} - element.address + length > element.size)
                std::abort();
            wrapping(address, buffer, length);
        };
        std::string serialNumber = "kept";
        Plugin::readSerialNumber(element, bounded, (control & 0x10) ? 10 : 8, serialNumber);
    }
    try {
        const Plugin::KV290RomLayout layout(&store, wrapping);
        const bool known = layout.getLensType() == ROM::LENS_TYPE_INVALID ||
                           layout.getLensType() == ROM::LENS_TYPE_L7P_QK420915C;
        if (!known || layout.getSystemCalibration().depthIntrinsics.size() > 3)
            std::abort();
        layout.getCalibration(0x101, 48.0F, 0.0F);
    } catch (const Plugin::PluginException&) {
        // The store's refusals are the layout's own failures.
    }
    return 0;
}
