// Writes node and device descriptors in the canonical line form that the descriptor tables' expected files
// hold.
#pragma once

#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/NodeDescriptor.h"

#include <ostream>
#include <string>
#include <unordered_map>

namespace Kestravion::Tools {

// One line per field, list entry, configuration and command, nested by two spaces: every field of the
// record, an absent list ("absent") apart from an empty one ("0" entries), floats exact (shortest decimal,
// then the hexadecimal form in parentheses), maps in ascending key order. A configuration or command object
// written once is written again only as a reference to where it stood first ("= configuration 6", or
// "= node 2 configuration 6" for an object of an earlier descriptor), so object sharing shows.
//
// One writer remembers the objects of every descriptor it has written; not synchronised.
class DescriptorWriter
{
public:
    // Writes the lines of descriptor (without a header line), naming its places "<node> <place>" for the
    // descriptors written after it.
    void writeNode(std::ostream& out, const std::string& node, const Core::NodeDescriptor& descriptor);

    // One line: "device <row> vendor ... revisionGranularity <n>".
    static void writeDevice(std::ostream& out, int row, const Core::DeviceDescriptor& descriptor);

private:
    class NodeWriter;

    // The objects written so far and where each was written first: its node and its place in that node.
    struct Place
    {
        std::string node;
        std::string place;
    };
    std::unordered_map<const void*, Place> m_written;
};

} // namespace Kestravion::Tools
