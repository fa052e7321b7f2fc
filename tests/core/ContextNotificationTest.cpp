// The notifications of a connection's context: acknowledgement waits bounded by their deadline, late
// acknowledgements taken first, failed transfers, one waiter at a time, and raises to three contexts of
// which one never acknowledges.
#include "core/FakeConnection.h"
#include "core/context/ContextServer.h"
#include "events/EventRaise.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "support/ExpectFailure.h"
#include "support/FakeObjects.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace Kestravion::Test {
namespace {

using Peer = FakeConnection::Peer;

// The connection outlives its context, as the server's listener keeps it.
struct ConnectedContext
{
    // The initialiser builds the context over the connection member, so the connection has to be
    // constructed before it.
    explicit ConnectedContext(Peer peer = Peer::Acknowledging)
        : connection(peer)
        , context(Utils::makeCounted<Core::ContextServer>(connection))
    {
        // Set here so that a test can notify the context straight away, without starting it
        // itself.
        context->setRunning(true);
    }
    ~ConnectedContext() { context->dispose(); }

    // The order of these two members matters: the context is built over the connection, and since
    // members are destroyed in reverse, the context's reference goes while the connection still
    // exists.
    FakeConnection connection;
    Utils::SmartPtr<Core::ContextServer> context;
};

// Returns the same bytes on each call, so successive notifications in a test differ only in their
// order.
Utils::ByteArray synchronousNotification()
{
    Utils::BinaryWriter writer;
    writer.write(613068074);
    writer.write(true);
    return writer.toByteArray();
}

// The 500 ms of slack covers the time between setting the deadline and starting to wait. With a
// timeout of 5000 ms, 4800 ms left passes, while 4500 ms or less fails, as would a wait given only
// the remainder of an earlier one.
bool leftAboutFullDeadline(const FakeConnection::Wait& wait)
{
    return wait.left.count() > Core::ContextServer::acknowledgementTimeout - 500 &&
           wait.left.count() <= Core::ContextServer::acknowledgementTimeout;
}

int warningsContaining(const WarningLog& log, const std::string& text)
{
    int count = 0;
    // Each warning adds 0 or 1, however often the text occurs in it. The match is on a substring,
    // so a shorter text also counts the longer warnings that contain it.
    for (const std::string& warning : log.warnings())
        count += warning.find(text) != std::string::npos;
    return count;
}

// The wait counts are cumulative over the test: 1 after the missed deadline, 3 after the wait that
// also takes the late acknowledgement, 4 after the last.
TEST(ContextNotifications, AMissedDeadlineSkipsTheEventAndTheLateAcknowledgementIsTakenFirst)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    ConnectedContext silent(Peer::Silent);
    Core::ContextServer& context = *silent.context;

    context.sendNotification(synchronousNotification());
    context.waitAcknowledgement();
    // An assertion that stops the test, since the next lines index the first wait.
    ASSERT_EQ(silent.connection.waits().size(), 1u);
    EXPECT_EQ(silent.connection.waits()[0].channel, IPC::Connection::notificationChannel);
    EXPECT_TRUE(leftAboutFullDeadline(silent.connection.waits()[0]));
    EXPECT_EQ(warningsContaining(log, "no acknowledgement within 5000 ms"), 1);
    // Unlike a failed transfer, a missed deadline leaves the context usable.
    EXPECT_TRUE(context.isValid());

    // The first acknowledgement comes late, then the second's: the wait takes both, in order.
    silent.connection.acknowledgeLate();
    // Both acknowledgements are there before the second notification goes out, so its wait has no
    // need to run into the deadline.
    silent.connection.acknowledgeLate();
    context.sendNotification(synchronousNotification());
    context.waitAcknowledgement();
    // One wait from the missed deadline plus two now: the first receive takes the acknowledgement
    // still owed, the second takes this notification's own.
    EXPECT_EQ(silent.connection.waits().size(), 3u);
    EXPECT_EQ(warningsContaining(log, "no acknowledgement"), 1);

