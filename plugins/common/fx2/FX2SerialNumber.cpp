// The serial number record of the FX2 camera boards.
#include "plugins/common/fx2/FX2SerialNumber.h"
#include "foundation/messages/ZQLogger.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Plugin {
namespace {

constexpr int firstSerialFirmware = 9;
constexpr uint8_t stringRecordType = 3;
constexpr unsigned int recordHeaderBytes = 2;

} // namespace

void readSerialNumber(std::optional<Core::ROMElement> element, const ROMReader& readROM,
                      int fx2FirmwareVersion, std::string& serialNumber)
{
    if (fx2FirmwareVersion < firstSerialFirmware) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Cannot read serial number - FX2 FW version is lower than %",
                        firstSerialFirmware);
        return;
    }
    if (!element) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to get Serial Number");
        return;
    }
    // An element too small for the header holds no record; reading the header would leave it.
    if (element->size < recordHeaderBytes) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to get Serial Number: invalid record length");
        return;
    }
    uint8_t length = 0;
    uint8_t type = 0;
    readROM(element->address, &length, 1);
    readROM(element->address + 1, &type, 1);
    if (type != stringRecordType) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to get Serial Number: invalid record type");
        return;
    }
    // The length comes from the ROM: a record cannot be shorter than its header or outlast its element.
    if (length < recordHeaderBytes || length > element->size) {
        Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to get Serial Number: invalid record length");
        return;
    }
    std::vector<uint8_t> units(length - recordHeaderBytes);
    if (!units.empty())
        readROM(element->address + recordHeaderBytes, units.data(), static_cast<uint32_t>(units.size()));
    serialNumber.clear();
    for (std::size_t unit = 0; unit + 1 < units.size(); unit += 2)
        serialNumber += static_cast<char>(units[unit]);
}

} // namespace Kestravion::Plugin
