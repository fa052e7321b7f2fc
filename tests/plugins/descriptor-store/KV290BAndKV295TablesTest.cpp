// Tests of the KV290B descriptors of revisions 5, 6, 1005 and 1006 and of the KV295 descriptor, read through
// the host's descriptor store and the records: list lengths and prefixes, the positions at which sister lists
// differ, the revision 6 change set, the repeated clock unit, the frame timing of every configuration, float
// bits, the KV295's own values, lookups and call positions.
#include "plugin-framework/GUID.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/descriptor-store/CallOrder.h"
#include "plugins/descriptor-store/SelectedDepth.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace Kestravion::Core::KV290BTest {
namespace {

using ConfigurationList = std::vector<Utils::SmartPtr<DepthBaseConfiguration>>;
using CommandList = DepthBaseConfiguration::CommandList;

constexpr uint32_t vendor = 0x6D1A;
constexpr uint32_t kv290b = 0x0B92;
constexpr uint32_t kv295 = 0x0B95;

// Image name expected in the upload of revisions 5 and 1005; image6 serves 6 and 1006. The names
// are compared as whole strings, so a changed build number in the tables needs the same change
// here.
const std::string image5 = "kv285_3_1_build5_EP4CE15M8.pse";
const std::string image6 = "kv285_3_2_build58_EP4CE15M8.pse";

// A product's and revision's depth descriptor selected by its exact ids.
class KV290BSelectedDepth : public TableTest::SelectedDepth
{
public:
    // The fourth id is 0 for each descriptor selected here. The lookup is exact, and
    // LookupsAreExact shows that the same ids with a 1 in that place find nothing.
    KV290BSelectedDepth(uint32_t product, uint32_t revision)
        : SelectedDepth({vendor, product, revision, 0})
    {}
};

using Triple = std::tuple<uint32_t, uint32_t, uint32_t>;

// A UVC command as (prefix, address, value); an upload as (0, 0, 0), which no UVC command of these lists is.
Triple kv290bTriple(const Utils::SmartPtr<IO::xuRequest>& command)
{
    // The pointer form of dynamic_cast gives null for any other request type, so an upload falls
    // through to the return below instead of throwing.
    if (const auto* request = dynamic_cast<const IO::UVCCommandRequest*>(command.get()))
        return {uint32_t(request->prefix), request->address, request->value};
    // All uploads become the same triple whatever image they name. Two lists that differ only in
    // the image therefore count as equal in the comparisons below; the file name is checked in
    // ListLengthsUploadsAndRequestCounts alone.
    return {0, 0, 0};
}

// Keeps order and repeats, one triple per command, so index i here is index i of the command list.
// The tests that address commands by index or position rely on this.
std::vector<Triple> kv290bTriples(const CommandList& list)
{
    std::vector<Triple> triples;
    for (const auto& command : list)
        triples.push_back(kv290bTriple(command));
    return triples;
}

// The positions, counted from 1, at which two lists of one length hold different commands.
std::set<std::size_t> kv290bDifferingPositions(const CommandList& a, const CommandList& b)
{
    // Lists of different lengths are refused rather than compared over their common part, because
    // one inserted command would make nearly every later position differ. The uncaught exception
    // fails the calling test. To compare lists of unequal length, cut equal stretches first, as is
    // done for revision 1005's list 0x822.
    if (a.size() != b.size())
        throw std::invalid_argument("lists of " + std::to_string(a.size()) + " and " +
                                    std::to_string(b.size()) + " commands");
    std::set<std::size_t> positions;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The stored position is the index plus one: revision 1005's lists 0x704 and 0x701 differ
        // at index 55, which is reported as 56.
        if (kv290bTriple(a[i]) != kv290bTriple(b[i]))
            positions.insert(i + 1);
    }
    return positions;
}

// The list without the positions, counted from 1, of the given ranges (first and last included).
std::vector<Triple> kv290bWithout(const CommandList& list,
                                  std::vector<std::pair<std::size_t, std::size_t>> ranges)
{
    // Used to show that a longer list is a shorter one with runs inserted: drop the runs and
    // compare the rest. The kept commands stay in order, but their positions in the result move
    // down by the number dropped before them.
    std::vector<Triple> kept;
    for (std::size_t position = 1; position <= list.size(); ++position) {
        bool dropped = false;
        // Ranges may come in any order and may overlap, since a position is dropped once however
        // many ranges hold it. A range beyond the end of the list has no effect.
        for (const auto& [first, last] : ranges)
            dropped = dropped || (position >= first && position <= last);
        if (!dropped)
            kept.push_back(kv290bTriple(list[position - 1]));
    }
    return kept;
}

// The value a sensor register holds once the whole list has been sent in order. A list may write a
// register several times, so the last write wins. The result is empty if the list never writes it;
// callers that use value() then get an exception, which fails the test.
std::optional<uint32_t> kv290bLastSensorValue(const CommandList& list, uint32_t id)
{
    std::optional<uint32_t> value;
    for (const auto& [prefix, address, written] : kv290bTriples(list)) {
        // The prefix must match as well as the address, because the same address number under
        // another prefix is a different register.
        if (prefix == IO::UVC_PREFIX_SENSOR_FIELD && address == id)
            value = written;
    }
    return value;
}

