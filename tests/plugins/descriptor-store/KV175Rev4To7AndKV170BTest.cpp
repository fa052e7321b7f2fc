// Tests of the KV175 descriptors of revisions 4 to 7 and of the KV170B through the host's descriptor store:
// list lengths and prefixes, revision 4 against revision 3's reference list, the rows at which lists
// differ, the strobe words a list leaves, register values of a selected configuration, the float bits of
// the laser geometry, identity and defaults, the colour and audio descriptors, which descriptor a revision
// selects and where the builders stand in the call order.
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthBaseConfiguration.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/StrobeFold.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Kestravion::Core::KV175Rev4To7AndKV170BTest {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The ids go into each selection as vendor, product, revision and interface, in that order. The
// vendor is the same for both products, so a product id and a revision are enough to name a camera
// in the tables below.
constexpr uint32_t vendor = 0x6D1A;
constexpr uint32_t kv175 = 0x0A26;
constexpr uint32_t kv170b = 0x0A2B;
// Interface numbers pick one of the three descriptors that a product revision has here. They are
// not consecutive, since audio is 3, so a loop must go over the constants and not count from 0 to
// 2.
constexpr uint32_t colorInterface = 0;
constexpr uint32_t depthInterface = 1;
constexpr uint32_t audioInterface = 3;

using TableTest::Command;
using TableTest::Commands;
using TableTest::contents;
using TableTest::StrobeFold;

// The depth descriptor of one product and revision, selected by its exact ids, with its configurations as
// the host hands them out.
class SelectedDepth
{
public:
    // A failed selection throws, because gtest's ASSERT macros return from a void function and so
    // cannot be used in a constructor. No half-selected object can therefore reach a test, and the
    // message names the revision that was asked for.
    SelectedDepth(uint32_t product, uint32_t revision)
    {
        // A successful lookup is not enough, since the store can answer with a lower revision:
        // asked for KV175 revision 8, it selects 7. Comparing the revision makes such a fallback
        // an error here, so a list is never credited to the wrong revision. The type is checked
        // because the cast in descriptor() needs a depth descriptor.
        if (!m_store.selectNodeDescriptor({vendor, product, revision, depthInterface}, PROFILE_STREAMING) ||
            m_store.getType() != NodeDescriptor::TYPE_DEPTH ||
            m_store.getNodeHardwareIDs().revision != revision)
            throw std::runtime_error("no depth descriptor of revision " + std::to_string(revision));
        // Runs after the selection has been checked, because the configurations come from the
        // descriptor the store has currently selected.
        m_store.getConfigurations(&m_configurations);
    }

    // Non-const access, because the tests go on to change the profile or select a configuration in
    // this store. A caller that selects another descriptor through it leaves m_configurations
    // describing the first one.
    DescriptorStore& store() { return m_store; }
    const std::vector<Utils::SmartPtr<DepthBaseConfiguration>>& configurations() const
    {
        return m_configurations;
    }

    const DepthNodeDescriptor& descriptor() const
    {
        // The reference form of dynamic_cast throws std::bad_cast when the type does not fit, so
        // there is no null to test for. The constructor has already checked that the selected node
        // is a depth descriptor.
        return dynamic_cast<const DepthNodeDescriptor&>(*m_store.getNodeDescriptor());
    }

    // Searches the configurations in order and takes the first whose name is equal. An unknown
    // name throws rather than giving an empty list, so a misspelt ListKey cannot pass as two equal
    // empty lists.
    Commands commands(const std::string& name) const
    {
        for (const auto& configuration : m_configurations) {
            if (configuration->getName() == name)
                return contents(&configuration->getCommands());
        }
        throw std::runtime_error("no configuration " + name);
    }

private:
    // Declared before the configurations, so it is destroyed after them: members go in reverse
    // order, and the smart pointers are released while the store still exists.
    DescriptorStore m_store;
    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> m_configurations;
};

// One configuration's list, named by its descriptor and its name.
struct ListKey
{
    // All three fields are needed to find a list. KV175 revisions 3, 4 and 5 use the same
    // configuration name, ID_0A26_0F01_25FPS_AL, for lists that differ, so the name alone would be
    // ambiguous.
    uint32_t product;
    uint32_t revision;
    const char* name;
};

// Builds a new SelectedDepth for each call, so no selection or profile carries over from one list
// to the next. An unknown revision or name comes out as an exception from the calls inside.
Commands listOf(const ListKey& key)
{
    return SelectedDepth(key.product, key.revision).commands(key.name);
}

std::string describe(const ListKey& key)
{
    // Any product other than kv175 is labelled KV170B, so a third product would need its own case
    // here. For rev4List the result is "KV175 4 ID_0A26_0F01_25FPS_AL".
    return std::string(key.product == kv175 ? "KV175 " : "KV170B ") + std::to_string(key.revision) + " " +
           key.name;
}

// Revision 3 serves here purely as the list that revision 4 is measured against. Its own
// descriptor facts are not checked in these tests.
const ListKey rev3Reference{kv175, 3, "ID_0A26_0F01_25FPS_AL"};
const ListKey rev4List{kv175, 4, "ID_0A26_0F01_25FPS_AL"};
const ListKey rev5List{kv175, 5, "ID_0A26_0F01_25FPS_AL"};
const ListKey rev6List{kv175, 6, "ID_0A26_0102_25FPS"};
const ListKey rev7List{kv175, 7, "ID_0A26_0102_25FPS"};
// The eight KV170B lists belong to one descriptor, revision 3, and differ by name alone. The
// constants follow the order of its configuration list, so list0F01 is configuration 1 and
// list0104 is configuration 8.
const ListKey list0F01{kv170b, 3, "ID_0A2B_0F01_25FPS_AL"};
const ListKey list0F02{kv170b, 3, "ID_0A2B_0F02_30FPS_AL"};
const ListKey list0F03{kv170b, 3, "ID_0A2B_0F03_25FPS_AL_LoExp"};
const ListKey list0F04{kv170b, 3, "ID_0A2B_0F04_30FPS_AL_LoExp"};
const ListKey list0102{kv170b, 3, "ID_0A2B_0102_25FPS"};
const ListKey list0101{kv170b, 3, "ID_0A2B_0101_30FPS"};
const ListKey list0103{kv170b, 3, "ID_0A2B_0103_25FPS_LoExp"};
const ListKey list0104{kv170b, 3, "ID_0A2B_0104_30FPS_LoExp"};

// The rows (from 1) at which two lists of one length hold different commands.
std::vector<std::size_t> differingRows(const Commands& first, const Commands& second)
{
    // Rows are compared by index, so a longer first list would read past the end of the second.
    // Lists of different lengths are refused, because one inserted row would also shift and
    // mismatch much of what follows it.
    if (first.size() != second.size())
        throw std::invalid_argument("lists of " + std::to_string(first.size()) + " and " +
                                    std::to_string(second.size()) + " commands");
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < first.size(); ++i) {
        // A row counts as different as soon as the two commands are unequal, and it is reported
        // counting from 1: index 20 becomes row 21. Since the loop runs upwards, the result is
        // ascending, which the expected row lists have to match.
        if (!(first[i] == second[i]))
            rows.push_back(i + 1);
    }
    return rows;
}

