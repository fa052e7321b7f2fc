// Reading and writing the blob of a stored depth configuration.
#include "plugins/cdk/node/ConfigurationBlob.h"

#include "plugin-framework/PluginException.h"

#include <cstring>

namespace Kestravion::Plugin {

namespace {

constexpr uint8_t s_true = 0xFF;

uint32_t readLE(const uint8_t* bytes, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

void writeLE(uint8_t* out, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The header's board order: sensor board, 0x54, 0x55, 0x56, controller board.
template <typename Stack>
auto headerBoards(Stack& boards)
{
    return std::array{&boards.sensorBoard, &boards.board54, &boards.board55, &boards.board56,
                      &boards.controllerBoard};
}

} // namespace

unsigned ConfigurationBlob::entryLength(int valueType)
{
    switch (valueType) {
    case 1:
    case 2:
        return 5;
    case 3:
        return 2;
    case 4:
        return 9;
    default:
        return 1;
    }
}

void ConfigurationBlob::writeHeader(const HardwareVersionInternal& boards, uint8_t* out)
{
    writeLE(out, boards.usbFirmwareVersion, 4);
    writeLE(out + 4, boards.tofFirmwareVersion, 4);
    uint8_t* entry = out + 8;
    for (const BoardVersion* board : headerBoards(boards)) {
        writeLE(entry, board->moduleType, 2);
        writeLE(entry + 2, board->hwVersion, 2);
        writeLE(entry + 4, board->idValue, 4);
        entry += s_boardEntryLength;
    }
}

HardwareVersionInternal ConfigurationBlob::readHeader(const uint8_t* bytes)
{
    HardwareVersionInternal boards;
    boards.usbFirmwareVersion = readLE(bytes, 4);
    boards.usbFirmwareVersionRead = true;
    boards.tofFirmwareVersion = readLE(bytes + 4, 4);
    boards.tofFirmwareLoaded = true;
    const uint8_t* entry = bytes + 8;
    for (BoardVersion* board : headerBoards(boards)) {
        board->moduleType = readLE(entry, 2);
        board->hwVersion = static_cast<uint16_t>(readLE(entry + 2, 2));
        board->idValue = readLE(entry + 4, 4);
        board->present = true;
        entry += s_boardEntryLength;
    }
    return boards;
}

ConfigurationBlobContents ConfigurationBlob::read(std::span<const uint8_t> blob,
                                                  const ValueTypeOf& valueTypeOf)
{
    ConfigurationBlobContents contents;
    if (blob.size() < s_headerLength)
        throw IOPluginException("failed to unmarshal configuration header");
    contents.boards = readHeader(blob.data());
    std::size_t at = s_headerLength;
    if (at >= blob.size() || blob.size() - at < 1u + blob[at])
        throw IOPluginException("failed to unmarshal configuration name");
    const uint8_t nameLength = blob[at];
    const auto* name = reinterpret_cast<const char*>(blob.data() + at + 1);
    contents.name.assign(name, strnlen(name, nameLength));
    at += 1u + nameLength;

    contents.commandsOffset = static_cast<unsigned>(at);
    if (blob.size() - at < 2)
        throw IOPluginException("failed to unmarshal configuration");
    const std::size_t commandBytes = readLE(blob.data() + at, 2);
    at += 2;
    if (blob.size() - at < commandBytes)
        throw IOPluginException("failed to unmarshal configuration");
    const std::size_t commandsEnd = at + commandBytes;
    while (at < commandsEnd) {
        ConfigurationCommand command;
        command.id = blob[at];
        command.valueType = valueTypeOf(command.id);
        const unsigned length = entryLength(command.valueType);
        if (commandsEnd - at < length)
            throw IOPluginException("failed to unmarshal configuration");
        const uint8_t* value = blob.data() + at + 1;
        switch (command.valueType) {
        case 1: {
            const uint32_t bits = readLE(value, 4);
            std::memcpy(&command.floatValue, &bits, sizeof bits);
            break;
        }
        case 2:
            command.intValue = static_cast<int32_t>(readLE(value, 4));
            break;
        case 3:
            command.boolValue = value[0] == s_true;
            break;
        case 4:
            for (std::size_t i = 0; i < command.region.size(); ++i)
                command.region[i] = static_cast<uint16_t>(readLE(value + 2 * i, 2));
            break;
        default:
            break;
        }
        if (length > 1)
            contents.commands.push_back(command);
        at += length;
    }
    contents.calibrationOffset = static_cast<unsigned>(at);
    return contents;
}

void ConfigurationBlob::readCalibration(std::span<const uint8_t> blob, ConfigurationBlobContents& contents)
{
    const std::size_t at = contents.calibrationOffset;
    if (at > blob.size() || blob.size() - at < 2)
        throw IOPluginException("failed to unmarshal calibration");
    contents.phaseOffset1 = static_cast<int16_t>(readLE(blob.data() + at, 2));
    // A third byte alone cannot hold phase offset 2: it reads as 0 rather than past the blob.
    contents.phaseOffset2 =
            blob.size() - at >= 4 ? static_cast<int16_t>(readLE(blob.data() + at + 2, 2)) : int16_t{0};
}

std::vector<uint8_t> ConfigurationBlob::build(ConfigurationBlobContents& contents, unsigned room)
{
    if (room < s_headerLength)
        throw IOPluginException("failed to marshal configuration header");
    std::vector<uint8_t> blob(s_headerLength);
    writeHeader(contents.boards, blob.data());
    if (contents.name.size() > 255 || room - blob.size() < 1 + contents.name.size())
        throw IOPluginException("failed to marshal configuration name");
    blob.push_back(static_cast<uint8_t>(contents.name.size()));
    blob.insert(blob.end(), contents.name.begin(), contents.name.end());

    contents.commandsOffset = static_cast<unsigned>(blob.size());
    std::vector<uint8_t> entries;
    for (const ConfigurationCommand& command : contents.commands) {
        const unsigned length = entryLength(command.valueType);
        if (length == 1)
            continue;
        const std::size_t at = entries.size();
        entries.resize(at + length);
        entries[at] = command.id;
        uint8_t* value = entries.data() + at + 1;
        switch (command.valueType) {
        case 1: {
            uint32_t bits = 0;
            std::memcpy(&bits, &command.floatValue, sizeof bits);
            writeLE(value, bits, 4);
            break;
        }
        case 2:
            writeLE(value, static_cast<uint32_t>(command.intValue), 4);
            break;
        case 3:
            value[0] = command.boolValue ? s_true : 0;
            break;
        default:
            for (std::size_t i = 0; i < command.region.size(); ++i)
                writeLE(value + 2 * i, command.region[i], 2);
            break;
        }
    }
    if (entries.size() > 0xFFFF || room - blob.size() < 2 + entries.size())
        throw IOPluginException("failed to marshal configuration");
    blob.resize(blob.size() + 2);
    writeLE(blob.data() + blob.size() - 2, static_cast<uint32_t>(entries.size()), 2);
    blob.insert(blob.end(), entries.begin(), entries.end());

    contents.calibrationOffset = static_cast<unsigned>(blob.size());
    const std::size_t left = room - blob.size();
    if (left < 2)
        throw IOPluginException("failed to marshal calibration");
    const std::size_t offsets = left >= 4 ? 4 : 2;
    blob.resize(blob.size() + offsets);
    writeLE(blob.data() + contents.calibrationOffset, static_cast<uint16_t>(contents.phaseOffset1), 2);
    if (offsets == 4)
        writeLE(blob.data() + contents.calibrationOffset + 2, static_cast<uint16_t>(contents.phaseOffset2),
                2);
    return blob;
}

} // namespace Kestravion::Plugin
