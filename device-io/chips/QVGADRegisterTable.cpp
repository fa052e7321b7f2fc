// The field lookup of QVGAD_register_map.
#include "device-io/chips/QVGADRegisterTable.h"
#include "device-io/chips/RegisterMaps.h"

#include <cctype>
#include <string>
#include <string_view>

namespace Kestravion::IO {

namespace {

// The sensor's name in upper case, with "REG_" in front unless it already begins with "reg_".
std::string registerName(std::string_view sensorName)
{
    std::string name = sensorName.starts_with("reg_") ? "" : "REG_";
    for (const char c : sensorName)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

Register QVGAD_register_map::get_register(Commands command)
{
    const auto id = static_cast<std::size_t>(static_cast<int>(command));
    if (static_cast<int>(command) < 0 || id >= qvgadFieldTable.size())
        return Register("", 0, 0, 0, 0);
    const QVGADFieldRow& row = qvgadFieldTable[id];
    return Register(registerName(row.name), row.value, row.address, row.lsb, row.msb);
}

} // namespace Kestravion::IO
