// The FourCC table lookups and the text form of a FourCC.
#include "plugin-framework/configurations/FourCC.h"

namespace Kestravion {
namespace Core {
namespace {

// Looks codes up in fourCCTable by a linear search that returns a pointer into the constant table,
// or null, which the callers turn into an empty description or name.
const FourCCTableEntry* findFourCC(uint32_t code)
{
    for (const FourCCTableEntry& entry : fourCCTable) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

} // namespace

FourCC createFourCC(FourCCs code)
{
    const FourCCTableEntry* entry = findFourCC(code);
    if (!entry)
        return FourCC{};
    return FourCC{entry->code, entry->flag, entry->bytesPerPixel};
}

std::string FourCCs_toString(FourCCs code)
{
    const FourCCTableEntry* entry = findFourCC(code);
    return entry ? std::string(entry->name) : std::string();
}

} // namespace Core

std::ostream& operator<<(std::ostream& stream, const FourCC& fourCC)
{
    // Flag and size come from the value itself, not the table, so an unlisted code with 4 bytes
    // prints "[ , 0, 4]".
    return stream << "[ " << Core::FourCCs_toString(static_cast<Core::FourCCs>(fourCC.code)) << ", "
                  << (fourCC.flag ? 1 : 0) << ", " << fourCC.bytesPerPixel << "]";
}

} // namespace Kestravion
