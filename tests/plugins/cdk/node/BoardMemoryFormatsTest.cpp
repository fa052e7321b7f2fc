// Board ids, the intrinsics table and the stored-configuration directory over memory images.
#include "camera-model/CdkMemoryImage.h"
#include "foundation/serialisation/Crc.h"
#include "plugins/cdk/node/BoardId.h"
#include "plugins/cdk/node/ConfigurationBlob.h"
#include "plugins/cdk/node/ConfigurationDirectory.h"
#include "plugins/cdk/node/Intrinsics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Kestravion;
using namespace Kestravion::Plugin;

// The id is always marshalled as format 2 and its format byte is changed afterwards. For format 1
// this leaves the two CRC bytes of the format-2 id behind in registers 9 and 10.
std::vector<uint8_t> idBytes(uint8_t format, uint16_t moduleType, uint16_t hwVersion, uint32_t idValue)
{
    std::vector<uint8_t> bytes(BoardId::s_formatTwoLength);
    BoardId_v2 id;
    id.moduleType = moduleType;
    id.hwVersion = hwVersion;
    id.idValue = idValue;
    EXPECT_EQ(id.marshal(reinterpret_cast<char*>(bytes.data()), static_cast<unsigned>(bytes.size())), 0);
    bytes[0] = format;
    return bytes;
}

TEST(BoardIdTest, FormatsAndDamage)
{
    const auto good = idBytes(2, 0x103, 0x1000, 0xA1B2C3D4);
    auto id = BoardId::unmarshal(good.data(), 11);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->idFormat, 2);
    EXPECT_EQ(id->moduleType, 0x103);
    EXPECT_EQ(id->hwVersion, 0x1000);
    EXPECT_EQ(id->idValue, 0xA1B2C3D4u);

    // The last two of the eleven bytes are the CRC. Swapping them damages the check value and
    // leaves the id's own fields intact; this works because the two bytes differ for this id.
    auto swapped = good;
    std::swap(swapped[9], swapped[10]);
    EXPECT_EQ(BoardId::unmarshal(swapped.data(), 11), nullptr);
    // One byte short of a format-2 id, so it is refused although the bytes present are good.
    EXPECT_EQ(BoardId::unmarshal(good.data(), 10), nullptr);

    // A format-1 id ignores whatever stands in registers 9 and 10.
    auto formatOne = swapped;
    formatOne[0] = 1;
    // Nine bytes are enough for format 1, which carries no CRC. The same bytes with format 2 were
    // refused above.
    auto v1 = BoardId::unmarshal(formatOne.data(), 9);
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->idFormat, 1);
    EXPECT_EQ(v1->idValue, 0xA1B2C3D4u);

    // Erased memory reads as 0xFF, which is neither format 1 nor format 2.
    const std::vector<uint8_t> erased(11, 0xFF);
    EXPECT_EQ(BoardId::unmarshal(erased.data(), 11), nullptr);
    EXPECT_EQ(BoardId::unmarshal(nullptr, 11), nullptr);

    // Ten bytes lie between the two lengths: too few for the eleven of format 2, enough for the
    // nine of format 1.
    char out[10];
    EXPECT_EQ(BoardId_v2().marshal(out, sizeof out), -1);
    EXPECT_EQ(BoardId_v1().marshal(nullptr, 9), -1);
    EXPECT_EQ(BoardId_v1().marshal(out, 9), 0);
}

TEST(BoardIdTest, ReadsElevenRegistersForEitherFormat)
{
    auto formatOne = idBytes(1, 7, 3, 99);
    // Arbitrary bytes where a format-2 id would keep its CRC; they must not affect a format-1 id.
    formatOne[9] = 0xAB;
    formatOne[10] = 0xCD;
    const BoardVersion version = BoardId::read(romByteReaderOf(formatOne), 0);
    EXPECT_EQ(version.idFormat, 1);
    EXPECT_EQ(version.moduleType, 7u);
    EXPECT_EQ(version.idValue, 99u);
    EXPECT_TRUE(version.present);
    // Eleven registers are read even for format 1: a memory of nine bytes fails the read.
    EXPECT_THROW(BoardId::read(romByteReaderOf(std::span(formatOne).first(9)), 0), IOPluginException);
    // EXPECT_THROW checks the exception's type alone, so the message needs a try block. The
    // failure after the call reports a read that returned.
    try {
        BoardId::read(romByteReaderOf(std::vector<uint8_t>(11, 0xFF)), 0);
        ADD_FAILURE() << "read an erased id";
    } catch (const IOPluginException& failure) {
        EXPECT_EQ(failure.message(), "Failed to unmarshal BoardId");
    }
}

