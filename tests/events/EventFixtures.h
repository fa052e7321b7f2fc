// What the event suites share: a depth node of a standalone context, and handlers that count their calls
// and deletions.
#pragma once

#include <Kestravion/DepthNode.h>
#include <Kestravion/Exception.h>

#include "remote/NodeImpl.h"
#include "support/ExpectFailure.h"
#include "support/FakeObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace Kestravion::Test {

using SampleData = DepthNode::NewSampleReceivedData;
using SampleEvent = DepthNode::NewSampleReceivedEvent;

// The object a handler is bound to; what its member functions do is up to the test.
struct Listener
{
    std::function<void(const SampleData&)> onCall;
    std::atomic<int> calls{0};

    void onSample(DepthNode, SampleData data)
    {
        ++calls;
        if (onCall)
            onCall(data);
    }
    void onOtherSample(DepthNode, SampleData) { ++calls; }
};

// A handler that counts its deletion, so that a test sees each one deleted once and at the right moment.
class CountedHandler : public MethodHandler<DepthNode, SampleData, Listener>
{
public:
    CountedHandler(Listener* listener, std::atomic<int>* deletions, Method method = &Listener::onSample)
        : MethodHandler(listener, method)
        , m_deletions(deletions)
    {}
    ~CountedHandler() override { ++*m_deletions; }

private:
    std::atomic<int>* m_deletions;
};

// A process with its own standalone context and one depth node in it.
class StandaloneNode : public testing::Test
{
protected:
    StandaloneNode() { ContextImpl::setStandalone(context); }
    ~StandaloneNode() override
    {
        node.unset();
        context->decref();
    }

    SampleEvent& event() { return node.newSampleReceivedEvent(); }
    bool enabled() { return impl->isEventEnabled(SampleEvent::eventID, context); }

    TestContext* context = make<TestContext>();
    DepthNodeImpl* impl = make<Fake<DepthNodeImpl>>();
    DepthNode node = adopt<DepthNode>(impl);
    Listener listener;
    std::atomic<int> deletions{0};
};

} // namespace Kestravion::Test
