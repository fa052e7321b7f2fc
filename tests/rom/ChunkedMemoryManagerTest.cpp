// Tests of the ROM block store: header and block byte forms, allocation in both layouts, loading of valid and
// damaged chains, verified writes, and the bounds that keep a corrupt ROM from steering reads and writes.
#include "rom/sections/ChunkedMemoryManager.h"
#include "MemoryAccessor.h"
#include "RomTestSupport.h"
#include "rom/sections/ChunkedMemoryManagementHeader.h"
#include "rom/sections/MemoryBlockHeader.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace Kestravion::ROM {
namespace {

using Kestravion::Test::WarningLog;
using Test::expectFailure;
using Test::hexBytes;
using Test::MemoryAccessor;
using testing::ElementsAre;

// The region runs from 0x3000 up to, but not including, 0x4000. A 17-byte management header at its
// end therefore starts at 0x3FEF.
constexpr uint32_t s_base = 0x3000;
constexpr uint32_t s_size = 0x1000;
constexpr uint32_t s_chunk = 10;

// Writes a management header or a block header (with its data) straight into the region, as a damaged or
// foreign ROM would hold them.
void putHeader(MemoryAccessor& accessor, uint32_t address, const ChunkedMemoryManagementHeader& header)
{
    // serialize adds a matching checksum, so a header with absurd fields still parses and the
    // manager has to judge the fields themselves.
    accessor.put(address, header.serialize());
}

// allocatedSize counts the 10-byte block header as well, so four bytes of data are given as 14. It
// is not compared with the length of data, which lets a test claim any size.
void putBlock(MemoryAccessor& accessor, uint32_t address, uint32_t allocatedSize, uint32_t next,
              const std::vector<uint8_t>& data = {})
{
    accessor.put(address, MemoryBlockHeader(allocatedSize, next).serialize());
    accessor.put(address + MemoryBlockHeader::s_size, data);
}

TEST(ChunkedMemoryManagementHeaderTest, SerialisesBigEndianWithChecksum)
{
    const ChunkedMemoryManagementHeader header(1, 1, 10, 0x1000, 0);
    // After the marker and the two version bytes come the memory size 00 00 10 00, the chunk size
    // 00 00 00 0A, the address of the first block and a two-byte checksum. The size precedes the
    // chunk size here, while the constructor takes them the other way round.
    EXPECT_EQ(header.serialize(), hexBytes("01 01 01 00 00 10 00 00 00 00 0A 00 00 00 00 D4 5A"));

    // Every field has a different value this time, so a parser that mixed up two of them would be
    // noticed.
    const auto parsed = ChunkedMemoryManagementHeader::deserialize(
            ChunkedMemoryManagementHeader(1, 2, 100, 0xFFF, 0xF123).serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getVersion(), 1);
    EXPECT_EQ(parsed->getMinReadoutVersion(), 2);
    EXPECT_EQ(parsed->getChunkSize(), 100u);
    EXPECT_EQ(parsed->getAvailableMemorySize(), 0xFFFu);
    EXPECT_EQ(parsed->getFirstBlockAddress(), 0xF123u);
}

TEST(ChunkedMemoryManagementHeaderTest, RefusesDamagedBytes)
{
    const std::vector<uint8_t> valid = ChunkedMemoryManagementHeader(1, 1, 10, 0x1000, 0).serialize();
    std::vector<uint8_t> shortBytes(valid.begin(), valid.end() - 1);
    std::vector<uint8_t> wrongMarker = valid;
    wrongMarker[0] = 0x02;
    std::vector<uint8_t> wrongChecksum = valid;
    // Byte 16 is the second byte of the checksum.
    wrongChecksum[16] ^= 1;
    std::vector<uint8_t> changedField = valid;
    // Byte 12 belongs to the address of the first block. The checksum keeps its old value and no
    // longer matches.
    changedField[12] ^= 1;
    for (const auto& bytes : {shortBytes, wrongMarker, wrongChecksum, changedField})
        EXPECT_FALSE(ChunkedMemoryManagementHeader::deserialize(bytes));
}

TEST(MemoryBlockHeaderTest, SerialisesBigEndianWithChecksum)
{
    EXPECT_EQ(MemoryBlockHeader(14, 0).serialize(), hexBytes("00 00 00 0E 00 00 00 00 C1 69"));
    const auto parsed = MemoryBlockHeader::deserialize(MemoryBlockHeader(0x1234, 0x3FDB).serialize());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->getAllocatedSize(), 0x1234u);
    EXPECT_EQ(parsed->getNextBlockOffset(), 0x3FDBu);
    // A block's own address is not among its bytes, so a header parsed on its own reports 0. The
    // headers a manager hands out do report their address.
    EXPECT_EQ(parsed->getBlockOffset(), 0u);
}