Intrinsics record(int width, int height)
{
    Intrinsics value;
    // The fields left out are zero. In the struct k3 is declared before p1, as the order of these
    // initializers shows, whereas the stored record has p1 first. The two different values let a
    // test notice a mix-up.
    value.parameters = {
            .width = width, .height = height, .fx = 224.5F, .cy = 120.0F, .k3 = 0.25F, .p1 = 0.5F};
    return value;
}

// A sensor board memory: the table at dataAddress, the rest erased.
std::vector<uint8_t> sensorMemory(const std::vector<uint8_t>& table, unsigned dataAddress,
                                  std::size_t size = 256)
{
    // The copy is not bounds-checked: dataAddress plus the table's length must not exceed size.
    // The largest table built here, six records with a CRC behind register 11, would end at
    // register 253.
    std::vector<uint8_t> memory(size, 0xFF);
    std::copy(table.begin(), table.end(), memory.begin() + dataAddress);
    return memory;
}

TEST(IntrinsicsTableTest, RecordOffsetsKeepTheDistortionOrder)
{
    unsigned char bytes[Intrinsics::s_recordLength];
    ASSERT_EQ(record(640, 480).marshal(bytes, sizeof bytes), 0);
    // The floats are copied out because a byte buffer need not be aligned for them. Offset 28
    // holds p1 and offset 36 holds k3, so writing the struct in its own order would swap what
    // other readers of the memory see.
    float p1 = 0.0F;
    float k3 = 0.0F;
    std::memcpy(&p1, bytes + 28, 4);
    std::memcpy(&k3, bytes + 36, 4);
    EXPECT_EQ(p1, 0.5F);
    EXPECT_EQ(k3, 0.25F);
    auto back = Intrinsics::unmarshal(bytes, sizeof bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->parameters.width, 640);
    EXPECT_EQ(back->parameters.p1, 0.5F);
    EXPECT_EQ(back->parameters.k3, 0.25F);
    // A record takes 40 bytes; with 39, both directions refuse instead of handling part of a
    // record.
    EXPECT_EQ(Intrinsics::unmarshal(bytes, 39), nullptr);
    EXPECT_EQ(record(1, 1).marshal(bytes, 39), -1);
}

TEST(IntrinsicsTableTest, ReadsWhatItBuilds)
{
    // Count 0 behind a format-2 id: the CRC of no bytes, 00 00, follows the count.
    const auto empty = sensorMemory(IntrinsicsTable::build({}, 11, true), 11);
    EXPECT_EQ(empty[12], 0);
    EXPECT_EQ(empty[13], 0);
    EXPECT_TRUE(IntrinsicsTable::read(romByteReaderOf(empty), 11, true).empty());

    // Two records behind a format-1 id end at register 89, and no CRC is read: the image ends there.
    const auto table = IntrinsicsTable::build({record(320, 240), record(640, 480)}, 9, false);
    // One count byte and two records of 40 bytes make 81, with nothing added for a CRC.
    ASSERT_EQ(table.size(), 81u);
    const auto formatOne = sensorMemory(table, 9, 90);
    const auto records = IntrinsicsTable::read(romByteReaderOf(formatOne), 9, false);
    ASSERT_EQ(records.size(), 2u);
    // The second record starts 40 bytes after the first, so its width of 640 shows that the reader
    // steps by whole records.
    EXPECT_EQ(records[1].parameters.width, 640);
    EXPECT_EQ(records[1].parameters.k3, 0.25F);
}

