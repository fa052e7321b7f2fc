// The order in which the descriptor store calls its node-descriptor builders, by the builders' names.
#include "plugins/descriptor-store/CallOrder.h"

#include "plugins/descriptor-store/tables/cdk-board.h"
#include "plugins/descriptor-store/tables/kv150.h"
#include "plugins/descriptor-store/tables/kv160.h"
#include "plugins/descriptor-store/tables/kv170-early.h"
#include "plugins/descriptor-store/tables/kv170-late.h"
#include "plugins/descriptor-store/tables/kv170b.h"
#include "plugins/descriptor-store/tables/kv175-r1-r3.h"
#include "plugins/descriptor-store/tables/kv175-r4-r7.h"
#include "plugins/descriptor-store/tables/kv290.h"
#include "plugins/descriptor-store/tables/kv290a-1005.h"
#include "plugins/descriptor-store/tables/kv290a-1006.h"
#include "plugins/descriptor-store/tables/kv290a-1500.h"
#include "plugins/descriptor-store/tables/kv290a-r5-r6.h"
#include "plugins/descriptor-store/tables/kv290b-1005.h"
#include "plugins/descriptor-store/tables/kv290b-1006.h"
#include "plugins/descriptor-store/tables/kv290b-r5-r6.h"
#include "plugins/descriptor-store/tables/kv295.h"
#include "plugins/descriptor-store/tables/placeholders.h"
#include "plugins/descriptor-store/tables/stereo-lr.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