TEST(MemoryBlockHeaderTest, RefusesDamagedBytesAndSizesBelowItsHeader)
{
    std::vector<uint8_t> wrongChecksum = MemoryBlockHeader(14, 0).serialize();
    wrongChecksum[9] ^= 1;
    EXPECT_FALSE(MemoryBlockHeader::deserialize(wrongChecksum));
    EXPECT_FALSE(MemoryBlockHeader::deserialize(hexBytes("00 00 00 0E 00 00 00 00 C1")));
    // The checksum is right here; the size is refused because a block can't be smaller than its
    // own 10-byte header. Size 10, a block without data, is the smallest accepted.
    EXPECT_FALSE(MemoryBlockHeader::deserialize(MemoryBlockHeader(9, 0).serialize()));
    EXPECT_TRUE(MemoryBlockHeader::deserialize(MemoryBlockHeader(10, 0).serialize()));
}

// The region of the KV290 plug-ins: 0x3000 to 0x4000, chunk size 10, header at the end.
class HeaderAtEndTest : public testing::Test
{
protected:
    // Declared before the manager that uses it, so it is constructed first and destroyed last.
    MemoryAccessor accessor{s_base, s_size, 0xFF};
    ChunkedMemoryManager manager{accessor, s_base, s_size, s_chunk, false};
};

TEST_F(HeaderAtEndTest, InitializeRomWritesTheHeaderAtTheEndOfTheRegion)
{
    manager.initializeRom();
    // 0x4000 - 17 = 0x3FEF.
    EXPECT_EQ(accessor.at(0x3FEF, 17), hexBytes("01 01 01 00 00 10 00 00 00 00 0A 00 00 00 00 D4 5A"));
    EXPECT_TRUE(manager.romInitialized());
    // Passing null to getNext asks for the first block, and a null result means the end of the
    // chain. Both meet in an empty chain.
    EXPECT_EQ(manager.getNext(nullptr), nullptr);
}

TEST_F(HeaderAtEndTest, PlacesBlocksDownwardFromTheHeader)
{
    manager.initializeRom();
    const MemoryBlockHeader* first = manager.allocate(4);
    ASSERT_TRUE(first);
    // Four bytes and the 10-byte header make 14, which rounds up to two chunks: 0x3FEF - 20 =
    // 0x3FDB.
    EXPECT_EQ(first->getBlockOffset(), 0x3FDBu);
    EXPECT_EQ(first->getNextBlockOffset(), 0u);
    manager.write(first, {1, 2, 3, 4});
    // Writing the block is what links it. The manager's own header and, below, the bytes in the
    // ROM must both show the new address.
    EXPECT_EQ(manager.getHeader()->getFirstBlockAddress(), 0x3FDBu);
    EXPECT_EQ(ChunkedMemoryManagementHeader::deserialize(accessor.at(0x3FEF, 17))->getFirstBlockAddress(),
              0x3FDBu);

    const MemoryBlockHeader* second = manager.allocate(43);
    ASSERT_TRUE(second);
    // 43 + 10 = 53 bytes take six chunks, and 0x3FDB - 60 = 0x3F9F.
    EXPECT_EQ(second->getBlockOffset(), 0x3F9Fu);
    manager.write(second, std::vector<uint8_t>(43, 7));
    // The pointer from the earlier allocation stays valid, and its link is updated when the next
    // block is written.
    EXPECT_EQ(first->getNextBlockOffset(), 0x3F9Fu);
    EXPECT_EQ(MemoryBlockHeader::deserialize(accessor.at(0x3FDB, 10))->getNextBlockOffset(), 0x3F9Fu);
    EXPECT_EQ(manager.getNext(nullptr), first);
    EXPECT_EQ(manager.getNext(first), second);
    EXPECT_EQ(manager.getNext(second), nullptr);
}

