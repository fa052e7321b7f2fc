// A fixture of the data processors' tests: the process's shared memory and two contexts of a test host.
#pragma once

#include "core/SharedMemoryScope.h"
#include "processing/FrameHost.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::Test {

// The test makes node, the host. At the end the host goes first (its processor with it), then the shared
// memory.
class HostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedMemory = std::make_unique<SharedMemoryScope>();
        first = std::make_unique<FrameContext>();
        second = std::make_unique<FrameContext>();
    }

    void TearDown() override
    {
        node.reset();
        first.reset();
        second.reset();
        sharedMemory.reset();
    }

    std::unique_ptr<SharedMemoryScope> sharedMemory;
    std::unique_ptr<FrameContext> first;
    std::unique_ptr<FrameContext> second;
    std::unique_ptr<FrameHost> node;
};

} // namespace Kestravion::Test
