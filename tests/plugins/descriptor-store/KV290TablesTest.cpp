// Tests of the KV290 descriptors (FX2 boards and USB camera) and the KV290A revision 5 and 6 ones, read
// through the host's descriptor store and the records: list lengths and request kinds, the positions at which
// related lists differ, the inserted blocks, the strobe words the lists leave, register values, float bits,
// calibration lookups by section UID, the revision lookups and the call positions.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/ProfilesOutput.h"
#include "plugins/descriptor-store/SelectedDepth.h"
#include "rom/calibration/Configuration.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Core::KV290Test {
namespace {

using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;
using CommandList = DepthBaseConfiguration::CommandList;

HardwareIDs fx2Board(uint32_t revision)
{
    return {0x04B4, 0x1003, revision, 0};
}

HardwareIDs kv290(uint32_t revision)
{
    return {0x6D1A, 0x0B90, revision, 0};
}

HardwareIDs kv290a(uint32_t revision)
{
    return {0x6D1A, 0x0B91, revision, 0};
}

using Selected = TableTest::SelectedDepth;

const IO::UVCCommandRequest* uvc(const Utils::SmartPtr<IO::xuRequest>& command)
{
    return dynamic_cast<const IO::UVCCommandRequest*>(command.get());
}

const IO::FwUploadRequest* upload(const Utils::SmartPtr<IO::xuRequest>& command)
{
    return dynamic_cast<const IO::FwUploadRequest*>(command.get());
}

// Equal as commands: the same kind, prefix, address, value and file name.
bool sameCommand(const Utils::SmartPtr<IO::xuRequest>& first, const Utils::SmartPtr<IO::xuRequest>& second)
{
    if (const auto* a = uvc(first), *b = uvc(second); a && b)
        return a->prefix == b->prefix && a->address == b->address && a->value == b->value;
    if (const auto* a = upload(first), *b = upload(second); a && b)
        return a->fileName == b->fileName;
    return false;
}

// The positions (from 1) at which two lists of one length hold different commands.
std::set<std::size_t> differingPositions(const CommandList& first, const CommandList& second)
{
    if (first.size() != second.size())
        throw std::invalid_argument("lists of different lengths");
    std::set<std::size_t> positions;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!sameCommand(first[i], second[i]))
            positions.insert(i + 1);
    return positions;
}

std::set<std::size_t> positions(std::initializer_list<std::pair<std::size_t, std::size_t>> ranges)
{
    std::set<std::size_t> result;
    for (const auto& [first, last] : ranges)
        for (std::size_t position = first; position <= last; ++position)
            result.insert(position);
    return result;
}

// The list without the commands at those positions.
CommandList without(const CommandList& list, const std::set<std::size_t>& removed)
{
    CommandList kept;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!removed.contains(i + 1))
            kept.push_back(list[i]);
    return kept;
}

// The value each strobe command writes to its register, in list order, by register: a set ORs its bits into
// the cached word, a reset clears them; plain controller writes leave the cache alone.
std::map<uint32_t, std::vector<uint32_t>> strobeWrites(const CommandList& list)
{
    std::map<uint32_t, uint32_t> cache;
    std::map<uint32_t, std::vector<uint32_t>> writes;
    for (const auto& command : list) {
        const auto* request = uvc(command);
        if (!request)
            continue;
        if (request->prefix == IO::UVC_PREFIX_SET_STROBE_BITS)
            cache[request->address] |= request->value & 0xFFFF;
        else if (request->prefix == IO::UVC_PREFIX_RESET_STROBE_BITS)
            cache[request->address] &= ~request->value & 0xFFFF;
        else
            continue;
        writes[request->address].push_back(cache[request->address]);
    }
    return writes;
}

struct ListFacts
{
    const char* name;
    HardwareIDs ids;
    std::vector<std::size_t> lengths;
    std::size_t stopLength;
};

