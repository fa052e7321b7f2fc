// The blob of one stored depth configuration in the controller board memory: board stack, name, the
// system-state parameters and the two phase offsets.
#pragma once

#include "plugin-framework/configurations/HardwareVersionInternal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::Plugin {

// One parameter of the system-state command. valueType follows the interpreter's value types: 1 float,
// 2 integer, 3 boolean, 4 region of interest (x, y, width, height); others carry no value.
struct ConfigurationCommand
{
    uint8_t id = 0;
    int valueType = 0;
    float floatValue = 0.0F;
    int32_t intValue = 0;
    bool boolValue = false;
    std::array<uint16_t, 4> region{};
};

// What a blob holds. Little-endian: 48-byte header, name length and bytes, command byte count and entries,
// phase offset 1, and phase offset 2 when there was room for it.
struct ConfigurationBlobContents
{
    HardwareVersionInternal boards;
    std::string name;
    std::vector<ConfigurationCommand> commands;
    int16_t phaseOffset1 = 0;
    int16_t phaseOffset2 = 0;
    // Where the command count and phase offset 1 start, from the blob's first byte.
    unsigned commandsOffset = 0;
    unsigned calibrationOffset = 0;
};

class ConfigurationBlob
{
public:
    static constexpr unsigned s_headerLength = 48;
    static constexpr unsigned s_boardEntryLength = 8;

    // The value type of a parameter id, as the parameter interpreter reports it.
    using ValueTypeOf = std::function<int(uint8_t id)>;

    // Reads header, name and commands; throws IOPluginException "failed to unmarshal configuration
    // header", "... name" or "failed to unmarshal configuration" (a command count or entry past the blob).
    // The calibration is left to readCalibration: it is read only for the same board stack.
    static ConfigurationBlobContents read(std::span<const uint8_t> blob, const ValueTypeOf& valueTypeOf);

    // Phase offset 1, and phase offset 2 when more than 2 bytes are left (else 0); throws IOPluginException
    // "failed to unmarshal calibration" when fewer than 2 are left.
    static void readCalibration(std::span<const uint8_t> blob, ConfigurationBlobContents& contents);

    // The blob within room bytes (155 behind a format-1 controller board id, 151 behind format 2); phase
    // offset 2 only when 4 bytes are left for the offsets. Throws IOPluginException "failed to marshal
    // configuration name", "failed to marshal configuration" or "failed to marshal calibration". Fills the
    // two offsets of contents.
    static std::vector<uint8_t> build(ConfigurationBlobContents& contents, unsigned room);

    static void writeHeader(const HardwareVersionInternal& boards, uint8_t* out);
    // Every present flag and the firmware flags set, every idFormat 0 and idFlag 1.
    static HardwareVersionInternal readHeader(const uint8_t* bytes);

    // The entry length of a value type when reading: the id byte alone for an unknown type.
    static unsigned entryLength(int valueType);
};

} // namespace Kestravion::Plugin