// One descriptor's expected sizes. The lengths stand in the order of the descriptor's
// configurations and are compared by index, so reordering configurations in the tables breaks the
// row even if no list changes.
struct KV290BDescriptorCase
{
    uint32_t product;
    uint32_t revision;
    std::vector<std::size_t> lengths;
    std::size_t stopCommands;
    // Every request object of the descriptor: its configurations' and its node-level lists'.
    std::size_t requests;
};

// The last number is the sum of the lengths plus the stop commands plus one post-common command.
// For revision 5 that is 4 x 167 + 4 x 213 + 14 + 1 = 1535; for the KV295, whose two
// configurations have empty lists, 0 + 12 + 1 = 13. A change of any list length must be carried
// into this sum.
const KV290BDescriptorCase kv290bDescriptorCases[] = {
        {kv290b, 5, {167, 167, 167, 167, 213, 213, 213, 213}, 14, 1535},
        {kv290b, 6, {182, 182, 182, 182, 228, 228, 306, 228, 228}, 14, 1961},
        {kv290b, 1005, {200, 200, 200, 200, 246, 246, 300, 246, 246}, 14, 2099},
        {kv290b, 1006, {215, 215, 215, 215, 261, 261, 319, 261, 261}, 14, 2238},
        {kv295, 5, {0, 0}, 12, 13},
};

// Every revision other than 6 and 1006 gets image5. That includes the KV295's revision 5, for
// which the function is never called because its lists hold no commands.
const std::string& kv290bImageOf(uint32_t revision)
{
    return revision == 6 || revision == 1006 ? image6 : image5;
}

TEST(KV290BTables, ListLengthsUploadsAndRequestCounts)
{
    for (const KV290BDescriptorCase& descriptor : kv290bDescriptorCases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << descriptor.product << " " << std::dec << descriptor.revision);
        KV290BSelectedDepth selected(descriptor.product, descriptor.revision);
        DescriptorStore& store = selected.store();
        EXPECT_EQ(store.getPreCommonSettings(), nullptr);
        // An ASSERT, because both pointers are dereferenced below. It leaves the whole test, so
        // the remaining descriptors are not checked after such a failure.
        ASSERT_TRUE(store.getPostCommonSettings() && store.getStopCommonSettings());
        EXPECT_EQ(kv290bTriples(*store.getPostCommonSettings()), (std::vector<Triple>{{4, 6, 1}}));
        EXPECT_EQ(store.getStopCommonSettings()->size(), descriptor.stopCommands);
        ASSERT_EQ(selected.configurations().size(), descriptor.lengths.size());
        // Starts with the single post-common command, compared just above, and the stop commands;
        // the loop then adds each configuration's list.
        std::size_t requests = 1 + descriptor.stopCommands;
        for (std::size_t i = 0; i < descriptor.lengths.size(); ++i) {
            const CommandList& list = selected.configurations()[i]->getCommands();
            SCOPED_TRACE(selected.configurations()[i]->getName());
            // A wrong length ends the test here, before the per-command checks could bury it under
            // many follow-up failures.
            ASSERT_EQ(list.size(), descriptor.lengths[i]);
            requests += list.size();
            // The ninth command uploads the FPGA image; every other one is a UVC command.
            for (std::size_t position = 0; position < list.size(); ++position) {
                const auto* upload = dynamic_cast<const IO::FwUploadRequest*>(list[position].get());
                // Position 8 counts from 0, so this is the ninth command. The equality checks both
                // ways: an upload anywhere else fails, and so does a UVC command in the ninth
                // place. An empty list passes, as the loop never runs.
                EXPECT_EQ(upload != nullptr, position == 8) << position + 1;
                if (upload) {
                    EXPECT_EQ(upload->fileName, kv290bImageOf(descriptor.revision));
                }
            }
        }
        EXPECT_EQ(requests, descriptor.requests);
    }
}