TEST_F(HeaderAtEndTest, ErasingBlocksRewritesTheLinks)
{
    manager.initializeRom();
    const MemoryBlockHeader* first = manager.allocate(4);
    manager.write(first, {1, 2, 3, 4});
    const MemoryBlockHeader* second = manager.allocate(4);
    manager.write(second, {5, 6, 7, 8});

    // erase returns the block that followed the erased one, so a caller can go on walking the
    // chain. With the first block gone, the management header must point to the second.
    EXPECT_EQ(manager.erase(first), second);
    EXPECT_EQ(ChunkedMemoryManagementHeader::deserialize(accessor.at(0x3FEF, 17))->getFirstBlockAddress(),
              second->getBlockOffset());
    EXPECT_EQ(manager.erase(second), nullptr);
    EXPECT_EQ(ChunkedMemoryManagementHeader::deserialize(accessor.at(0x3FEF, 17))->getFirstBlockAddress(),
              0u);
    EXPECT_EQ(manager.getNext(nullptr), nullptr);
}

TEST_F(HeaderAtEndTest, ErasingAMiddleBlockRelinksItsPredecessorAndFreesItsRoom)
{
    manager.initializeRom();
    std::vector<const MemoryBlockHeader*> blocks;
    for (uint8_t i = 0; i < 3; ++i) {
        blocks.push_back(manager.allocate(10));
        manager.write(blocks.back(), std::vector<uint8_t>(10, i));
    }
    // Taken before the erase, as the block's pointer is not to be used afterwards. The three
    // blocks of 20 bytes lie at 0x3FDB, 0x3FC7 and 0x3FB3.
    const uint32_t middle = blocks[1]->getBlockOffset();
    EXPECT_EQ(manager.erase(blocks[1]), blocks[2]);
    EXPECT_EQ(MemoryBlockHeader::deserialize(accessor.at(blocks[0]->getBlockOffset(), 10))
                      ->getNextBlockOffset(),
              blocks[2]->getBlockOffset());

    const MemoryBlockHeader* reused = manager.allocate(10);
    ASSERT_TRUE(reused);
    // The gap is exactly two chunks and is filled before the free room below the last block.
    EXPECT_EQ(reused->getBlockOffset(), middle);
    // The new block has its link to the follower as soon as it is allocated, before anything is
    // written.
    EXPECT_EQ(reused->getNextBlockOffset(), blocks[2]->getBlockOffset());
}

TEST_F(HeaderAtEndTest, UsableSizeIsTheRoomOfTheWholeChunks)
{
    manager.initializeRom();
    const MemoryBlockHeader* exact = manager.allocate(10);
    manager.write(exact, std::vector<uint8_t>(10, 1));
    const MemoryBlockHeader* oneMore = manager.allocate(11);
    manager.write(oneMore, std::vector<uint8_t>(11, 2));
    // The allocated size is the header plus the data, not rounded to chunks. 10 + 10 = 20 fills
    // two chunks, leaving 10 usable bytes; 11 + 10 = 21 needs three, so 30 - 10 = 20 bytes are
    // usable.
    EXPECT_EQ(exact->getAllocatedSize(), 20u);
    EXPECT_EQ(manager.getMaximumUsableSize(exact), 10u);
    EXPECT_EQ(oneMore->getAllocatedSize(), 21u);
    EXPECT_EQ(manager.getMaximumUsableSize(oneMore), 20u);

    // A block can be written again in place with more data, as long as its chunks have room for
    // it.
    manager.write(oneMore, std::vector<uint8_t>(20, 3));
    EXPECT_EQ(oneMore->getAllocatedSize(), 30u);
    // Noted so that the check below can show the oversized write was refused before it touched the
    // ROM.
    const unsigned writes = accessor.writes();
    expectFailure<Plugin::ArgumentPluginException>([&] { manager.write(exact, std::vector<uint8_t>(11, 4)); },
                                                   "data do not fit into the memory block");
    EXPECT_EQ(accessor.writes(), writes);
}