// Both ends are included: rowRun(41, 45) gives 41, 42, 43, 44, 45. When first is greater than last
// the result is empty.
std::vector<std::size_t> rowRun(std::size_t first, std::size_t last)
{
    std::vector<std::size_t> rows;
    for (std::size_t row = first; row <= last; ++row)
        rows.push_back(row);
    return rows;
}

// Appends the parts in the order given, without sorting or removing duplicates. The callers must
// therefore pass ascending, non-overlapping parts, or the comparison with ascending rows fails.
// For example, {21}, rowRun(41, 45) and {51} give 21, 41, 42, 43, 44, 45, 51.
std::vector<std::size_t> joined(std::vector<std::vector<std::size_t>> parts)
{
    std::vector<std::size_t> rows;
    for (const std::vector<std::size_t>& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// The prefix counts have to add up to the length, which is a quick check when a case is edited:
// 177 + 22 + 22 + 14 = 235, 185 + 18 + 19 + 8 = 230 and 185 + 23 + 20 + 14 = 242. writesOf191
// counts prefix-1 commands and no others.
struct ListFacts
{
    ListKey list;
    std::size_t length;
    std::map<int, std::size_t> prefixes;
    std::size_t writesOf191;
    std::array<Command, 3> ending;
};

TEST(KV175Rev4To7AndKV170BLists, LengthsPrefixesEndingsAndRepeatedWrites)
{
    // Differs from ending0F in one prefix: here 0x20 is cleared in register 204 (prefix 5), there
    // it is set (prefix 4). That is why the strobe test expects 0xC0 for revisions 4 and 5 but
    // 0xE0 for the KV170B's 0F0x lists.
    const std::array<Command, 3> endingAL{Command{4, 204, 0x80}, Command{5, 204, 0x20}, Command{4, 64, 0x8}};
    const std::array<Command, 3> endingBase{Command{5, 204, 0x4}, Command{4, 204, 0x40}, Command{4, 64, 0x8}};
    const std::array<Command, 3> ending0F{Command{4, 204, 0x80}, Command{4, 204, 0x20}, Command{4, 64, 0x8}};
    // Against KV175 revision 6, one command has moved from prefix 5 to prefix 4 (19 and 18 in
    // place of 18 and 19). This is the single row, 21, at which rev6List and list0102 differ.
    const std::map<int, std::size_t> kv170bPrefixes{{1, 185}, {4, 19}, {5, 18}, {9, 8}};
    // These are the plain counts plus the block of twelve that the 0F0x lists carry. The block has
    // four commands of prefix 4, two of prefix 5 and six of prefix 9, so 19 + 4 = 23, 18 + 2 = 20
    // and 8 + 6 = 14.
    const std::map<int, std::size_t> kv170b0FPrefixes{{1, 185}, {4, 23}, {5, 20}, {9, 14}};
    const ListFacts cases[] = {
            {rev4List, 235, {{1, 177}, {4, 22}, {5, 22}, {9, 14}}, 9, endingAL},
            {rev5List, 235, {{1, 177}, {4, 22}, {5, 22}, {9, 14}}, 9, endingAL},
            {rev6List, 230, {{1, 185}, {4, 18}, {5, 19}, {9, 8}}, 17, endingBase},
            {rev7List, 230, {{1, 185}, {4, 18}, {5, 19}, {9, 8}}, 17, endingBase},
            {list0102, 230, kv170bPrefixes, 17, endingBase},
            {list0101, 230, kv170bPrefixes, 17, endingBase},
            {list0103, 230, kv170bPrefixes, 17, endingBase},
            {list0104, 230, kv170bPrefixes, 17, endingBase},
            {list0F01, 242, kv170b0FPrefixes, 17, ending0F},
            {list0F02, 242, kv170b0FPrefixes, 17, ending0F},
            {list0F03, 242, kv170b0FPrefixes, 17, ending0F},
            {list0F04, 242, kv170b0FPrefixes, 17, ending0F},
    };
    for (const ListFacts& facts : cases) {
        SCOPED_TRACE(describe(facts.list));
        const Commands commands = listOf(facts.list);
        // Must come before the iterator arithmetic below, since end() - 3 and begin() + 5 are
        // undefined on a shorter list. A failure returns from the whole test, so the cases after
        // it are not run.
        ASSERT_EQ(commands.size(), facts.length);
        std::map<int, std::size_t> prefixes;
        std::map<uint32_t, std::size_t> writes;
        for (const Command& command : commands) {
            ++prefixes[command.prefix];
            // Prefixes 4 and 5 change bits of a strobe register and are not counted as writes of a
            // value. They still create an entry for their address, with a count of 0.
            writes[command.address] += command.prefix == 1 ? 1 : 0;
        }
        EXPECT_EQ(prefixes, facts.prefixes);
        EXPECT_EQ(writes[191], facts.writesOf191);
        EXPECT_EQ(writes[246], 3U);
        EXPECT_EQ(writes[73], 6U);
        EXPECT_THAT(Commands(commands.end() - 3, commands.end()), ElementsAreArray(facts.ending));
        // Every list begins by clearing all bits of the five strobe registers. The words they
        // leave therefore do not depend on what the registers held before, and the strobe test
        // relies on this.
        EXPECT_THAT(Commands(commands.begin(), commands.begin() + 5),
                    ElementsAre(Command{5, 24, 0xFFFF}, Command{5, 64, 0xFFFF}, Command{5, 204, 0xFFFF},
                                Command{5, 214, 0xFFFF}, Command{5, 234, 0xFFFF}));
    }
}

// Command k of revision 4 is the reference's position k up to 182 and k + 8 after: the reference's last
// eight writes to register 191 are left out.
TEST(KV175Rev4To7AndKV170BLists, Revision4AgainstRevision3sReference)
{
    // The length is asserted because the mapping below reaches up to position 235 + 8 = 243, the
    // last command of the reference.
    const Commands reference = listOf(rev3Reference);
    ASSERT_EQ(reference.size(), 243U);
    // Proves the gap that the mapping jumps over: all eight skipped positions are commands to
    // register 191. If the gap moved, the address checks below would report rows that merely
    // slipped.
    for (std::size_t position = 183; position <= 190; ++position)
        EXPECT_EQ(reference[position - 1].address, 191U) << position;

    const Commands revision4 = listOf(rev4List);
    ASSERT_EQ(revision4.size(), 235U);
    std::vector<std::size_t> changed;
    // Row 182 maps to position 182, row 183 to position 191 and row 235 to position 243. The
    // address must agree in each row, while a different prefix or value is allowed and is
    // collected in changed.
    for (std::size_t k = 1; k <= revision4.size(); ++k) {
        const std::size_t position = k <= 182 ? k : k + 8;
        const Command& ours = revision4[k - 1];
        const Command& theirs = reference[position - 1];
        EXPECT_EQ(ours.address, theirs.address) << k;
        // Records the reference's position and not revision 4's row, so the numbers above 190 are
        // 8 higher than the row: 192 stands for row 184 and 242 for row 234.
        if (!(ours == theirs))
            changed.push_back(position);
    }
    EXPECT_EQ(
            changed,
            joined({{21}, rowRun(41, 45), {51}, rowRun(57, 60), {63, 64, 77, 78, 154, 155, 172, 192, 242}}));
    EXPECT_EQ(revision4[20], (Command{5, 24, 0x80}));
    EXPECT_EQ(revision4[233], (Command{5, 204, 0x20}));
    // Rows 182 and 183 lie on either side of the gap and are not among the changed positions, so
    // they equal the reference's commands at 182 and 191. Row 184, checked after them, is one that
    // did change, at position 192.
    EXPECT_EQ(revision4[181], (Command{1, 191, 0xD0}));
    EXPECT_EQ(revision4[182], (Command{4, 64, 0x800}));
    EXPECT_EQ(revision4[183], (Command{1, 192, 0x800}));
    EXPECT_EQ(listOf(rev5List)[181], (Command{1, 191, 0xE0}));
}

// rows counts from 1 and must be ascending, as differingRows returns it. In a case, {21} is a
// vector holding the one row 21, not a vector of 21 elements.
struct KV175Rev4To7ListPair
{
    ListKey first;
    ListKey second;
    std::vector<std::size_t> rows;
};

TEST(KV175Rev4To7AndKV170BLists, ListsDifferInTheRowsNamed)
{
    // Thirty rows separate the 25 and 30 frame lists 0102 and 0101. All twenty rows of
    // lowExposureRows are among them.
    const std::vector<std::size_t> mode30Rows =
            joined({{42, 44, 45, 48, 49, 51},
                    rowRun(57, 65),
                    {77, 78, 79, 89, 90, 94, 106, 109, 113, 117, 121, 122, 124, 154, 209}});
    const std::vector<std::size_t> lowExposureRows =
            joined({{48}, rowRun(57, 65), {89, 90, 94, 106, 109, 113, 117, 121, 122, 154}});
    // The cases support each other. rev6List and list0102 differ at row 21 alone, and list0102 and
    // list0103 at lowExposureRows, which does not contain 21, so rev6List and list0103 must differ
    // at the two sets joined. For the 30 frame lists, 0101 and 0104 are just three rows apart.
    const KV175Rev4To7ListPair cases[] = {
            {rev4List, rev5List, joined({{157, 158, 161, 162, 165, 166, 169, 170}, rowRun(176, 182)})},
            {rev6List, rev7List,
             joined({{157, 158, 161, 162, 165, 166, 169, 170}, rowRun(176, 185), rowRun(187, 190)})},
            {rev6List, list0102, {21}},
            {list0102, list0101, mode30Rows},
            {list0101, list0104, {57, 58, 154}},
            {rev6List, list0103, joined({{21}, lowExposureRows})},
            {list0102, list0103, lowExposureRows},
            {list0F01, list0F03, lowExposureRows},
            {list0F02, list0F04, {57, 58, 154}},
    };
    for (const KV175Rev4To7ListPair& pair : cases) {
        SCOPED_TRACE(describe(pair.first) + " against " + describe(pair.second));
        // Lists of unequal length make differingRows throw, so a pair can be added here only if
        // both lists have the same number of commands. That is why 0F0x lists are never paired
        // with 010x lists in this table.
        const std::vector<std::size_t> rows = differingRows(listOf(pair.first), listOf(pair.second));
        EXPECT_EQ(rows, pair.rows);
        EXPECT_EQ(rows.size(), pair.rows.size());
    }

    // The 0F0x lists are the 010x lists with one block of twelve before their last row.
    const Commands block{{4, 204, 0x8}, {9, 6, 0x80},  {9, 18, 0x0},   {9, 19, 0xFF},
                         {9, 22, 0x0},  {9, 23, 0xE0}, {5, 204, 0x8},  {4, 204, 0x8},
                         {9, 7, 0x1},   {5, 204, 0x8}, {4, 204, 0x80}, {4, 204, 0x20}};
    const std::pair<ListKey, ListKey> partners[] = {
            {list0F01, list0102}, {list0F02, list0101}, {list0F03, list0103}, {list0F04, list0104}};
    // Splits the longer list as 229 + 12 + 1 = 242. Rows 1 to 229 equal the partner's, rows 230 to
    // 241 are the block, and row 242 equals the partner's row 230. Together the three checks cover
    // every command once.
    for (const auto& [withBlock, without] : partners) {
        SCOPED_TRACE(describe(withBlock));
        const Commands longer = listOf(withBlock);
        const Commands shorter = listOf(without);
        ASSERT_EQ(longer.size(), 242U);
        ASSERT_EQ(shorter.size(), 230U);
        EXPECT_EQ(Commands(longer.begin(), longer.begin() + 229),
                  Commands(shorter.begin(), shorter.begin() + 229));
        EXPECT_EQ(Commands(longer.begin() + 229, longer.begin() + 241), block);
        EXPECT_EQ(longer.back(), shorter.back());
    }
}

// words holds each strobe register's final contents. writesOf24 holds what register 24 contains
// after each of its first six writes, so it shows the order of the changes and not just their
// result.
struct StrobeFacts
{
    ListKey list;
    std::map<uint32_t, uint32_t> words;
    std::vector<uint32_t> writesOf24;
};

TEST(KV175Rev4To7AndKV170BLists, StrobeWordsTheListsLeave)
{
    const std::map<uint32_t, uint32_t> revision4{
            {24, 0x24}, {64, 0xA29}, {204, 0xC0}, {214, 0x3}, {234, 0xA20}};
    const std::map<uint32_t, uint32_t> base{{24, 0x24}, {64, 0xA29}, {204, 0x40}, {214, 0x3}, {234, 0x220}};
    // Starts from the KV175 base words and adds bit 0x80 to register 24: 0x24 | 0x80 = 0xA4. The
    // bit comes from row 21, which sets it in the KV170B lists.
    std::map<uint32_t, uint32_t> kv170bPlain = base;
    kv170bPlain[24] = 0xA4;
    // Copied after register 24 was changed, so it holds 0xA4 as well. In register 204 the block
    // adds 0x80 and 0x20 to the base's 0x40, which makes 0xE0.
    std::map<uint32_t, uint32_t> kv170bAL = kv170bPlain;
    kv170bAL[204] = 0xE0;
    // Rows 1, 6, 7, 21, 33 and 39.
    const std::vector<uint32_t> cleared{0x0, 0x1, 0x0, 0x0, 0x20, 0x24};
    // Parts from the cleared sequence at its fourth entry, row 21. There bit 0x80 is set, and it
    // stays set as 0x20 and 0x4 are added: 0x80, 0xA0, 0xA4 in place of 0x0, 0x20, 0x24.
    const std::vector<uint32_t> set{0x0, 0x1, 0x0, 0x80, 0xA0, 0xA4};
    const StrobeFacts cases[] = {
            {rev4List, revision4, cleared}, {rev5List, revision4, cleared}, {rev6List, base, cleared},
            {rev7List, base, cleared},      {list0102, kv170bPlain, set},   {list0101, kv170bPlain, set},
            {list0103, kv170bPlain, set},   {list0104, kv170bPlain, set},   {list0F01, kv170bAL, set},
            {list0F02, kv170bAL, set},      {list0F03, kv170bAL, set},      {list0F04, kv170bAL, set},
    };
    for (const StrobeFacts& facts : cases) {
        SCOPED_TRACE(describe(facts.list));
        SelectedDepth depth(facts.list.product, facts.list.revision);
        // From any cached contents: the lists clear every strobe register first.
        StrobeFold fold{{{24, 0xFFFF}, {64, 0xFFFF}, {204, 0xFFFF}, {214, 0xFFFF}, {234, 0xFFFF}}, {}};
        // The fold takes the pre-common list, the configuration's list and the post-common list in
        // that order. The pre-common list is empty for these descriptors, so the first recorded
        // write to register 24 is row 1 of the configuration's list.
        fold.send(contents(depth.store().getPreCommonSettings()));
        fold.send(depth.commands(facts.list.name));
        EXPECT_EQ(fold.words, facts.words);
        EXPECT_THAT(std::vector(fold.writes[24].begin(), fold.writes[24].begin() + 6),
                    ElementsAreArray(facts.writesOf24));
        fold.send(contents(depth.store().getPostCommonSettings()));
        // The post-common list sets bit 0x2 of register 24 and leaves the other bits alone: 0x24
        // becomes 0x26 and 0xA4 becomes 0xA6.
        EXPECT_EQ(fold.words[24], facts.words.at(24) | 0x2);
    }

    // Rows 229 to 241 of the 0F0x lists: the second driver's block between the first's and the two bits set.
    StrobeFold fold;
    fold.send(listOf(list0F01));
    // The first 0x40 is left by row 229. The block then sets and clears bit 0x8 twice, giving
    // 0x48, 0x40, 0x48, 0x40, and finally sets 0x80 and 0x20, giving 0xC0 and 0xE0. A final word
    // alone would not show the two pulses.
    EXPECT_THAT(std::vector(fold.writes[204].end() - 7, fold.writes[204].end()),
                ElementsAre(0x40, 0x48, 0x40, 0x48, 0x40, 0xC0, 0xE0));
}

struct RegisterValue
{
    uint32_t product;
    uint32_t revision;
    // Counts from 1 in the descriptor's list, with 0 meaning that no configuration is selected.
    std::size_t configuration;
    uint32_t address;
    // Empty means that getValue must return false for this register.
    std::optional<uint32_t> value;
};

// A register written several times is expected to give its last value: revision 4 writes 191 nine
// times, and the answer 0xD0 is the one from row 182. Registers 24 and 204 are changed through
// prefixes 4 and 5, and no value is expected for them although the lists do touch them.
TEST(KV175Rev4To7AndKV170BLists, RegisterValuesOfASelectedConfiguration)
{
    // KV170B configurations: 1 0F01, 2 0F02, 5 0102, 6 0101, 8 0104.
    const RegisterValue cases[] = {
            {kv175, 4, 1, 191, 0xD0},
            {kv175, 4, 1, 42, 0x200},
            {kv175, 4, 1, 41, 0x200},
            {kv175, 4, 1, 76, 0xD90},
            {kv175, 4, 1, 222, 0xED20},
            {kv175, 4, 1, 192, 0x800},
            {kv175, 4, 1, 74, 0xA0A},
            {kv175, 5, 1, 191, 0xE0},
            {kv175, 5, 1, 74, 0xB0A},
            {kv175, 6, 1, 74, 0xA0A},
            {kv175, 6, 1, 33, 0x500},
            {kv175, 6, 1, 35, 0xF0},
            {kv175, 6, 1, 191, 0x500},
            {kv175, 7, 1, 74, 0xB0A},
            {kv175, 7, 1, 191, 0x540},
            {kv175, 7, 1, 33, 0x500},
            {kv175, 6, 1, 24, {}},
            {kv170b, 3, 5, 246, 0x1E0},
            {kv170b, 3, 6, 246, 0x18F},
            {kv170b, 3, 1, 246, 0x1E0},
            {kv170b, 3, 2, 246, 0x18F},
            {kv170b, 3, 8, 222, 0x1680},
            {kv170b, 3, 6, 222, 0x3C00},
            {kv170b, 3, 5, 204, {}},
            // No selection: the common lists hold no prefix-1 command.
            {kv170b, 3, 0, 246, {}},
            {kv175, 6, 0, 74, {}},
    };
    for (const RegisterValue& entry : cases) {
        SCOPED_TRACE(testing::Message()
                     << (entry.product == kv175 ? "KV175 " : "KV170B ") << entry.revision << " configuration "
                     << entry.configuration << " register " << entry.address);
        SelectedDepth depth(entry.product, entry.revision);
        const Utils::SmartPtr<DepthBaseConfiguration> none;
        // The index is worked out only when the number is not 0, so 0 - 1 never wraps around. A
        // null pointer stands for no configuration, and at() throws if a case names a
        // configuration that the descriptor does not have.
        ASSERT_TRUE(depth.store().selectNodeSpecificSettings(
                entry.configuration == 0 ? none : depth.configurations().at(entry.configuration - 1)));
        // A marker that shows whether getValue wrote to its output. When the register has no value
        // the call must return false and leave 0xDEAD in place, which the last check confirms
        // through value_or.
        unsigned int value = 0xDEAD;
        ASSERT_EQ(depth.store().getValue(entry.address, value), entry.value.has_value());
        EXPECT_EQ(value, entry.value.value_or(0xDEAD));
    }
}

// implType is also the text expected of the product GUID. defaultPosition counts from 1 in names:
// the KV170B's 2 stands for ID_0A2B_0F02_30FPS_AL, index 1.
struct DepthFacts
{
    uint32_t product;
    uint32_t revision;
    int32_t model;
    const char* implType;
    uint64_t flags;
    uint32_t imuLedCount;
    std::vector<uint32_t> sensors;
    std::vector<std::string> names;
    std::size_t defaultPosition;
};

TEST(KV175Rev4To7AndKV170BDepth, IdentityConfigurationsDefaultsAndCommonLists)
{
    const std::vector<uint32_t> kv175Sensors{10, 11, 12, 13, 66, 274};
    // clang-format off
    const DepthFacts cases[] = {
            {kv175, 4, 10, "KV175", 0xF0C8, 3, kv175Sensors, {"ID_0A26_0F01_25FPS_AL"}, 1},
            {kv175, 5, 10, "KV175", 0xF0C8, 3, kv175Sensors, {"ID_0A26_0F01_25FPS_AL"}, 1},
            {kv175, 6, 10, "KV175", 0xF0C8, 3, kv175Sensors, {"ID_0A26_0102_25FPS"}, 1},
            {kv175, 7, 10, "KV175", 0xF0C8, 3, kv175Sensors, {"ID_0A26_0102_25FPS"}, 1},
            {kv170b, 3, 14, "KV170B", 0xF1C8, 0, {10, 11, 12, 13, 274},
             {"ID_0A2B_0F01_25FPS_AL", "ID_0A2B_0F02_30FPS_AL", "ID_0A2B_0F03_25FPS_AL_LoExp", "ID_0A2B_0F04_30FPS_AL_LoExp",
              "ID_0A2B_0102_25FPS", "ID_0A2B_0101_30FPS", "ID_0A2B_0103_25FPS_LoExp", "ID_0A2B_0104_30FPS_LoExp"}, 2},
    };
    // clang-format on
    for (const DepthFacts& facts : cases) {
        SCOPED_TRACE(testing::Message() << facts.implType << " revision " << facts.revision);
        SelectedDepth depth(facts.product, facts.revision);
        DescriptorStore& store = depth.store();
        EXPECT_EQ(store.getModel(), facts.model);
        EXPECT_EQ(store.getMaxParentLevel(), 1);
        EXPECT_EQ(store.getModel2().implType, facts.implType);
        EXPECT_EQ(GUID_toString(store.getModel2().productGUID), facts.implType);
        EXPECT_EQ(GUID_toString(store.getNodeImplGUID()), "KV17XV3_DEPTH_IMPL");
        EXPECT_EQ(store.getDepthCapabilities(), 0x4U);
        EXPECT_EQ(store.getDepthFlags(), facts.flags);
        EXPECT_EQ(depth.descriptor().imuLedCount, facts.imuLedCount);
        EXPECT_EQ(depth.descriptor().firmwareFileName, "");

        std::vector<uint32_t> sensors;
        for (const auto& [id, sensor] : store.getSensorValueArray())
            sensors.push_back(id);
        // Sorted so that the comparison does not depend on the order in which the store holds its
        // sensors. The expected ids must therefore be written in ascending order.
        std::sort(sensors.begin(), sensors.end());
        EXPECT_EQ(sensors, facts.sensors);
        EXPECT_EQ(store.getROMElement(4).address, 0xEF4CU);
        EXPECT_EQ(store.getROMElement(4).size, 255U);
        EXPECT_THROW(store.getROMElement(1), Kestravion::Plugin::NotSupportedPluginException);

        // The pre-common list is present and empty, not absent.
        ASSERT_NE(store.getPreCommonSettings(), nullptr);
        EXPECT_TRUE(store.getPreCommonSettings()->empty());
        EXPECT_THAT(contents(store.getPostCommonSettings()), ElementsAre(Command{4, 24, 0x2}));
        // The stop list undoes two bits set on the way up: 0x8 of register 64, set by the last row
        // of each configuration list tested here, and then 0x2 of register 24, set by the
        // post-common list.
        EXPECT_THAT(contents(store.getStopCommonSettings()),
                    ElementsAre(Command{5, 64, 0x8}, Command{5, 24, 0x2}));

        std::vector<std::string> names;
        for (std::size_t i = 0; i < depth.configurations().size(); ++i) {
            const DepthBaseConfiguration& configuration = *depth.configurations()[i];
            names.push_back(configuration.getName());
            // "ID_<product>_<section UID>_<rate>FPS...", the rates alternating 25, 30 in the KV170B's list.
            EXPECT_EQ(configuration.getSectionUID(),
                      std::stoi(configuration.getName().substr(8, 4), nullptr, 16));
            EXPECT_EQ(configuration.getCalibrationUIDs(),
                      std::vector<uint16_t>{configuration.getSectionUID()});
            // Even indexes are 25 and odd ones 30. The KV175 descriptors have index 0 alone, so
            // the same rule gives 25 for them.
            EXPECT_EQ(configuration.getFramerate(), i % 2 == 0 ? 25 : 30);
            EXPECT_EQ(configuration.getFrameFormat(), FRAME_FORMAT_QVGA);
            EXPECT_EQ(configuration.getFourCC(), createFourCC(FOURCC_M8IQ));
        }
        EXPECT_EQ(names, facts.names);

        // Every profile's default is one object with the list's entry.
        const DepthNodeDescriptor& descriptor = depth.descriptor();
        ASSERT_TRUE(descriptor.defaultConfigurations && descriptor.configurations);
        ASSERT_EQ(descriptor.defaultConfigurations->size(), 3U);
        // Compares the addresses, not the contents. A default that was a separate but equal object
        // would fail, because it would no longer follow a change made to the entry in the list.
        for (const DefaultDepthConfiguration& entry : *descriptor.defaultConfigurations)
            EXPECT_EQ(entry.configuration.get(),
                      descriptor.configurations->at(facts.defaultPosition - 1).get());
        for (const Profile profile : {PROFILE_DISCOVERY, PROFILE_RESERVED, PROFILE_STREAMING}) {
            store.setProfile(profile);
            // Declared inside the loop, so each profile starts from null and an earlier profile's
            // result cannot satisfy the check.
            Utils::SmartPtr<DepthBaseConfiguration> chosen;
            store.getDefaultConfiguration(chosen);
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->getName(), facts.names[facts.defaultPosition - 1]);
        }
    }
}

// Compares the bits of the floats, so the smallest rounding change fails and no tolerance hides
// it. It also tells 0.0 from -0.0: the middle coordinate must have bits 0, while -0.0 would be
// 0x80000000.
TEST(KV175Rev4To7AndKV170BDepth, FloatBitsOfTheLaserGeometryAndDrift)
{
    const std::pair<uint32_t, uint32_t> descriptors[] = {
            {kv175, 4}, {kv175, 5}, {kv175, 6}, {kv175, 7}, {kv170b, 3}};
    for (const auto& [product, revision] : descriptors) {
        SCOPED_TRACE(testing::Message() << product << " revision " << revision);
        SelectedDepth depth(product, revision);
        // These bits are the float nearest to 0.000015.
        EXPECT_EQ(std::bit_cast<uint32_t>(depth.descriptor().processingFactor), 0x377BA882U);
        std::vector<std::array<uint32_t, 3>> points;
        for (const std::array<float, 3>& point : depth.descriptor().processingPoints)
            points.push_back({std::bit_cast<uint32_t>(point[0]), std::bit_cast<uint32_t>(point[1]),
                              std::bit_cast<uint32_t>(point[2])});
        // The two points mirror each other: 0x3C5D2F1B and 0xBC5D2F1B differ in the sign bit
        // alone, about 0.0135 and -0.0135, and the third coordinate is about 0.01124 in both.
        // ElementsAre also requires that there are exactly two points.
        EXPECT_THAT(points, ElementsAre(std::array<uint32_t, 3>{0x3C5D2F1B, 0, 0x3C3827FA},
                                        std::array<uint32_t, 3>{0xBC5D2F1B, 0, 0x3C3827FA}));
        EXPECT_EQ(depth.store().getDriftCompensation().sensor, 12);
        // These bits are the float nearest to 0.0068.
        EXPECT_EQ(std::bit_cast<uint32_t>(depth.store().getDriftCompensation().coefficient), 0x3BDED289U);
    }
}

TEST(KV175Rev4To7AndKV170BColorAndAudio, ControlsDefaultsAndLists)
{
    const std::pair<uint32_t, uint32_t> cameras[] = {
            {kv175, 4}, {kv175, 5}, {kv175, 6}, {kv175, 7}, {kv170b, 3}};
    // One store serves all cameras and both interfaces, unlike the depth tests. Each selection has
    // to replace the one before it completely, so anything left over from the previous camera
    // would show up in the checks.
    DescriptorStore store;
    for (const auto& [product, revision] : cameras) {
        SCOPED_TRACE(testing::Message() << product << " revision " << revision);
        const int32_t model = product == kv175 ? 10 : 14;
        const std::string implType = product == kv175 ? "KV175" : "KV170B";
        ASSERT_TRUE(
                store.selectNodeDescriptor({vendor, product, revision, colorInterface}, PROFILE_STREAMING));
        EXPECT_EQ(store.getModel(), model);
        EXPECT_EQ(store.getModel2().implType, implType);
        EXPECT_EQ(store.getColorFlags(), 0x4U);
        EXPECT_EQ(store.getCameraControlsFlags(), 0x1FFFU);
        CameraControls defaults;
        store.getDefaultCameraControls(defaults);
        // The tuple compares all thirteen controls at once, so expected values must stay in the
        // order of the fields named here. Two neighbours of the same type that were swapped would
        // still compile.
        EXPECT_EQ(std::tuple(defaults.brightness, defaults.contrast, defaults.saturation, defaults.hue,
                             defaults.gamma, defaults.powerLineFrequency, defaults.whiteBalance,
                             defaults.sharpness, defaults.exposure, defaults.exposureAuto,
                             defaults.whiteBalanceAuto, defaults.exposureAutoPriority, defaults.gain),
                  std::tuple(0, 16, 10, 0, 150, 1, 6500, 10, 512, 2, true, false, 1));
        for (const Profile profile : {PROFILE_DISCOVERY, PROFILE_RESERVED, PROFILE_STREAMING}) {
            store.setProfile(profile);
            Utils::SmartPtr<ColorConfiguration> chosen;
            store.getDefaultConfiguration(chosen);
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->getName(), "COFF7FR30PLF2COMP1");
        }
        std::vector<Utils::SmartPtr<ColorConfiguration>> colors;
        store.getConfigurations(&colors);
        // Asserted before the fixed indexes up to 89 are read, since operator[] does not check its
        // range. The name at index 27 is the default's, and the names at 36 and 89 show that the
        // list is not sorted by name.
        ASSERT_EQ(colors.size(), 90U);
        EXPECT_EQ(colors[0]->getName(), "COFF1FR30PLF1COMP0");
        EXPECT_EQ(colors[27]->getName(), "COFF7FR30PLF2COMP1");
        EXPECT_EQ(colors[36]->getName(), "COFF10FR30PLF1COMP1");
        EXPECT_EQ(colors[89]->getName(), "COFF8FR25PLF0COMP1");

        // Replaces the colour selection in the same store, so the colour checks have to be
        // finished by now. The model is checked again because it is now read from the audio
        // descriptor.
        ASSERT_TRUE(
                store.selectNodeDescriptor({vendor, product, revision, audioInterface}, PROFILE_STREAMING));
        EXPECT_EQ(store.getModel(), model);
        Utils::SmartPtr<AudioConfiguration> audio;
        store.getDefaultConfiguration(audio);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->getName(), "AUCH2BPS16SR44100");
        std::vector<Utils::SmartPtr<AudioConfiguration>> audios;
        store.getConfigurations(&audios);
        ASSERT_EQ(audios.size(), 12U);
        EXPECT_EQ(audios.front()->getName(), "AUCH2BPS16SR8000");
        // The default configuration is the fifth entry and not the first, so a default that simply
        // took the head of the list would fail the name check above.
        EXPECT_EQ(audios[4]->getName(), "AUCH2BPS16SR44100");
        EXPECT_EQ(audios.back()->getName(), "AUCH1BPS16SR48000");
    }
}