TEST(KV290Tables, ListLengthsOfEveryDescriptor)
{
    const ListFacts cases[] = {
            {"KV290 camera", kv290(5), {198, 198, 198, 197, 244, 244, 299, 244, 244, 244}, 12},
            {"KV290A revision 5", kv290a(5), {167, 167, 167, 167, 213, 213, 213, 213}, 14},
            {"KV290A revision 6", kv290a(6), {182, 182, 182, 182, 228, 228, 306, 228, 228}, 14},
    };
    for (const ListFacts& facts : cases) {
        SCOPED_TRACE(facts.name);
        Selected selected(facts.ids);
        std::vector<std::size_t> lengths;
        for (const auto& configuration : selected.configurations())
            lengths.push_back(configuration->getCommands().size());
        EXPECT_EQ(lengths, facts.lengths);
        EXPECT_EQ(selected.store().getPreCommonSettings(), nullptr);
        ASSERT_NE(selected.store().getPostCommonSettings(), nullptr);
        ASSERT_NE(selected.store().getStopCommonSettings(), nullptr);
        EXPECT_EQ(selected.store().getPostCommonSettings()->size(), 1U);
        EXPECT_EQ(selected.store().getStopCommonSettings()->size(), facts.stopLength);
    }
    Selected camera(kv290(5));
    std::size_t shortRange = 0;
    for (unsigned short sectionUID = 0x0101; sectionUID <= 0x0104; ++sectionUID)
        shortRange += camera.commands(sectionUID).size();
    EXPECT_EQ(shortRange, 791U);
}

struct KindFacts
{
    const char* name;
    HardwareIDs ids;
    unsigned short sectionUID;
    std::map<int, std::size_t> prefixes;
    std::size_t uploadPosition;
    const char* image;
};

TEST(KV290Tables, RequestKindsOfEachList)
{
    const std::map<int, std::size_t> kv290Short = {{1, 23}, {4, 3},  {5, 3},   {8, 1},
                                                   {9, 6},  {10, 6}, {11, 155}};
    std::map<int, std::size_t> kv290Short0104 = kv290Short;
    kv290Short0104[10] = 5;
    const char* const kv290ShortImage = "kv285_2_0_build41_EP4CE15M8.pse";
    const char* const kv290LongImage = "kv285_3_0_build79_EP4CE15M8.pse";
    const char* const revision5Image = "kv285_3_1_build5_EP4CE15M8.pse";
    const char* const revision6Image = "kv285_3_2_build58_EP4CE15M8.pse";
    // clang-format off
    const KindFacts cases[] = {
            {"0101", kv290(5), 0x0101, kv290Short, 7, kv290ShortImage},
            {"0102", kv290(5), 0x0102, kv290Short, 7, kv290ShortImage},
            {"0103", kv290(5), 0x0103, kv290Short, 7, kv290ShortImage},
            {"0104", kv290(5), 0x0104, kv290Short0104, 6, kv290ShortImage},
            {"0220", kv290(5), 0x0220, {{1, 31}, {4, 3}, {5, 4}, {8, 1}, {9, 6}, {10, 6}, {11, 192}}, 7, kv290LongImage},
            {"0221", kv290(5), 0x0221, {{1, 31}, {4, 4}, {5, 3}, {8, 1}, {9, 6}, {10, 6}, {11, 192}}, 7, kv290LongImage},
            {"0222", kv290(5), 0x0222, {{1, 80}, {4, 8}, {5, 5}, {8, 1}, {9, 6}, {10, 6}, {11, 192}}, 7, kv290LongImage},
            {"r5 0501", kv290a(5), 0x501, {{1, 24}, {4, 5}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 112}, {12, 2}}, 9, revision5Image},
            {"r6 0501", kv290a(6), 0x501, {{1, 32}, {4, 8}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 116}, {12, 2}}, 9, revision6Image},
            {"r6 0620", kv290a(6), 0x620, {{1, 40}, {4, 9}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 153}, {12, 2}}, 9, revision6Image},
    };
    // clang-format on
    for (const KindFacts& facts : cases) {
        SCOPED_TRACE(facts.name);
        Selected selected(facts.ids);
        const CommandList& list = selected.commands(facts.sectionUID);
        std::map<int, std::size_t> prefixes;
        std::vector<std::size_t> uploads;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (const auto* request = uvc(list[i]))
                ++prefixes[request->prefix];
            else if (const auto* image = upload(list[i])) {
                uploads.push_back(i + 1);
                EXPECT_EQ(image->fileName, facts.image);
            }
        }
        EXPECT_EQ(prefixes, facts.prefixes);
        EXPECT_EQ(uploads, std::vector<std::size_t>{facts.uploadPosition});
    }
}

struct DifferenceFacts
{
    const char* name;
    HardwareIDs ids;
    unsigned short first;
    unsigned short second;
    std::set<std::size_t> positions;
};