TEST_F(HeaderAtEndTest, AFullRegionAllocatesNothing)
{
    manager.initializeRom();
    unsigned blocks = 0;
    // Each block takes 100 bytes. The write in the loop puts it into the chain, so the next
    // allocation has to look past it.
    while (const MemoryBlockHeader* block = manager.allocate(90)) {
        manager.write(block, std::vector<uint8_t>(90, 1));
        ++blocks;
    }
    // 4096 - 17 = 4079 bytes give 40 blocks and leave 79 bytes over.
    EXPECT_EQ(blocks, (s_size - 17) / 100);
    EXPECT_EQ(manager.allocate(90), nullptr);
    // Adding the 10-byte header to this size in 32 bits would wrap to 9 and look like a tiny
    // request.
    EXPECT_EQ(manager.allocate(UINT32_MAX), nullptr);
    // An empty block needs a single chunk, which still fits into the 79 bytes left.
    EXPECT_TRUE(manager.allocate(0));
}

TEST_F(HeaderAtEndTest, FailedVerificationLeavesTheChainAsItWas)
{
    manager.initializeRom();
    const MemoryBlockHeader* first = manager.allocate(4);
    manager.write(first, {1, 2, 3, 4});

    // The order of the two writes matters: as the link comes last, a failure at either step leaves
    // the old chain complete and the new block outside it.
    for (const unsigned failingWrite : {1u, 2u}) { // the block's bytes, then the link to it
        const MemoryBlockHeader* pending = manager.allocate(4);
        accessor.corruptReadBack(failingWrite);
        expectFailure<Plugin::IOPluginException>(
                [&] {
                    manager.write(pending, {5, 6, 7, 8});
                },
                "Failed to write data to ROM");
        // Only the first block remains, and it still ends the chain, in the manager's view as
        // well.
        EXPECT_EQ(manager.getBlockMap().size(), 1u);
        EXPECT_EQ(first->getNextBlockOffset(), 0u);
    }
}

TEST_F(HeaderAtEndTest, AccessorFailuresPassUnchanged)
{
    manager.initializeRom();
    const MemoryBlockHeader* pending = manager.allocate(4);
    accessor.failWrite(1);
    // The accessor's own message must arrive, not the "Failed to write data to ROM" that a failed
    // verification gives.
    expectFailure<Plugin::IOPluginException>([&] { manager.write(pending, {1}); }, "injected write failure");
}

TEST_F(HeaderAtEndTest, RefusesBlocksItDidNotHandOut)
{
    manager.initializeRom();
    const MemoryBlockHeader foreign(20, 0);
    expectFailure<Plugin::ArgumentPluginException>([&] { manager.read(&foreign); }, "invalid block");
    // Null is refused by read, although getNext takes it as a request for the first block.
    expectFailure<Plugin::ArgumentPluginException>([&] { manager.read(nullptr); }, "invalid block");
    // An allocated block that was never written is not part of the chain yet, so there is nothing
    // to erase.
    const MemoryBlockHeader* pending = manager.allocate(4);
    expectFailure<Plugin::ArgumentPluginException>([&] { manager.erase(pending); }, "invalid block");
    expectFailure<Plugin::ArgumentPluginException>([&] { manager.getNext(&foreign); }, "invalid block");
}

TEST(ChunkedMemoryManagerTest, FreshRegionsHoldNoHeader)
{
    // Neither fill value matches the marker 01 that a management header starts with.
    for (const uint8_t fill : {0x00, 0xFF}) {
        MemoryAccessor accessor(s_base, s_size, fill);
        ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, false);
        manager.initialize();
        EXPECT_FALSE(manager.romInitialized());
        EXPECT_EQ(manager.getNext(nullptr), nullptr);
        // A region without a header is refused with the same message as one of a version that
        // can't be written.
        expectFailure<Plugin::InvalidOperationPluginException>(
                [&] { manager.allocate(4); }, "Cannot allocate section - Rom version is not 1");
    }
}

