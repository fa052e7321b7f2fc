// A fixture of the data processors' tests: the process's shared memory and two contexts around a test node.
#pragma once

#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "foundation/SmartPtr.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::Test {

// The test makes node. At the end the contexts go first, then the node, and the shared memory last.
template <class Node>
class TwoContextFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedMemory = std::make_unique<SharedMemoryScope>();
        first = std::make_unique<Core::ContextServer>();
        second = std::make_unique<Core::ContextServer>();
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        node = {};
        sharedMemory.reset();
    }

    std::unique_ptr<SharedMemoryScope> sharedMemory;
    std::unique_ptr<Core::ContextServer> first;
    std::unique_ptr<Core::ContextServer> second;
    Utils::SmartPtr<Node> node;
};

} // namespace Kestravion::Test
