// The UVC commands of a descriptor's lists as plain values, and what sending them does to the cached strobe
// registers of the KV17x cameras' controller, for the tables' tests.
#pragma once

#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Kestravion::Core::TableTest {

struct Command
{
    int prefix;
    uint32_t address;
    uint32_t value;
    friend bool operator==(const Command&, const Command&) = default;
};

using Commands = std::vector<Command>;

// A list's commands in order; none for an absent list. Every command must be a UVC command.
inline Commands contents(const DescriptorStore::CommandList* list)
{
    Commands result;
    if (!list)
        return result;
    for (const auto& command : *list) {
        const auto& uvc = dynamic_cast<const IO::UVCCommandRequest&>(*command);
        result.push_back({uvc.prefix, uvc.address, uvc.value});
    }
    return result;
}

// Prefix 4 sets bits of a register's cached word, 5 clears them, and each new word is written to the
// register; every write is recorded in order. A word never touched starts from what words holds, else 0.
struct StrobeFold
{
    std::map<uint32_t, uint32_t> words;
    std::map<uint32_t, std::vector<uint32_t>> writes;

    void send(const Commands& commands)
    {
        for (const Command& command : commands) {
            if (command.prefix != 4 && command.prefix != 5)
                continue;
            uint32_t& word = words[command.address];
            word = command.prefix == 4 ? word | (command.value & 0xFFFF) : word & ~(command.value & 0xFFFF);
            writes[command.address].push_back(word);
        }
    }
};

} // namespace Kestravion::Core::TableTest
