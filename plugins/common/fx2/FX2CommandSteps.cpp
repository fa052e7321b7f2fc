// The command steps shared by the FX2 depth nodes.
#include "plugins/common/fx2/FX2CommandSteps.h"
#include "device-io/chips/RegisterMaps.h"
#include "foundation/messages/Format.h"
#include "foundation/threads/ThreadBase.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/common/fx2/FX2RegisterAccess.h"

#include <algorithm>
#include <string>

namespace Kestravion::Plugin {
namespace {

constexpr uint16_t controllerTarget = 0x21;
constexpr uint16_t resetPin = 1;
constexpr uint16_t sixteenBitAddresses = 0x100;

uint16_t i2cTarget(const I2CRegister& target, const char* verb)
{
    if (target.addressLength != 1 && target.addressLength != 2)
        throw IOPluginException(Utils::Format("cannot % i2c register with an address length of %") % verb %
                                target.addressLength);
    if (target.valueLength < 1 || target.valueLength > 4)
        throw IOPluginException(Utils::Format("cannot % i2c register with value length of %") % verb %
                                target.valueLength);
    const unsigned int address =
            target.deviceAddress | (target.addressLength == 2 ? sixteenBitAddresses : 0u);
    return static_cast<uint16_t>(address & 0xFFFF);
}

bool msbFirst(uint16_t target, const std::vector<uint16_t>& targets)
{
    return std::find(targets.begin(), targets.end(), target) != targets.end();
}

} // namespace

void writeControllerRegister(FX2RegisterAccess& fx2, unsigned int address, uint16_t value)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    fx2.writeRegister(controllerTarget, static_cast<uint16_t>(address), bytes, 2);
}

bool executeSharedUVCCommand(FX2RegisterAccess& fx2, IO::RegisterMap& strobes,
                             const IO::UVCCommandRequest& command)
{
    const auto value16 = static_cast<uint16_t>(command.value & 0xFFFF);
    switch (command.prefix) {
    case IO::UVC_PREFIX_CONTROLLER_REGISTER:
        writeControllerRegister(fx2, command.address, value16);
        return true;
    case IO::UVC_PREFIX_SET_STROBE_BITS:
        writeControllerRegister(fx2, command.address, strobes.setStrobeCache(command.address, value16));
        return true;
    case IO::UVC_PREFIX_RESET_STROBE_BITS:
        writeControllerRegister(fx2, command.address, strobes.resetStrobeCache(command.address, value16));
        return true;
    case IO::UVC_PREFIX_RESET_FPGA:
        fx2.setGpio(resetPin, 0);
        fx2.setGpio(resetPin, 1);
        return true;
    case IO::UVC_PREFIX_SLEEP:
        Utils::Threading::ThreadBase::sleep(command.value);
        return true;
    case IO::UVC_PREFIX_GPIO:
        fx2.setGpio(static_cast<uint16_t>(command.address), command.value != 0 ? 1 : 0);
        return true;
    case IO::UVC_PREFIX_BOARD_PIN:
        fx2.setPinControl(static_cast<uint16_t>(command.address), command.value != 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

uint16_t checkedGpioPin(long long pin)
{
    const bool known =
            pin >= 0 && pin <= 0x7FFFFFFF &&
            static_cast<int>(enum_cast<IO::FX2_register_map::GpioPin, int>(static_cast<int>(pin))) != -1;
    if (!known)
        throw ArgumentPluginException(Utils::Format("unsupported GPIO pin %") % pin);
    return static_cast<uint16_t>(pin);
}

void setI2CRegister(FX2RegisterAccess& fx2, const I2CRegister& target, uint32_t value,
                    const std::vector<uint16_t>& msbFirstTargets)
{
    const uint16_t address = i2cTarget(target, "write");
    const unsigned int count = target.valueLength;
    uint8_t bytes[4] = {};
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int byte = msbFirst(address, msbFirstTargets) ? count - 1 - i : i;
        bytes[i] = static_cast<uint8_t>(value >> (8 * byte));
    }
    fx2.writeRegister(address, static_cast<uint16_t>(target.registerAddress), bytes,
                      static_cast<uint16_t>(count));
}

void getI2CRegister(FX2RegisterAccess& fx2, const I2CRegister& target, uint8_t* destination,
                    const std::vector<uint16_t>& msbFirstTargets)
{
    const uint16_t address = i2cTarget(target, "read");
    const unsigned int count = target.valueLength;
    uint8_t bytes[4] = {};
    fx2.readRegister(address, static_cast<uint16_t>(target.registerAddress), bytes, static_cast<int>(count));
    for (unsigned int i = 0; i < count; ++i)
        destination[i] = msbFirst(address, msbFirstTargets) ? bytes[count - 1 - i] : bytes[i];
}

} // namespace Kestravion::Plugin
