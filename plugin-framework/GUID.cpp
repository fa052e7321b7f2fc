// The text form of GUIDs: the implementation registry's name, or the hexadecimal brace form.
#include "plugin-framework/GUID.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/ImplTypeRegistry.h"

namespace Kestravion {
namespace {

consteval bool registryGUIDsAreUnique()
{
    for (std::size_t i = 0; i < ImplTypeRegistry.size(); ++i) {
        for (std::size_t j = i + 1; j < ImplTypeRegistry.size(); ++j) {
            if (ImplTypeRegistry[i].guid == ImplTypeRegistry[j].guid)
                return false;
        }
    }
    return true;
}

static_assert(registryGUIDsAreUnique(), "two implementation registry rows share a GUID");

} // namespace

std::string GUID_toString(GUID guid)
{
    for (const ImplTypeRegistryEntry& entry : ImplTypeRegistry) {
        if (entry.guid == guid)
            return std::string(entry.name);
    }
    Utils::Format text("{%{:x},%{:x},%{:x},{%{:x},%{:x},%{:x},%{:x},%{:x},%{:x},%{:x},%{:x}}}");
    text % guid.Data1 % guid.Data2 % guid.Data3;
    // Bytes as numbers: Format writes the character types as characters.
    for (const uint8_t byte : guid.Data4)
        text % static_cast<unsigned int>(byte);
    return text;
}

} // namespace Kestravion
