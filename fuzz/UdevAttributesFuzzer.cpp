// Fuzz target: the udev enumerators' attribute readers over arbitrary bytes split at the first three zero
// bytes: the idVendor, idProduct and bcdDevice texts as libudev hands them over (ending at a zero byte), and
// the rest as the content of an interface-number file.
#include "plugins/common/udev/UdevAttributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

namespace Attributes = Kestravion::Plugin::UdevAttributes;

// A number read as decimal is written in the text with its leading zeros dropped.
void checkDecimal(std::string_view text, const std::optional<uint64_t>& value)
{
    if (!value)
        return;
    const std::size_t digits = text.find_first_of("0123456789");
    if (digits == std::string_view::npos)
        std::abort();
    const std::size_t significant = text.find_first_not_of('0', digits);
    const std::string written = std::to_string(*value);
    if (*value != 0 && text.compare(significant, written.size(), written) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string texts[3];
    std::size_t position = 0;
    for (std::string& text : texts) {
        const std::size_t end = std::min(bytes.find('\0', position), bytes.size());
        text = bytes.substr(position, end - position);
        position = std::min(end + 1, bytes.size());
    }
    const std::string_view file = bytes.substr(position);

    Kestravion::HardwareIDs ids{1, 2, 3, 4};
    Attributes::parseUsbIds(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), ids);
    if (ids.interface != 4)
        std::abort();
    const std::optional<uint32_t> revision = Attributes::parseDecimal(texts[2]);
    if (revision ? ids.revision != *revision : ids.revision != 3)
        std::abort();
    checkDecimal(texts[2], revision);
    const std::optional<uint8_t> bus = Attributes::parseByte(texts[0]);
    checkDecimal(texts[0], bus);

    const std::optional<int32_t> interface = Attributes::parseInterfaceNumber(file);
    if (interface && *interface < 0)
        std::abort();
    // Only the bytes a read of the file takes count.
    if (interface != Attributes::parseInterfaceNumber(file.substr(0, Attributes::interfaceNumberBytes)))
        std::abort();
    checkDecimal(file.substr(0, Attributes::interfaceNumberBytes), interface);
    return 0;
}
