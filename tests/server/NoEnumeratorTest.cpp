// A server whose installation has no enumerator plug-in cannot open the devices for its first client: it
// says why and ends with 2.
#include "support/Eventually.h"
#include "support/ScratchDirectory.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace Kestravion::Test;

TEST(ServerWithoutEnumerator, FirstClientEndsTheServerWithTwo)
{
    const ScratchDirectory scratch;
    const std::string log = scratch.file("server.log");
    ChildProcess server({.arguments = {"-n", "-o", log}});
    ASSERT_TRUE(eventually([] { return listensOn(6809); })) << fileText(log);

    const std::string clientProgram =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "server_test_client").string();
    ChildProcess client(clientProgram, {.arguments = {"6809"}, .captureOutput = true});
    EXPECT_EQ(server.waitForExit(), 2);
    EXPECT_EQ(client.waitForExit(), 1);
    const std::string text = fileText(log);
    EXPECT_NE(text.find("ERROR:    no enumerator found, some dll files are missing"), std::string::npos)
            << text;
    EXPECT_NE(text.find("log ended"), std::string::npos) << text;
}

} // namespace