TEST(KV290BTables, ListsByPrefix)
{
    // Expected number of commands per prefix. The upload is left out, so each row sums to the list
    // length minus one: for revision 5's 0x901, 24 + 5 + 4 + 3 + 9 + 7 + 112 + 2 = 166 of 167.
    // Between 0x901 of revisions 5 and 6, prefix 1 gains 8, prefix 4 gains 3 and prefix 11 gains
    // 4, the 15 commands that RevisionSixChangeSet accounts for.
    const struct
    {
        uint32_t revision;
        uint16_t configuration;
        std::map<uint32_t, std::size_t> prefixes;
    } cases[] = {
            {5, 0x901, {{1, 24}, {4, 5}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 112}, {12, 2}}},
            {5, 0xA20, {{1, 32}, {4, 6}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 149}, {12, 2}}},
            {6, 0x901, {{1, 32}, {4, 8}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 116}, {12, 2}}},
            {6, 0xA21, {{1, 40}, {4, 9}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 153}, {12, 2}}},
            {6, 0xA22, {{1, 114}, {4, 13}, {5, 4}, {8, 3}, {9, 9}, {10, 7}, {11, 153}, {12, 2}}},
            {1005, 0x701, {{1, 24}, {4, 5}, {5, 4}, {8, 3}, {9, 9}, {10, 6}, {11, 147}, {12, 1}}},
            {1005, 0x820, {{1, 32}, {4, 6}, {5, 4}, {8, 3}, {9, 9}, {10, 6}, {11, 184}, {12, 1}}},
    };
    for (const auto& [revision, uid, prefixes] : cases) {
        SCOPED_TRACE(::testing::Message() << revision << " " << std::hex << uid);
        const KV290BSelectedDepth selected(kv290b, revision);
        std::map<uint32_t, std::size_t> counted;
        for (const auto& [prefix, address, value] : kv290bTriples(selected.commands(uid))) {
            // Prefix 0 marks the upload in kv290bTriple and must not enter the map, since the maps
            // are compared whole and an extra key fails the test.
            if (prefix != 0)
                ++counted[prefix];
        }
        EXPECT_EQ(counted, prefixes);
    }
}

TEST(KV290BTables, SisterListsDifferAtTheNamedPositionsOnly)
{
    // Each row names a list, the list it is compared with and all positions at which they differ;
    // an empty set means equal commands throughout. Revision 6's positions are revision 5's moved
    // by its insertions: 36 becomes 39 after three new commands, 146 and 147 become 151 and 152
    // where six readout writes replace two, and 153 becomes 160, seven further on.
    const struct
    {
        uint32_t revision;
        uint16_t configuration;
        uint16_t reference;
        std::set<std::size_t> positions;
    } cases[] = {
            {5, 0x902, 0x901, {36, 56, 57, 58, 61, 92, 96, 97, 98, 99, 100, 106, 117, 136, 138, 140}},
            {5, 0x903, 0x902, {14, 58}},
            {5, 0x904, 0x901, {57, 58}},
            {5, 0xA21, 0xA20, {36, 65, 70, 139, 143, 144, 145, 146, 147, 153, 164, 183, 185, 187}},
            {5, 0xA24, 0xA20, {}},
            {5, 0xA23, 0xA21, {}},
            {6, 0xA21, 0xA20, {39, 68, 73, 142, 146, 147, 148, 151, 152, 160, 171, 190, 192, 194}},
            {6, 0xA24, 0xA20, {}},
            {6, 0xA23, 0xA21, {}},
            {1005, 0x702, 0x701, {36, 61, 92, 96, 97, 98, 99, 100, 106}},
            {1005, 0x703, 0x702, {14, 56}},
            {1005, 0x704, 0x701, {56}},
            {1005, 0x821, 0x820, {36, 65, 70, 139, 143, 144, 145, 146, 147, 153}},
            {1005, 0x824, 0x820, {}},
            {1005, 0x823, 0x821, {}},
            // As indices from 0: 16 and 58; 58; 38, 67, 72, 141, 145 to 147, 150, 151 and 159.
            {1006, 0x703, 0x702, {17, 59}},
            {1006, 0x704, 0x701, {59}},
            {1006, 0x821, 0x820, {39, 68, 73, 142, 146, 147, 148, 151, 152, 160}},
            {1006, 0x824, 0x820, {}},
            {1006, 0x823, 0x821, {}},
    };
    for (const auto& [revision, uid, reference, positions] : cases) {
        SCOPED_TRACE(::testing::Message() << revision << " " << std::hex << uid);
        const KV290BSelectedDepth selected(kv290b, revision);
        // Both lists must have the same length, or the helper throws. That is why the longer
        // auto-switching list 0x822 or 0xA22 does not appear in the table.
        EXPECT_EQ(kv290bDifferingPositions(selected.commands(uid), selected.commands(reference)), positions);
    }
}

