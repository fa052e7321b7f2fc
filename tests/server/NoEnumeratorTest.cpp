// A server whose installation has no enumerator plug-in cannot open the devices for its first client: the
// client gets the reason as the InitializationException a standalone context raises, whether the library
// started the server or someone else did, and the server ends, with 2 when it was started by hand.
#include <Kestravion/Context.h>
#include <Kestravion/Exception.h>

#include "support/Eventually.h"
#include "support/ExpectFailure.h"
#include "support/ScratchDirectory.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace Kestravion;
using namespace Kestravion::Test;

const std::string noEnumerator = "no enumerator found, some dll files are missing";

TEST(ServerWithoutEnumerator, TheFirstClientGetsTheReasonAndTheServerEndsWithTwo)
{
    const ScratchDirectory scratch;
    const std::string log = scratch.file("server.log");
    ChildProcess server({.arguments = {"-n", "-o", log}});
    ASSERT_TRUE(eventually([] { return listensOn(6809); })) << fileText(log);

    expectFailure<InitializationException>([] { Context::create("127.0.0.1", 6809); }, noEnumerator);
    EXPECT_EQ(server.waitForExit(), 2);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("ERROR:    " + noEnumerator), std::string::npos) << text;
    EXPECT_NE(text.find("log ended"), std::string::npos) << text;
}

TEST(ServerWithoutEnumerator, AClientProgramSaysWhyItFailed)
{
    ChildProcess server({.arguments = {"-n"}});
    ASSERT_TRUE(eventually([] { return listensOn(6809); }));
    const std::string clientProgram =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "server_test_client").string();
    ChildProcess client(clientProgram, {.arguments = {"6809"}, .captureOutput = true, .captureErrors = true});
    EXPECT_EQ(client.waitForExit(), 1);
    EXPECT_EQ(client.readOutputToEnd(), "client failed: " + noEnumerator + "\n");
    EXPECT_EQ(server.waitForExit(), 2);
}

TEST(ServerWithoutEnumerator, AServerTheLibraryStartsHandsItsReasonToTheClientThatStartedIt)
{
    ASSERT_TRUE(serverProcesses().empty());
    expectFailure<InitializationException>([] { Context::create(); }, noEnumerator);
    EXPECT_TRUE(eventually([] { return serverProcesses().empty(); }));
}

} // namespace
