// Tests of reply statuses: every exception class crosses the connection and comes back as itself, and a
// status the method does not know is a failure, never results.
#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "remote/ReplyStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <typeinfo>

namespace KVR {
namespace {

using namespace Kestravion;

// The exception is kept as a function that throws it, because storing it by value as the base
// class would slice off its real type.
struct WireCase
{
    std::function<void()> raise; // throws what the factory made
    ReplyStatus status;
    // Written out as a literal beside the enumerator, so that changing the enumerator's value
    // fails the test instead of silently changing the protocol.
    std::int32_t code; // as the protocol fixes it
};

// The argument case must keep the name "n", which roundTrip expects. VersionRefused is the row
// whose status is not named after its exception class: it carries an InitializationException.
const WireCase wireCases[] = {
        {[] { throw PArgumentException::create("n", "m"); }, ReplyStatus::ArgumentException, 203262065},
        {[] { throw PInvalidOperationException::create("m"); }, ReplyStatus::InvalidOperationException,
         312034251},
        {[] { throw PStreamingException::create("m"); }, ReplyStatus::StreamingException, 500848145},
        {[] { throw PConfigurationException::create("m"); }, ReplyStatus::ConfigurationException, 565116241},
        {[] { throw PUnauthorizedAccessException::create("m"); }, ReplyStatus::UnauthorizedAccessException,
         875547124},
        {[] { throw PTransportException::create("m"); }, ReplyStatus::TransportException, 962867341},
        {[] { throw PNotSupportedException::create("m"); }, ReplyStatus::NotSupportedException, 1303010762},
        {[] { throw PIOException::create("m"); }, ReplyStatus::IOException, 1452104528},
        {[] { throw PTimeoutException::create(); }, ReplyStatus::TimeoutException, 1560819196},
        {[] { throw PInitializationException::create("Version mismatch between client and server"); },
         ReplyStatus::VersionRefused, 591597896},
};

// Returns the bytes of whatever the callback writes. A reader made from them gets a pointer and a
// size, so callers keep the result in a local variable that outlives the reader.
Utils::ByteArray bytesOf(const std::function<void(Utils::BinaryWriter&)>& write)
{
    Utils::BinaryWriter writer;
    write(writer);
    return writer.toByteArray();
}

void roundTrip(const WireCase& wire, const Exception& sent)
{
    // Many classes go through this function, so each failure message names the one in hand.
    SCOPED_TRACE(typeid(sent).name());
    ASSERT_EQ(static_cast<std::int32_t>(wire.status), wire.code);
    const Utils::ByteArray reply = bytesOf([&](Utils::BinaryWriter& writer) {
        // Inside the lambda a failed assertion returns from the lambda only, so the reply then
        // stays without the trailing value and the checks below fail as well.
        ASSERT_TRUE(writeException(writer, sent));
        writer.write(12345); // results that must not be read
    });
    Utils::BinaryReader reader(reply.data(), reply.size());
    try {
        // Only the status of this case is listed as known, so a reply that came back as another
        // class could not pass unnoticed.
        readReplyStatus(reader, {wire.status});
        ADD_FAILURE() << "the failure was read as success";
    } catch (const Exception& received) {
        // typeid of a reference to a polymorphic object gives its dynamic type, so an exception
        // rebuilt as a mere base class fails here.
        EXPECT_EQ(typeid(received), typeid(sent));
        // The message crosses as finished text. For the argument case it is already 'argument "n":
        // m', and the receiving side must not put the prefix in front a second time.
        EXPECT_EQ(received.getMessage(), sent.getMessage());
        if (const auto* argument = dynamic_cast<const ArgumentException*>(&received)) {
            EXPECT_EQ(argument->getParameterName(), "n");
        }
    }
    // The value after the exception is still next, which shows that reading the failure consumed
    // exactly its own fields.
    EXPECT_EQ(reader.readInt(), 12345);
}

TEST(ReplyStatusTest, EveryExceptionClassRoundTrips)
{
    for (const WireCase& wire : wireCases) {
        try {
            wire.raise();
            ADD_FAILURE() << "the factory threw nothing";
        } catch (const Exception& sent) {
            // Called inside the handler because sent refers to the exception in flight, which
            // lives until the handler ends.
            roundTrip(wire, sent);
        }
    }
}

TEST(ReplyStatusTest, TheFieldsFollowTheStatusInWireOrder)
{
    const Utils::ByteArray reply = bytesOf([](Utils::BinaryWriter& writer) {
        writeException(writer, PArgumentException::create("n", "m"));
    });
    Utils::BinaryReader reader(reply.data(), reply.size());
    // The order is status, parameter name, message. The message holds the complete text with the
    // name worked in, not the bare "m" given to the factory.
    EXPECT_EQ(reader.readInt(), 203262065);
    EXPECT_EQ(reader.readString(), "n");
    EXPECT_EQ(reader.readString(), "argument \"n\": m");
    EXPECT_EQ(reader.position(), reader.size());
}

TEST(ReplyStatusTest, AnExceptionOutsideThePublicClassesIsNotWritten)
{
    Utils::BinaryWriter writer;
    // A plain Exception has no status of its own. The false result comes with an empty writer, so
    // not even a status has been put into the reply.
    EXPECT_FALSE(writeException(writer, Exception()));
    EXPECT_EQ(writer.toByteArray().size(), 0);
}

TEST(ReplyStatusTest, SuccessLeavesTheReaderAtTheResults)
{
    const Utils::ByteArray reply = bytesOf([](Utils::BinaryWriter& writer) {
        // -1 is the status of success. It is accepted with an empty list of known failures, and
        // the 7 after it is the first result.
        writer.write(-1);
        writer.write(7);
    });
    Utils::BinaryReader reader(reply.data(), reply.size());
    readReplyStatus(reader, {});
    EXPECT_EQ(reader.readInt(), 7);
}

TEST(ReplyStatusTest, OutOfMemoryIsStdBadAllocWithNothingRead)
{
    // This status needs no entry in the method's list and has no fields after it. The position of
    // 4 below is the size of the status alone.
    const Utils::ByteArray reply = bytesOf([](Utils::BinaryWriter& writer) { writer.write(503828923); });
    Utils::BinaryReader reader(reply.data(), reply.size());
    EXPECT_THROW(readReplyStatus(reader, {}), std::bad_alloc);
    EXPECT_EQ(reader.position(), 4);
}

// Statuses that the method does not list, whatever they are, fail as a transport error naming them.
TEST(ReplyStatusTest, AStatusTheMethodDoesNotListIsATransportFailure)
{
    // 565116241 and 591597896 are real statuses, ConfigurationException and VersionRefused, but
    // the call below does not list them. The rest match no row of the table; 0 in particular does
    // not mean success.
    for (const std::int32_t status : {565116241, 0, 1, 42, -2, 591597896}) {
        const Utils::ByteArray reply = bytesOf([&](Utils::BinaryWriter& writer) {
            writer.write(status);
            writer.write(std::string("m"));
        });
        Utils::BinaryReader reader(reply.data(), reply.size());
        try {
            readReplyStatus(reader, {ReplyStatus::ArgumentException, ReplyStatus::IOException});
            ADD_FAILURE() << "status " << status << " was read as success";
        } catch (const TransportException& failure) {
            // The text is built from the number, not from the "m" in the reply, because the layout
            // after an unlisted status cannot be relied on.
            EXPECT_EQ(failure.getMessage(), "unexpected reply status " + std::to_string(status));
        }
    }
}

TEST(ReplyStatusTest, TransportFailuresAreAlwaysKnown)
{
    const Utils::ByteArray reply = bytesOf([](Utils::BinaryWriter& writer) {
        writer.write(962867341);
        writer.write(std::string("server side transport failure"));
    });
    Utils::BinaryReader reader(reply.data(), reply.size());
    try {
        // The list is empty, yet the status is recognised: the message is the one the reply
        // carries, not "unexpected reply status 962867341".
        readReplyStatus(reader, {});
        ADD_FAILURE() << "read as success";
    } catch (const TransportException& failure) {
        EXPECT_EQ(failure.getMessage(), "server side transport failure");
    }
}

TEST(ReplyStatusTest, AFailureWhoseFieldsAreCutShortLeavesTheReadersFailure)
{
    const Utils::ByteArray reply = bytesOf([](Utils::BinaryWriter& writer) {
        // The status is listed, so its fields are read: the name "n" is there, but the message is
        // missing. The reader's own exception must come through, not an ArgumentException with
        // half its fields.
        writer.write(203262065);
        writer.write(std::string("n"));
    });
    Utils::BinaryReader reader(reply.data(), reply.size());
    try {
        readReplyStatus(reader, {ReplyStatus::ArgumentException});
        ADD_FAILURE() << "read as success";
    } catch (const Utils::UIOException& failure) {
        EXPECT_STREQ(failure.what(), "unexpected end of stream");
    }
}

} // namespace
} // namespace KVR