TEST(ChunkedMemoryManagerTest, HeaderAtTheStartPlacesBlocksUpward)
{
    MemoryAccessor accessor(s_base, s_size, 0xFF);
    ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, true);
    manager.initializeRom();
    EXPECT_EQ(accessor.at(s_base, 17), ChunkedMemoryManagementHeader(1, 1, 10, 0x1000, 0).serialize());

    const MemoryBlockHeader* first = manager.allocate(4);
    EXPECT_EQ(first->getBlockOffset(), s_base + 17);
    manager.write(first, {1, 2, 3, 4});
    const MemoryBlockHeader* second = manager.allocate(43);
    // The first block starts right after the header at 0x3011 and takes 20 bytes, so the second
    // starts at 0x3025.
    EXPECT_EQ(second->getBlockOffset(), s_base + 17 + 20);
    manager.write(second, std::vector<uint8_t>(43, 9));
    EXPECT_EQ(first->getNextBlockOffset(), second->getBlockOffset());
    EXPECT_EQ(manager.getNext(nullptr), first);

    // The room after the last block ends at the end of the region.
    const uint32_t room = s_size - 17 - 20 - 60;
    // The room is 3999 bytes, of which 399 whole chunks or 3990 bytes can be used. Less the block
    // header, that leaves 3980 bytes of data. One byte more would need 400 chunks, or 4000 bytes.
    const uint32_t largest = room / s_chunk * s_chunk - 10;
    const MemoryBlockHeader* last = manager.allocate(largest);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getBlockOffset(), second->getBlockOffset() + 60);
    EXPECT_EQ(manager.allocate(largest + 1), nullptr);
}

TEST(ChunkedMemoryManagerTest, BlocksNeverSpanMoreThan65535Chunks)
{
    // With a chunk size of 1, chunks and bytes are the same number, and the region is large enough
    // that the limit on chunks is reached before the room runs out.
    constexpr uint32_t size = 70000;
    MemoryAccessor accessor(0, size, 0xFF);
    ChunkedMemoryManager manager(accessor, 0, size, 1, true);
    manager.initializeRom();
    // The block header counts towards the limit: 65525 + 10 is exactly 65535, and one byte more is
    // refused.
    EXPECT_TRUE(manager.allocate(65535 - 10));
    EXPECT_FALSE(manager.allocate(65535 - 9));
}

// Both header positions: a chain written and loaded again by a new manager.
class HeaderPositionTest : public testing::TestWithParam<bool>
{
protected:
    // Kept in the fixture so that the bytes outlive the manager that wrote them; a second manager
    // then knows only what the ROM holds.
    MemoryAccessor accessor{s_base, s_size, 0x00};
};

TEST_P(HeaderPositionTest, ChainIsReadBackInChainOrderAfterReload)
{
    {
        ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, GetParam());
        manager.initializeRom();
        for (uint8_t i = 1; i <= 4; ++i) {
            // Block i has 7 * i bytes of value i, so length and content both tell which block was
            // read.
            const MemoryBlockHeader* block = manager.allocate(i * 7u);
            manager.write(block, std::vector<uint8_t>(i * 7u, i));
        }
        // A gap in the middle, filled again by a smaller block.
        manager.erase(manager.getNext(manager.getNext(nullptr)));
        // The erased block held 14 bytes and took three chunks. The new one needs 5 + 10 = 15
        // bytes, two chunks, so it fits into the gap and becomes second in the chain.
        manager.write(manager.allocate(5), std::vector<uint8_t>(5, 9));
    }
    ChunkedMemoryManager reloaded(accessor, s_base, s_size, s_chunk, GetParam());
    reloaded.initialize();
    std::vector<std::vector<uint8_t>> contents;
    std::vector<uint32_t> addresses;
    for (const MemoryBlockHeader* block = reloaded.getNext(nullptr); block; block = reloaded.getNext(block)) {
        contents.push_back(reloaded.read(block));
        addresses.push_back(block->getBlockOffset());
    }
    EXPECT_THAT(contents, ElementsAre(std::vector<uint8_t>(7, 1), std::vector<uint8_t>(5, 9),
                                      std::vector<uint8_t>(21, 3), std::vector<uint8_t>(28, 4)));
    // The chain follows the addresses, rising when the header is at the start and falling when it
    // is at the end. The block put into the gap must keep to that order.
    EXPECT_TRUE(GetParam() ? std::is_sorted(addresses.begin(), addresses.end())
                           : std::is_sorted(addresses.rbegin(), addresses.rend()));
}

