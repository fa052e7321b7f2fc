// Tests of the payload framing shared by every ROM section object, and of the dispatch from section types to
// payload classes through object factories.
#include "RomTestSupport.h"
#include "rom/calibration/Configuration.h"
#include "rom/calibration/SystemCalibration.h"
#include "rom/records/Diagnostic.h"
#include "rom/records/SystemInfo.h"
#include "rom/sections/FloatVectorText.h"
#include "rom/sections/Object.h"
#include "rom/sections/SerializedDataBlock.h"

#include <gtest/gtest.h>

#include <span>
#include <sstream>

namespace Kestravion::ROM {
namespace {

using Test::hexBytes;

TEST(SerializedDataBlockTest, SerialisesTypeVersionAndTotalLength)
{
    const SerializedDataBlock block(0x20, 1, {0x05, 0x07});
    // The length field holds 8, header included, and not the 2 bytes of data.
    EXPECT_EQ(block.serialize(), hexBytes("20 01 00 00 00 08 05 07"));
    EXPECT_EQ(block.getLength(), 8u);

    // A total length of 7 leaves one data byte, 09. The two FF bytes lie beyond the block and are
    // ignored, so a block can be parsed from the front of a longer buffer.
    const auto parsed = SerializedDataBlock::deserialize(hexBytes("21 02 00 00 00 07 09 FF FF"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getType(), 0x21);
    EXPECT_EQ(parsed->getVersion(), 2);
    EXPECT_EQ(parsed->getSerializedData(), hexBytes("09"));
}

TEST(SerializedDataBlockTest, RefusesTruncatedBlocks)
{
    // Five bytes cannot hold the 6-byte header.
    EXPECT_FALSE(SerializedDataBlock::deserialize(hexBytes("20 01 00 00 00")));
    // A total length of 5 is smaller than the header it must include; subtracting the header size
    // from it would go below zero.
    EXPECT_FALSE(SerializedDataBlock::deserialize(hexBytes("20 01 00 00 00 05 07")));
    // The block claims 9 bytes but only 8 are there.
    EXPECT_FALSE(SerializedDataBlock::deserialize(hexBytes("20 01 00 00 00 09 05 07")));
    // The largest 32-bit length must be refused as well, so the bounds check may not wrap around.
    EXPECT_FALSE(SerializedDataBlock::deserialize(hexBytes("20 01 FF FF FF FF 05 07")));
    // Length 6 is the smallest valid block: a header with no data.
    EXPECT_TRUE(SerializedDataBlock::deserialize(hexBytes("20 01 00 00 00 06")));
}

TEST(SerializedDataBlockTest, WalkEndsAtTheFirstBlockThatDoesNotFit)
{
    std::vector<uint8_t> types;
    // Blocks 1 and 2 take 6 and 7 bytes. Block 3 claims 0x40 = 64 bytes with 7 left, so the walk
    // stops there without calling back for it, while the blocks already visited stand.
    SerializedDataBlock::forEachBlock(
            hexBytes("01 01 00 00 00 06 02 01 00 00 00 07 AA 03 01 00 00 00 40 00"),
            [&](const SerializedDataBlockView& block) { types.push_back(block.getType()); });
    EXPECT_EQ(types, hexBytes("01 02"));
}

// Each block visited has its own header and data only, whether the block before it was longer or shorter.
TEST(SerializedDataBlockTest, WalkGivesEachBlockItsOwnData)
{
    // Holds a copy of the data, because the view offers only a span and the walked buffer is a
    // temporary that is gone once the forEachBlock statement ends.
    struct Visited
    {
        uint8_t type;
        uint8_t version;
        uint32_t length;
        std::vector<uint8_t> data;
    };
    std::vector<Visited> visited;
    // Total lengths 9, 7, 6 and 8 give 3, 1, 0 and 2 data bytes: the data shrinks, vanishes and
    // grows again, which would expose bytes or sizes left over from the previous block.
    SerializedDataBlock::forEachBlock(
            hexBytes("01 01 00 00 00 09 AA BB CC 02 03 00 00 00 07 DD 03 01 00 00 "
                     "00 06 04 02 00 00 00 08 EE FF"),
            [&](const SerializedDataBlockView& block) {
                const std::span<const uint8_t> data = block.getSerializedData();
                visited.push_back(
                        {block.getType(), block.getVersion(), block.getLength(), {data.begin(), data.end()}});
            });
    // Must be an ASSERT, since the loop below uses the same index for the four expected entries.
    ASSERT_EQ(visited.size(), 4u);
    const std::vector<std::vector<uint8_t>> data{hexBytes("AA BB CC"), hexBytes("DD"), {}, hexBytes("EE FF")};
    for (std::size_t k = 0; k < visited.size(); ++k) {
        EXPECT_EQ(visited[k].type, k + 1);
        EXPECT_EQ(visited[k].length, data[k].size() + SerializedDataBlock::s_headerSize);
        EXPECT_EQ(visited[k].data, data[k]);
    }
    EXPECT_EQ(visited[1].version, 3);
    EXPECT_EQ(visited[3].version, 2);
}

TEST(FloatVectorTextTest, PrintsBracketedCommaSeparatedValues)
{
    std::ostringstream text;
    text << std::vector<float>{1.0f, 2.5f, -3.0f} << "|" << std::vector<float>{};
    // The space belongs to the opening bracket, so an empty vector prints as "[ ]"; commas appear
    // only between values.
    EXPECT_EQ(text.str(), "[ 1,2.5,-3]|[ ]");
}

// A factory that yields an object of one fixed class whatever the type asked for, and notes what it was
// asked.
struct FactoryLog
{
    ContainerSectionType type{};
    uint16_t uid = 0;
    int calls = 0;
};

std::unique_ptr<Object> diagnosticFactory(void* context, ContainerSectionType type, uint16_t uid)
{
    // The context must point to a FactoryLog, as it is dereferenced without a check. The call
    // count is carried over from the old value while type and uid are replaced.
    auto* log = static_cast<FactoryLog*>(context);
    *log = {type, uid, log->calls + 1};
    return std::make_unique<Diagnostic>(OverheatingDiagnosticData(9, 9), OBJECT_SOURCE_IMPLEMENTATION);
}

std::unique_ptr<Object> noObjectFactory(void*, ContainerSectionType, uint16_t)
{
    return nullptr;
}

TEST(RomObjectTest, DispatchesByTypeThroughTheFactory)
{
    const std::vector<uint8_t> diagnosticPayload = hexBytes("20 01 00 00 00 08 05 07");
    FactoryLog log;
    // The factory is asked once, with the section's type and uid, and supplies an object holding
    // 9, 9; the payload's block then overwrites that with 5, 7.
    std::unique_ptr<Object> object = Object::deserialize(ContainerSectionType::Diagnostic, diagnosticPayload,
                                                         33, diagnosticFactory, &log);
    ASSERT_TRUE(object);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.type, ContainerSectionType::Diagnostic);
    EXPECT_EQ(log.uid, 33);
    const auto& diagnostic = dynamic_cast<const Diagnostic&>(*object);
    EXPECT_EQ(diagnostic.getOverheatingDiagnosticData(), OverheatingDiagnosticData(5, 7));

    // Without a factory the default object is used, and the empty payload leaves its source at
    // IMPLEMENTATION.
    const auto defaultObject = Object::deserialize(ContainerSectionType::Diagnostic, {}, 4, nullptr, nullptr);
    ASSERT_TRUE(dynamic_cast<const Diagnostic*>(defaultObject.get()));
    EXPECT_EQ(dynamic_cast<const Diagnostic&>(*defaultObject).getOverheatingDiagnosticSource(),
              OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_FALSE(Object::deserialize(static_cast<ContainerSectionType>(7), {}, 1, nullptr, nullptr));
}

TEST(RomObjectTest, DefaultFactoryMakesEachClassWithDefaults)
{
    const auto typeOf = [](ContainerSectionType type) {
        std::unique_ptr<Object> object = createROMObject(nullptr, type, 1);
        // Maps a missing object to -1, a value that matches no expected type, so the comparison
        // fails instead of dereferencing null.
        return object ? object->getType() : static_cast<ContainerSectionType>(-1);
    };
    for (const auto type : {ContainerSectionType::SystemInfo, ContainerSectionType::SystemCalibration,
                            ContainerSectionType::Configuration, ContainerSectionType::Diagnostic}) {
        EXPECT_EQ(typeOf(type), type);
        EXPECT_TRUE(createROMObject(nullptr, type, 1)->serialize().empty());
    }
    EXPECT_FALSE(createROMObject(nullptr, static_cast<ContainerSectionType>(0), 1));
}

TEST(RomObjectTest, NoObjectOfTheExpectedClassMeansNothingIsRead)
{
    FactoryLog log;
    for (const auto type : {ContainerSectionType::SystemInfo, ContainerSectionType::SystemCalibration,
                            ContainerSectionType::Configuration}) {
        // The factory returns a Diagnostic for each of these types. An object of the wrong class
        // yields null, not a fallback to the default object. Diagnostic is left out of the loop
        // because there the class would be right.
        EXPECT_FALSE(Object::deserialize(type, {}, 1, diagnosticFactory, &log));
        EXPECT_FALSE(Object::deserialize(type, {}, 1, noObjectFactory, nullptr));
    }
    // A factory that returns null differs from having no factory at all: the result is null,
    // whereas a null factory pointer gives a default object.
    EXPECT_FALSE(Object::deserialize(ContainerSectionType::Diagnostic, {}, 1, noObjectFactory, nullptr));
}

} // namespace
} // namespace Kestravion::ROM
