// Tests of the ROM section container: section and header byte forms, loading, updates that keep the old copy
// until the new one is linked, read-only sections, and re-initialisation of damaged containers.
#include "rom/sections/Container.h"
#include "MemoryAccessor.h"
#include "RomStack.h"
#include "RomTestSupport.h"
#include "foundation/serialisation/BigEndian.h"
#include "rom/sections/ContainerHeader.h"
#include "rom/sections/RomBytes.h"
#include "rom/sections/Section.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::ROM {
namespace {

using Test::expectFailure;
using Test::hexBytes;
using Test::MemoryAccessor;
using Test::RegionLayout;
using Test::RomStack;
using testing::ElementsAre;

constexpr RegionLayout s_layout{0x3000, 0x1000, 10, false};
constexpr auto s_calibration = ContainerSectionType::Configuration;

// Section bytes with a chosen total size field and a header checksum that matches it.
std::vector<uint8_t> sectionWithTotal(std::vector<uint8_t> bytes, uint32_t total)
{
    Utils::BigEndian::store(total, &bytes[1]);
    Utils::BigEndian::store(romChecksum(bytes.data(), 9), &bytes[9]);
    return bytes;
}

TEST(SectionTest, SerialisesWithBothChecksums)
{
    const Section section(ContainerSectionType::SystemCalibration, 2, 1, {1, 2, 3});
    EXPECT_EQ(section.serialize(), hexBytes("A5 00 00 00 10 02 01 00 02 2D D7 01 02 03 A1 10"));

    const std::vector<uint8_t> empty = Section(s_calibration, 9, 0, {}).serialize();
    ASSERT_EQ(empty.size(), 13u);
    EXPECT_EQ(empty[11], 0x00);
    EXPECT_EQ(empty[12], 0x00);

    std::vector<uint8_t> withTrailingBytes = section.serialize();
    withTrailingBytes.insert(withTrailingBytes.end(), {0xEE, 0xEE});
    const std::unique_ptr<Section> parsed = Section::deserialize(withTrailingBytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getSectionType(), ContainerSectionType::SystemCalibration);
    EXPECT_EQ(parsed->getUID(), 2);
    EXPECT_EQ(parsed->getFlags(), 1);
    EXPECT_EQ(parsed->getSerializedData(), hexBytes("01 02 03"));
}

TEST(SectionTest, RefusesDamagedSections)
{
    const std::vector<uint8_t> valid =
            Section(ContainerSectionType::SystemCalibration, 2, 1, {1, 2, 3}).serialize();
    std::vector<uint8_t> changedPayload = valid;
    changedPayload[12] ^= 0x10;
    std::vector<uint8_t> changedHeader = valid;
    changedHeader[8] ^= 0x01;
    std::vector<uint8_t> wrongMarker = valid;
    wrongMarker[0] = 0xA4;
    const std::vector<uint8_t> cases[] = {changedPayload,
                                          changedHeader,
                                          wrongMarker,
                                          sectionWithTotal(valid, 12),
                                          sectionWithTotal(valid, 17),
                                          sectionWithTotal(valid, 0xFFFFFFFF),
                                          std::vector<uint8_t>(valid.begin(), valid.begin() + 12)};
    for (const auto& bytes : cases)
        EXPECT_FALSE(Section::deserialize(bytes));
}

TEST(ContainerHeaderTest, SerialisesWithChecksum)
{
    EXPECT_EQ(ContainerHeader(1, 1).serialize(), hexBytes("01 01 50 C0"));
    EXPECT_TRUE(ContainerHeader::deserialize(hexBytes("01 01 50 C0")));
    EXPECT_FALSE(ContainerHeader::deserialize(hexBytes("01 01 50 C1")));
    EXPECT_FALSE(ContainerHeader::deserialize(hexBytes("01 01 50")));
    EXPECT_FALSE(ContainerHeader::deserialize(ContainerHeader(0, 1).serialize()));
}

class ContainerTest : public testing::Test
{
protected:
    ContainerTest() { stack->container.initialize(); }

    // A fresh stack over the same bytes, as after a restart.
    void reload()
    {
        stack = std::make_unique<RomStack>(accessor, s_layout);
        stack->container.initialize();
    }

    Container& container() { return stack->container; }

    void format()
    {
        stack->manager.initializeRom();
        container().initializeRom(false);
    }

