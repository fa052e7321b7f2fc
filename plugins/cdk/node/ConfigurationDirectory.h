// The directory of stored depth configurations in the controller board memory: count byte and ten slots.
#pragma once

#include "plugins/cdk/node/RomByteReader.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Plugin {

// One used slot as read: where its flags byte is, its flags and blob, and whether its CRC matched (always
// true behind a format-1 controller board id, which stores none).
struct ConfigurationSlot
{
    unsigned slotRegister = 0;
    uint8_t flags = 0;
    std::vector<uint8_t> blob;
    bool crcMatches = true;
};

struct ConfigurationDirectoryContents
{
    unsigned count = 0;
    std::vector<ConfigurationSlot> slots;
    std::vector<unsigned> freeSlots; // registers of the free slots met before the last used one
    unsigned slotsInUse = 0;         // slots walked, from slot 0 up
    bool countAboveSlots = false;    // the count byte named more used slots than the ten hold
};

// From register D: count C (255: never written), then slot k at D + 1 + 156·k. A slot: flags (bit 0 free,
// bit 1 read only); behind a format-2 id the blob length, the blob and its CRC-16/ARC; behind a format-1
// id the blob alone, its length taken from the name length and command count inside it.
class ConfigurationDirectory
{
public:
    static constexpr unsigned s_slotCount = 10;
    static constexpr unsigned s_slotLength = 156;
    static constexpr uint8_t s_neverWritten = 255;
    static constexpr uint8_t s_free = 0x01;
    static constexpr uint8_t s_readOnly = 0x02;

    static unsigned slotRegister(unsigned dataAddress, unsigned slot)
    {
        return dataAddress + 1 + s_slotLength * slot;
    }
    // The most blob bytes a slot holds with its framing: 155 behind format 1, 151 behind format 2.
    static unsigned blobRoom(bool formatTwo) { return formatTwo ? s_slotLength - 5 : s_slotLength - 1; }
    // Where the blob starts behind the flags byte (and the length, format 2).
    static unsigned blobOffset(bool formatTwo) { return formatTwo ? 3 : 1; }

    // Walks the slots until C used ones are found, never past slot 9. The slot bytes are outside input: a
    // blob longer than its slot is a damaged slot. Throws InitializationPluginException: "ROM is not
    // initialized", "failed to unmarshal configuration" for a damaged slot, or the read's message.
    static ConfigurationDirectoryContents read(const RomByteReader& readByte, unsigned dataAddress,
                                               bool formatTwo);

    // The slot's bytes from its flags byte: flags, framing, blob and CRC.
    static std::vector<uint8_t> slotBytes(uint8_t flags, const std::vector<uint8_t>& blob, bool formatTwo);
};

} // namespace Kestravion::Plugin
