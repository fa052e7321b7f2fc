// Failures on a sample's road and at a node's close, over test nodes: a dispatch that fails with its node
// selected gives the node's lock back, and every path that logs (a failing conversion, the generator thread's
// failed dispatch and delivery, a plug-in that cannot be released) gives its logger reference back.
#include "core/HandFedNodeServer.h"
#include "core/ScriptedNodeServer.h"
#include "core/SharedMemoryScope.h"
#include "core/context/ContextServer.h"
#include "core/context/NewSampleReceivedEventsGenerator.h"
#include "foundation/system/SharedMemoryFailure.h"
#include "support/Eventually.h"
#include "support/LoggingPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

// A test node whose context selection, dispatch or delivery fails while set, as the generator thread meets
// them; failures counts them.
class FailingNode : public ScriptedNodeServer
{
public:
    bool selectContext(Core::ContextServer* context) override
    {
        if (failingSelection) {
            ++failures;
            throw std::runtime_error("selection failed");
        }
        return ScriptedNodeServer::selectContext(context);
    }
    // Called by the dispatch with the node selected, its data-buffer lock held.
    void resetPendingSample() override
    {
        if (failingWhileSelected) {
            ++failures;
            throw std::runtime_error("failed while selected");
        }
        ScriptedNodeServer::resetPendingSample();
    }
    // The scripted node's own failing delivery, counted.
    void deliver(Core::ContextServer* context) override
    {
        if (failingDelivery)
            ++failures;
        ScriptedNodeServer::deliver(context);
    }

    std::atomic<bool> failingSelection{false};
    std::atomic<bool> failingWhileSelected{false};
    std::atomic<int> failures{0};
};

// A node whose plug-in cannot be released: its close logs that and goes on.
class UnreleasableNode : public HandFedNodeServer
{
public:
    UnreleasableNode()
        : HandFedNodeServer(3, "/dev/video-unreleasable", nullptr, 16)
    {}
    void releasePlugin() override { throw std::runtime_error("dispose failed"); }
    void deliver(Core::ContextServer*) override {}
    int configureDataBuffer(Core::ContextServer*) override { return 0; }
};

// A context of the process and the test node a case makes, registered on it and streaming for it. At the end
// the context goes first, then the node, and the shared memory its processor wrote into last.
class DispatchFailures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedMemory = std::make_unique<SharedMemoryScope>();
        context = std::make_unique<Core::ContextServer>();
    }

    void TearDown() override
    {
        context.reset();
        node = {};
        sharedMemory.reset();
    }

    void attach(ScriptedNodeServer& made)
    {
        context->registerNode(&made);
        made.setStreaming(context.get());
    }

public:
    // The paths that log, each on a node of its own.
    void dispatchAFailingConversion()
    {
        node = Utils::SmartPtr<ScriptedNodeServer>(new ScriptedNodeServer);
        node->processor().failure = [](Calc::RawFrame&) { throw std::runtime_error("conversion failed"); };
        attach(*node);
        ASSERT_TRUE(node->offer(1));
        context->dispatchSamples();
    }

    // The context's generator thread runs one pass into a node that fails at the point the failure sets;
    // its end joins the pass, logged line and all.
    void generatorPassThatFails(std::atomic<bool> FailingNode::*failure)
    {
        Utils::SmartPtr<FailingNode> failing(new FailingNode);
        attach(*failing);
        failing.get()->*failure = true;
        ASSERT_TRUE(failing->offer(1));
        {
            Core::NewSampleReceivedEventsGenerator generator(context.get());
            generator.start();
            ASSERT_TRUE(eventually([&] { return failing->failures > 0; }));
        }
        node = std::move(failing);
    }
    void generatorDispatchThatFails() { generatorPassThatFails(&FailingNode::failingSelection); }
    void generatorDeliveryThatFails() { generatorPassThatFails(&FailingNode::failingDelivery); }

    void nodeClosedWithAPlugInThatCannotBeReleased()
    {
        Utils::SmartPtr<UnreleasableNode> unreleasable(new UnreleasableNode);
        unreleasable->close();
    }

protected:
    std::unique_ptr<SharedMemoryScope> sharedMemory;
    std::unique_ptr<Core::ContextServer> context;
    Utils::SmartPtr<ScriptedNodeServer> node;
};

