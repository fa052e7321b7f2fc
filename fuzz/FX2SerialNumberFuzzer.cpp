// Fuzz target: arbitrary bytes as the camera ROM under the FX2 boards' serial number element (its record's
// length and type bytes included), read as the nodes read it; a read outside the element ends the run.
#include "plugins/common/fx2/FX2SerialNumber.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Kestravion;

// The descriptors' element 4: 255 bytes at 0x133.
constexpr Core::ROMElement s_element{0x133, 255};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the firmware version, the rest the element's bytes (missing ones read as 0xFF).
    const int firmwareVersion = data[0];
    std::vector<uint8_t> element(s_element.size, 0xFF);
    std::memcpy(element.data(), data + 1, std::min<std::size_t>(size - 1, element.size()));
    const Plugin::ROMReader readROM = [&element](uint32_t address, uint8_t* buffer, uint32_t length) {
        if (address < s_element.address || address - s_element.address + uint64_t{length} > element.size())
            std::abort();
        std::memcpy(buffer, element.data() + (address - s_element.address), length);
    };
    std::string serialNumber = "kept";
    Plugin::readSerialNumber(s_element, readROM, firmwareVersion, serialNumber);
    // One character per whole code unit of the record, never more.
    if (serialNumber != "kept" && serialNumber.size() > (element[0] - 2u) / 2)
        std::abort();
    return 0;
}
