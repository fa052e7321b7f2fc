// The one-byte read that the board memory formats are walked with: a transfer on the node, a span in tests.
#pragma once

#include "plugin-framework/PluginException.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace Kestravion::Plugin {

// Returns the byte at a register or throws a PluginException.
using RomByteReader = std::function<uint8_t(unsigned registerAddress)>;

// Reads from a memory image; a register past its end fails as an unanswered read would.
inline RomByteReader romByteReaderOf(std::span<const uint8_t> image)
{
    return [image](unsigned registerAddress) -> uint8_t {
        if (registerAddress >= image.size())
            throw IOPluginException("register " + std::to_string(registerAddress) + " is outside the memory");
        return image[registerAddress];
    };
}

} // namespace Kestravion::Plugin