// asked is the revision the host reports and chosen the one whose descriptor should answer, so the
// two differ where a fallback is expected.
struct Lookup
{
    uint32_t product;
    uint32_t asked;
    // The revision of the descriptor chosen, or none of the KV175 revisions 4 to 7 and the KV170B.
    std::optional<uint32_t> chosen;
};

// Exact matches first; then the highest backward-compatible revision of the same hundred not above the one
// asked for.
TEST(KV175Rev4To7AndKV170BLookups, RevisionsFindTheirDescriptors)
{
    // 8 and 99 lie in the same hundred as 7 and fall back to it, while 100 begins the next hundred
    // and gets none of these descriptors. For the KV170B, 50 and 57 fall back to 3, but 2 lies
    // below its one revision and a fallback never goes upwards.
    const Lookup cases[] = {
            {kv175, 4, 4},   {kv175, 5, 5},   {kv175, 6, 6},    {kv175, 7, 7},
            {kv175, 8, 7},   {kv175, 99, 7},  {kv175, 100, {}}, {kv170b, 3, 3},
            {kv170b, 50, 3}, {kv170b, 57, 3}, {kv170b, 2, {}},  {kv170b, 100, {}},
    };
    DescriptorStore store;
    for (const Lookup& lookup : cases) {
        for (const uint32_t interface : {colorInterface, depthInterface, audioInterface}) {
            SCOPED_TRACE(testing::Message()
                         << lookup.product << " revision " << lookup.asked << " interface " << interface);
            const bool found = store.selectNodeDescriptor({vendor, lookup.product, lookup.asked, interface},
                                                          PROFILE_DISCOVERY);
            if (!lookup.chosen) {
                // For the KV175, finding a descriptor is no failure in itself, because revisions
                // below 4 exist as well; it fails if the one found is revision 4 or higher. For
                // the KV170B any find fails. The ids are read only after a successful lookup.
                const bool ours =
                        found && (lookup.product == kv170b || store.getNodeHardwareIDs().revision >= 4);
                EXPECT_FALSE(ours);
                // Skips the checks below, which dereference chosen and would be undefined on an
                // empty optional.
                continue;
            }
            ASSERT_TRUE(found);
            EXPECT_EQ(store.getNodeHardwareIDs().productId, lookup.product);
            EXPECT_EQ(store.getNodeHardwareIDs().revision, *lookup.chosen);
            EXPECT_EQ(store.getNodeHardwareIDs().interface, interface);
        }
    }
}

