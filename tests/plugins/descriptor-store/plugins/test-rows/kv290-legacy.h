// Test rows of the legacy KV290 node: the older KV290 boards' product rows (USB 0x04B4:0x1003, revisions 2
// and 4) at revisions no product row uses, 902 and 904, keeping the real ids the node reads its ROM end from
// and the products' depth flags (0xB0DC0, 0xB0FC0), firmware names, ROM elements and lists; the RUNA board,
// whose tagged ROM reports RUNA illumination, at 906 with revision 4's.
#pragma once

#include "plugins/descriptor-store/DescriptorRows.h"
#include "plugins/descriptor-store/tables/kv290.h"

#include <cstdint>

namespace Kestravion::Test::TestRows::KV290Legacy {

inline constexpr uint32_t vendor = 0x04B4;
inline constexpr uint32_t product = 0x1003;
inline constexpr uint32_t revision2 = 902;
inline constexpr uint32_t revision4 = 904;
inline constexpr uint32_t revisionRuna = 906;

inline constexpr Plugin::DepthRow board2 =
        Plugin::withRevision(Plugin::Tables::KV290::boardDepth2, revision2);
inline constexpr Plugin::DepthRow board4 =
        Plugin::withRevision(Plugin::Tables::KV290::boardDepth4, revision4);
inline constexpr Plugin::DepthRow runaBoard =
        Plugin::withRevision(Plugin::Tables::KV290::boardDepth4, revisionRuna);

} // namespace Kestravion::Test::TestRows::KV290Legacy