TEST(KV290Tables, RelatedListsDifferOnlyWhereTheDescriptionsSay)
{
    // clang-format off
    const DifferenceFacts cases[] = {
            {"0102/0101", kv290(5), 0x0102, 0x0101, positions({{34, 34}, {59, 59}, {95, 95}, {99, 103}, {109, 109}})},
            {"0103/0102", kv290(5), 0x0103, 0x0102, {12, 54}},
            {"0221/0220", kv290(5), 0x0221, 0x0220, positions({{34, 34}, {63, 63}, {68, 68}, {142, 142}, {146, 150}, {156, 156}, {172, 172}})},
            {"0F10/0220", kv290(5), 0x0F10, 0x0220, positions({{142, 142}, {146, 150}, {156, 156}})},
            {"0224/0220", kv290(5), 0x0224, 0x0220, {}},
            {"0223/0221", kv290(5), 0x0223, 0x0221, {}},
            {"r5 0501/0504", kv290a(5), 0x501, 0x504, {57, 58}},
            {"r5 0502/0503", kv290a(5), 0x502, 0x503, {14, 58}},
            {"r5 list A/B", kv290a(5), 0x620, 0x621, {36, 65, 70, 139, 143, 144, 145, 146, 147, 153, 164, 183, 185, 187}},
            {"r5 0624/0620", kv290a(5), 0x624, 0x620, {}},
            {"r5 0623/0621", kv290a(5), 0x623, 0x621, {}},
            {"r6 0501/0504", kv290a(6), 0x501, 0x504, {60, 61}},
            {"r6 0502/0503", kv290a(6), 0x502, 0x503, {17, 61}},
            {"r6 list A/B", kv290a(6), 0x620, 0x621, {39, 68, 73, 142, 146, 147, 148, 151, 152, 160, 171, 190, 192, 194}},
            {"r6 0624/0620", kv290a(6), 0x624, 0x620, {}},
    };
    // clang-format on
    for (const DifferenceFacts& facts : cases) {
        SCOPED_TRACE(facts.name);
        Selected selected(facts.ids);
        EXPECT_EQ(differingPositions(selected.commands(facts.first), selected.commands(facts.second)),
                  facts.positions);
    }
}

struct InsertionFacts
{
    const char* name;
    HardwareIDs ids;
    unsigned short longer;
    unsigned short base;
    std::set<std::size_t> inserted;
};

TEST(KV290Tables, InsertedBlocksLeaveTheBaseList)
{
    const InsertionFacts cases[] = {
            {"0222 over 0220", kv290(5), 0x0222, 0x0220, positions({{172, 223}, {225, 227}})},
            {"0622 over 0620", kv290a(6), 0x622, 0x620, positions({{203, 278}, {280, 281}})},
    };
    for (const InsertionFacts& facts : cases) {
        SCOPED_TRACE(facts.name);
        Selected selected(facts.ids);
        const CommandList kept = without(selected.commands(facts.longer), facts.inserted);
        EXPECT_TRUE(differingPositions(kept, selected.commands(facts.base)).empty());
    }
    // 0104 is 0101 without its first command and with the pixel count of 0103 (0101 position 54).
    Selected camera(kv290(5));
    const CommandList& list0101 = camera.commands(0x0101);
    const CommandList shifted = without(list0101, {1});
    EXPECT_EQ(differingPositions(camera.commands(0x0104), shifted), std::set<std::size_t>{53});
    EXPECT_EQ(uvc(camera.commands(0x0104)[52])->value, 120000U);
    EXPECT_EQ(uvc(list0101[53])->value, 99984U);

    // A revision 6 list less its added commands is its revision 5 list but for the image, the two fixed
    // readout VD positions and, in the short-range lists, the second write of controller register 0x16.
    Selected revision5(kv290a(5));
    Selected revision6(kv290a(6));
    const struct
    {
        unsigned short sectionUID;
        std::set<std::size_t> added;
        std::set<std::size_t> changed;
    } revisions[] = {
            {0x501, positions({{13, 15}, {104, 107}, {175, 182}}), {9, 99, 100, 144}},
            {0x504, positions({{13, 15}, {104, 107}, {175, 182}}), {9, 99, 100, 144}},
            {0x620, positions({{13, 15}, {151, 154}, {221, 228}}), {9, 146, 147}},
            {0x621, positions({{13, 15}, {151, 154}, {221, 228}}), {9, 146, 147}},
    };
    for (const auto& [sectionUID, added, changed] : revisions) {
        SCOPED_TRACE(sectionUID);
        const CommandList reduced = without(revision6.commands(sectionUID), added);
        EXPECT_EQ(differingPositions(reduced, revision5.commands(sectionUID)), changed);
    }
}