TEST_P(HeaderPositionTest, CyclicChainEndsAtTheLastNewBlock)
{
    const bool atStart = GetParam();
    const uint32_t header = atStart ? s_base : s_base + s_size - 17;
    // Two blocks of two chunks each, placed where the manager itself would put them: a next to the
    // header, b one block further away.
    const uint32_t a = atStart ? s_base + 17 : s_base + s_size - 17 - 20;
    const uint32_t b = atStart ? a + 20 : a - 20;
    putHeader(accessor, header, ChunkedMemoryManagementHeader(1, 1, s_chunk, s_size, a));
    putBlock(accessor, a, 14, b, {1, 1, 1, 1});
    // Links back to a, which closes the cycle.
    putBlock(accessor, b, 14, a, {2, 2, 2, 2});

    WarningLog log(WarningLog::ExceptionLines::Skipped);
    ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, atStart);
    manager.initialize();
    EXPECT_THAT(log.warnings(), ElementsAre("cyclic references detected"));
    ASSERT_EQ(manager.getBlockMap().size(), 2u);
    const MemoryBlockHeader* second = manager.getNext(manager.getNext(nullptr));
    ASSERT_TRUE(second);
    // The link that closed the cycle is cut in the loaded header, so walking the chain ends here.
    EXPECT_EQ(second->getNextBlockOffset(), 0u);
    EXPECT_EQ(manager.getNext(second), nullptr);

    // A block linked after the cut gets no link back into the chain either.
    const MemoryBlockHeader* added = manager.allocate(4);
    manager.write(added, {3, 3, 3, 3});
    ChunkedMemoryManager reloaded(accessor, s_base, s_size, s_chunk, atStart);
    reloaded.initialize();
    // Writing the added block replaced the bad link of b in the ROM. A new manager therefore finds
    // three blocks.
    EXPECT_EQ(reloaded.getBlockMap().size(), 3u);
}

TEST_P(HeaderPositionTest, UnparseableBlockHeaderEndsTheChain)
{
    const bool atStart = GetParam();
    const uint32_t header = atStart ? s_base : s_base + s_size - 17;
    const uint32_t a = atStart ? s_base + 17 : s_base + s_size - 17 - 20;
    const uint32_t b = atStart ? a + 20 : a - 20;
    putHeader(accessor, header, ChunkedMemoryManagementHeader(1, 1, s_chunk, s_size, a));
    putBlock(accessor, a, 14, b, {1, 1, 1, 1});
    putBlock(accessor, b, 14, 0, {2, 2, 2, 2});
    // Changes the low byte of b's allocated size from 14 to 15 without a new checksum. Subtracting
    // s_base turns the ROM address into an index into the accessor's bytes.
    accessor.bytes()[b - s_base + 3] ^= 0x01;

    WarningLog log(WarningLog::ExceptionLines::Skipped);
    ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, atStart);
    manager.initialize();
    EXPECT_THAT(log.warnings(), ElementsAre("couldn't parse memory block header"));
    ASSERT_EQ(manager.getBlockMap().size(), 1u);
    EXPECT_EQ(manager.read(manager.getNext(nullptr)), std::vector<uint8_t>(4, 1));
    // The first block's link to the damaged one must count as the end of the chain, not as an
    // error for the caller.
    EXPECT_EQ(manager.getNext(manager.getNext(nullptr)), nullptr);
}

