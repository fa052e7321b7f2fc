// Kestravion::PropertyTable: the property table of each public class, registered by its type().
#pragma once

#include "types/PropertyRow.h"

#include <tuple>

namespace Kestravion {

// A class with properties specializes this with its rows in registration order, one row a property:
//
//     template <>
//     struct PropertyTable<DepthNode>
//     {
//         static constexpr auto rows = std::tuple{
//                 readOnly("prvNumber", &DepthNode::getPrvNumber),
//                 readWrite("enableVertices", &DepthNode::getEnableVertices, &DepthNode::setEnableVertices,
//                           &DepthNode::enableVerticesIsReadOnly),
//                 readOnly("serialNumber", &Node::getSerialNumber),
//         };
//     };
//
// A class without a specialization has no properties. The public classes' specializations are in
// NodePropertyTables.h, ContextPropertyTables.h and SampleDataPropertyTables.h.
template <typename Handle>
struct PropertyTable
{
    static constexpr std::tuple<> rows{};
};

} // namespace Kestravion