// A dispatch that fails while it has the node selected gives the node's data-buffer lock back: another
// thread selects the node afterwards instead of waiting on a lock the ended generator thread kept.
TEST_F(DispatchFailures, ADispatchThatFailsWithTheNodeSelectedGivesItsLockBack)
{
    // Started first, so it cannot be given the ended generator thread's id and with it the lock.
    std::promise<Utils::SmartPtr<ScriptedNodeServer>> go;
    std::promise<void> selected;
    std::future<void> answer = selected.get_future();
    std::thread selector([&go, &selected, target = context.get()] {
        Utils::SmartPtr<ScriptedNodeServer> failed = go.get_future().get();
        if (failed->selectContext(target))
            failed->selectContext(nullptr);
        selected.set_value();
    });
    generatorPassThatFails(&FailingNode::failingWhileSelected);
    go.set_value(node);
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the node's data-buffer lock was never given back";
        std::_Exit(1);
    }
    selector.join();
}

// A node whose every frame fails to convert tells it once while the cause stays the same, not a line a
// frame: for a segment without room, the system's error, whatever segment, bytes and offset each frame
// names (maps switched on and off move the failure from range to range); for any other failure, its text.
// Another cause is told, and so is the next failure after a frame converted.
TEST_F(DispatchFailures, AFailureOfTheSameCauseIsToldOnce)
{
    WarningLog log;
    node = Utils::SmartPtr<ScriptedNodeServer>(new ScriptedNodeServer);
    attach(*node);
    struct Frame
    {
        // Empty: the frame converts.
        std::string failure;
        // The system's error of a segment's failure; 0 for another failure.
        int error;
        bool told;
    };
    const std::string noRoom = "the shared-memory segment /KestravionSDK_7_0 has no room for ";
    const Frame frames[] = {
            {"conversion failed", 0, true},
            {"conversion failed", 0, false},
            {"another failure", 0, true},
            {noRoom + "4096 bytes at 0: No space left on device", ENOSPC, true},
            {noRoom + "8192 bytes at 4096: No space left on device", ENOSPC, false},
            {"the shared-memory segment /KestravionSDK_7_1 of 65536 bytes cannot be made: No space left on "
             "device",
             ENOSPC, false},
            {noRoom + "4096 bytes at 0: Too many open files", EMFILE, true},
            {noRoom + "4096 bytes at 0: No space left on device", ENOSPC, true},
            {"", 0, false},
            {noRoom + "4096 bytes at 0: No space left on device", ENOSPC, true},
    };
    const std::string failed = "NsrEventGenerator: processing a frame of node " +
                               std::to_string(node->getNodeNumber()) + " failed: ";
    int number = 0;
    for (const Frame& frame : frames) {
        ++number;
        if (frame.failure.empty())
            node->processor().failure = nullptr;
        else if (frame.error == 0)
            node->processor().failure = [text = frame.failure](Calc::RawFrame&) {
                throw std::runtime_error(text);
            };
        else
            node->processor().failure = [text = frame.failure, error = frame.error](Calc::RawFrame&) {
                throw Utils::SharedMemoryFailure(text, error);
            };
        const std::size_t before = log.entries().size();
        ASSERT_TRUE(node->offer(number));
        context->dispatchSamples();
        const std::vector<LogEntry> entries = log.entries();
        const bool told = entries.size() == before + 1 && entries.back().level == "ERROR:" &&
                          entries.back().text == failed + frame.failure;
        EXPECT_EQ(told, frame.told) << "frame " << number << "\n" << log.text();
        EXPECT_EQ(entries.size(), before + (frame.told ? 1 : 0)) << "frame " << number << "\n" << log.text();
    }
}

using Path = LoggingPath<DispatchFailures>;

class LoggerReferences : public DispatchFailures, public ::testing::WithParamInterface<Path>
{};

// Each path logs its line and gives the logger reference back, so the last release closes the log.
TEST_P(LoggerReferences, AreGivenBackByEveryLoggingPath)
{
    GetParam().check(*this);
}

// The logging paths of the dispatch, the generator thread and the node base; the processors' own are tested
// with the processors.
INSTANTIATE_TEST_SUITE_P(
        Paths, LoggerReferences,
        ::testing::Values(Path{"dispatchOfAFailingConversion", "processing a frame of node",
                               &DispatchFailures::dispatchAFailingConversion},
                          Path{"generatorDispatchThatFails",
                               "NsrEventGenerator: dispatch failed: selection failed",
                               &DispatchFailures::generatorDispatchThatFails},
                          Path{"generatorDeliveryThatFails", "NsrEventGenerator: delivery of node ",
                               &DispatchFailures::generatorDeliveryThatFails},
                          Path{"nodeClosedWithAPlugInThatCannotBeReleased",
                               "NodeServer: releasing the plug-in of "
                               "/dev/video-unreleasable failed: dispose failed",
                               &DispatchFailures::nodeClosedWithAPlugInThatCannotBeReleased}),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