TEST(IntrinsicsTableTest, RefusesDamagedTables)
{
    auto crcMismatch = sensorMemory(IntrinsicsTable::build({record(320, 240)}, 11, true), 11);
    // The count stands at register 11, the record at 12 to 51 and the CRC from 52 on. Flipping one
    // bit there leaves the record intact but makes the check fail.
    crcMismatch[12 + 40] ^= 1;
    // Seven records from register 12 on would need 280 bytes and run to register 291, beyond the
    // last register, 255. The count alone is enough to refuse the table.
    auto tooMany = sensorMemory({7}, 11);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> memory;
        std::string message;
    } cases[] = {
            {"never written", sensorMemory({255}, 11), "ROM is not initialized"},
            {"CRC mismatch", crcMismatch, "Crc check failed for intrinsic parameters"},
            {"count past register 255", tooMany,
             "intrinsics table of 7 records does not fit the sensor board memory"},
            {"memory ends early", sensorMemory({1}, 11, 30), "register 30 is outside the memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            IntrinsicsTable::read(romByteReaderOf(c.memory), 11, true);
            ADD_FAILURE() << "read a damaged table";
        } catch (const InitializationPluginException& failure) {
            EXPECT_EQ(failure.message(), c.message);
        }
    }
}

TEST(IntrinsicsTableTest, SixRecordsFitAndSevenAreRefusedBeforeWriting)
{
    const std::vector<Intrinsics> six(6, record(320, 240));
    // Count, records and CRC come to 243 bytes, which from register 11 on end at 253.
    EXPECT_EQ(IntrinsicsTable::build(six, 11, true).size(), 1u + 240u + 2u);
    auto seven = six;
    seven.push_back(record(320, 240));
    EXPECT_THROW(IntrinsicsTable::build(seven, 11, true), ArgumentPluginException);
    // Dropping the CRC and starting two registers earlier does not make room: 9 + 1 + 280 is 290,
    // still more than 256.
    EXPECT_THROW(IntrinsicsTable::build(seven, 9, false), ArgumentPluginException);
}

TEST(IntrinsicsTableTest, FrameFormatsComeFromSizesAndSizesFromFrameFormats)
{
    // The order of the records is kept, and the frame format is found from width and height
    // together.
    const auto list = IntrinsicsTable::toCameraIntrinsics({record(640, 480), record(320, 240)});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].frameFormat, FRAME_FORMAT_VGA);
    EXPECT_EQ(list[1].frameFormat, FRAME_FORMAT_QVGA);
    EXPECT_EQ(list[0].parameters.p1, 0.5F);
    // A size that belongs to no known frame format is refused, not passed on as unknown.
    EXPECT_THROW(IntrinsicsTable::toCameraIntrinsics({record(100, 100)}), ArgumentPluginException);

    // A QVGA entry whose own width says 640 is stored as 320 x 240.
    CameraIntrinsics qvga{FRAME_FORMAT_QVGA, record(640, 240).parameters};
    // The frame format decides the stored size, so a table written this way can be turned back
    // into the same formats. The other parameters are taken over unchanged.
    const auto stored = IntrinsicsTable::fromCameraIntrinsics({qvga});
    EXPECT_EQ(stored[0].parameters.width, 320);
    EXPECT_EQ(stored[0].parameters.height, 240);
    EXPECT_EQ(stored[0].parameters.k3, 0.25F);
    // An unknown format has no size to store, so the list is refused.
    EXPECT_THROW(IntrinsicsTable::fromCameraIntrinsics({{FRAME_FORMAT_UNKNOWN, {}}}),
                 ArgumentPluginException);
}

// The interpreter's value types of the parameters used below: ids 0-6 float, 7 boolean, 8-12 integer,
// 13 region of interest, anything else unknown.
int valueTypeOf(uint8_t id)
{
    // The blob stores an id and a value but no type, so the reader needs this function to know how
    // many bytes each entry takes. A wrong answer would shift every entry after it.
    if (id <= 6)
        return 1;
    if (id == 7)
        return 3;
    if (id <= 12)
        return 2;
    return id == 13 ? 4 : 0;
}

ConfigurationBlobContents sixCharacterConfiguration()
{
    ConfigurationBlobContents contents;
    contents.boards.usbFirmwareVersion = 6;
    contents.boards.tofFirmwareVersion = 0x102;
    contents.boards.sensorBoard = {0x103, 0x1000, 77, 2, 1, true};
    contents.boards.controllerBoard = {0x102, 0x2000, 78, 2, 1, true};
    // The length of the name moves everything behind it: a 48-byte header, one length byte and six
    // characters put the commands at offset 55.
    contents.name = "indoor";
    for (uint8_t id = 0; id <= 13; ++id) {
        // Every value member is filled in, and valueType picks the one that is stored. Most values
        // depend on the id, so an entry read under the wrong id shows: id 3 gives 1.5 and id 9
        // gives -9.
        ConfigurationCommand command;
        command.id = id;
        command.valueType = valueTypeOf(id);
        command.floatValue = 0.5F * id;
        command.intValue = -id;
        command.boolValue = true;
        command.region = {0, 0, 320, 240};
        contents.commands.push_back(command);
    }
    contents.phaseOffset1 = -12;
    contents.phaseOffset2 = 345;
    return contents;
}