TEST_P(HeaderPositionTest, ReadOnlyVersionCanBeReadButNotChanged)
{
    const bool atStart = GetParam();
    const uint32_t header = atStart ? s_base : s_base + s_size - 17;
    const uint32_t a = atStart ? s_base + 17 : s_base + s_size - 17 - 20;
    // Version 2 with minimum readout version 1: the data may be read by code that knows version 1,
    // but not changed by it.
    putHeader(accessor, header, ChunkedMemoryManagementHeader(2, 1, s_chunk, s_size, a));
    putBlock(accessor, a, 14, 0, {1, 2, 3, 4});

    ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, atStart);
    manager.initialize();
    ASSERT_TRUE(manager.romInitialized());
    const MemoryBlockHeader* block = manager.getNext(nullptr);
    ASSERT_TRUE(block);
    EXPECT_EQ(manager.read(block), hexBytes("01 02 03 04"));
    expectFailure<Plugin::InvalidOperationPluginException>([&] { manager.allocate(4); },
                                                           "Cannot allocate section - Rom version is not 1");
    expectFailure<Plugin::InvalidOperationPluginException>([&] { manager.write(block, {9}); },
                                                           "Cannot write section - Rom version is not 1");
    expectFailure<Plugin::InvalidOperationPluginException>([&] { manager.erase(block); },
                                                           "Cannot erase section - Rom version is not 1");
}

TEST_P(HeaderPositionTest, NewerReadoutVersionLooksUninitialised)
{
    const uint32_t header = GetParam() ? s_base : s_base + s_size - 17;
    // The minimum readout version is now 2 as well, so this manager must not interpret the
    // contents and treats the region as having no header.
    putHeader(accessor, header, ChunkedMemoryManagementHeader(2, 2, s_chunk, s_size, 0));
    ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, GetParam());
    manager.initialize();
    EXPECT_FALSE(manager.romInitialized());
    manager.initializeRom();
    // initializeRom replaces the newer header with one of its own.
    EXPECT_EQ(manager.getHeader()->getMinReadoutVersion(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothHeaderPositions, HeaderPositionTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AtStart" : "AtEnd";
                         });

// A corrupt or foreign header or chain: whatever it claims, the manager keeps to the region it was given.
struct CorruptRegionCase
{
    const char* name;
    bool headerAtStart;
    // A plain function pointer, so the lambdas in the table must not capture anything; they use
    // only constants.
    void (*prepare)(MemoryAccessor& accessor);
    // The number of blocks that survive loading, counted up to the first one that is refused.
    std::size_t blocksLoaded;
};

constexpr uint32_t s_endHeader = s_base + s_size - 17;
// The highest place for a block of two chunks when the header is at the end, 0x3FDB.
constexpr uint32_t s_topBlock = s_endHeader - 20;