// Revision 6's lists are revision 5's of the same name with a new image, three controller writes after the
// strobe clears, six readout writes in place of two and eight commands at the end.
TEST(KV290BTables, RevisionSixChangeSet)
{
    const KV290BSelectedDepth revision5(kv290b, 5);
    const KV290BSelectedDepth revision6(kv290b, 6);
    // The eight configurations that both revisions have. Revision 6's ninth, 0xA22, has no
    // counterpart in revision 5 and is checked against its own sister list in the next test.
    for (const uint16_t uid : {0x901, 0x902, 0x903, 0x904, 0xA20, 0xA21, 0xA23, 0xA24}) {
        SCOPED_TRACE(::testing::Message() << std::hex << uid);
        const std::vector<Triple> old = kv290bTriples(revision5.commands(uid));
        const std::vector<Triple> now = kv290bTriples(revision6.commands(uid));
        // The revision 5 positions of 11:419 and 11:422, counted from 1.
        const std::size_t readout = old.size() == 167 ? 99 : 146;
        // The 15 extra commands are 3 near the start, 4 net in the readout block (six in place of
        // two) and 8 at the end.
        ASSERT_EQ(now.size(), old.size() + 15);
        // The two readout writes are neighbours. As the position counts from 1, the first is at
        // index readout - 1 and the second at index readout: indices 98 and 99 in the lists of 167
        // commands, 145 and 146 in those of 213.
        const auto [prefix, first, v1] = old[readout - 1];
        const auto [samePrefix, second, v2] = old[readout];
        // Makes sure v1 and v2 were taken from the addresses 419 and 422 before they are placed in
        // the expected list; a shifted revision 5 list stops here rather than giving a confusing
        // difference later.
        ASSERT_EQ(std::tuple(first, second), std::tuple(419U, 422U));
        std::vector<Triple> expected(old.begin(), old.begin() + 12);
        expected.insert(expected.end(), {{1, 115, 3}, {1, 114, 6177}, {1, 117, 1}});
        // Copies positions 13 up to the command just before the write to 419. The end iterator is
        // exclusive, so that write itself is not copied.
        expected.insert(expected.end(), old.begin() + 12, old.begin() + readout - 1);
        // The old values move to new addresses: what revision 5 wrote to 419 now goes to 425, and
        // what it wrote to 422 goes to 427. Addresses 419 and 422 get the same constants in every
        // list, while v1 and v2 differ from list to list.
        expected.insert(
                expected.end(),
                {{11, 419, 3}, {11, 422, 11}, {11, 425, v1}, {11, 427, v2}, {11, 426, 3}, {11, 423, 1}});
        // Resumes after both replaced writes, at index readout + 1, and takes the rest of the old
        // list unchanged.
        expected.insert(expected.end(), old.begin() + readout + 1, old.end());
        expected.insert(expected.end(), {{4, 8, 2},
                                         {4, 8, 4},
                                         {1, 119, 264},
                                         {1, 136, 1826},
                                         {1, 137, 1826},
                                         {1, 134, 894},
                                         {1, 135, 512},
                                         {4, 8, 1}});
        EXPECT_EQ(now, expected);
        // Index 15 is the first command after the three inserted ones, so it is revision 5's
        // thirteenth. Its literal value pins the place of the insertion independently of the old
        // list.
        EXPECT_EQ(now[15], Triple(4, 6, 8192));
    }
}

// The auto-switching lists are a sister list with runs inserted (and, in 1005, values changed).
TEST(KV290BTables, AutoSwitchListsAroundTheirReference)
{
    const KV290BSelectedDepth revision6(kv290b, 6);
    const CommandList& auto6 = revision6.commands(0xA22);
    // The runs hold 76 and 2 commands, and 306 - 78 = 228 is the reference's length. Position 279,
    // between the runs, belongs to the reference and is kept.
    EXPECT_EQ(kv290bWithout(auto6, {{203, 278}, {280, 281}}), kv290bTriples(revision6.commands(0xA20)));
    // The first and last commands of the long run, positions 203 and 278. The comparison above
    // drops the run unseen, so its ends are checked here.
    EXPECT_EQ(kv290bTriple(auto6[202]), Triple(1, 88, 32));
    EXPECT_EQ(kv290bTriple(auto6[277]), Triple(1, 87, 4));

    // As indices from 0: 176 to 231 and 233 to 234.
    const KV290BSelectedDepth revision1006(kv290b, 1006);
    EXPECT_EQ(kv290bWithout(revision1006.commands(0x822), {{177, 232}, {234, 235}}),
              kv290bTriples(revision1006.commands(0x820)));

    const KV290BSelectedDepth revision1005(kv290b, 1005);
    const CommandList& auto1005 = revision1005.commands(0x822);
    const CommandList& sensitive = revision1005.commands(0x820);
    // Guards the iterator and index arithmetic below, which assumes 300 commands.
    ASSERT_EQ(auto1005.size(), 300U);
    // The lists have 300 and 246 commands, so only their first 164 are compared by position; the
    // helper would throw on the whole lists.
    EXPECT_EQ(kv290bDifferingPositions(CommandList(auto1005.begin(), auto1005.begin() + 164),
                                       CommandList(sensitive.begin(), sensitive.begin() + 164)),
              (std::set<std::size_t>{138, 139, 142, 143, 144, 145, 146, 147, 153}));
    // From position 171 on, the reference reappears 54 places later, 54 being 300 - 246. Position
    // 171 of the reference is thus 225 here, at index 224 = 171 + 53. The loop ends at 245, which
    // lands on 299, the last command but one.
    for (std::size_t position = 171; position <= 245; ++position)
        EXPECT_EQ(kv290bTriple(auto1005[position + 53]), kv290bTriple(sensitive[position - 1])) << position;
    // Index 216 lies between the two compared stretches, which end at position 164 and start again
    // at 225, so it is checked by its own value.
    EXPECT_EQ(kv290bTriple(auto1005[216]), Triple(1, 85, 4664));
    EXPECT_EQ(kv290bTriple(auto1005.back()), Triple(9, 7, 1));
}