TEST(ConfigurationBlobTest, FourteenParametersMakeA132ByteBlob)
{
    // Not const, because build also records in it where the commands and the calibration start.
    auto contents = sixCharacterConfiguration();
    const auto blob = ConfigurationBlob::build(contents, ConfigurationDirectory::blobRoom(true));
    // From offset 55 come two bytes of count, seven floats of 5 bytes, a boolean of 2, five
    // integers of 5 and a region of 9: 73 bytes, up to 128. Two phase offsets of two bytes each
    // complete the 132.
    EXPECT_EQ(blob.size(), 132u);
    EXPECT_EQ(contents.commandsOffset, 55u);
    EXPECT_EQ(contents.calibrationOffset, 128u);

    // The calibration is read in a second step, into the contents that the first step filled in.
    auto back = ConfigurationBlob::read(blob, valueTypeOf);
    ConfigurationBlob::readCalibration(blob, back);
    EXPECT_EQ(back.name, "indoor");
    ASSERT_EQ(back.commands.size(), 14u);
    EXPECT_EQ(back.commands[3].floatValue, 1.5F);
    EXPECT_TRUE(back.commands[7].boolValue);
    EXPECT_EQ(back.commands[9].intValue, -9);
    EXPECT_EQ(back.commands[13].region[2], 320);
    EXPECT_EQ(back.phaseOffset1, -12);
    EXPECT_EQ(back.phaseOffset2, 345);
    EXPECT_EQ(back.boards.sensorBoard.idValue, 77u);
    // Presence and id format do not come from the blob: board 54 was not filled in above and still
    // reads as present, and the sensor board's format reads as 0.
    EXPECT_TRUE(back.boards.board54.present);
    EXPECT_EQ(back.boards.sensorBoard.idFormat, 0);

    // Only 0xFF reads as true.
    auto stored = blob;
    // Past the commands' offset 55 lie the two count bytes, the seven float entries of 5 bytes and
    // the boolean's own id byte, so its value is at 93.
    const std::size_t boolValue = contents.commandsOffset + 2 + 7 * 5 + 1;
    ASSERT_EQ(stored[boolValue], 0xFF);
    stored[boolValue] = 0x01;
    EXPECT_FALSE(ConfigurationBlob::read(stored, valueTypeOf).commands[7].boolValue);
}

TEST(ConfigurationBlobTest, RefusesWhatDoesNotFitOrRunsPastTheBlob)
{
    auto longName = sixCharacterConfiguration();
    // With 100 characters the blob would need 48 + 1 + 100 + 73 + 4 = 226 bytes, and the room is
    // 151.
    longName.name.assign(100, 'n');
    EXPECT_THROW(ConfigurationBlob::build(longName, 151), IOPluginException);

    auto contents = sixCharacterConfiguration();
    const auto blob = ConfigurationBlob::build(contents, 151);
    struct Case
    {
        const char* what;
        std::size_t length;
        std::string message;
    } cases[] = {
            {"header cut", 47, "failed to unmarshal configuration header"},
            {"name cut", 52, "failed to unmarshal configuration name"},
            {"commands cut", 100, "failed to unmarshal configuration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ConfigurationBlob::read(std::span(blob).first(c.length), valueTypeOf);
            ADD_FAILURE() << "read a cut blob";
        } catch (const IOPluginException& failure) {
            EXPECT_EQ(failure.message(), c.message);
        }
    }
    // The commands end at 128, so 129 bytes are enough for the first step. The calibration then
    // finds one byte of its four.
    auto noCalibration = ConfigurationBlob::read(std::span(blob).first(129), valueTypeOf);
    EXPECT_THROW(ConfigurationBlob::readCalibration(std::span(blob).first(129), noCalibration),
                 IOPluginException);
}

// A controller board memory with the directory at dataAddress and every slot erased.
struct Directory
{
    // Must stay declared before memory, whose initializer uses it. The size is the count byte plus
    // ten slots of 156 bytes, all erased, so a read past the tenth slot falls outside the memory.
    unsigned dataAddress;
    bool formatTwo;
    std::vector<uint8_t> memory = std::vector<uint8_t>(dataAddress + 1 + 1560, 0xFF);

