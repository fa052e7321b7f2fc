// The order in which the descriptor store calls its node-descriptor builders, by the builders' names.
#include "plugins/descriptor-store/CallOrder.h"

#include "plugins/descriptor-store/tables/kv150.h"
#include "plugins/descriptor-store/tables/kv175-r1-r3.h"
#include "plugins/descriptor-store/tables/placeholders.h"
#include "plugins/descriptor-store/tables/stereo-lr.h"

#include <array>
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
    absent("createKV170V1DepthNodeDescriptorRev131"),
    absent("createKV170V1ColorNodeDescriptorRev102"),
    absent("createKV170V1AudioNodeDescriptorRev102"),
    absent("createKV170ColorNodeDescriptorRev100"),
    absent("createKV170DepthNodeDescriptorRev100"),
    absent("createKV170ColorNodeDescriptorRev202"),
    absent("createKV170DepthNodeDescriptorRev202"),
    absent("createKV170ColorNodeDescriptorRev210"),
    absent("createKV170DepthNodeDescriptorRev210"),
    absent("createKV170ColorNodeDescriptorRev2011"),
    absent("createKV170DepthNodeDescriptorRev2011"),
    absent("createKV170AudioNodeDescriptorRev2011"),
    absent("createVR4410ColorNodeDescriptorRev2012"),
    absent("createVR4410DepthNodeDescriptorRev2012"),
    absent("createVR4410AudioNodeDescriptorRev2012"),
    absent("createKV170ColorNodeDescriptorRev2012"),
    absent("createKV170DepthNodeDescriptorRev2012"),
    absent("createKV170AudioNodeDescriptorRev2012"),
    absent("createVR4410ColorNodeDescriptorRev2014"),
    absent("createVR4410DepthNodeDescriptorRev2014"),
    absent("createVR4410AudioNodeDescriptorRev2014"),
    absent("createKV170ColorNodeDescriptorRev2014"),
    absent("createKV170DepthNodeDescriptorRev2014"),
    absent("createKV170AudioNodeDescriptorRev2014"),
    absent("createVR4410ColorNodeDescriptorRev2020"),
    absent("createVR4410DepthNodeDescriptorRev2020"),
    absent("createVR4410AudioNodeDescriptorRev2020"),
    // 32-49: the KV170 family, middle revisions
    absent("createKV170ColorNodeDescriptorRev2020"),
    absent("createKV170DepthNodeDescriptorRev2020"),
    absent("createKV170AudioNodeDescriptorRev2020"),
    absent("createKV170ColorNodeDescriptorRev2015"),
    absent("createKV170DepthNodeDescriptorRev2015"),
    absent("createKV170AudioNodeDescriptorRev2015"),
    absent("createKV170ColorNodeDescriptorRev2022"),
    absent("createKV170DepthNodeDescriptorRev2022"),
    absent("createKV170AudioNodeDescriptorRev2022"),
    absent("createVR4410ColorNodeDescriptorRev2022"),
    absent("createVR4410DepthNodeDescriptorRev2022"),
    absent("createVR4410AudioNodeDescriptorRev2022"),
    absent("createKV170ColorNodeDescriptorRev2100"),
    absent("createKV170DepthNodeDescriptorRev2100"),
    absent("createKV170AudioNodeDescriptorRev2100"),
    absent("createVR4410ColorNodeDescriptorRev2100"),
    absent("createVR4410DepthNodeDescriptorRev2100"),
    absent("createVR4410AudioNodeDescriptorRev2100"),
    // 50-64: the KV170 family, last revisions, and the KV176
    absent("createKV170ColorNodeDescriptorRev2101"),
    absent("createKV170DepthNodeDescriptorRev2101"),
    absent("createKV170AudioNodeDescriptorRev2101"),
    absent("createVR4410ColorNodeDescriptorRev2101"),
    absent("createVR4410DepthNodeDescriptorRev2101"),
    absent("createVR4410AudioNodeDescriptorRev2101"),
    absent("createKV170ColorNodeDescriptorRev2108"),
    absent("createKV170DepthNodeDescriptorRev2108"),
    absent("createKV170AudioNodeDescriptorRev2108"),
    absent("createVR4410ColorNodeDescriptorRev2108"),
    absent("createVR4410DepthNodeDescriptorRev2108"),
    absent("createVR4410AudioNodeDescriptorRev2108"),
    absent("createImpKV176ColorNodeDescriptorRev2107"),
    absent("createImpKV176DepthNodeDescriptorRev2107"),
    absent("createImpKV176AudioNodeDescriptorRev2107"),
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
    absent("createKV175ColorNodeDescriptorRev4"),
    absent("createKV175DepthNodeDescriptorRev4"),
    absent("createKV175AudioNodeDescriptorRev4"),
    absent("createKV175ColorNodeDescriptorRev5"),
    absent("createKV175DepthNodeDescriptorRev5"),
    absent("createKV175AudioNodeDescriptorRev5"),
    absent("createKV175ColorNodeDescriptorRev6"),
    absent("createKV175DepthNodeDescriptorRev6"),
    absent("createKV175AudioNodeDescriptorRev6"),
    absent("createKV175ColorNodeDescriptorRev7"),
    absent("createKV175DepthNodeDescriptorRev7"),
    absent("createKV175AudioNodeDescriptorRev7"),
    // 86-88: the KV170B
    absent("createKV170BColorNodeDescriptorRev3"),
    absent("createKV170BDepthNodeDescriptorRev3"),
    absent("createKV170BAudioNodeDescriptorRev3"),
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
    absent("createKV160ColorNodeDescriptorRev2000"),
    absent("createKV160DepthNodeDescriptorRev2000"),
    absent("createKV160AudioNodeDescriptorRev2000"),
    absent("createKV160ColorNodeDescriptorRev2006"),
    absent("createKV160DepthNodeDescriptorRev2006"),
    absent("createKV160AudioNodeDescriptorRev2006"),
    absent("createKV160ColorNodeDescriptorRev2100"),
    absent("createKV160DepthNodeDescriptorRev2100"),
    absent("createKV160AudioNodeDescriptorRev2100"),
    absent("createKV160ColorNodeDescriptorRev2200"),
    absent("createKV160DepthNodeDescriptorRev2200"),
    absent("createKV160AudioNodeDescriptorRev2200"),
    // 109-112: the KV290 on FX2 boards and over USB
    absent("createKV290DepthNodeDescriptorRev2"),
    absent("createKV290DepthNodeDescriptorRev3"),
    absent("createKV290DepthNodeDescriptorRev4"),
    absent("createKV290DepthNodeDescriptorRev5"),
    // 113-117: the KV290A
    absent("createKV290ADepthNodeDescriptorRev5"),
    absent("createKV290ADepthNodeDescriptorRev6"),
    absent("createKV290ADepthNodeDescriptorRev1005"),
    absent("createKV290ADepthNodeDescriptorRev1006"),
    absent("createKV290ADepthNodeDescriptorRev1500"),
    // 118-122: the KV290B and the KV295
    absent("createKV290BDepthNodeDescriptorRev5"),
    absent("createKV290BDepthNodeDescriptorRev6"),
    absent("createKV290BDepthNodeDescriptorRev1005"),
    absent("createKV290BDepthNodeDescriptorRev1006"),
    absent("createKV295DepthNodeDescriptorRev5"),
    // 123: the CDK board
    absent("createZQCDKDepthNodeDescriptorRev0"),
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

consteval bool sameKey(const NodeIdentity& first, const NodeIdentity& second)
{
    return first.vendorId == second.vendorId && first.productId == second.productId &&
           first.revision == second.revision && first.interface == second.interface;
}

consteval bool tableIsSound()
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CallOrderEntry& entry = table[i];
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (entry.builder == table[j].builder)
                return false;
            if (entry.row && table[j].row && sameKey(*factsOf(*entry.row).node, *factsOf(*table[j].row).node))
                return false;
        }
        if (entry.row && (!nameFitsRow(entry.builder, *entry.row) || !atMostOneDefault(*entry.row)))
            return false;
    }
    return true;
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