TEST(KV290BTables, Revision1006SharesItsHeadAndItsClockUnit)
{
    const KV290BSelectedDepth selected(kv290b, 1006);
    const CommandList& reference = selected.commands(0x701);
    // Six commands that write 0 then 1 to one address and a value then 0 to two others. Their
    // order is part of the unit, as the comparison is by sequence.
    const std::vector<Triple> unit = {{11, 15, 0}, {11, 15, 1}, {11, 78, 3},
                                      {11, 78, 0}, {11, 82, 2}, {11, 82, 0}};
    for (const auto& configuration : selected.configurations()) {
        SCOPED_TRACE(configuration->getName());
        const std::vector<Triple> list = kv290bTriples(configuration->getCommands());
        // Indices 0 to 38 as in the reference list, but for 16 and 38.
        for (std::size_t i = 0; i <= 38; ++i) {
            // Indices 16 and 38 are positions 17 and 39, at which the sister lists differ in the
            // table of the test above.
            if (i != 16 && i != 38) {
                EXPECT_EQ(list[i], kv290bTriple(reference[i])) << i;
            }
        }
        // The second sensor block's unit follows its two-command head exactly ten times.
        const std::size_t head = list.size() == 215 ? 131 : list.size() == 261 ? 178 : 236;
        EXPECT_EQ(std::vector<Triple>(list.begin() + head, list.begin() + head + 2),
                  (std::vector<Triple>{{11, 78, 0}, {11, 82, 0}}));
        std::size_t repeats = 0;
        // Steps one whole unit at a time and stops at the first stretch that differs. The bound
        // keeps a full unit inside the list. Because the loop does not stop at ten, an eleventh
        // copy would be counted and fail the check as well.
        for (std::size_t at = head + 2; at + unit.size() <= list.size(); at += unit.size()) {
            if (std::vector<Triple>(list.begin() + at, list.begin() + at + unit.size()) != unit)
                break;
            ++repeats;
        }
        EXPECT_EQ(repeats, 10U);
    }
}

// With the quad count 4: U x 4 x P + (U - 1) x dead time of a micro-frame + dead time of a frame.
TEST(KV290BTables, RevisionFiveShortRangeFrameTime)
{
    const KV290BSelectedDepth selected(kv290b, 5);
    const std::map<uint16_t, uint64_t> cases = {
            {0x901, 799968}, {0x902, 1599984}, {0x903, 1920000}, {0x904, 960000}};
    for (const auto& [uid, counts] : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << uid);
        const CommandList& list = selected.commands(uid);
        // The formula has the factor 4 written in, so it holds only while the list's last write to
        // register 258 is 4.
        ASSERT_EQ(kv290bLastSensorValue(list, 258), 4U);
        // Index 35 is position 36, one of those at which 0x902 differs from 0x901. The next line
        // checks that this command carries the final value of register 259, so U is tied both to
        // its place in the list and to its register.
        const uint64_t u = std::get<2>(kv290bTriple(list[35]));
        EXPECT_EQ(u, kv290bLastSensorValue(list, 259));
        const uint64_t p = kv290bLastSensorValue(list, 257).value();
        // The micro-frame dead time counts once fewer than the micro-frames because it falls
        // between them. U must be at least 1, as the unsigned U - 1 would wrap at 0.
        EXPECT_EQ(u * 4 * p + (u - 1) * kv290bLastSensorValue(list, 260).value() +
                          kv290bLastSensorValue(list, 261).value(),
                  counts);
    }
}

// PIX_CNT_MAX x QUAD_CNT_MAX x UFRAME_CNT_MAX x frame rate x accumulation: 48,000,000, or 47,992,320 in the
// lists whose pixel count is 99984 (0701 and 0702).
TEST(KV290BTables, EveryConfigurationTimesFortyEightMillion)
{
    for (const uint32_t revision : {1005U, 1006U}) {
        SCOPED_TRACE(revision);
        const KV290BSelectedDepth selected(kv290b, revision);
        for (const auto& base : selected.configurations()) {
            SCOPED_TRACE(base->getName());
            // Frame rate and accumulation count are read through the derived type, while the
            // descriptor hands out base pointers. The ASSERT below keeps a configuration of
            // another type from being dereferenced.
            const auto* configuration = dynamic_cast<const DepthConfiguration*>(base.get());
            ASSERT_NE(configuration, nullptr);
            const CommandList& list = configuration->getCommands();
            // The first factor is widened so that the whole product is formed in 64 bits and a
            // wrong register value cannot wrap into the expected number. A list that never writes
            // one of the three registers throws in value().
            const uint64_t product = uint64_t{kv290bLastSensorValue(list, 257).value()} *
                                     kv290bLastSensorValue(list, 258).value() *
                                     kv290bLastSensorValue(list, 259).value() *
                                     uint64_t(configuration->getFramerate()) *
                                     uint64_t(configuration->getFrameAccumulationCount());
            // 47,992,320 is 99984 x 480, so the factors other than the pixel count multiply to 480
            // in these two lists.
            const bool shortCount = base->getSectionUID() == 0x701 || base->getSectionUID() == 0x702;
            EXPECT_EQ(product, shortCount ? 47992320U : 48000000U);
        }
    }
}