    void count(uint8_t value) { memory[dataAddress] = value; }
    // Copies without a length check; more than 156 bytes would run into the next slot.
    void slot(unsigned k, const std::vector<uint8_t>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(),
                  memory.begin() + ConfigurationDirectory::slotRegister(dataAddress, k));
    }
    ConfigurationDirectoryContents read() const
    {
        return ConfigurationDirectory::read(romByteReaderOf(memory), dataAddress, formatTwo);
    }
};

std::vector<uint8_t> usedSlot(bool formatTwo)
{
    auto contents = sixCharacterConfiguration();
    return ConfigurationDirectory::slotBytes(
            0, ConfigurationBlob::build(contents, ConfigurationDirectory::blobRoom(formatTwo)), formatTwo);
}

TEST(ConfigurationDirectoryTest, WalksUsedAndFreeSlots)
{
    Directory empty{11, true};
    // With a count of 0 the walk ends at once, and the erased slots are not even listed as free.
    empty.count(0);
    const auto none = empty.read();
    EXPECT_TRUE(none.slots.empty());
    EXPECT_EQ(none.slotsInUse, 0u);

    // Slot 0 erased (free), slots 1 and 2 used: the free slot is kept for the next store.
    Directory two{11, true};
    // The count is the number of used slots, not the number of slots to visit, so the walk goes on
    // past the erased slot 0 until it has found two.
    two.count(2);
    two.slot(1, usedSlot(true));
    two.slot(2, usedSlot(true));
    const auto walked = two.read();
    ASSERT_EQ(walked.slots.size(), 2u);
    // Free slots are listed by their register, not by their index: slot 0 starts right after the
    // count at register 11.
    EXPECT_EQ(walked.freeSlots, std::vector<unsigned>{12});
    // The figure covers the slots up to the last used one, so the free slot 0 is counted along
    // with slots 1 and 2.
    EXPECT_EQ(walked.slotsInUse, 3u);
    EXPECT_EQ(walked.slots[0].slotRegister, 12u + 156u);
    EXPECT_TRUE(walked.slots[1].crcMatches);
    // The CRC of the 132-byte blob stands at S + 136.
    const unsigned s = walked.slots[0].slotRegister;
    const uint16_t crc = Utils::Crc16::compute(walked.slots[0].blob.data(), 132, 0);
    // The blob starts three bytes into the slot, so its 132 bytes end at s + 134 and the CRC
    // follows, low byte first.
    EXPECT_EQ(two.memory[s + 135] | two.memory[s + 136] << 8, crc);

    // Behind a format-1 id the blob starts at S + 1 and its length comes from inside it.
    Directory formatOne{9, false};
    formatOne.count(1);
    formatOne.slot(0, usedSlot(false));
    const auto one = formatOne.read();
    ASSERT_EQ(one.slots.size(), 1u);
    auto contents = ConfigurationBlob::read(one.slots[0].blob, valueTypeOf);
    ConfigurationBlob::readCalibration(one.slots[0].blob, contents);
    EXPECT_EQ(contents.name, "indoor");
    // The configuration was built with 345, but behind a format-1 id the second phase offset reads
    // as 0.
    EXPECT_EQ(contents.phaseOffset2, 0);
}

TEST(ConfigurationDirectoryTest, DamagedBytesAreRefusedOrKeptWithinTheSlots)
{
    Directory neverWritten{11, true};
    // The count byte is still 0xFF, which is refused and not taken as 255 configurations.
    EXPECT_THROW(neverWritten.read(), InitializationPluginException);

    // A blob length past its slot would read into the next slot.
    Directory tooLong{11, true};
    tooLong.count(1);
    // The length is 152, one more than the room of 151: a slot of 156 bytes loses three ahead of
    // the blob and two for the CRC.
    tooLong.slot(0, {0, 152, 0});
    EXPECT_THROW(tooLong.read(), InitializationPluginException);

    Directory nameTooLong{9, false};
    nameTooLong.count(1);
    std::vector<uint8_t> slot(50, 0);
    // Byte 49 of the slot is byte 48 of the blob, the length of the name. With 110 characters the
    // blob would take at least 48 + 1 + 110 = 159 bytes, more than a whole slot.
    slot[49] = 110;
    nameTooLong.slot(0, slot);
    EXPECT_THROW(nameTooLong.read(), InitializationPluginException);

    // A count above the used slots keeps those found; the walk ends at slot 9, where the memory ends.
    Directory countTooHigh{11, true};
    countTooHigh.count(9);
    // One used slot against a count of nine. The walk tries all ten slots, finds just this one and
    // reports the mismatch in countAboveSlots instead of failing.
    countTooHigh.slot(3, usedSlot(true));
    const auto kept = countTooHigh.read();
    ASSERT_EQ(kept.slots.size(), 1u);
    EXPECT_TRUE(kept.countAboveSlots);
    // Slots 0 to 3 count as in use. The free list likewise holds just the three slots before the
    // used one, not the six erased ones after it.
    EXPECT_EQ(kept.slotsInUse, 4u);
    EXPECT_EQ(kept.freeSlots.size(), 3u);
}

