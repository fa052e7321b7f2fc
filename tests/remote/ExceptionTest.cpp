// Tests of the public exception family: shared private data, the factories and their WARNING lines, and
// reading an exception back from a reply.
#include <Kestravion/Exception.h>
#include <Kestravion/ExceptionFactory.h>

#include "foundation/messages/UException.h"
#include "foundation/messages/ZQLogger.h"
#include "foundation/serialisation/BinaryReader.h"
#include "foundation/serialisation/BinaryWriter.h"
#include "remote/ExceptionFactoryPrivate.h"
#include "support/ScratchDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Kestravion {
namespace {

using Test::ScratchDirectory;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(ExceptionTest, DefaultExceptionsAreEmpty)
{
    const Exception plain;
    EXPECT_STREQ(plain.what(), "");
    EXPECT_EQ(plain.getMessage(), "");
    const ArgumentException argument;
    EXPECT_EQ(argument.getParameterName(), "");
    EXPECT_STREQ(argument.what(), "");
}

TEST(ExceptionTest, CopiesShareTheirText)
{
    ArgumentException first;
    first.setMessage("first");
    ArgumentException copied(first);
    ArgumentException assigned;
    assigned = first;

    copied.setMessage("changed");
    EXPECT_STREQ(first.what(), "changed");
    assigned.setParameterName("name");
    EXPECT_EQ(first.getParameterName(), "name");
    EXPECT_EQ(copied.getParameterName(), "name");
}

TEST(ExceptionTest, SelfAssignmentKeepsTheMessage)
{
    IOException exception;
    exception.setMessage("still here");
    IOException& alias = exception;
    exception = alias;
    EXPECT_STREQ(exception.what(), "still here");
}

TEST(ExceptionTest, ThrownCopiesShareTheirText)
{
    TimeoutException original;
    original.setMessage("before");
    try {
        throw original;
    } catch (Exception& caught) {
        caught.setMessage("after");
    }
    EXPECT_STREQ(original.what(), "after");
}

TEST(ExceptionTest, ReadsItsFieldsFromAReply)
{
    Utils::BinaryWriter writer;
    writer.write(std::string("n"));
    writer.write(std::string("m"));
    const Utils::ByteArray bytes = writer.toByteArray();

    Utils::BinaryReader argumentReader(bytes.data(), bytes.size());
    const ArgumentException argument(argumentReader);
    EXPECT_EQ(argument.getParameterName(), "n");
    EXPECT_EQ(argument.getMessage(), "m");

    Utils::BinaryReader streamingReader(bytes.data(), bytes.size());
    const StreamingException streaming(streamingReader);
    EXPECT_EQ(streaming.getMessage(), "n");
}

TEST(ExceptionTest, AShortReplyLeavesTheReadersFailure)
{
    Utils::BinaryWriter writer;
    writer.write(std::string("only the parameter name"));
    const Utils::ByteArray bytes = writer.toByteArray();
    Utils::BinaryReader reader(bytes.data(), bytes.size());
    try {
        ArgumentException exception(reader);
        FAIL() << "read an exception from a short reply";
    } catch (const Utils::UIOException& failure) {
        EXPECT_STREQ(failure.what(), "unexpected end of stream");
    }
}

// A process logger writing to a scratch file for the duration of a test.
class LoggedFactoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Utils::ZQLogger::createInstance(Utils::ZQ_LOG_INFO, "ExceptionTest", m_log.c_str());
    }
    void TearDown() override { Utils::ZQLogger::release(); }

    // The text of every WARNING line logged so far.
    std::vector<std::string> warnings() const
    {
        const std::string tag = "WARNING:  "; // "%-10s" of the level tag
        std::vector<std::string> texts;
        std::ifstream file(m_log);
        for (std::string line; std::getline(file, line);) {
            const auto position = line.find("]: " + tag);
            if (position != std::string::npos)
                texts.push_back(line.substr(position + 3 + tag.size()));
        }
        return texts;
    }

private:
    ScratchDirectory m_scratch;
    std::string m_log = m_scratch.file("log.txt");
};

struct FactoryCase
{
    const char* factory;
    std::function<void()> raise; // throws what the factory made
    const std::type_info& type;
    const char* message;
    const char* warning; // null: nothing logged
};

