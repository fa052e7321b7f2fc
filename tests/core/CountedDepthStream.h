// A program's depth stream through the public API as the emulated suites of the core start it: the camera's
// first depth node once the context lists it, with its depth map on and its samples counted.
#pragma once

#include <Kestravion/Context.h>
#include <Kestravion/DepthNode.h>

#include "e2e/DepthStream.h"
#include "support/CallHandler.h"
#include "support/Eventually.h"

#include <atomic>
#include <stdexcept>

namespace Kestravion::Test {

// The first depth node of the context's cameras, waited for while the enumeration runs; unset when none came.
inline DepthNode listedDepthNode(Context& context)
{
    DepthNode depth;
    eventually([&] {
        try {
            depth = firstDepthNode(context);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    });
    return depth;
}

// Turns the depth map on, counts each sample into samples (which outlives the stream), registers the node
// and starts the context's nodes.
inline void streamCounted(Context& context, DepthNode& depth, std::atomic<int>& samples)
{
    depth.setEnableDepthMap(true);
    depth.newSampleReceivedEvent().connect(new CallHandler<DepthNode, DepthNode::NewSampleReceivedData>(
            [&samples](DepthNode, DepthNode::NewSampleReceivedData) { ++samples; }));
    context.registerNode(depth);
    context.startNodes();
}

} // namespace Kestravion::Test