// The board model's writer, made from the layouts alone, against the node's formats.
TEST(BoardMemoryImageTest, NodeFormatsMatchTheWritersImages)
{
    using Image = CameraModel::CdkMemoryImage;
    const auto id = Image::boardId(2, {0x102, 0x2000, 78});
    EXPECT_EQ(BoardId::read(romByteReaderOf(id), 0).idValue, 78u);

    Image::Configuration written;
    written.usbFirmwareVersion = 6;
    written.tofFirmwareVersion = 0x102;
    // In the writer's board list, index 0 matches the sensor board and index 4 the controller
    // board of the node's contents.
    written.boards[0] = {0x103, 0x1000, 77};
    written.boards[4] = {0x102, 0x2000, 78};
    written.name = "indoor";
    const auto ours = sixCharacterConfiguration();
    for (const ConfigurationCommand& command : ours.commands) {
        // The writer has a separate function for each value type, so the type selects it; whatever
        // is not a float, integer or boolean is written as a region.
        const auto entry = command.valueType == 1   ? Image::floatEntry(command.id, command.floatValue)
                           : command.valueType == 2 ? Image::intEntry(command.id, command.intValue)
                           : command.valueType == 3 ? Image::boolEntry(command.id, command.boolValue)
                                                    : Image::regionEntry(command.id, 0, 0, 320, 240);
        written.commandEntries.insert(written.commandEntries.end(), entry.begin(), entry.end());
    }
    written.phaseOffset1 = ours.phaseOffset1;
    written.phaseOffset2 = ours.phaseOffset2;

    for (bool formatTwo : {true, false}) {
        SCOPED_TRACE(formatTwo ? "format 2" : "format 1");
        auto contents = sixCharacterConfiguration();
        const auto blob = ConfigurationBlob::build(contents, ConfigurationDirectory::blobRoom(formatTwo));
        // For format 2 both slots have the same length. For format 1 the node's slot is two bytes
        // longer than the writer's, so the byte-for-byte comparison at the end is made for format
        // 2 alone.
        EXPECT_EQ(ConfigurationDirectory::slotBytes(0, blob, formatTwo).size(),
                  Image::slot(written, formatTwo).size() + (formatTwo ? 0 : 2));

        Directory directory{formatTwo ? 11u : 9u, formatTwo};
        directory.count(1);
        // The slot comes from the writer and is read by the node, so a layout error made alike in
        // the node's own build and read would still show.
        directory.slot(0, Image::slot(written, formatTwo));
        const auto read = directory.read();
        ASSERT_EQ(read.slots.size(), 1u);
        EXPECT_TRUE(read.slots[0].crcMatches);
        auto back = ConfigurationBlob::read(read.slots[0].blob, valueTypeOf);
        ConfigurationBlob::readCalibration(read.slots[0].blob, back);
        EXPECT_EQ(back.name, "indoor");
        EXPECT_EQ(back.commands.size(), 14u);
        EXPECT_EQ(back.phaseOffset1, -12);
        // A format-1 slot yields 0 for the second phase offset, although the writer was given 345.
        EXPECT_EQ(back.phaseOffset2, formatTwo ? 345 : 0);
    }
    // Behind a format-2 id the whole slot, CRC included, is the writer's byte for byte.
    auto contents = sixCharacterConfiguration();
    EXPECT_EQ(ConfigurationDirectory::slotBytes(0, ConfigurationBlob::build(contents, 151), true),
              Image::slot(written, true));
}

} // namespace