TEST(KV290BTables, IdentityAndDefaults)
{
    constexpr GUID kv290bGUID = parseGUID("8850baf4-729b-4ffb-86e6-f5c45d224c6a");
    const struct
    {
        uint32_t product;
        uint32_t revision;
        int model;
        GUID productGUID;
        const char* implType;
        uint64_t capabilities;
        int confidenceMaximum;
        std::set<uint32_t> sensors;
        std::vector<int> overheatingSensors;
        const char* namePrefix;
    } cases[] = {
            {kv290b, 5, 13, kv290bGUID, "KV290B", 0, 32767, {0, 274}, {274}, "ID_0B92_"},
            {kv290b, 6, 13, kv290bGUID, "KV290B", 0, 32767, {0, 274}, {274}, "ID_0B92_"},
            // The threshold names sensor 10, which the sensor list lacks.
            {kv290b, 1005, 13, kv290bGUID, "KV290B", 0, 32767, {0, 274}, {10}, "ID_0B92_"},
            {kv290b, 1006, 13, kv290bGUID, "KV290B", 0, 32767, {0, 274}, {10}, "ID_0B92_"},
            {kv295,
             5,
             8,
             parseGUID("cea5083e-5b98-4fdc-b0e1-15acc2a35338"),
             "KV295",
             2,
             65535,
             {0, 10},
             {},
             "ID_B95_"},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(::testing::Message() << expected.implType << " " << expected.revision);
        KV290BSelectedDepth selected(expected.product, expected.revision);
        const DescriptorStore& store = selected.store();
        EXPECT_EQ(store.getMaxParentLevel(), 0);
        EXPECT_EQ(store.getModel(), expected.model);
        EXPECT_EQ(store.getModel2().productGUID, expected.productGUID);
        EXPECT_EQ(store.getModel2().implType, expected.implType);
        EXPECT_EQ(store.getNodeImplGUID(), parseGUID("2166c67a-4152-4c96-9d81-2b832a64a4b5"));
        EXPECT_EQ(store.getAVDeviceImplGUID(), parseGUID("5dccebbe-dc8a-40b4-b130-c4762e1b93a4"));
        EXPECT_EQ(store.getDepthCapabilities(), expected.capabilities);
        EXPECT_EQ(store.getDepthFlags(), 0xB0FC0U);
        const ConfidenceThresholdRange range = store.getConfidenceThresholdRange();
        // Minimum, step and default are the same for both products; the maximum alone differs,
        // 32767 for the KV290B and 65535 for the KV295.
        EXPECT_EQ((std::vector{range.minimum, range.maximum, range.step, range.defaultValue}),
                  (std::vector{0, expected.confidenceMaximum, 1, 50}));
        EXPECT_EQ(store.getROMElement(4).address, 307U);
        EXPECT_EQ(store.getROMElement(4).size, 255U);
        // Ids 0 and 5 have no ROM element, and asking for one must throw rather than return an
        // empty element.
        for (const uint64_t undefined : {0U, 5U})
            EXPECT_THROW(store.getROMElement(undefined), Kestravion::Plugin::NotSupportedPluginException);
        std::set<uint32_t> sensors;
        for (const auto& sensor : store.getSensorValueArray())
            sensors.insert(sensor.first);
        EXPECT_EQ(sensors, expected.sensors);
        // A vector, unlike the set of sensors above, so the order and any repeated sensor count.
        // For the KV295 it stays empty and the temperature check never runs.
        std::vector<int> overheating;
        for (const OverheatingThreshold& threshold : store.getOverheatingThresholds()) {
            overheating.push_back(threshold.sensor);
            EXPECT_EQ(std::tuple(threshold.coolDownTemperature, threshold.warningTemperature,
                                 threshold.shutdownTemperature),
                      std::tuple(65.0F, 75.0F, 80.0F));
        }
        EXPECT_EQ(overheating, expected.overheatingSensors);
        EXPECT_EQ(store.getDriftCompensation().sensor, -1);
        EXPECT_TRUE(store.getDefaultColorIntrinsicsArray().empty());
        Utils::SmartPtr<DepthBaseConfiguration> defaultConfiguration;
        // Written as try and catch instead of EXPECT_THROW because the message is checked too. The
        // failure is recorded only if the call returns; an exception of another type leaves the
        // test and fails it.
        try {
            store.getDefaultConfiguration(defaultConfiguration);
            ADD_FAILURE() << "a default configuration";
        } catch (const Kestravion::Plugin::NotSupportedPluginException& failure) {
            EXPECT_EQ(failure.message(), "no default configurations defined");
        }
        // The names are the tables' own; the calibration UIDs name configurations of the same list.
        std::set<uint16_t> sections;
        // All section UIDs are gathered before any calibration UID is looked up, so a
        // configuration may refer to one that comes later in the list.
        for (const auto& configuration : selected.configurations()) {
            sections.insert(configuration->getSectionUID());
            // With a start position of 0, rfind can match only at the beginning of the name, so
            // this is a prefix test. The prefixes are not uniform: the KV290B's has four digits,
            // the KV295's three.
            EXPECT_EQ(configuration->getName().rfind(expected.namePrefix, 0), 0U) << configuration->getName();
            // This also holds for the KV295 configuration whose name says QVGA, so the frame
            // format must not be derived from the name.
            EXPECT_EQ(configuration->getFrameFormat(), FRAME_FORMAT_HQVGA) << configuration->getName();
        }
        for (const auto& configuration : selected.configurations()) {
            for (const uint16_t uid : configuration->getCalibrationUIDs())
                EXPECT_TRUE(sections.count(uid)) << configuration->getName();
        }
    }
}