namespace Kestravion::Plugin {
namespace {

template <typename Row>
consteval CallOrderEntry called(std::string_view builder, const Row& row)
{
    return {builder, NodeRow(&row)};
}

// A builder whose table has not landed: its position is skipped.
consteval CallOrderEntry absent(std::string_view builder)
{
    return {builder, std::nullopt};
}

// A table lands by adding its rows file to the includes above and naming its rows at its positions here.
// clang-format off
constexpr std::array<CallOrderEntry, 124> table{{
    // 1-4: the KV150
    called("createKV150DepthNodeDescriptorRev709", Tables::KV150::depth709),
    called("createKV150DepthNodeDescriptorRev708", Tables::KV150::depth708),
    called("createKV150ColorNodeDescriptorRev1", Tables::KV150::color1),
    called("createKV150AudioNodeDescriptorRev1", Tables::KV150::audio1),
    // 5-31: the KV170 family, first revisions
    called("createKV170V1DepthNodeDescriptorRev131", Tables::KV170Early::kv170V1Depth131),
    called("createKV170V1ColorNodeDescriptorRev102", Tables::KV170Early::kv170V1Color102),
    called("createKV170V1AudioNodeDescriptorRev102", Tables::KV170Early::kv170V1Audio102),
    called("createKV170ColorNodeDescriptorRev100", Tables::KV170Early::kv170Color100),
    called("createKV170DepthNodeDescriptorRev100", Tables::KV170Early::kv170Depth100),
    called("createKV170ColorNodeDescriptorRev202", Tables::KV170Early::kv170Color202),
    called("createKV170DepthNodeDescriptorRev202", Tables::KV170Early::kv170Depth202),
    called("createKV170ColorNodeDescriptorRev210", Tables::KV170Early::kv170Color210),
    called("createKV170DepthNodeDescriptorRev210", Tables::KV170Early::kv170Depth210),
    called("createKV170ColorNodeDescriptorRev2011", Tables::KV170Early::kv170Color2011),
    called("createKV170DepthNodeDescriptorRev2011", Tables::KV170Early::kv170Depth2011),
    called("createKV170AudioNodeDescriptorRev2011", Tables::KV170Early::kv170Audio2011),
    called("createVR4410ColorNodeDescriptorRev2012", Tables::KV170Early::vr4410Color2012),
    called("createVR4410DepthNodeDescriptorRev2012", Tables::KV170Early::vr4410Depth2012),
    called("createVR4410AudioNodeDescriptorRev2012", Tables::KV170Early::vr4410Audio2012),
    called("createKV170ColorNodeDescriptorRev2012", Tables::KV170Early::kv170Color2012),
    called("createKV170DepthNodeDescriptorRev2012", Tables::KV170Early::kv170Depth2012),
    called("createKV170AudioNodeDescriptorRev2012", Tables::KV170Early::kv170Audio2012),
    called("createVR4410ColorNodeDescriptorRev2014", Tables::KV170Early::vr4410Color2014),
    called("createVR4410DepthNodeDescriptorRev2014", Tables::KV170Early::vr4410Depth2014),
    called("createVR4410AudioNodeDescriptorRev2014", Tables::KV170Early::vr4410Audio2014),
    called("createKV170ColorNodeDescriptorRev2014", Tables::KV170Early::kv170Color2014),
    called("createKV170DepthNodeDescriptorRev2014", Tables::KV170Early::kv170Depth2014),
    called("createKV170AudioNodeDescriptorRev2014", Tables::KV170Early::kv170Audio2014),
    called("createVR4410ColorNodeDescriptorRev2020", Tables::KV170Early::vr4410Color2020),
    called("createVR4410DepthNodeDescriptorRev2020", Tables::KV170Early::vr4410Depth2020),
    called("createVR4410AudioNodeDescriptorRev2020", Tables::KV170Early::vr4410Audio2020),
    // 32-49: the KV170 family, middle revisions
    called("createKV170ColorNodeDescriptorRev2020", Tables::KV170Late::kv170Color2020),
    called("createKV170DepthNodeDescriptorRev2020", Tables::KV170Late::kv170Depth2020),
    called("createKV170AudioNodeDescriptorRev2020", Tables::KV170Late::kv170Audio2020),
    called("createKV170ColorNodeDescriptorRev2015", Tables::KV170Late::kv170Color2015),
    called("createKV170DepthNodeDescriptorRev2015", Tables::KV170Late::kv170Depth2015),
    called("createKV170AudioNodeDescriptorRev2015", Tables::KV170Late::kv170Audio2015),
    called("createKV170ColorNodeDescriptorRev2022", Tables::KV170Late::kv170Color2022),
    called("createKV170DepthNodeDescriptorRev2022", Tables::KV170Late::kv170Depth2022),
    called("createKV170AudioNodeDescriptorRev2022", Tables::KV170Late::kv170Audio2022),
    called("createVR4410ColorNodeDescriptorRev2022", Tables::KV170Late::vr4410Color2022),
    called("createVR4410DepthNodeDescriptorRev2022", Tables::KV170Late::vr4410Depth2022),
    called("createVR4410AudioNodeDescriptorRev2022", Tables::KV170Late::vr4410Audio2022),
    called("createKV170ColorNodeDescriptorRev2100", Tables::KV170Late::kv170Color2100),
    called("createKV170DepthNodeDescriptorRev2100", Tables::KV170Late::kv170Depth2100),
    called("createKV170AudioNodeDescriptorRev2100", Tables::KV170Late::kv170Audio2100),
    called("createVR4410ColorNodeDescriptorRev2100", Tables::KV170Late::vr4410Color2100),
    called("createVR4410DepthNodeDescriptorRev2100", Tables::KV170Late::vr4410Depth2100),
    called("createVR4410AudioNodeDescriptorRev2100", Tables::KV170Late::vr4410Audio2100),
    // 50-64: the KV170 family, last revisions, and the KV176
    called("createKV170ColorNodeDescriptorRev2101", Tables::KV170Late::kv170Color2101),
    called("createKV170DepthNodeDescriptorRev2101", Tables::KV170Late::kv170Depth2101),
    called("createKV170AudioNodeDescriptorRev2101", Tables::KV170Late::kv170Audio2101),
    called("createVR4410ColorNodeDescriptorRev2101", Tables::KV170Late::vr4410Color2101),
    called("createVR4410DepthNodeDescriptorRev2101", Tables::KV170Late::vr4410Depth2101),
    called("createVR4410AudioNodeDescriptorRev2101", Tables::KV170Late::vr4410Audio2101),
    called("createKV170ColorNodeDescriptorRev2108", Tables::KV170Late::kv170Color2108),
    called("createKV170DepthNodeDescriptorRev2108", Tables::KV170Late::kv170Depth2108),
    called("createKV170AudioNodeDescriptorRev2108", Tables::KV170Late::kv170Audio2108),
    called("createVR4410ColorNodeDescriptorRev2108", Tables::KV170Late::vr4410Color2108),
    called("createVR4410DepthNodeDescriptorRev2108", Tables::KV170Late::vr4410Depth2108),
    called("createVR4410AudioNodeDescriptorRev2108", Tables::KV170Late::vr4410Audio2108),
    called("createImpKV176ColorNodeDescriptorRev2107", Tables::KV170Late::kv176Color2107),
    called("createImpKV176DepthNodeDescriptorRev2107", Tables::KV170Late::kv176Depth2107),
    called("createImpKV176AudioNodeDescriptorRev2107", Tables::KV170Late::kv176Audio2107),
    // 65-70: the KV175, revisions 1 and 2
    called("createKV175ColorNodeDescriptorRev1", Tables::KV175R1R3::color1),
    called("createKV175DepthNodeDescriptorRev1", Tables::KV175R1R3::depth1),
    called("createKV175AudioNodeDescriptorRev1", Tables::KV175R1R3::audio1),
    called("createKV175ColorNodeDescriptorRev2", Tables::KV175R1R3::color2),
    called("createKV175DepthNodeDescriptorRev2", Tables::KV175R1R3::depth2),
    called("createKV175AudioNodeDescriptorRev2", Tables::KV175R1R3::audio2),
    // 71-73: the KV175, revision 3
    called("createKV175ColorNodeDescriptorRev3", Tables::KV175R1R3::color3),
    called("createKV175DepthNodeDescriptorRev3", Tables::KV175R1R3::depth3),
    called("createKV175AudioNodeDescriptorRev3", Tables::KV175R1R3::audio3),
    // 74-85: the KV175, revisions 4 to 7
    called("createKV175ColorNodeDescriptorRev4", Tables::KV175R4R7::color4),
    called("createKV175DepthNodeDescriptorRev4", Tables::KV175R4R7::depth4),
    called("createKV175AudioNodeDescriptorRev4", Tables::KV175R4R7::audio4),
    called("createKV175ColorNodeDescriptorRev5", Tables::KV175R4R7::color5),
    called("createKV175DepthNodeDescriptorRev5", Tables::KV175R4R7::depth5),
    called("createKV175AudioNodeDescriptorRev5", Tables::KV175R4R7::audio5),
    called("createKV175ColorNodeDescriptorRev6", Tables::KV175R4R7::color6),
    called("createKV175DepthNodeDescriptorRev6", Tables::KV175R4R7::depth6),
    called("createKV175AudioNodeDescriptorRev6", Tables::KV175R4R7::audio6),
    called("createKV175ColorNodeDescriptorRev7", Tables::KV175R4R7::color7),
    called("createKV175DepthNodeDescriptorRev7", Tables::KV175R4R7::depth7),
    called("createKV175AudioNodeDescriptorRev7", Tables::KV175R4R7::audio7),
    // 86-88: the KV170B
    called("createKV170BColorNodeDescriptorRev3", Tables::KV170B::color3),
    called("createKV170BDepthNodeDescriptorRev3", Tables::KV170B::depth3),
    called("createKV170BAudioNodeDescriptorRev3", Tables::KV170B::audio3),
    // 89-92: the StereoLR
    called("createStereoLRColorNodeDescriptorRev0", Tables::StereoLR::color0),
    called("createStereoLRDepthNodeDescriptorRev0", Tables::StereoLR::depth0),
    called("createStereoLRColorNodeDescriptorRev101", Tables::StereoLR::color101),
    called("createStereoLRDepthNodeDescriptorRev101", Tables::StereoLR::depth101),
    // 93-96: placeholders
    called("createKV150UnsupportedNodeDescriptor", Tables::Placeholders::kv150),
    called("createKV140UnsupportedNodeDescriptor", Tables::Placeholders::kv140),
    called("createKV170UnsupportedNodeDescriptor", Tables::Placeholders::kv170),
    called("createVR4410UnsupportedNodeDescriptor", Tables::Placeholders::vr4410),
    // 97-108: the KV160
    called("createKV160ColorNodeDescriptorRev2000", Tables::KV160::color2000),
    called("createKV160DepthNodeDescriptorRev2000", Tables::KV160::depth2000),
    called("createKV160AudioNodeDescriptorRev2000", Tables::KV160::audio2000),
    called("createKV160ColorNodeDescriptorRev2006", Tables::KV160::color2006),
    called("createKV160DepthNodeDescriptorRev2006", Tables::KV160::depth2006),
    called("createKV160AudioNodeDescriptorRev2006", Tables::KV160::audio2006),
    called("createKV160ColorNodeDescriptorRev2100", Tables::KV160::color2100),
    called("createKV160DepthNodeDescriptorRev2100", Tables::KV160::depth2100),
    called("createKV160AudioNodeDescriptorRev2100", Tables::KV160::audio2100),
    called("createKV160ColorNodeDescriptorRev2200", Tables::KV160::color2200),
    called("createKV160DepthNodeDescriptorRev2200", Tables::KV160::depth2200),
    called("createKV160AudioNodeDescriptorRev2200", Tables::KV160::audio2200),
    // 109-112: the KV290 on FX2 boards and over USB
    called("createKV290DepthNodeDescriptorRev2", Tables::KV290::boardDepth2),
    called("createKV290DepthNodeDescriptorRev3", Tables::KV290::boardDepth3),
    called("createKV290DepthNodeDescriptorRev4", Tables::KV290::boardDepth4),
    called("createKV290DepthNodeDescriptorRev5", Tables::KV290::cameraDepth5),
    // 113-117: the KV290A
    called("createKV290ADepthNodeDescriptorRev5", Tables::KV290A::depth5),
    called("createKV290ADepthNodeDescriptorRev6", Tables::KV290A::depth6),
    called("createKV290ADepthNodeDescriptorRev1005", Tables::KV290A1005::depth1005),
    called("createKV290ADepthNodeDescriptorRev1006", Tables::KV290A1006::depth1006),
    called("createKV290ADepthNodeDescriptorRev1500", Tables::KV290A1500::depth1500),
    // 118-122: the KV290B and the KV295
    called("createKV290BDepthNodeDescriptorRev5", Tables::KV290BR5R6::depth5),
    called("createKV290BDepthNodeDescriptorRev6", Tables::KV290BR5R6::depth6),
    called("createKV290BDepthNodeDescriptorRev1005", Tables::KV290B1005::depth1005),
    called("createKV290BDepthNodeDescriptorRev1006", Tables::KV290B1006::depth1006),
    called("createKV295DepthNodeDescriptorRev5", Tables::KV295::depth5),
    // 123: the CDK board
    called("createZQCDKDepthNodeDescriptorRev0", Tables::CDKBoard::depth0),
    // 124: placeholder
    called("createKV290UnsupportedNodeDescriptor", Tables::Placeholders::kv290),
}};
// clang-format on

struct RowFacts
{
    std::string_view kind;
    const NodeIdentity* node;
};

constexpr RowFacts factsOf(const NodeRow& row)
{
    struct Facts
    {
        constexpr RowFacts operator()(const DepthRow* depth) const { return {"Depth", &depth->node}; }
        constexpr RowFacts operator()(const ColorRow* color) const { return {"Color", &color->node}; }
        constexpr RowFacts operator()(const AudioRow* audio) const { return {"Audio", &audio->node}; }
        constexpr RowFacts operator()(const UnsupportedRow* unsupported) const
        {
            return {"Unsupported", &unsupported->node};
        }
    };
    return std::visit(Facts{}, row);
}

// "create" + model + kind + "NodeDescriptor" + "Rev" + revision; a placeholder's name has no revision.
consteval bool nameFitsRow(std::string_view name, const NodeRow& row)
{
    const RowFacts facts = factsOf(row);
    if (!name.starts_with("create"))
        return false;
    if (facts.kind == "Unsupported")
        return name.ends_with("UnsupportedNodeDescriptor");
    constexpr std::string_view revisionMark = "NodeDescriptorRev";
    const std::size_t mark = name.rfind(revisionMark);
    if (mark == std::string_view::npos || !name.substr(0, mark).ends_with(facts.kind))
        return false;
    const std::string_view digits = name.substr(mark + revisionMark.size());
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0'))
        return false;
    uint64_t revision = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9')
            return false;
        revision = revision * 10 + static_cast<uint64_t>(digit - '0');
    }
    return revision == facts.node->revision;
}

consteval bool atMostOneDefault(const NodeRow& row)
{
    const auto* const* depth = std::get_if<const DepthRow*>(&row);
    if (!depth)
        return true;
    std::size_t defaults = 0;
    for (const DepthConfigurationRow& configuration : (*depth)->configurations.rows())
        defaults += configuration.isDefault ? 1 : 0;
    return defaults <= 1;
}

// What no two rows may share.
struct RowKey
{
    uint32_t vendorId = 0;
    uint32_t productId = 0;
    uint32_t revision = 0;
    uint32_t interface = 0;