    // Nothing is owed any more: the next wait receives once.
    context.sendNotification(synchronousNotification());
    context.waitAcknowledgement();
    EXPECT_EQ(silent.connection.waits().size(), 4u);
    // The silent peer has not answered the third notification, so its single receive times out and
    // adds a second warning.
    EXPECT_EQ(warningsContaining(log, "no acknowledgement"), 2);
}

struct TransferFailure
{
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    bool inSend;
    // Throws the exception that the connection's send or receive is to fail with.
    std::function<void()> failure;
    const char* errorLine; // null: nothing logged
};

class ContextTransferFailures : public testing::TestWithParam<TransferFailure>
{};

TEST_P(ContextTransferFailures, InvalidateTheContextWithoutThrowing)
{
    const TransferFailure& failure = GetParam();
    WarningLog log;
    ConnectedContext connected;
    Core::ContextServer& context = *connected.context;
    (failure.inSend ? connected.connection.failSends(failure.failure)
                    : connected.connection.failReceives(failure.failure));

    // Both calls are made in each case: when the send fails, the wait that follows must neither
    // throw nor log an error of its own.
    EXPECT_NO_THROW(context.sendNotification(synchronousNotification()));
    EXPECT_NO_THROW(context.waitAcknowledgement());
    EXPECT_FALSE(context.isValid());
    std::vector<std::string> errors;
    for (const LogEntry& entry : log.entries()) {
        if (entry.level == "ERROR:")
            errors.push_back(entry.text);
    }
    // Compares the whole list, so a second error line fails the case as much as a missing one.
    EXPECT_EQ(errors,
              failure.errorLine ? std::vector<std::string>{failure.errorLine} : std::vector<std::string>{});

    // An invalid context no longer talks to its client.
    const std::size_t waits = connected.connection.waits().size();
    context.sendNotification(synchronousNotification());
    context.waitAcknowledgement();
    // Compared with the count taken just before, not with zero, because the failing exchange may
    // have recorded a wait itself.
    EXPECT_EQ(connected.connection.waits().size(), waits);
}

// The woken receive is the one case that invalidates the context without an error line.
INSTANTIATE_TEST_SUITE_P(
        All, ContextTransferFailures,
        testing::Values(TransferFailure{"SendBroken", true, [] { throw Utils::UIOException("peer gone"); },
                                        "I/O exception: peer gone"},
                        TransferFailure{"SendClosed", true,
                                        [] { throw Utils::UInvalidOperationException("closed"); },
                                        "invalid operation: closed"},
                        TransferFailure{"ReceiveBroken", false,
                                        [] { throw Utils::UIOException("peer gone"); },
                                        "I/O exception: peer gone"},
                        TransferFailure{"ReceiveWoken", false, [] { throw Utils::UNullMessageException(); },
                                        nullptr}),
        [](const auto& info) { return std::string(info.param.name); });

TEST(ContextNotifications, AContextWithoutConnectionHasNobodyToNotifyAndNoServerVersion)
{
    Utils::SmartPtr<Core::ContextServer> context = Utils::makeCounted<Core::ContextServer>();
    EXPECT_NO_THROW(context->sendNotification(synchronousNotification()));
    EXPECT_NO_THROW(context->waitAcknowledgement());
    // Having no connection is not a failed transfer, so the context stays valid.
    EXPECT_TRUE(context->isValid());
    expectFailure<InvalidOperationException>([&] { context->getServerVersion(); },
                                             "current context is a standalone context");
}

