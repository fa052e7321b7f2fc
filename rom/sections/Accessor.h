// The byte-level access to a camera ROM, through which the ROM stack reads and writes.
#pragma once

#include <cstdint>
#include <vector>

namespace Kestravion::ROM {

// Implemented by the depth node plug-ins over their node's ROM read and write. Addresses are absolute ROM
// addresses. read() returns exactly length bytes; failures are the plug-in exceptions of the node, which the
// ROM layers let pass. Called by the thread that holds the ROM facade's mutex.
class Accessor
{
public:
    virtual ~Accessor();

    virtual std::vector<uint8_t> read(uint32_t address, uint32_t length) = 0;
    virtual void write(uint32_t address, const std::vector<uint8_t>& bytes) = 0;
};

} // namespace Kestravion::ROM