    constexpr auto operator<=>(const RowKey&) const = default;
};

// Repeats are found in sorted copies, side by side: comparing every pair of positions runs past the
// compilers' step limits on compile-time evaluation.
consteval bool tableIsSound()
{
    std::array<std::string_view, table.size()> names{};
    std::array<RowKey, table.size()> keys{};
    std::size_t keyCount = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CallOrderEntry& entry = table[i];
        names[i] = entry.builder;
        if (!entry.row)
            continue;
        if (!nameFitsRow(entry.builder, *entry.row) || !atMostOneDefault(*entry.row))
            return false;
        const NodeIdentity& node = *factsOf(*entry.row).node;
        keys[keyCount++] = {node.vendorId, node.productId, node.revision, node.interface};
    }
    std::sort(names.begin(), names.end());
    std::sort(keys.begin(), keys.begin() + keyCount);
    return std::adjacent_find(names.begin(), names.end()) == names.end() &&
           std::adjacent_find(keys.begin(), keys.begin() + keyCount) == keys.begin() + keyCount;
}

static_assert(
        tableIsSound(),
        "a builder name repeats or does not fit its row, two rows share a key, or a row has two defaults");

} // namespace

std::span<const CallOrderEntry> callOrder()
{
    return table;
}

} // namespace Kestravion::Plugin
