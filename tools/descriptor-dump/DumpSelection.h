// Which node and device descriptors the descriptor dump prints, as its command line chooses them.
#pragma once

#include "plugin-framework/descriptors/HardwareIDs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Kestravion::Tools {

// Options, each repeatable; with none, everything is printed, otherwise what any of them names:
//   --nodes LIST    call-order positions of node descriptors, e.g. "1-4,89-96,124"
//   --devices LIST  rows of the device table, 1 for the first
//   --ids VENDOR:PRODUCT[:REVISION[:INTERFACE]]  nodes and devices with these ids (vendor and product in
//                   hexadecimal, with or without "0x"; revision and interface in decimal)
//   --help
class DumpSelection
{
public:
    // Throws std::invalid_argument with a message that names the argument it refuses; positions above
    // nodeCount are refused.
    static DumpSelection parse(std::span<const char* const> arguments, std::size_t nodeCount);

    static const char* usage();

    bool helpAsked() const { return m_help; }
    bool node(std::size_t position, const HardwareIDs& ids) const;
    bool device(std::size_t row, const Core::DeviceHardwareIDs& ids) const;

private:
    struct Range
    {
        std::size_t first;
        std::size_t last;
    };

    struct IdsFilter
    {
        uint32_t vendorId;
        uint32_t productId;
        std::optional<uint32_t> revision;
        std::optional<uint32_t> interface;
    };

    static std::vector<Range> parseRanges(const std::string& text, std::size_t limit);
    static IdsFilter parseIds(const std::string& text);
    static bool inRanges(const std::vector<Range>& ranges, std::size_t value);

    bool m_everything = true;
    bool m_help = false;
    std::vector<Range> m_nodes;
    std::vector<Range> m_devices;
    std::vector<IdsFilter> m_ids;
};

} // namespace Kestravion::Tools
