// The order in which the descriptor store calls its node-descriptor builders, by the builders' names.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"

#include <optional>
#include <span>
#include <string_view>

namespace Kestravion::Plugin {

// One call of getNodeDescriptors: the builder's name and the row it builds, or no row while the table of
// that builder has not landed; such a position is skipped, so the store returns the descriptors it has in
// their relative order.
struct CallOrderEntry
{
    std::string_view builder;
    std::optional<NodeRow> row;
};

// The 124 positions, position 1 first. Checked when compiled: names unique, each row of the kind and
// revision its builder's name gives, no two rows with one key, at most one default configuration a row.
// Read-only: any thread.
std::span<const CallOrderEntry> callOrder();

} // namespace Kestravion::Plugin
