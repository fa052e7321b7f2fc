// The command steps that the FX2 depth nodes (KV290, Molbrin) execute alike: controller register writes,
// the shared UVC prefixes, I2C register transfers and pin checks.
#pragma once

#include <cstdint>
#include <vector>

namespace Kestravion::IO {
class RegisterMap;
class UVCCommandRequest;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

class FX2RegisterAccess;

// A 16-bit register of the FPGA controller (I2C device 0x21), most significant byte first.
void writeControllerRegister(FX2RegisterAccess& fx2, unsigned int address, uint16_t value);

// The UVC prefixes both nodes give one meaning: 1 controller write; 4 and 5 the strobe cache's new value of
// the register, written; 6 the FPGA reset pulse on pin 1 (low, then high); 8 a sleep of value ms; 10 pin
// address := value != 0, unchecked; 12 the pin control request. Returns false, having sent nothing, for
// every other prefix, which each node executes itself.
bool executeSharedUVCCommand(FX2RegisterAccess& fx2, IO::RegisterMap& strobes,
                             const IO::UVCCommandRequest& command);

// The pin when the FX2 has it (1-3, 5-11), else ArgumentPluginException "unsupported GPIO pin %".
uint16_t checkedGpioPin(long long pin);

// The register target of an I2C device: bit 8 set for 16-bit register addresses. msbFirstTargets lists the
// targets whose values travel most significant byte first; every other target's go least significant first.
struct I2CRegister
{
    unsigned int deviceAddress;
    unsigned int registerAddress;
    unsigned int addressLength;
    unsigned int valueLength;
};

// The value's valueLength low bytes. Lengths are checked before anything is sent: IOPluginException "cannot
// write i2c register with an address length of %" (1 or 2) and "... with value length of %" (1 to 4).
void setI2CRegister(FX2RegisterAccess& fx2, const I2CRegister& target, uint32_t value,
                    const std::vector<uint16_t>& msbFirstTargets);
// valueLength bytes into destination, least significant first; the same checks with "read".
void getI2CRegister(FX2RegisterAccess& fx2, const I2CRegister& target, uint8_t* destination,
                    const std::vector<uint16_t>& msbFirstTargets);

} // namespace Kestravion::Plugin