    MemoryAccessor accessor{s_layout.base, s_layout.size, 0xFF};
    std::unique_ptr<RomStack> stack = std::make_unique<RomStack>(accessor, s_layout);
};

TEST_F(ContainerTest, InitializingAnEmptyChainWritesTheContainerHeader)
{
    stack->manager.initializeRom();
    reload();
    EXPECT_FALSE(container().romInitialized());
    container().initializeRom(false);
    EXPECT_TRUE(container().romInitialized());
    EXPECT_EQ(accessor.at(0x3FDB, 14), hexBytes("00 00 00 0E 00 00 00 00 C1 69 01 01 50 C0"));
    reload();
    EXPECT_TRUE(container().romInitialized());
}

TEST_F(ContainerTest, InitializingAnUnformattedRegionFormatsItFirst)
{
    container().initializeRom(false);
    reload();
    EXPECT_TRUE(container().romInitialized());
    EXPECT_TRUE(container().getSectionUIDs().empty());
}

TEST_F(ContainerTest, SectionsAreReadBackAfterReload)
{
    format();
    container().set(7, s_calibration, 1, {7, 7});
    container().set(2, ContainerSectionType::SystemCalibration, 0, {2});
    container().set(5, ContainerSectionType::Diagnostic, 3, {});
    reload();
    EXPECT_THAT(container().getSectionUIDs(), ElementsAre(2, 5, 7));
    EXPECT_EQ(container().get(7), hexBytes("07 07"));
    EXPECT_EQ(container().getType(2), ContainerSectionType::SystemCalibration);
    EXPECT_TRUE(container().get(5).empty());
    EXPECT_TRUE(container().sectionIsWritable(5));
    EXPECT_FALSE(container().sectionIsWritable(2));
    EXPECT_EQ(container().getSection(5)->getFlags(), 3);
    EXPECT_EQ(container().getSection(6), nullptr);
}

TEST_F(ContainerTest, AnUpdateMovesTheSectionAndFreesItsOldBlock)
{
    format();
    container().set(3, s_calibration, 1, {1});
    const uint32_t oldAddress = stack->manager.getNext(stack->manager.getNext(nullptr))->getBlockOffset();
    container().set(3, s_calibration, 1, std::vector<uint8_t>(40, 2));
    EXPECT_EQ(stack->manager.getBlockMap().size(), 2u);
    EXPECT_EQ(stack->manager.getBlockMap().count(oldAddress), 0u);
    reload();
    EXPECT_EQ(container().get(3), std::vector<uint8_t>(40, 2));
    EXPECT_EQ(stack->manager.getBlockMap().size(), 2u);
}

TEST_F(ContainerTest, TheLaterOfTwoCopiesWinsAndTheNextUpdateRemovesBoth)
{
    format();
    container().set(4, s_calibration, 1, {1});
    // A second copy of uid 4 further down the chain, as an interrupted update of another writer leaves it.
    const MemoryBlockHeader* copy = stack->manager.allocate(20);
    stack->manager.write(copy, Section(s_calibration, 4, 1, {2}).serialize());
    reload();
    EXPECT_EQ(container().get(4), hexBytes("02"));

    container().set(4, s_calibration, 1, {3});
    reload();
    EXPECT_EQ(container().get(4), hexBytes("03"));
    EXPECT_EQ(stack->manager.getBlockMap().size(), 2u);
}

TEST_F(ContainerTest, RefusesInvalidWrites)
{
    expectFailure<Plugin::InvalidOperationPluginException>([&] { container().set(1, s_calibration, 1, {}); },
                                                           "Cannot write section - Rom is not initialized");
    format();
    expectFailure<Plugin::ArgumentPluginException>([&] { container().set(0, s_calibration, 1, {}); },
                                                   "Cannot write section - 0 is not a valid section uid");
    container().set(8, s_calibration, 0, {8});
    expectFailure<Plugin::UnauthorizedAccessPluginException>(
            [&] { container().set(8, s_calibration, 1, {9}); },
            "Cannot update section - section is read only");
    expectFailure<Plugin::UnauthorizedAccessPluginException>([&] { container().erase(8); },
                                                             "Cannot erase section - section is read only");
    expectFailure<Plugin::ArgumentPluginException>([&] { container().erase(9); },
                                                   "Cannot erase section - 9 is not a valid section uid");
    expectFailure<Plugin::ArgumentPluginException>([&] { container().get(9); }, "Section 9 is not defined");
    expectFailure<Plugin::ArgumentPluginException>([&] { container().getType(9); },
                                                   "Section 9 is not defined");
    expectFailure<Plugin::ArgumentPluginException>([&] { container().sectionIsWritable(9); },
                                                   "invalid uid - 9 is not defined");
    EXPECT_EQ(container().get(8), hexBytes("08"));
}

TEST_F(ContainerTest, ErasedSectionsAreGoneAfterReload)
{
    format();
    container().set(1, s_calibration, 1, {1});
    container().set(2, s_calibration, 1, {2});
    container().erase(1);
    EXPECT_THAT(container().getSectionUIDs(), ElementsAre(2));
    reload();
    EXPECT_THAT(container().getSectionUIDs(), ElementsAre(2));
}

TEST_F(ContainerTest, ReadOnlyContainerVersionCanBeReadButNotChanged)
{
    format();
    container().set(1, s_calibration, 1, {1});
    const MemoryBlockHeader* headerBlock = stack->manager.getNext(nullptr);
    stack->manager.write(headerBlock, ContainerHeader(2, 1).serialize());
    reload();
    ASSERT_TRUE(container().romInitialized());
    EXPECT_EQ(container().get(1), hexBytes("01"));
    expectFailure<Plugin::InvalidOperationPluginException>([&] { container().set(1, s_calibration, 1, {}); },
                                                           "Cannot write section - Rom version is not 1");
    expectFailure<Plugin::InvalidOperationPluginException>([&] { container().erase(1); },
                                                           "Cannot erase section - Rom version is not 1");
}

TEST_F(ContainerTest, NewerReadoutVersionHidesEverySection)
{
    format();
    container().set(1, s_calibration, 1, {1});
    stack->manager.write(stack->manager.getNext(nullptr), ContainerHeader(2, 2).serialize());
    reload();
    EXPECT_FALSE(container().romInitialized());
    EXPECT_TRUE(container().getSectionUIDs().empty());
}

TEST_F(ContainerTest, ForcedInitialisationWipesEvenReadOnlySections)
{
    format();
    container().set(1, s_calibration, 0, {1});
    const unsigned writes = accessor.writes();
    container().initializeRom(false);
    EXPECT_EQ(accessor.writes(), writes);
    container().initializeRom(true);
    EXPECT_TRUE(container().getSectionUIDs().empty());
    reload();
    EXPECT_TRUE(container().romInitialized());
    EXPECT_TRUE(container().getSectionUIDs().empty());
}

TEST_F(ContainerTest, SectionsWrittenAfterRepairingADamagedHeaderSurviveReload)
{
    format();
    container().set(1, s_calibration, 1, {1});
    const uint32_t headerData = stack->manager.getNext(nullptr)->getBlockOffset() + 10;
    accessor.bytes()[headerData + 3 - s_layout.base] ^= 0xFF;
    reload();
    ASSERT_FALSE(container().romInitialized());

    container().initializeRom(false);
    container().set(2, s_calibration, 1, {2});
    reload();
    ASSERT_TRUE(container().romInitialized());
    EXPECT_THAT(container().getSectionUIDs(), ElementsAre(2));
    EXPECT_EQ(container().get(2), hexBytes("02"));
}

TEST_F(ContainerTest, AnUpdateWithoutRoomKeepsTheOldSection)
{
    format();
    const std::vector<uint8_t> original(1500, 1);
    container().set(1, s_calibration, 1, original);
    container().set(2, s_calibration, 1, std::vector<uint8_t>(1500, 2));
    expectFailure<Plugin::IOPluginException>(
            [&] { container().set(1, s_calibration, 1, std::vector<uint8_t>(1500, 3)); },
            "failed to allocate space on the device");
    EXPECT_EQ(container().get(1), original);
    reload();
    EXPECT_EQ(container().get(1), original);
}

TEST_F(ContainerTest, FailedWritesKeepTheOldSection)
{
    format();
    container().set(1, s_calibration, 1, {1});
    accessor.failWrite(1);
    expectFailure<Plugin::IOPluginException>([&] { container().set(1, s_calibration, 1, {2}); },
                                             "injected write failure");
    accessor.corruptReadBack(1); // the new block's bytes, before anything links to them
    expectFailure<Plugin::IOPluginException>([&] { container().set(1, s_calibration, 1, {3}); },
                                             "Failed to write data to ROM");
    EXPECT_EQ(container().get(1), hexBytes("01"));
    reload();
    EXPECT_EQ(container().get(1), hexBytes("01"));
}

TEST_F(ContainerTest, ReadOnlyRegionVersionRefusesAllocationUnchanged)
{
    format();
    const ChunkedMemoryManagementHeader* header = stack->manager.getHeader();
    accessor.put(s_layout.base + s_layout.size - 17,
                 ChunkedMemoryManagementHeader(2, 1, header->getChunkSize(), header->getAvailableMemorySize(),
                                               header->getFirstBlockAddress())
                         .serialize());
    reload();
    ASSERT_TRUE(container().romInitialized());
    expectFailure<Plugin::InvalidOperationPluginException>([&] { container().set(1, s_calibration, 1, {}); },
                                                           "Cannot allocate section - Rom version is not 1");
}

} // namespace
} // namespace Kestravion::ROM
