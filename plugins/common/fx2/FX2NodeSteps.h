// The node steps the FX2 depth nodes (KV290, Molbrin) take alike: ROM byte access through the EEPROM, the
// ROM object defaults from the descriptor, the system-state command appended to each configuration, the
// parameters read back from it, and the range and DVP frame mode of their configurations.
#pragma once

#include "foundation/counting/SmartPtr.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/configurations/ParameterTypes.h"
#include "rom/sections/ContainerSectionType.h"
#include "rom/sections/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestravion {
class DepthConfiguration;
} // namespace Kestravion

namespace Kestravion::Core {
class DescriptorStore;
class Plugin;
} // namespace Kestravion::Core

namespace Kestravion::IO {
class setSystemStateRequest;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

class FX2RegisterAccess;

// Reads from the EEPROM (target 0x151) in portions of fx2.getMaxReadLength() at consecutive addresses; a
// failing portion ends the read.
void readFX2ROM(FX2RegisterAccess& fx2, uint32_t address, uint8_t* buffer, uint32_t length);
// One byte per request, each followed by 5 ms; the first failure ends the write.
void writeFX2ROM(FX2RegisterAccess& fx2, uint32_t address, const uint8_t* data, uint32_t length);

enum class DefaultSystemCalibration
{
    // The descriptor's colour and depth intrinsics and its extrinsics (KV290).
    Complete,
    // Its depth intrinsics alone (Molbrin).
    DepthOnly,
};

// The ROM object factory's object for a section the ROM lacks: an empty system info (1), the system
// calibration from the descriptor (2; the identity extrinsics when it has none), the descriptor's
// calibration of the UID (3), an empty diagnostic (4); none for any other type.
std::unique_ptr<ROM::Object> createFX2DefaultROMObject(const Core::DescriptorStore& store,
                                                       ROM::ContainerSectionType type, uint16_t uid,
                                                       DefaultSystemCalibration systemCalibration);

// Appends one system-state command to the configuration's list: native frame format (15), frame rate (3),
// raw output mode 1 (11), camera mode (16), dealiasing (7), each held with plugin's library.
void appendSystemState(const Core::Plugin& plugin, DepthConfiguration& configuration);

// The value of the parameter in the command. A command holding anything but parameter and region-of-interest
// records is ArgumentPluginException "cannot retrieve parameter value - the configuration contains i2c
// operations"; one without the parameter "cannot retrieve parameter value".
int getIntParameterValue(const IO::setSystemStateRequest& state, ParameterType parameter);
bool getBoolParameterValue(const IO::setSystemStateRequest& state, ParameterType parameter);

// The modulation frequency in hertz of a configuration's frequency in MHz, in single precision.
float hertzOf(float megahertz);
// Half the speed of light over the frequency, in metres; 0 for a frequency of 0.
float rangeOf(float modulationFrequency);
// The frame format of the first configuration with the largest picture (0 for an empty list).
int32_t largestFrameFormat(const std::vector<Utils::SmartPtr<DepthBaseConfiguration>>& configurations);

} // namespace Kestravion::Plugin
