// The raw ROM access of the tagged ROM stack through a depth node's readROM and writeROM.
#pragma once

#include "rom/sections/Accessor.h"

#include <cstdint>
#include <vector>

namespace Kestravion::Core {
class DepthNodeInterface;
} // namespace Kestravion::Core

namespace Kestravion::Plugin {

// Called by the thread that holds the ROM facade's mutex; the node's own failures pass unchanged. Only the
// region [start, end) the layout manages is reached: any other address or a length beyond it is an
// ArgumentPluginException before the node is asked, so no ROM size read from the camera can make it allocate
// more than the region.
class ROMAccessor : public ROM::Accessor
{
public:
    // The node is not owned: it owns the layout that owns this accessor.
    ROMAccessor(Core::DepthNodeInterface& node, uint32_t start, uint32_t end);
    ~ROMAccessor() override;

    std::vector<uint8_t> read(uint32_t address, uint32_t length) override;
    void write(uint32_t address, const std::vector<uint8_t>& bytes) override;

private:
    void checkRange(uint32_t address, uint64_t length) const;

    Core::DepthNodeInterface& m_node;
    uint32_t m_start;
    uint32_t m_end;
};

} // namespace Kestravion::Plugin