// Only the auto-switching configuration of each revision switches, with both long-range UIDs in mode order.
TEST(KV290BTables, AutoSwitchingRecords)
{
    // An autoSwitching value of 0 means that no configuration of the revision may switch, as in
    // revision 5. The UIDs are compared as a vector, so 0xA24 must come before 0xA23.
    const struct
    {
        uint32_t revision;
        uint16_t autoSwitching;
        std::vector<uint16_t> uids;
    } cases[] = {
            {5, 0, {}},
            {6, 0xA22, {0xA24, 0xA23}},
            {1005, 0x822, {0x824, 0x823}},
            {1006, 0x822, {0x824, 0x823}},
    };
    for (const auto& [revision, autoSwitching, uids] : cases) {
        SCOPED_TRACE(revision);
        const KV290BSelectedDepth selected(kv290b, revision);
        for (const auto& base : selected.configurations()) {
            SCOPED_TRACE(base->getName());
            const auto* configuration = dynamic_cast<const DepthConfiguration*>(base.get());
            ASSERT_NE(configuration, nullptr);
            const bool switching = base->getSectionUID() == autoSwitching;
            EXPECT_EQ(configuration->getAutoswitch(), switching);
            if (switching) {
                EXPECT_EQ(base->getCalibrationUIDs(), uids);
            } else {
                // A configuration that does not switch has exactly one calibration UID; the
                // switching one has two.
                EXPECT_EQ(base->getCalibrationUIDs().size(), 1U);
            }
        }
    }
}

// Each decimal of the intrinsics is the single-precision value of the bits the tables give.
TEST(KV290BTables, IntrinsicsFloatBits)
{
    for (const uint32_t revision : {5U, 6U, 1005U, 1006U}) {
        SCOPED_TRACE(revision);
        KV290BSelectedDepth selected(kv290b, revision);
        const std::vector<CameraIntrinsics> intrinsics = selected.store().getDefaultDepthIntrinsicsArray();
        ASSERT_EQ(intrinsics.size(), 1U);
        EXPECT_EQ(intrinsics[0].frameFormat, FRAME_FORMAT_HQVGA);
        const IntrinsicParametersInternal& p = intrinsics[0].parameters;
        EXPECT_EQ(std::tuple(p.width, p.height), std::tuple(240, 160));
        // Comparing the bits catches a decimal that rounds to a neighbouring float, which a
        // tolerance would let through. For example, 0x42E6676D for cx is about 115.202, close to
        // half the width of 240.
        EXPECT_EQ(std::bit_cast<uint32_t>(p.fx), 0x43632B85U);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.fy), 0x4362ED91U);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.cx), 0x42E6676DU);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.cy), 0x429E7F70U);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.k1), 0xBE2ECBFBU);
        EXPECT_EQ(std::bit_cast<uint32_t>(p.k2), 0x3C84B5DDU);
        EXPECT_EQ(std::tuple(p.k3, p.p1, p.p2), std::tuple(0.0F, 0.0F, 0.0F));
    }
}

