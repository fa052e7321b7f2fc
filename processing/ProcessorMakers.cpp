// Calc::ProcessorMakers: the table of data processor makers, one row per node kind.
#include "processing/ProcessorMakers.h"

#include "plugin-framework/descriptors/DescriptorStore.h"
#include "processing/DepthNodeDataProcessor.h"
#include "processing/GenericAudioNodeDataProcessor.h"
#include "processing/GenericColorNodeDataProcessor.h"

#include <array>

namespace Kestravion::Calc {

namespace {

using Maker = std::unique_ptr<DataProcessor> (*)(ProcessorHost& host, const Core::DescriptorStore* store);

// Accepts a null store: both values then fall back to 0. The processor is handed the two values
// read here, not the store itself.
std::unique_ptr<DataProcessor> makeDepth(ProcessorHost& host, const Core::DescriptorStore* store)
{
    return std::make_unique<DepthNodeDataProcessor>(host, store ? store->getDepthFlags() : 0,
                                                    store ? store->getDeviceCapabilities() : 0);
}

// The store goes unused, but the parameter must stay for the signature to match Maker and fit the
// table.
std::unique_ptr<DataProcessor> makeColor(ProcessorHost& host, const Core::DescriptorStore*)
{
    return std::make_unique<GenericColorNodeDataProcessor>(host);
}

std::unique_ptr<DataProcessor> makeAudio(ProcessorHost& host, const Core::DescriptorStore*)
{
    return std::make_unique<GenericAudioNodeDataProcessor>(host);
}

// In kind order: depth, colour, audio.
constexpr std::array<Maker, 3> makers = {&makeDepth, &makeColor, &makeAudio};

} // namespace

std::unique_ptr<DataProcessor> ProcessorMakers::make(int nodeKind, ProcessorHost& host,
                                                     const Core::DescriptorStore* store)
{
    // Must precede the lookup, which does no bounds check: kind 0 would wrap to a huge index and
    // kind 4 would read row 3, past the end.
    if (nodeKind < depthKind || nodeKind > audioKind)
        return nullptr;
    // Kinds must stay consecutive and in row order: colour, 2 - 1 = 1, picks makeColor.
    return makers[static_cast<std::size_t>(nodeKind - depthKind)](host, store);
}

} // namespace Kestravion::Calc
