// Walking and writing the directory of stored depth configurations.
#include "plugins/cdk/node/ConfigurationDirectory.h"

#include "foundation/serialisation/Crc.h"

namespace Kestravion::Plugin {

namespace {

// Behind a format-1 id: name length at blob offset 48, command count behind the name, 53 framing bytes.
constexpr unsigned s_nameLengthOffset = 48;
constexpr unsigned s_formatOneFraming = 53;

// The low byte comes first: 0x34 followed by 0x12 gives 0x1234. The walk uses this for the blob
// length, for the count behind the name and for the stored CRC.
unsigned read16(const RomByteReader& readByte, unsigned registerAddress)
{
    return readByte(registerAddress) | readByte(registerAddress + 1) << 8;
}

} // namespace

ConfigurationDirectoryContents ConfigurationDirectory::read(const RomByteReader& readByte,
                                                            unsigned dataAddress, bool formatTwo)
{
    ConfigurationDirectoryContents contents;
    try {
        const uint8_t count = readByte(dataAddress);
        if (count == s_neverWritten)
            throw InitializationPluginException("ROM is not initialized");
        contents.count = count;
        // Free slots use up a step of k but do not count towards count. With a count of 2 and
        // slots used, free, used, the walk ends after slot 2 with slotsInUse at 3 and slot 1 in
        // freeSlots. A count of 0 reads no slot.
        for (unsigned k = 0; k < s_slotCount && contents.slots.size() < count; ++k) {
            const unsigned slot = slotRegister(dataAddress, k);
            contents.slotsInUse = k + 1;
            const uint8_t flags = readByte(slot);
            if (flags & s_free) {
                contents.freeSlots.push_back(slot);
                continue;
            }
            unsigned length = 0;
            if (formatTwo) {
                length = read16(readByte, slot + 1);
            } else {
                // A format-1 slot stores no length, so it is summed from two values inside the
                // blob. A name length of 7 and a stored count of 60 give 7 + 60 + 53 = 120, within
                // the 155 bytes of room.
                const unsigned nameLength = readByte(slot + 1 + s_nameLengthOffset);
                length = nameLength + read16(readByte, slot + 2 + s_nameLengthOffset + nameLength) +
                         s_formatOneFraming;
            }
            // This has to come before the blob is allocated and read, because a longer length
            // would carry the reads into the next slot.
            if (length > blobRoom(formatTwo))
                throw IOPluginException("failed to unmarshal configuration");
            ConfigurationSlot used{slot, flags, std::vector<uint8_t>(length), true};
            const unsigned blobStart = slot + blobOffset(formatTwo);
            for (unsigned i = 0; i < length; ++i)
                used.blob[i] = readByte(blobStart + i);
            // A mismatch is only recorded here, and the caller decides what becomes of the slot.
            if (formatTwo)
                used.crcMatches = read16(readByte, blobStart + length) ==
                                  Utils::Crc16::compute(used.blob.data(), length, 0);
            contents.slots.push_back(std::move(used));
        }
        // Free slots behind the last used one are not kept: a new slot is taken at slotsInUse.
        if (contents.slots.size() < count) {
            contents.countAboveSlots = true;
            // The register is turned back into a slot number, plus one. If the last used slot is
            // 3, 468 / 156 + 1 = 4, so slots 0 to 3 stay in use and free registers from slot 4 up
            // are dropped. With no used slot the result is 0 and the whole free list goes.
            const unsigned lastUsed =
                    contents.slots.empty()
                            ? 0
                            : (contents.slots.back().slotRegister - dataAddress - 1) / s_slotLength + 1;
            contents.slotsInUse = lastUsed;
            std::erase_if(contents.freeSlots,
                          [&](unsigned slot) { return slot >= slotRegister(dataAddress, lastUsed); });
        }
    } catch (const InitializationPluginException&) {
        throw;
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
    return contents;
}

// The CRC covers the blob alone, not the flags or the length. The size is not tested here; a blob
// within blobRoom gives at most 1 + 2 + 151 + 2 = 156 bytes, or 1 + 155 behind format 1, which is
// exactly one slot.
std::vector<uint8_t> ConfigurationDirectory::slotBytes(uint8_t flags, const std::vector<uint8_t>& blob,
                                                       bool formatTwo)
{
    std::vector<uint8_t> bytes{flags};
    if (formatTwo) {
        bytes.push_back(static_cast<uint8_t>(blob.size()));
        bytes.push_back(static_cast<uint8_t>(blob.size() >> 8));
    }
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    if (formatTwo) {
        const uint16_t crc = Utils::Crc16::compute(blob.data(), static_cast<unsigned>(blob.size()), 0);
        bytes.push_back(static_cast<uint8_t>(crc));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
    }
    return bytes;
}

} // namespace Kestravion::Plugin