TEST(ContextNotifications, TwoRaisingThreadsNeverWaitOnOneChannelAtOnce)
{
    ConnectedContext connected;
    // Nothing joins the send and the wait into one step, so both threads may have sent before
    // either waits; the context itself has to keep the waits apart.
    auto raiser = [&] {
        for (int index = 0; index < 200; ++index) {
            connected.context->sendNotification(synchronousNotification());
            connected.context->waitAcknowledgement();
        }
    };
    std::thread first(raiser);
    std::thread second(raiser);
    first.join();
    second.join();
    EXPECT_EQ(connected.connection.mostWaitingAtOnce(), 1);
    // Two threads with 200 rounds each, one receive per round: with a peer that acknowledges, no
    // owed acknowledgement adds another.
    EXPECT_EQ(connected.connection.waits().size(), 400u);
}

TEST(ContextNotifications, TheContextOfAConnectionClosesItAndReportsTheServerVersion)
{
    // Declared outside the block so that it can still be asked after the context's only reference
    // has ended there, which is what closes it without an explicit dispose.
    FakeConnection connection;
    {
        Utils::SmartPtr<Core::ContextServer> context = Utils::makeCounted<Core::ContextServer>(connection);
        EXPECT_EQ(context->getServerVersion(), Version(1, 9, 0, 5));
    }
    EXPECT_TRUE(connection.isClosed());
}

// Device arrivals go to every registered context in turn, node removals to every context that enabled them
// on the device: the one that never acknowledges is waited on once per event and skipped, the others get
// each event.
TEST(ContextNotifications, ASilentContextIsWaitedOnOncePerEventAndTheOthersStillGetEachEvent)
{
    WarningLog log(WarningLog::ExceptionLines::Skipped);
    ConnectedContext first(Peer::Acknowledging);
    ConnectedContext silent(Peer::Silent);
    ConnectedContext third(Peer::Acknowledging);
    const std::array<ConnectedContext*, 3> contexts{&first, &silent, &third};
    const Device device = adopt<Device>(make<Fake<DeviceImpl>>());
    const Node node = adopt<Node>(make<Fake<DepthNodeImpl>>());
    auto* deviceObject = dynamic_cast<DeviceImpl*>(KVR::HandleAccess::instance(device));
    auto* nodeObject = dynamic_cast<NodeImpl*>(KVR::HandleAccess::instance(node));
    for (ConnectedContext* connected : contexts) {
        // The two events are enabled in different places: the arrival on the context itself, the
        // removal on the device for that context.
        connected->context->enableEvent(Context::DeviceAddedEvent::eventID, connected->context.get(), true);
        deviceObject->enableEvent(Device::NodeRemovedEvent::eventID, connected->context.get(), true);
    }

    // The arrival is raised to one context at a time, with the silent one in the middle, so the
    // third is reached only after that one's wait has ended.
    for (ConnectedContext* connected : contexts) {
        ContextImpl& sender = *connected->context;
        KVR::raiseEventTo<Context::DeviceAddedEvent>(sender, connected->context.get(),
                                                     KVR::recordOf<Context::DeviceAddedEvent>(deviceObject),
                                                     true);
    }
    KVR::raiseEvent<Device::NodeRemovedEvent>(*deviceObject,
                                              KVR::recordOf<Device::NodeRemovedEvent>(nodeObject), true);

    for (const ConnectedContext* connected : contexts) {
        EXPECT_EQ(connected->connection.sentChannels(),
                  std::vector<int>(2, IPC::Connection::notificationChannel));
        const auto waits = connected->connection.waits();
        // This holds for the silent context too: its second wait ends at the deadline while still
        // owed the first acknowledgement, so it receives once, not twice.
        ASSERT_EQ(waits.size(), 2u);
        // Each wait has its own deadline, so the time spent on the silent context is not taken
        // from the third.
        for (const auto& wait : waits)
            EXPECT_TRUE(leftAboutFullDeadline(wait)) << wait.left.count();
        EXPECT_TRUE(connected->context->isValid());
    }
    // Both warnings come from the silent context, one for the arrival and one for the removal.
    EXPECT_EQ(warningsContaining(log, "no acknowledgement within 5000 ms"), 2);
}

} // namespace
} // namespace Kestravion::Test
