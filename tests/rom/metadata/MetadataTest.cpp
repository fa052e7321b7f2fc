// Tests of the per-frame metadata block: what the reader is asked for, how each part of a version-3 or
// version-4 block is read with and without an IMU board, writing a record back, comparison, LED colours, the
// text form, and blocks whose histogram count or button records reach past the bytes there are.
#include "rom/metadata/Metadata.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

namespace Kestravion::Meta {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Bytes = std::vector<uint8_t>;

// The length of every block built here, and the count the reader is asked for when a whole block
// is read.
constexpr unsigned int s_blockSize = Metadata::s_blockSize;

// Stores the low byte first. The offset is not checked, so offset + 1 has to lie inside the block.
void put16(Bytes& block, unsigned int offset, uint16_t value)
{
    block[offset] = static_cast<uint8_t>(value);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Stores the low half first, so 0xCAFEF00D becomes 0D F0 FE CA.
void put32(Bytes& block, unsigned int offset, uint32_t value)
{
    put16(block, offset, static_cast<uint16_t>(value));
    put16(block, offset + 2, static_cast<uint16_t>(value >> 16));
}

// A block of the given version from a camera with an IMU board: every field set to a value of its own.
Bytes cameraBlock(uint16_t version)
{
    Bytes block(s_blockSize, 0);
    // The eight board bytes in order: header, data type, accuracy, LED status, sensor status,
    // error, fusion algorithm and firmware version. 'G' is 0x47, the gyroscope code.
    const Bytes imuBoard{0xA5, 'G', 3, 0x4D, 1, 2, 9, 7};
    std::copy(imuBoard.begin(), imuBoard.end(), block.begin());
    // The IMU values are fixed-point numbers with 30 fraction bits, so these two stand for 1 and
    // -0.5. The next two are tiny raw values.
    put32(block, 64, 1u << 30);
    put32(block, 68, static_cast<uint32_t>(-(1 << 29)));
    put32(block, 72, 3);
    put32(block, 76, 4);
    // The version decides which later parts of the block are read. All parts are filled whatever
    // it is, so a version 3 test can show that the version 4 parts are ignored.
    put16(block, 128, version);
    put32(block, 130, 0xCAFEF00D);
    put16(block, 134, 1);
    // Read as a signed value this is -1, which tells a signed read from an unsigned one.
    put16(block, 136, 0xFFFF);
    put16(block, 138, 512);
    put32(block, 140, 77);
    put32(block, 144, 123456);
    block[148] = 25;
    // The four sensors from here on take one signed byte each, and 0xFE is -2. The two that follow
    // take 16 bits each.
    block[149] = 0xFE;
    block[150] = 0;
    block[151] = 100;
    put16(block, 152, static_cast<uint16_t>(-40));
    put16(block, 154, 31);
    // The half words fill 168 to 175 and the words 176 to 191. With the two trailing half words
    // the registers end at 195, 28 bytes in all.
    for (unsigned int i = 0; i < 4; ++i) {
        put16(block, 168 + 2 * i, static_cast<uint16_t>(0x100 + i));
        put32(block, 176 + 4 * i, 0xDEAD0000 + i);
    }
    put16(block, 192, 0x12);
    put16(block, 194, 3);
    put16(block, 768, 0x0003);
    // One bit per button: 0x0005 marks buttons 0 and 2 as pressed.
    put16(block, 770, 0x0005);
    // Five records of six bytes, a 32-bit time stamp and a 16-bit press count. The last one ends
    // at 801, directly before the histogram count at 802.
    for (unsigned int k = 0; k < 5; ++k) {
        put32(block, 772 + 6 * k, 1000 + k);
        put16(block, 776 + 6 * k, static_cast<uint16_t>(10 + k));
    }
    // The number of histogram entries, followed by that many 16-bit values.
    put16(block, 802, 3);
    put16(block, 804, 1);
    put16(block, 806, 2);
    put16(block, 808, 300);
    return block;
}

// Frame bytes with a block at their end, read through the reader the parser is given.
class Frame
{
public:
    // Puts filler in front of the block, so it starts at offset 40 by default. Code that read from
    // the start of the frame would get 0x77 bytes instead.
    explicit Frame(const Bytes& block, std::size_t leading = 40)
        : m_bytes(leading, 0x77)
    {
        m_bytes.insert(m_bytes.end(), block.begin(), block.end());
    }

    // Parses the block that ends at the given position, or at the end of the frame if none is
    // given. A smaller end simulates a frame that has no room for a block.
    Metadata read(unsigned int flags = 0, std::optional<uint32_t> end = std::nullopt)
    {
        MetadataArgs args;
        // The reader is a static function, so it can reach this object only through the context
        // pointer.
        args.context = this;
        args.rawData = m_bytes.data();
        args.end = end.value_or(static_cast<uint32_t>(m_bytes.size()));
        args.flags = flags;
        return Metadata::deserialize(args, &Frame::reader);
    }

    // Every read as (position, count).
    std::vector<std::pair<unsigned int, unsigned int>> reads;

private:
    // Serves a read request from the frame bytes and records it, so tests can check where and how
    // often the parser reads.
    static void reader(const MetadataArgs& args, unsigned char* destination, unsigned int position,
                       unsigned int count)
    {
        auto* frame = static_cast<Frame*>(args.context);
        frame->reads.emplace_back(position, count);
        // The sum is formed as size_t so that it cannot wrap around in 32 bits. On failure the
        // assertion returns before the copy, and that return is why the function has to be void.
        ASSERT_LE(std::size_t{position} + count, frame->m_bytes.size());
        std::copy_n(frame->m_bytes.begin() + position, count, destination);
    }

    Bytes m_bytes;
};

TEST(MetadataRead, UnknownVersionGivesTheDefaultAfterOneRead)
{
    Frame frame(cameraBlock(5));
    const Metadata metadata = frame.read();
    EXPECT_FALSE(metadata.valid);
    EXPECT_EQ(metadata.metaDataVersion, 0);
    EXPECT_EQ(metadata.imuBoardConfig.dataType, IMUBoardConfig::DATA_TYPE_UNKNOWN);
    EXPECT_EQ(metadata.imuBoardConfig.fusionAlgorithm, IMUBoardConfig::FUSION_ALGORITHM_UNKNOWN);
    EXPECT_THAT(metadata.imuBoardConfig.getLedsColor(), ElementsAre(0, 0, 0));
    EXPECT_THAT(metadata.buttons, IsEmpty());
    // The whole block is fetched in a single request, and the version is judged from those bytes
    // without asking again.
    EXPECT_THAT(frame.reads, ElementsAre(std::make_pair(40u, s_blockSize)));
    // Nothing of the rejected block is kept, not even its version number: the result equals a
    // default record.
    EXPECT_TRUE(metadata == Metadata());
}

TEST(MetadataRead, EndWithoutRoomForABlockReadsNothing)
{
    // Without leading bytes the block starts at 0. An end one byte short of the block size would
    // put the start below zero, so the parser must give up before it calls the reader.
    Frame frame(cameraBlock(4), 0);
    EXPECT_FALSE(frame.read(0, s_blockSize - 1).valid);
    EXPECT_THAT(frame.reads, IsEmpty());
}

TEST(MetadataRead, VersionFourBlockWithImuBoard)
{
    Frame frame(cameraBlock(4));
    const Metadata metadata = frame.read();
    EXPECT_THAT(frame.reads, ElementsAre(std::make_pair(40u, s_blockSize)));
    EXPECT_TRUE(metadata.valid);

    const IMUBoardConfig& board = metadata.imuBoardConfig;
    EXPECT_TRUE(board.valid);
    EXPECT_EQ(board.headerByte, 0xA5);
    EXPECT_EQ(board.dataType, IMUBoardConfig::DATA_TYPE_GYROSCOPE);
    EXPECT_EQ(board.accuracy, 3);
    EXPECT_EQ(board.ledStatus, 0x4D);
    EXPECT_EQ(board.sensorStatus, 1);
    EXPECT_EQ(board.error, 2);
    EXPECT_EQ(board.fusionAlgorithm, IMUBoardConfig::FUSION_ALGORITHM_9);
    EXPECT_EQ(board.firmwareVersion, 7);

    // Compared as one list, so a failure prints all four values and shows at once if two were
    // swapped.
    EXPECT_EQ(std::vector<int32_t>({metadata.imuData.data1, metadata.imuData.data2, metadata.imuData.data3,
                                    metadata.imuData.data4}),
              std::vector<int32_t>({1 << 30, -(1 << 29), 3, 4}));
    EXPECT_EQ(metadata.metaDataVersion, 4);
    EXPECT_EQ(metadata.auxWord, 0xCAFEF00D);
    EXPECT_EQ(metadata.accelerometer.y, -1);
    EXPECT_EQ(metadata.accelerometer.z, 512);
    EXPECT_EQ(metadata.frameStamp, 77u);
    EXPECT_EQ(metadata.timeStamp, 123456u);
    EXPECT_EQ(metadata.temperatures.sensor103B, -2);
    EXPECT_EQ(metadata.temperatures.sensor103D, 100);
    EXPECT_EQ(metadata.temperatures.sensor112, -40);
    EXPECT_EQ(metadata.temperatures.sensorImu, 31);
    // The mode bits at 768 are a separate field from the button mask beside them, which is 5.
    EXPECT_EQ(metadata.modeBits, 3);
    EXPECT_TRUE(metadata.registers.valid);
    EXPECT_THAT(metadata.registers.halfWords, ElementsAre(0x100, 0x101, 0x102, 0x103));
    EXPECT_THAT(metadata.registers.words, ElementsAre(0xDEAD0000, 0xDEAD0001, 0xDEAD0002, 0xDEAD0003));
    EXPECT_THAT(metadata.registers.trailingHalfWords, ElementsAre(0x12, 3));
    EXPECT_TRUE(metadata.autoExposure.valid);
    // The count of 3 at offset 802 limits the list, and the zero bytes after it are not taken as
    // entries.
    EXPECT_THAT(metadata.autoExposure.exposureHistogram, ElementsAre(1, 2, 300));
}

TEST(MetadataRead, ButtonMaskGivesEachButtonItsBit)
{
    const Metadata metadata = Frame(cameraBlock(3)).read();
    ASSERT_EQ(metadata.buttons.size(), 5u);
    std::vector<uint16_t> states;
    for (const ButtonData& button : metadata.buttons) {
        EXPECT_TRUE(button.valid);
        // Each record was written with 1000 + k and 10 + k, so a record paired with the wrong
        // index fails here.
        EXPECT_EQ(button.lastPressedTimeStamp, 1000u + static_cast<uint32_t>(button.index));
        EXPECT_EQ(button.pressCount, 10 + button.index);
        states.push_back(button.state);
    }
    // The state is the button's own bit out of the mask, not 0 or 1: for mask 5, button 2 has 4
    // and button 1 has 0.
    EXPECT_THAT(states, ElementsAre(1, 0, 4, 0, 0));
    std::ostringstream text;
    text << metadata;
    // The text form puts the separate states together again into the mask, 1 + 4 = 5.
    EXPECT_THAT(text.str(), testing::HasSubstr("\tCurrent button state: 5\n"));
}

TEST(MetadataRead, VersionThreeHasNoHistogramOrRegistersAndMayBeValid)
{
    const Metadata metadata = Frame(cameraBlock(3)).read();
    EXPECT_TRUE(metadata.valid);
    EXPECT_TRUE(metadata.autoExposure.valid);
    // The block does hold three entries at 802, but version 3 does not read them. The part still
    // counts as valid.
    EXPECT_THAT(metadata.autoExposure.exposureHistogram, IsEmpty());
    // The registers, in contrast, are marked invalid and stay zero in version 3.
    EXPECT_FALSE(metadata.registers.valid);
    EXPECT_THAT(metadata.registers.words, ElementsAre(0, 0, 0, 0));
}

TEST(MetadataRead, FirmwareVersionZeroInvalidatesOnlyCamerasWithAnImuBoard)
{
    Bytes block = cameraBlock(3);
    // Offset 7 is the firmware version. A board that reports 0 there makes the whole record
    // invalid.
    block[7] = 0;
    EXPECT_FALSE(Frame(block).read().valid);

    // The same bytes are valid with this flag, because the board part is then not read. It keeps
    // its default values but is marked valid.
    const Metadata withoutBoard = Frame(block).read(s_noImuBoardFlag);
    EXPECT_TRUE(withoutBoard.valid);
    EXPECT_TRUE(withoutBoard.imuBoardConfig.valid);
    EXPECT_EQ(withoutBoard.imuBoardConfig.dataType, IMUBoardConfig::DATA_TYPE_UNKNOWN);
    EXPECT_EQ(withoutBoard.imuBoardConfig.ledStatus, 0);
    EXPECT_EQ(withoutBoard.imuData.data1, 0);
    // Only the temperature that belongs to the IMU is dropped; its neighbour in the block is still
    // read.
    EXPECT_EQ(withoutBoard.temperatures.sensorImu, 0);
    EXPECT_EQ(withoutBoard.temperatures.sensor112, -40);
    // Five buttons exist without a board too: valid, numbered 0 to 4, and with neither state nor
    // count, although the block has values for them.
    ASSERT_EQ(withoutBoard.buttons.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const ButtonData& button = withoutBoard.buttons[static_cast<std::size_t>(k)];
        EXPECT_TRUE(button.valid);
        EXPECT_EQ(button.index, k);
        EXPECT_EQ(button.state, 0);
        EXPECT_EQ(button.pressCount, 0);
    }
}

TEST(MetadataRead, CodesOutsideTheirEnumerationsBecomeUnknown)
{
    // The accepted bytes are the letters G, A and Q. 0x42 lies right beside an accepted code and
    // still gives -1, so the check is by exact value and not by range.
    const std::pair<uint8_t, int> dataTypes[] = {{0x47, 71}, {0x41, 65}, {0x51, 81}, {0x42, -1}, {0, -1}};
    for (const auto& [byte, expected] : dataTypes)
        EXPECT_EQ((enum_cast<IMUBoardConfig::DataType, uint8_t>(byte)), expected) << int{byte};
    // 7 lies between the two known codes and must not be accepted as either.
    const std::pair<uint8_t, int> algorithms[] = {{6, 6}, {9, 9}, {7, -1}, {0xFF, -1}};
    for (const auto& [byte, expected] : algorithms)
        EXPECT_EQ((enum_cast<IMUBoardConfig::FusionAlgorithm, uint8_t>(byte)), expected) << int{byte};
}

TEST(MetadataRead, HistogramCountBeyondTheBlockKeepsWhatFitsAndInvalidates)
{
    // 80 is the first count that is too large, and 0xFFFF is the largest that the field can hold.
    for (const uint16_t count : {uint16_t{80}, uint16_t{0xFFFF}}) {
        Bytes block = cameraBlock(4);
        put16(block, 802, count);
        // Entry 78 is the last that fits, at 804 + 156 = 960. Finding its value at the end of the
        // list shows that everything up to the limit was kept.
        put16(block, 804 + 2 * 78, 4242);
        const Metadata metadata = Frame(block, 0).read();
        EXPECT_FALSE(metadata.valid);
        EXPECT_FALSE(metadata.autoExposure.valid);
        ASSERT_EQ(metadata.autoExposure.exposureHistogram.size(), Metadata::s_maximumHistogramEntries);
        EXPECT_EQ(metadata.autoExposure.exposureHistogram.back(), 4242);
    }
    Bytes block = cameraBlock(4);
    // The limit itself, 79 entries, is still valid.
    put16(block, 802, 79);
    EXPECT_TRUE(Frame(block).read().valid);
}

TEST(MetadataParts, ButtonRecordsBeyondTheBytesGivenAreInvalid)
{
    const Bytes block = cameraBlock(3);
    // Starts at the button mask. 20 bytes hold the 2 mask bytes and three records of 6, so buttons
    // 3 and 4 have none.
    const std::vector<ButtonData> buttons = ButtonData::deserialize(block.data() + 770, 20, 3, 0);
    ASSERT_EQ(buttons.size(), 5u);
    std::vector<bool> valid;
    for (const ButtonData& button : buttons)
        valid.push_back(button.valid);
    EXPECT_THAT(valid, ElementsAre(true, true, true, false, false));
    // A button without a record is still listed under its index, but with zero counts, so the list
    // always has five elements here.
    EXPECT_EQ(buttons[3].pressCount, 0);
    EXPECT_EQ(buttons[4].index, 4);

    // One byte is not even enough for the mask, so no button can be valid.
    for (const ButtonData& button : ButtonData::deserialize(block.data() + 770, 1, 3, 0))
        EXPECT_FALSE(button.valid);
    // With the flag no bytes are needed, so a null pointer with length 0 gives valid buttons.
    for (const ButtonData& button : ButtonData::deserialize(nullptr, 0, 3, s_noImuBoardFlag))
        EXPECT_TRUE(button.valid);
}

TEST(MetadataParts, ImuBoardNeedsItsEightBytes)
{
    const Bytes block = cameraBlock(3);
    EXPECT_TRUE(MetadataSerializer::deserialize<IMUBoardConfig>(block.data(), 8, 3, 0).valid);
    // The part is read completely or not at all. The header byte is among the seven given bytes
    // and still stays 0.
    const IMUBoardConfig cut = MetadataSerializer::deserialize<IMUBoardConfig>(block.data(), 7, 3, 0);
    EXPECT_FALSE(cut.valid);
    EXPECT_EQ(cut.headerByte, 0);
}

TEST(MetadataParts, LedColoursFollowTheStatusBits)
{
    IMUBoardConfig board;
    EXPECT_THAT(board.getLedsColor(), ElementsAre(0, 0, 0));
    // 0x4D sets bits 0, 2, 3 and 6. The status used next, 0xB2, is its complement, so between them
    // every status bit is seen once set and once clear.
    board.ledStatus = 0x4D;
    EXPECT_THAT(board.getLedsColor(), ElementsAre(0xFF00FF, 0x0000FF, 0x00FF00));
    board.ledStatus = 0xB2;
    // For the first two LEDs these colours are the exact complements of those above. The third
    // shows only green and red over the two statuses and never blue.
    EXPECT_THAT(board.getLedsColor(), ElementsAre(0x00FF00, 0xFFFF00, 0xFF0000));
    // Back to the status a new record starts with: no colour of an earlier status may stay.
    board.ledStatus = 0;
    EXPECT_THAT(board.getLedsColor(), ElementsAre(0, 0, 0));
    // This ratio turns the raw IMU values into numbers: 1 << 30 becomes 1.
    EXPECT_EQ(IMUData::fixedPointToFloatingPointRatio, std::ldexp(1.0f, -30));
}

// One combination of version and flags to write and read back. The flags are used for both
// directions, since they decide which parts are handled.
struct RoundTrip
{
    const char* name;
    uint16_t version;
    unsigned int flags;

    // GoogleTest finds this function by argument lookup and prints the name in its messages.
    // Without it the parameter would appear as raw bytes.
    friend void PrintTo(const RoundTrip& entry, std::ostream* stream) { *stream << entry.name; }
};

// Holds no state of its own; it only gives the parameterized test its parameter type.
class MetadataRoundTrip : public testing::TestWithParam<RoundTrip>
{};

TEST_P(MetadataRoundTrip, WrittenBlockReadsBackEqual)
{
    const Metadata original = Frame(cameraBlock(GetParam().version)).read(GetParam().flags);
    // Stops here if the starting record is not valid, as a round trip of an invalid record would
    // prove little.
    ASSERT_TRUE(original.valid);
    const Bytes block =
            Metadata::serialize(original, static_cast<unsigned char>(GetParam().version), GetParam().flags);
    ASSERT_EQ(block.size(), s_blockSize);
    // The last four bytes of a written block belong to no field and are zero.
    EXPECT_THAT(Bytes(block.end() - 4, block.end()), ElementsAre(0, 0, 0, 0));
    const Metadata again = Frame(block).read(GetParam().flags);
    // Equality leaves the registers out, so this result speaks only for the fields it compares.
    EXPECT_TRUE(again == original);
}

INSTANTIATE_TEST_SUITE_P(Blocks, MetadataRoundTrip,
                         testing::Values(RoundTrip{"Version3", 3, 0}, RoundTrip{"Version4", 4, 0},
                                         RoundTrip{"Version3WithoutImuBoard", 3, s_noImuBoardFlag},
                                         RoundTrip{"Version4WithoutImuBoard", 4, s_noImuBoardFlag}),
                         [](const testing::TestParamInfo<RoundTrip>& info) {
                             // Names each case after its combination instead of its position.
                             // GoogleTest requires these names to be unique and to contain no
                             // spaces.
                             return std::string(info.param.name);
                         });

TEST(MetadataWrite, VersionFourRecordWrittenAsVersionThreeLosesRegistersAndHistogram)
{
    const Metadata original = Frame(cameraBlock(4)).read();
    const Bytes block = Metadata::serialize(original, 3, 0);
    // The 28 bytes from 168 to 195 are where version 4 keeps its registers. They are zero instead
    // of holding the record's values.
    EXPECT_EQ(Bytes(block.begin() + 168, block.begin() + 196), Bytes(28, 0));
    // The histogram count and the three entries of the record would take 2 + 6 = 8 bytes.
    EXPECT_EQ(Bytes(block.begin() + 802, block.begin() + 810), Bytes(8, 0));
    // The record's own version stays in the block.
    EXPECT_EQ(block[128], 4);
    // Because byte 128 still says 4, the block is read as version 4 and finds a histogram count of
    // 0 and zero registers.
    const Metadata again = Frame(block).read();
    EXPECT_THAT(again.autoExposure.exposureHistogram, IsEmpty());
    EXPECT_THAT(again.registers.words, ElementsAre(0, 0, 0, 0));
    // The lost histogram is what makes the records differ; lost registers alone would not.
    EXPECT_FALSE(again == original);
}

TEST(MetadataWrite, ButtonsAndHistogramAreCutToTheBlocksRoom)
{
    Metadata metadata = Frame(cameraBlock(4)).read();
    // A sixth button whose state bit is 0x20. The block has room for five records.
    metadata.buttons.push_back(ButtonData{true, 0x20, 5, 99, 9});
    metadata.autoExposure.exposureHistogram.assign(100, 7);
    Bytes block = Metadata::serialize(metadata, 4, 0);
    // The extra button adds neither a record nor its bit to the mask, which would otherwise be
    // 0x25.
    EXPECT_EQ(block[770], 0x05);
    // Of the 100 entries 79 are written, and the stored count is lowered to match, so the block
    // can be read back as valid.
    EXPECT_EQ(block[802], 79);
    // 804 + 79 * 2 = 962 is the first byte after the last entry. A 7 here would mean that an 80th
    // was written.
    EXPECT_EQ(block[962], 0);

    // The mask is built from the buttons in the list, so removing button 2 takes the 4 out of it
    // and leaves 1.
    metadata.buttons.resize(2);
    block = Metadata::serialize(metadata, 4, 0);
    EXPECT_EQ(block[770], 0x01);
    // The records of the missing buttons 2 to 4 take 784 to 801, three times six bytes, and stay
    // zero.
    EXPECT_EQ(Bytes(block.begin() + 784, block.begin() + 802), Bytes(18, 0));

    metadata.buttons.clear();
    EXPECT_EQ(Metadata::serialize(metadata, 4, 0)[770], 0);
}

TEST(MetadataCompare, RegistersAndLedColoursPlayNoPart)
{
    const Metadata original = Frame(cameraBlock(4)).read();
    Metadata other = original;
    other.registers.words[0] = 1;
    other.registers.valid = false;
    // Asking one record for its colours must not make it differ from a record that was never
    // asked.
    other.imuBoardConfig.getLedsColor();
    EXPECT_TRUE(other == original);

    other.buttons[4].pressCount = 1;
    EXPECT_FALSE(other == original);
    // Starts again from the original before each change, so only the latest one can cause the
    // difference.
    other = original;
    other.buttons.pop_back();
    EXPECT_FALSE(other == original);
    other = original;
    other.autoExposure.exposureHistogram.push_back(1);
    EXPECT_FALSE(other == original);
}

// Every field that equality compares, changed alone, makes two records differ.
TEST(MetadataCompare, EachComparedFieldCounts)
{
    // One change to one field. The name is printed on failure, as the loop gives no other hint
    // which change went unnoticed.
    struct Change
    {
        const char* field;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(Metadata&);
    };
    // A change works only if its value differs from what cameraBlock sets. The state of button 2
    // goes from 4 to 0, for example; button 1 already has state 0 and could not be used that way.
    // A field added to the equality needs an entry here.
    const Change changes[] = {
            {"valid", [](Metadata& m) { m.valid = false; }},
            {"imuBoardConfig.valid", [](Metadata& m) { m.imuBoardConfig.valid = false; }},
            {"imuBoardConfig.headerByte", [](Metadata& m) { m.imuBoardConfig.headerByte = 0; }},
            {"imuBoardConfig.dataType",
             [](Metadata& m) { m.imuBoardConfig.dataType = IMUBoardConfig::DATA_TYPE_COMPASS; }},
            {"imuBoardConfig.accuracy", [](Metadata& m) { m.imuBoardConfig.accuracy = 0; }},
            {"imuBoardConfig.ledStatus", [](Metadata& m) { m.imuBoardConfig.ledStatus = 0; }},
            {"imuBoardConfig.sensorStatus", [](Metadata& m) { m.imuBoardConfig.sensorStatus = 0; }},
            {"imuBoardConfig.error", [](Metadata& m) { m.imuBoardConfig.error = 0; }},
            {"imuBoardConfig.fusionAlgorithm",
             [](Metadata& m) { m.imuBoardConfig.fusionAlgorithm = IMUBoardConfig::FUSION_ALGORITHM_6; }},
            {"imuBoardConfig.firmwareVersion", [](Metadata& m) { m.imuBoardConfig.firmwareVersion = 1; }},
            {"imuData.valid", [](Metadata& m) { m.imuData.valid = false; }},
            {"imuData.data1", [](Metadata& m) { m.imuData.data1 = 0; }},
            {"imuData.data4", [](Metadata& m) { m.imuData.data4 = 0; }},
            {"metaDataVersion", [](Metadata& m) { m.metaDataVersion = 3; }},
            {"auxWord", [](Metadata& m) { m.auxWord = 0; }},
            {"accelerometer.valid", [](Metadata& m) { m.accelerometer.valid = false; }},
            {"accelerometer.x", [](Metadata& m) { m.accelerometer.x = 0; }},
            {"accelerometer.z", [](Metadata& m) { m.accelerometer.z = 0; }},
            {"frameStamp", [](Metadata& m) { m.frameStamp = 0; }},
            {"timeStamp", [](Metadata& m) { m.timeStamp = 0; }},
            {"temperatures.valid", [](Metadata& m) { m.temperatures.valid = false; }},
            {"temperatures.sensor103A", [](Metadata& m) { m.temperatures.sensor103A = 0; }},
            {"temperatures.sensor103D", [](Metadata& m) { m.temperatures.sensor103D = 0; }},
            {"temperatures.sensor112", [](Metadata& m) { m.temperatures.sensor112 = 0; }},
            {"temperatures.sensorImu", [](Metadata& m) { m.temperatures.sensorImu = 0; }},
            {"modeBits", [](Metadata& m) { m.modeBits = 0; }},
            {"buttons.valid", [](Metadata& m) { m.buttons[0].valid = false; }},
            {"buttons.state", [](Metadata& m) { m.buttons[2].state = 0; }},
            {"buttons.index", [](Metadata& m) { m.buttons[1].index = 3; }},
            {"buttons.lastPressedTimeStamp", [](Metadata& m) { m.buttons[3].lastPressedTimeStamp = 0; }},
            {"autoExposure.valid", [](Metadata& m) { m.autoExposure.valid = false; }},
            {"autoExposure.exposureHistogram", [](Metadata& m) { m.autoExposure.exposureHistogram[1] = 0; }},
    };
    const Metadata original = Frame(cameraBlock(4)).read();
    for (const Change& change : changes) {
        Metadata other = original;
        change.apply(other);
        EXPECT_FALSE(other == original) << change.field;
        // Compared in both directions, so an operator that looked at only one side's data would be
        // noticed.
        EXPECT_FALSE(original == other) << change.field;
    }
}

TEST(MetadataText, EveryPartInItsForm)
{
    Metadata metadata = Frame(cameraBlock(4)).read();
    // Unknown is -1 in the enumeration and is printed as its unsigned 16-bit value, 65535.
    metadata.imuBoardConfig.fusionAlgorithm = IMUBoardConfig::FUSION_ALGORITHM_UNKNOWN;
    metadata.imuData.data3 = 0;
    // 2^28 divided by 2^30 gives the 0.25 in the expected text.
    metadata.imuData.data4 = 1 << 28;
    // Buttons 0 and 2 remain with states 1 and 4, so the state line still says 5, and there is one
    // button line per remaining element.
    metadata.buttons.resize(3);
    metadata.registers.halfWords = {0x10, 0, 0, 0xABCD};
    metadata.registers.words = {0xDEADBEEF, 1, 2, 3};
    metadata.registers.trailingHalfWords = {7, 0xFFFF};

    std::ostringstream text;
    // The registers and the LED status are printed in hexadecimal. The 255 written afterwards
    // shows that the stream is back to decimal, as it would otherwise appear as ff.
    text << metadata << 255;
    EXPECT_EQ(
            text.str(),
            "Metadata - valid\n"
            "{\n"
            "\tIMUBoardConfig: [Data Type = 71, Accuracy = 3, Led Status = 0x4d, Sensor Status = 1, Error = "
            "2, "
            "Fusion Algorithm = 65535, Firmware version = 7]\n"
            "\tIMUData: [Data1 = 1, Data2 = -0.5, Data3 = 0, Data4 = 0.25]\n"
            "\tmeta_data_version: 4\n"
            "\tAccelerometer: [X = 1, Y = 65535, Z = 512] - valid\n"
            "\tframe stamp: 77\n"
            "\tTime stamp: 123456\n"
            "\tTemperature Sensors: [Sensor103A = 25, Sensor103B = 65534, Sensor103C = 0, Sensor103D = 100, "
            "Sensor112 = -40, SensorImu = 31] - valid\n"
            "\tMode bits: 3\n"
            "\tCurrent button state: 5\n"
            "\tButton << 0: 1\n"
            "\tButton << 1: 0\n"
            "\tButton << 2: 4\n"
            "\tAutoExposure: exposureHistogram: [ 1,2,300]\n"
            "\tRegisters: [ 0x10 , 0x0 , 0x0 , 0xabcd , 0xdeadbeef , 0x1 , 0x2 , 0x3 , 0x7 , 0xffff ]\n"
            "}\n"
            "255");

    std::ostringstream button;
    // A single button prints its time stamp and count but not its state. The default records show
    // the invalid form and the empty histogram.
    button << metadata.buttons[1] << ' ' << ButtonData() << ' ' << AutoExposureData();
    EXPECT_EQ(button.str(), "[last_pressed_time_stamp = 1001, Button press count = 11] - valid "
                            "[last_pressed_time_stamp = 0, Button press count = 0] - invalid "
                            "exposureHistogram: [ ]");
}

} // namespace
} // namespace Kestravion::Meta