const FactoryCase factoryCases[] = {
        {"argument", [] { throw PArgumentException::create("propertyName", "no such thing"); },
         typeid(ArgumentException), "argument \"propertyName\": no such thing",
         "\"Kestravion::ArgumentException\" thrown: propertyName, no such thing"},
        {"argument, formatted",
         [] {
             throw PArgumentException::create("propertyName", "property \"%\" does not exist", "brightness");
         },
         typeid(ArgumentException), "argument \"propertyName\": property \"brightness\" does not exist",
         "\"Kestravion::ArgumentException\" thrown: propertyName, property \"brightness\" does not exist"},
        {"invalid operation", [] { throw PInvalidOperationException::create("property is read-only"); },
         typeid(InvalidOperationException), "property is read-only",
         "\"Kestravion::InvalidOperationException\" thrown: property is read-only"},
        {"invalid operation, formatted",
         [] { throw PInvalidOperationException::create("% is not supported by this device", "EnableUvMap"); },
         typeid(InvalidOperationException), "EnableUvMap is not supported by this device",
         "\"Kestravion::InvalidOperationException\" thrown: EnableUvMap is not supported by this device"},
        {"transport", [] { throw PTransportException::create("connection reset"); },
         typeid(TransportException), "connection reset", nullptr},
        {"transport, formatted",
         [] { throw PTransportException::create("type % has no property named %", "17", "x"); },
         typeid(TransportException), "type 17 has no property named x", nullptr},
        {"configuration", [] { throw PConfigurationException::create("bad mode"); },
         typeid(ConfigurationException), "bad mode",
         "\"Kestravion::ConfigurationException\" thrown: bad mode"},
        {"I/O", [] { throw PIOException::create("device gone"); }, typeid(IOException), "device gone",
         "\"Kestravion::IOException\" thrown: device gone"},
        {"initialization", [] { throw PInitializationException::create("Version mismatch"); },
         typeid(InitializationException), "Version mismatch", "Initialization Exception: Version mismatch"},
        {"not supported", [] { throw PNotSupportedException::create("no IMU"); },
         typeid(NotSupportedException), "no IMU", "\"Kestravion::NotSupportedException\" thrown: no IMU"},
        {"streaming", [] { throw PStreamingException::create("cannot start"); }, typeid(StreamingException),
         "cannot start", "\"Kestravion::StreamingException\" thrown: cannot start"},
        {"timeout", [] { throw PTimeoutException::create(); }, typeid(TimeoutException), "timeout",
         "\"Kestravion::TimeoutException\" thrown"},
        {"unauthorized access", [] { throw PUnauthorizedAccessException::create("not in control"); },
         typeid(UnauthorizedAccessException), "not in control",
         "\"Kestravion::UnauthorizedAccessException\" thrown: not in control"},
        // Percent signs in the text are text: neither the message nor the logged line treats them as items.
        {"percent in the text", [] { throw PIOException::create("100% busy %{:x}"); }, typeid(IOException),
         "100% busy %{:x}", "\"Kestravion::IOException\" thrown: 100% busy %{:x}"},
};

// The factory returns the exception of its class, with the texts of the table, and throws nothing itself.
void expectMadeBy(const FactoryCase& factory)
{
    try {
        factory.raise();
        ADD_FAILURE() << factory.factory << ": nothing thrown";
    } catch (const Exception& made) {
        EXPECT_EQ(typeid(made), factory.type) << factory.factory;
        EXPECT_STREQ(made.what(), factory.message) << factory.factory;
    }
}

TEST_F(LoggedFactoryTest, EachFactoryLogsItsLineAndBuildsItsException)
{
    for (const FactoryCase& factory : factoryCases) {
        const std::size_t before = warnings().size();
        expectMadeBy(factory);
        std::vector<std::string> logged = warnings();
        logged.erase(logged.begin(), logged.begin() + static_cast<std::ptrdiff_t>(before));
        if (factory.warning)
            EXPECT_THAT(logged, ElementsAre(factory.warning)) << factory.factory;
        else
            EXPECT_THAT(logged, IsEmpty()) << factory.factory;
    }
}

TEST(ExceptionFactoryTest, WithoutALoggerTheFactoriesBuildTheSameExceptions)
{
    ASSERT_EQ(Utils::ZQLogger::instance(), nullptr);
    for (const FactoryCase& factory : factoryCases)
        expectMadeBy(factory);
}

TEST(ExceptionFactoryTest, TheArgumentFactoryKeepsTheParameterName)
{
    const ArgumentException exception = PArgumentException::create("propertyName", "text");
    EXPECT_EQ(exception.getParameterName(), "propertyName");
}

TEST_F(LoggedFactoryTest, AFormatWithTheWrongNumberOfItemsFailsAndLogsNothing)
{
    EXPECT_THROW(PArgumentException::create("name", "% and %", "one"), Utils::UFormatException);
    EXPECT_THROW(PInvalidOperationException::create("no item", 5), Utils::UFormatException);
    EXPECT_THAT(warnings(), IsEmpty());
}

} // namespace
} // namespace Kestravion