struct StrobeFacts
{
    const char* name;
    HardwareIDs ids;
    unsigned short sectionUID;
    uint32_t strobeRegister;
    std::vector<uint32_t> writes;
};

TEST(KV290Tables, StrobeWordsTheListsWrite)
{
    const StrobeFacts cases[] = {
            // The plain write 1/6/8578 does not enter the cache: register 6 ends at 8202.
            {"0101 register 6", kv290(5), 0x0101, 6, {0, 8192, 8200, 8202}},
            {"0220 register 6", kv290(5), 0x0220, 6, {0, 8192, 8192, 8194}},
            {"0221 register 6", kv290(5), 0x0221, 6, {0, 8192, 8200, 8202}},
            {"0222 register 6", kv290(5), 0x0222, 6, {0, 8192, 8192, 8192, 8194}},
            {"0222 register 7", kv290(5), 0x0222, 7, {0, 64, 96, 4192, 20576, 21600, 23648}},
            {"r5 0501 register 6", kv290a(5), 0x501, 6, {0x0, 0x2000, 0x2000, 0x2100, 0x2108, 0x210A}},
            {"r5 0620 register 6", kv290a(5), 0x620, 6, {0x0, 0x2000, 0x2000, 0x2100, 0x2108, 0x210A}},
            {"r5 0620 register 7", kv290a(5), 0x620, 7, {0x0, 0x40, 0x60}},
            {"r6 0501 register 8", kv290a(6), 0x501, 8, {0x0, 0x2, 0x6, 0x7}},
            {"r6 0622 register 7", kv290a(6), 0x622, 7, {0x0, 0x40, 0x60, 0x1060, 0x5060, 0x5460, 0x5C60}},
            {"r6 0622 register 8", kv290a(6), 0x622, 8, {0x0, 0x2, 0x6, 0x7}},
    };
    for (const StrobeFacts& facts : cases) {
        SCOPED_TRACE(facts.name);
        Selected selected(facts.ids);
        EXPECT_EQ(strobeWrites(selected.commands(facts.sectionUID))[facts.strobeRegister], facts.writes);
    }
}

TEST(KV290Tables, ControllerValuesTheStoreReadsBack)
{
    // The FX2 boards' one pre-common command.
    for (const uint32_t revision : {2U, 3U, 4U}) {
        SCOPED_TRACE(revision);
        Selected board(fx2Board(revision));
        EXPECT_EQ(board.valueAt(48), 30U);
    }
    const struct
    {
        unsigned short sectionUID;
        unsigned int register7;
        unsigned int register22;
        unsigned int register0;
    } cases[] = {{0x0220, 0, 257, 1}, {0x0221, 0, 257, 4}, {0x0222, 23904, 4112, 1}, {0x0101, 0, 257, 2}};
    Selected camera(kv290(5));
    for (const auto& [sectionUID, register7, register22, register0] : cases) {
        SCOPED_TRACE(sectionUID);
        for (const auto& configuration : camera.configurations()) {
            if (configuration->getSectionUID() == sectionUID) {
                ASSERT_TRUE(camera.store().selectNodeSpecificSettings(configuration));
            }
        }
        EXPECT_EQ(camera.valueAt(7), register7);
        EXPECT_EQ(camera.valueAt(22), register22);
        EXPECT_EQ(camera.valueAt(0), register0);
        EXPECT_EQ(camera.valueAt(48), 30U);
    }
}