TEST(KV290BTables, KV295RecordsWithoutCommands)
{
    KV290BSelectedDepth selected(kv295, 5);
    ASSERT_EQ(selected.configurations().size(), 2U);
    // Name and frame rate in the order of the descriptor's configurations. The rate in the name
    // agrees with the record's, but the two are checked separately.
    const std::vector<std::pair<std::string, int>> names = {{"ID_B95_0101_FPS60_HQVGA_SHORTRANGE", 60},
                                                            {"ID_B95_0103_FPS25_QVGA_SHORTRANGE", 25}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto* configuration =
                dynamic_cast<const DepthConfiguration*>(selected.configurations()[i].get());
        ASSERT_NE(configuration, nullptr);
        EXPECT_EQ(configuration->getName(), names[i].first);
        EXPECT_EQ(configuration->getFramerate(), names[i].second);
        EXPECT_EQ(configuration->getFourCC(), (FourCC{FOURCC_ABAB, false, 8}));
        EXPECT_EQ(std::tuple(configuration->getLensType(), configuration->getSensorType(),
                             configuration->getIlluminationType()),
                  std::tuple(ROM::LENS_TYPE_L7P_QK420915C, ROM::SENSOR_TYPE_X7310,
                             ROM::ILLUMINATION_TYPE_PELI_75X51));
        EXPECT_TRUE(configuration->getCommands().empty());
    }
    // Neither node-level list writes a controller register, so no value is found.
    unsigned int value = 0;
    // The settings of one configuration are selected before the lookup, so the false result below
    // comes from the lists' contents and not from a failed selection.
    ASSERT_TRUE(selected.store().selectNodeSpecificSettings(selected.configurations()[1]));
    EXPECT_FALSE(selected.store().getValue(48, value));
    EXPECT_TRUE(selected.store().getOverheatingThresholds().empty());
    const std::vector<CameraIntrinsics> intrinsics = selected.store().getDefaultDepthIntrinsicsArray();
    ASSERT_EQ(intrinsics.size(), 3U);
    // The order of the entries matters here, and the principal point is then read from the third,
    // the HQVGA one.
    EXPECT_EQ(std::vector({intrinsics[0].frameFormat, intrinsics[1].frameFormat, intrinsics[2].frameFormat}),
              std::vector({FRAME_FORMAT_QQVGA, FRAME_FORMAT_QVGA, FRAME_FORMAT_HQVGA}));
    EXPECT_EQ(std::tuple(intrinsics[2].parameters.cx, intrinsics[2].parameters.cy),
              std::tuple(112.0F, 80.0F));
    // The KV290B's stop list without laser-driver register 34 and line 10, with 0 for laser register 7.
    const std::vector<Triple> stop = {{10, 9, 0},    {8, 0, 150}, {5, 6, 65535}, {5, 7, 65535},
                                      {5, 8, 65535}, {9, 7, 0},   {11, 10, 1},   {11, 0, 1},
                                      {5, 6, 1},     {10, 1, 0},  {10, 1, 1},    {10, 2, 0}};
    // Compared in order, which matters because some registers are written twice: (5, 6) gets 65535
    // and later 1, and (10, 1) gets 0 and then 1. The twelve entries are the stop count given for
    // the KV295 in the first test.
    EXPECT_EQ(kv290bTriples(*selected.store().getStopCommonSettings()), stop);
}

// Not backward compatible: each descriptor answers its own revision alone.
TEST(KV290BTables, LookupsAreExact)
{
    // One store serves all the lookups, so each successful selection has to replace the descriptor
    // chosen before it; the ids read back below confirm that.
    DescriptorStore store;
    for (const auto& [product, revision] :
         {std::pair(kv290b, 5U), std::pair(kv290b, 6U), std::pair(kv290b, 1005U), std::pair(kv290b, 1006U),
          std::pair(kv295, 5U)}) {
        ASSERT_TRUE(store.selectNodeDescriptor({vendor, product, revision, 0}, PROFILE_STREAMING))
                << revision;
        EXPECT_EQ(store.getNodeHardwareIDs().revision, revision);
        EXPECT_EQ(store.getNodeHardwareIDs().productId, product);
        EXPECT_FALSE(store.selectNodeDescriptor({vendor, product, revision, 1}, PROFILE_STREAMING))
                << revision;
    }
    // The direct neighbours of the known revisions, and 99 and 1099 further off, so that neither
    // rounding to the nearest revision nor treating a block of numbers as one would pass.
    for (const uint32_t revision : {4U, 7U, 99U, 1004U, 1007U, 1099U})
        EXPECT_FALSE(store.selectNodeDescriptor({vendor, kv290b, revision, 0}, PROFILE_STREAMING))
                << revision;
    // Revisions 6 and 1005 exist for the KV290B, which shows that the product id takes part in the
    // match and not the revision alone.
    for (const uint32_t revision : {4U, 6U, 1005U})
        EXPECT_FALSE(store.selectNodeDescriptor({vendor, kv295, revision, 0}, PROFILE_STREAMING)) << revision;
}

TEST(KV290BTables, CallPositions)
{
    // Positions count from 1, hence the subtraction at the index below. The five builders are
    // consecutive, so a call added or removed anywhere before them shifts all five numbers, and
    // this table has to follow.
    const struct
    {
        std::size_t position;
        const char* builder;
    } cases[] = {
            {118, "createKV290BDepthNodeDescriptorRev5"},    {119, "createKV290BDepthNodeDescriptorRev6"},
            {120, "createKV290BDepthNodeDescriptorRev1005"}, {121, "createKV290BDepthNodeDescriptorRev1006"},
            {122, "createKV295DepthNodeDescriptorRev5"},
    };
    for (const auto& [position, builder] : cases) {
        EXPECT_EQ(Kestravion::Plugin::callOrder()[position - 1].builder, builder) << position;
        EXPECT_TRUE(Kestravion::Plugin::callOrder()[position - 1].row.has_value()) << position;
    }
}

} // namespace
} // namespace Kestravion::Core::KV290BTest
