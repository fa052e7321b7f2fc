// A connection's context notifying its client over the real transport: the acknowledgement ends the
// server's wait, a client that left or leaves ends it at once without an error, and the context marks its
// connection closed.
#include "core/context/ContextServer.h"
#include "foundation/counting/MakeCounted.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "ipc/TransportPeers.h"
#include "ipc/transport/Client.h"
#include "support/Eventually.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

Utils::ByteArray synchronousNotification()
{
    Utils::BinaryWriter writer;
    writer.write(613068074);
    writer.write(true);
    return writer.toByteArray();
}

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A client connected to the echo server, and the context of its server-side connection.
class ContextOverTransport : public testing::Test
{
protected:
    ContextOverTransport()
    {
        client->connect(2, "127.0.0.1");
        EXPECT_TRUE(eventually([&] { return server.sessionCount() == 1; }));
        context = Utils::makeCounted<Core::ContextServer>(connection());
        context->setRunning(true);
    }
    ~ContextOverTransport() override
    {
        if (context)
            context->dispose();
        client->disconnect();
    }

    IPC::SocketConnection& connection() { return *server.session(0).connection; }

    // A client that leaves is no error of the server's.
    void expectNoError()
    {
        for (const LogEntry& entry : log.entries())
            EXPECT_NE(entry.level, "ERROR:") << entry.text;
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    EchoServer server;
    Utils::SmartPtr<IPC::Client> client = Utils::makeCounted<IPC::Client>(server.port());
    Utils::SmartPtr<Core::ContextServer> context;
};

TEST_F(ContextOverTransport, AcknowledgementEndsTheWaitAndTheContextMarksItsConnectionClosed)
{
    std::thread eventLoop([&] {
        EXPECT_EQ(toBytes(client->receiveNotification()), toBytes(synchronousNotification()));
        client->acknowledgeNotification();
    });
    context->sendNotification(synchronousNotification());
    context->waitAcknowledgement();
    eventLoop.join();
    EXPECT_TRUE(context->isValid());
    EXPECT_FALSE(anyLineContains(log.warnings(), "no acknowledgement"));

    EXPECT_FALSE(connection().isClosed());
    context->dispose();
    context = {};
    EXPECT_TRUE(connection().isClosed());
}

TEST_F(ContextOverTransport, ClientThatLeftEndsTheWaitAndInvalidatesTheContext)
{
    client->disconnect();
    ASSERT_TRUE(eventually([&] { return !connection().isOpen(); }));
    context->sendNotification(synchronousNotification());
    context->waitAcknowledgement();
    EXPECT_FALSE(context->isValid());
    EXPECT_FALSE(anyLineContains(log.warnings(), "no acknowledgement"));
    expectNoError();
}

// The client has the notification and leaves instead of acknowledging it: the wait meets the connection's
// end, not a fault.
TEST_F(ContextOverTransport, ClientThatLeavesInsteadOfAcknowledgingEndsTheWaitWithoutAnError)
{
    context->sendNotification(synchronousNotification());
    ASSERT_TRUE(eventually([&] { return client->hasPendingNotification(); }));
    client->disconnect();
    context->waitAcknowledgement();
    EXPECT_FALSE(context->isValid());
    EXPECT_FALSE(anyLineContains(log.warnings(), "no acknowledgement"));
    expectNoError();
}

} // namespace
