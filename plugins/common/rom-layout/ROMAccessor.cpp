// The raw ROM access of the tagged ROM stack through a depth node's readROM and writeROM.
#include "plugins/common/rom-layout/ROMAccessor.h"

#include "foundation/messages/Format.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/nodes/DepthNodeInterface.h"

namespace Kestravion::Plugin {

// Forwards reads and writes to the node's readROM and writeROM, each after checkRange has held the
// request against the region fixed here. Nothing is cached. The node is kept by reference, so it
// must outlive this object.
ROMAccessor::ROMAccessor(Core::DepthNodeInterface& node, uint32_t start, uint32_t end)
    : m_node(node)
    , m_start(start)
    , m_end(end)
{}

ROMAccessor::~ROMAccessor() = default;

void ROMAccessor::checkRange(uint32_t address, uint64_t length) const
{
    // The sum is taken in 64 bits, so 0xFFFFFFF0 + 0x20 cannot wrap to a low address. A zero
    // length at m_end passes.
    if (address < m_start || address + length > m_end) {
        throw ArgumentPluginException(
                Utils::Format("ROM access at %{:x} for % bytes lies outside the region") % address % length);
    }
}

std::vector<uint8_t> ROMAccessor::read(uint32_t address, uint32_t length)
{
    checkRange(address, length);
    std::vector<uint8_t> bytes(length, 0);
    m_node.readROM(address, bytes.data(), length);
    return bytes;
}

void ROMAccessor::write(uint32_t address, const std::vector<uint8_t>& bytes)
{
    checkRange(address, bytes.size());
    m_node.writeROM(address, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace Kestravion::Plugin