// Positions 74 to 88 are fifteen builders, three for each of the five product revisions. Their
// order is checked as well as their names: colour, depth, audio within a revision, with the KV175
// revisions ascending and the KV170B last. A builder inserted earlier in the call order shifts
// them all and fails this test.
TEST(KV175Rev4To7AndKV170BCallOrder, BuildersStandAtPositions74To88)
{
    std::vector<std::string> builders;
    for (std::size_t position = 74; position <= 88; ++position) {
        // Positions count from 1 and the call order is indexed from 0, so position 74 is index 73.
        const Kestravion::Plugin::CallOrderEntry& entry = Kestravion::Plugin::callOrder()[position - 1];
        EXPECT_TRUE(entry.row.has_value()) << entry.builder;
        builders.emplace_back(entry.builder);
    }
    EXPECT_THAT(
            builders,
            ElementsAreArray({"createKV175ColorNodeDescriptorRev4", "createKV175DepthNodeDescriptorRev4",
                              "createKV175AudioNodeDescriptorRev4", "createKV175ColorNodeDescriptorRev5",
                              "createKV175DepthNodeDescriptorRev5", "createKV175AudioNodeDescriptorRev5",
                              "createKV175ColorNodeDescriptorRev6", "createKV175DepthNodeDescriptorRev6",
                              "createKV175AudioNodeDescriptorRev6", "createKV175ColorNodeDescriptorRev7",
                              "createKV175DepthNodeDescriptorRev7", "createKV175AudioNodeDescriptorRev7",
                              "createKV170BColorNodeDescriptorRev3", "createKV170BDepthNodeDescriptorRev3",
                              "createKV170BAudioNodeDescriptorRev3"}));
}

} // namespace
} // namespace Kestravion::Core::KV175Rev4To7AndKV170BTest
