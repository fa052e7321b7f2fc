// Which node and device descriptors the descriptor dump prints, as its command line chooses them.
#include "tools/descriptor-dump/DumpSelection.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace Kestravion::Tools {
namespace {

// The whole of text as a number of that base, or an exception naming what.
template <typename Number>
Number parseNumber(std::string_view text, int base, const std::string& what)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("not a number in " + what);
    return value;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(
                text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

const char* DumpSelection::usage()
{
    return "usage: descriptor-dump [--nodes LIST] [--devices LIST] [--ids "
           "VENDOR:PRODUCT[:REVISION[:INTERFACE]]]\n"
           "  Prints the descriptors of the descriptor store plug-in in canonical form: all of them, or "
           "those\n"
           "  that any option names. LIST: call-order positions or device-table rows, e.g. 1-4,89-96,124.\n"
           "  VENDOR and PRODUCT in hexadecimal, REVISION and INTERFACE in decimal.\n";
}

DumpSelection DumpSelection::parse(std::span<const char* const> arguments, std::size_t nodeCount)
{
    DumpSelection selection;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string option = arguments[i];
        if (option == "--help") {
            selection.m_help = true;
            continue;
        }
        if (option != "--nodes" && option != "--devices" && option != "--ids")
            throw std::invalid_argument("unknown option \"" + option + "\"");
        if (i + 1 == arguments.size())
            throw std::invalid_argument(option + " needs a value");
        const std::string value = arguments[++i];
        selection.m_everything = false;
        if (option == "--nodes") {
            for (const Range& range : parseRanges(value, nodeCount))
                selection.m_nodes.push_back(range);
        } else if (option == "--devices") {
            for (const Range& range : parseRanges(value, std::numeric_limits<std::size_t>::max()))
                selection.m_devices.push_back(range);
        } else {
            selection.m_ids.push_back(parseIds(value));
        }
    }
    return selection;
}

std::vector<DumpSelection::Range> DumpSelection::parseRanges(const std::string& text, std::size_t limit)
{
    std::vector<Range> ranges;
    const std::string what = "\"" + text + "\"";
    for (const std::string_view part : split(text, ',')) {
        const std::size_t dash = part.find('-');
        const auto first = parseNumber<std::size_t>(part.substr(0, dash), 10, what);
        const auto last = dash == std::string_view::npos
                                  ? first
                                  : parseNumber<std::size_t>(part.substr(dash + 1), 10, what);
        if (first < 1 || last < first || last > limit)
            throw std::invalid_argument("a range out of order or outside 1 to " + std::to_string(limit) +
                                        " in " + what);
        ranges.push_back({first, last});
    }
    return ranges;
}

DumpSelection::IdsFilter DumpSelection::parseIds(const std::string& text)
{
    const std::string what = "\"" + text + "\"";
    const std::vector<std::string_view> parts = split(text, ':');
    if (parts.size() < 2 || parts.size() > 4)
        throw std::invalid_argument("ids are VENDOR:PRODUCT[:REVISION[:INTERFACE]], not " + what);
    const auto hexadecimal = [&what](std::string_view part) {
        if (part.starts_with("0x") || part.starts_with("0X"))
            part.remove_prefix(2);
        return parseNumber<uint32_t>(part, 16, what);
    };
    IdsFilter filter{hexadecimal(parts[0]), hexadecimal(parts[1]), std::nullopt, std::nullopt};
    if (parts.size() > 2)
        filter.revision = parseNumber<uint32_t>(parts[2], 10, what);
    if (parts.size() > 3)
        filter.interface = parseNumber<uint32_t>(parts[3], 10, what);
    return filter;
}

bool DumpSelection::inRanges(const std::vector<Range>& ranges, std::size_t value)
{
    for (const Range& range : ranges) {
        if (value >= range.first && value <= range.last)
            return true;
    }
    return false;
}

bool DumpSelection::node(std::size_t position, const HardwareIDs& ids) const
{
    if (m_everything || inRanges(m_nodes, position))
        return true;
    for (const IdsFilter& filter : m_ids) {
        if (filter.vendorId == ids.vendorId && filter.productId == ids.productId &&
            (!filter.revision || *filter.revision == ids.revision) &&
            (!filter.interface || *filter.interface == ids.interface))
            return true;
    }
    return false;
}

bool DumpSelection::device(std::size_t row, const Core::DeviceHardwareIDs& ids) const
{
    if (m_everything || inRanges(m_devices, row))
        return true;
    for (const IdsFilter& filter : m_ids) {
        if (filter.vendorId == ids.vendorId && filter.productId == ids.productId &&
            (!filter.revision || *filter.revision == ids.revision))
            return true;
    }
    return false;
}

} // namespace Kestravion::Tools
