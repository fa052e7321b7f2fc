// Calc::ProcessorMakers: which data processor a node converts its frames with, one row per node kind.
#pragma once

#include "processing/DataProcessor.h"
#include "processing/ProcessorHost.h"

#include <memory>

namespace Kestravion::Core {
class DescriptorStore;
} // namespace Kestravion::Core

namespace Kestravion::Calc {

// The one place that names the concrete processors: node servers hold what it makes as a DataProcessor.
//
// Threads: any; the table is constant.
class ProcessorMakers
{
public:
    static constexpr int depthKind = 1;
    static constexpr int colorKind = 2;
    static constexpr int audioKind = 3;

    // A new processor of the node kind (1 depth, 2 colour, 3 audio) on host, which owns it and outlives it.
    // The depth processor reads the descriptor's depth flags and device capabilities (none without a
    // store). Null for any other kind.
    static std::unique_ptr<DataProcessor> make(int nodeKind, ProcessorHost& host,
                                               const Core::DescriptorStore* store);
};

} // namespace Kestravion::Calc