const CorruptRegionCase s_corruptRegions[] = {
        {"FirstBlockBelowTheRegion", false,
         [](MemoryAccessor& a) {
             putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, s_size, 0x10));
         },
         0},
        {"FirstBlockInsideTheHeader", false,
         [](MemoryAccessor& a) {
             // The address lies inside the region but within the 17 bytes of the header itself.
             putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_endHeader + 2));
         },
         0},
        {"FirstBlockAboveTheRegion", true,
         [](MemoryAccessor& a) {
             putHeader(a, s_base, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_base + s_size + 100));
         },
         0},
        {"HugeAllocatedSize", false,
         [](MemoryAccessor& a) {
             putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_topBlock));
             // In 32 bits 0x3FDB + 0xFFFFFF00 wraps to 0x3EDB, which lies inside the region again,
             // so comparing the sum with the end is not enough.
             putBlock(a, s_topBlock, 0xFFFFFF00, 0);
         },
         0},
        {"AllocatedSizeWhoseChunkCountWraps", false,
         [](MemoryAccessor& a) {
             putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_topBlock));
             // Rounding up to chunks by adding 9 first would wrap to 8 and give a block of no
             // chunks at all.
             putBlock(a, s_topBlock, 0xFFFFFFFF, 0);
         },
         0},
        {"BlockReachingIntoTheHeader", false,
         [](MemoryAccessor& a) {
             putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_topBlock));
             // Three chunks from 0x3FDB end at 0x3FF9, ten bytes into the header at 0x3FEF.
             putBlock(a, s_topBlock, 30, 0);
         },
         0},
        {"ClaimedSizeBeyondTheRegion", false,
         [](MemoryAccessor& a) {
             // The header claims far more memory than the manager was given, and the first block
             // lies just past the real end. The size passed to the constructor has to win.
             putHeader(a, s_endHeader,
                       ChunkedMemoryManagementHeader(1, 1, 10, 0xFFFFFFFF, s_endHeader + 0x100));
         },
         0},
        {"ClaimedSizeBelowTheHeader", false,
         [](MemoryAccessor& a) { putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, 5, 0)); },
         0},
        {"OverlappingBlocks", true,
         [](MemoryAccessor& a) {
             putHeader(a, s_base, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_base + 17));
             // This block covers 40 bytes from its start, and the next one begins only 10 bytes
             // in. The first is kept and the second refused.
             putBlock(a, s_base + 17, 40, s_base + 27);
             putBlock(a, s_base + 27, 14, 0);
         },
         1},
        {"ChainAgainstTheLayoutOrder", false,
         [](MemoryAccessor& a) {
             putHeader(a, s_endHeader, ChunkedMemoryManagementHeader(1, 1, 10, s_size, s_topBlock - 100));
             // With the header at the end each link must lead to a lower address. This one leads
             // 100 bytes up, so the chain stops after its first block.
             putBlock(a, s_topBlock - 100, 14, s_topBlock);
             putBlock(a, s_topBlock, 14, 0);
         },
         1},
};

void PrintTo(const CorruptRegionCase& region, std::ostream* stream)
{
    *stream << region.name;
}

class CorruptRegionTest : public testing::TestWithParam<CorruptRegionCase>
{};

TEST_P(CorruptRegionTest, StaysInsideTheRegion)
{
    const CorruptRegionCase& region = GetParam();
    MemoryAccessor accessor(s_base, s_size, 0x00);
    // The bytes must be in place before initialize, which is when the manager reads the chain.
    region.prepare(accessor);
    ChunkedMemoryManager manager(accessor, s_base, s_size, s_chunk, region.headerAtStart);
    manager.initialize();
    EXPECT_EQ(manager.getBlockMap().size(), region.blocksLoaded);
    // Reads every block that was accepted, so that a bad size would show in the access counts
    // checked at the end.
    for (const MemoryBlockHeader* block = manager.getNext(nullptr); block; block = manager.getNext(block))
        manager.read(block);

    // Fill whatever room the manager sees; every block must land inside the region, clear of its header.
    const uint32_t headerAddress = region.headerAtStart ? s_base : s_endHeader;
    // allocate throws on a region without a usable header, so this loop also shows that the
    // manager can still work with the region in each case.
    while (const MemoryBlockHeader* block = manager.allocate(400)) {
        // 400 bytes and the block header fill 41 chunks exactly. The block must end at or before
        // the header or begin after its 17 bytes.
        EXPECT_TRUE(block->getBlockOffset() + 410 <= headerAddress ||
                    block->getBlockOffset() >= headerAddress + 17);
        manager.write(block, std::vector<uint8_t>(400, 0xAB));
    }
    EXPECT_EQ(accessor.accessesOutsideRegion(), 0u);
    // A corrupt size must not cause a huge read either, even one that starts inside the region.
    EXPECT_LE(accessor.largestRead(), s_size);
    // After the region has been filled, the header must still parse, so no block was written over
    // it.
    EXPECT_TRUE(ChunkedMemoryManagementHeader::deserialize(accessor.at(headerAddress, 17)));
}

INSTANTIATE_TEST_SUITE_P(ChunkedMemoryManagerTest, CorruptRegionTest, testing::ValuesIn(s_corruptRegions),
                         [](const testing::TestParamInfo<CorruptRegionCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace Kestravion::ROM