TEST(KV290Tables, IntrinsicsKeepTheirFloatBits)
{
    for (const HardwareIDs& ids : {kv290(5), kv290a(5), kv290a(6)}) {
        SCOPED_TRACE(ids.productId);
        Selected selected(ids);
        const std::vector<CameraIntrinsics> intrinsics = selected.store().getDefaultDepthIntrinsicsArray();
        ASSERT_EQ(intrinsics.size(), 3U);
        EXPECT_EQ(intrinsics[0].frameFormat, FRAME_FORMAT_QQVGA);
        EXPECT_EQ(intrinsics[1].frameFormat, FRAME_FORMAT_QVGA);
        EXPECT_EQ(intrinsics[2].frameFormat, FRAME_FORMAT_HQVGA);
        const IntrinsicParametersInternal& qqvga = intrinsics[0].parameters;
        const IntrinsicParametersInternal& hqvga = intrinsics[2].parameters;
        const std::pair<float, uint32_t> bits[] = {
                {qqvga.fx, 0x42E086A8}, {hqvga.fx, 0x43608083}, {hqvga.fy, 0x43667E77},
                {hqvga.k1, 0xBE2E2F7B}, {hqvga.k2, 0x3E138583}, {hqvga.k3, 0xBD436072},
        };
        for (const auto& [value, pattern] : bits)
            EXPECT_EQ(std::bit_cast<uint32_t>(value), pattern) << value;
        // Present and empty: the query answers without failing.
        EXPECT_TRUE(selected.store().getDefaultColorIntrinsicsArray().empty());
        Utils::SmartPtr<DepthBaseConfiguration> defaultConfiguration;
        EXPECT_THROW(selected.store().getDefaultConfiguration(defaultConfiguration),
                     Kestravion::Plugin::NotSupportedPluginException);
    }
    // The boards hold no intrinsics lists and no configurations at all.
    Selected board(fx2Board(4));
    EXPECT_THROW(board.store().getDefaultColorIntrinsicsArray(),
                 Kestravion::Plugin::NotSupportedPluginException);
    EXPECT_THROW(board.store().getDefaultDepthIntrinsicsArray(),
                 Kestravion::Plugin::NotSupportedPluginException);
    ConfigurationList configurations;
    EXPECT_THROW(board.store().getConfigurations(&configurations),
                 Kestravion::Plugin::NotSupportedPluginException);
}

TEST(KV290Tables, CalibrationFoundBySectionUID)
{
    const struct
    {
        HardwareIDs ids;
        unsigned short sectionUID;
        bool found;
    } cases[] = {
            {kv290(5), 0x0222, true},  {kv290(5), 0x0F10, true},  {kv290(5), 0x0225, false},
            {kv290a(5), 0x620, true},  {kv290a(5), 0x622, false}, {kv290a(6), 0x622, true},
            {kv290a(6), 0x625, false},
    };
    for (const auto& [ids, sectionUID, found] : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "revision " << ids.revision << " section " << std::hex << sectionUID);
        Selected selected(ids);
        ROM::Configuration calibration;
        EXPECT_EQ(selected.store().getCalibration(sectionUID, calibration), found);
    }
}

TEST(KV290Tables, OnlyExactRevisionsFindTheirDescriptors)
{
    const struct
    {
        HardwareIDs ids;
        bool found;
    } cases[] = {
            {fx2Board(2), true},  {fx2Board(3), true},   {fx2Board(4), true}, {fx2Board(1), false},
            {fx2Board(5), false}, {fx2Board(99), false}, {kv290(5), true},    {kv290(4), false},
            {kv290(6), false},    {kv290(50), false},    {kv290a(5), true},   {kv290a(6), true},
            {kv290a(4), false},   {kv290a(7), false},    {kv290a(50), false}, {{0x6D1A, 0x0B91, 5, 1}, false},
    };
    DescriptorStore store;
    for (const auto& [ids, found] : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << ids.productId << std::dec << " revision "
                                          << ids.revision << " interface " << ids.interface);
        ASSERT_EQ(store.selectNodeDescriptor(ids, PROFILE_STREAMING), found);
        if (found) {
            EXPECT_EQ(store.getNodeHardwareIDs().revision, ids.revision);
        }
    }
}

TEST(KV290TablesCallOrder, BuildersStandAtTheirPositions)
{
    const struct
    {
        std::size_t position;
        const char* builder;
        HardwareIDs ids;
    } cases[] = {
            {109, "createKV290DepthNodeDescriptorRev2", fx2Board(2)},
            {110, "createKV290DepthNodeDescriptorRev3", fx2Board(3)},
            {111, "createKV290DepthNodeDescriptorRev4", fx2Board(4)},
            {112, "createKV290DepthNodeDescriptorRev5", kv290(5)},
            {113, "createKV290ADepthNodeDescriptorRev5", kv290a(5)},
            {114, "createKV290ADepthNodeDescriptorRev6", kv290a(6)},
    };
    const Kestravion::Test::ProfilesOutput output;
    for (const auto& [position, builder, ids] : cases) {
        SCOPED_TRACE(builder);
        const Kestravion::Plugin::CallOrderEntry& entry = Kestravion::Plugin::callOrder()[position - 1];
        EXPECT_EQ(entry.builder, builder);
        EXPECT_TRUE(entry.row.has_value());
        EXPECT_TRUE(output.node(builder).hardwareIDs == ids);
    }
}

} // namespace
} // namespace Kestravion::Core::KV290Test
