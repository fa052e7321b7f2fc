// A data processor of the tests that tells the segment id of its pool, so that a test maps the pool buffers
// before the processor first writes them.
#pragma once

#include <cstdint>

namespace Kestravion::Test {

template <class Processor>
class ObservedProcessor : public Processor
{
public:
    using Processor::Processor;
    std::uint64_t poolId() const { return this->sharedMemoryId(); }
};

} // namespace Kestravion::Test
