// Tests of the single-instance lock, within one process and across processes, checked against the
// system's socket listing.
#include "foundation/system/UniqueInstance.h"
#include "support/DescriptorsTaken.h"
#include "support/SanitizedBuild.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace Kestravion::Utils {
namespace {

// Whether the system lists a local socket bound to the abstract name. ss shows the name after "@", and the
// zero bytes that fill the rest of the address as further "@" characters.
bool listedBySs(const std::string& name)
{
    struct PipeCloser
    {
        void operator()(FILE* pipe) const { pclose(pipe); }
    };
    const std::unique_ptr<FILE, PipeCloser> listing(popen("ss -xl 2>&1", "r"));
    EXPECT_TRUE(listing);
    if (!listing)
        return false;
    std::string output;
    std::array<char, 4096> buffer;
    while (const std::size_t count = fread(buffer.data(), 1, buffer.size(), listing.get()))
        output.append(buffer.data(), count);
    const std::string wanted = "@" + name;
    for (auto at = output.find(wanted); at != std::string::npos; at = output.find(wanted, at + 1)) {
        const char next = at + wanted.size() < output.size() ? output[at + wanted.size()] : ' ';
        if (next == '@' || next == ' ')
            return true;
    }
    return false;
}

std::string testName()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("KestravionTest.") + info->name();
}

// Runs body in a child process and gives its exit status, or nothing when it did not exit normally.
template <typename Body>
std::optional<int> inChild(Body body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

TEST(UniqueInstanceTest, SecondHolderInTheSameProcessFailsUntilTheFirstIsGone)
{
    const std::string name = testName();
    auto first = std::make_unique<UniqueInstance>(name.c_str());
    EXPECT_FALSE(first->isAnotherInstanceRunning());
    EXPECT_TRUE(listedBySs(name));
    {
        const UniqueInstance second(name.c_str());
        EXPECT_TRUE(second.isAnotherInstanceRunning());
    }
    EXPECT_TRUE(listedBySs(name)) << "a failed holder must not free the name";

    first.reset();
    EXPECT_FALSE(listedBySs(name));
    const UniqueInstance third(name.c_str());
    EXPECT_FALSE(third.isAnotherInstanceRunning());
}

TEST(UniqueInstanceTest, NamesAreComparedOnTheirFirst107Characters)
{
    struct NameCase
    {
        std::string first;
        std::string second;
        bool same;
    };
    const std::string stem(106, 'n');
    const NameCase cases[] = {
            {stem + "a" + "x", stem + "a" + "y", true},
            {stem + "a", stem + "a" + std::string(50, 'z'), true},
            {stem + "a", stem + "b", false},
            {"KestravionTest.short", "KestravionTest.shorter", false},
    };
    for (const NameCase& c : cases) {
        const UniqueInstance first(c.first.c_str());
        const UniqueInstance second(c.second.c_str());
        EXPECT_FALSE(first.isAnotherInstanceRunning()) << c.first;
        EXPECT_EQ(second.isAnotherInstanceRunning(), c.same) << c.first << " / " << c.second;
    }
}

// With no descriptor left the lock's socket cannot be made: that counts as another instance, and the log
// says why, once while it fails so; once the lock has been taken, the next such failure is told again.
// A process without a free descriptor is one a sanitizer's runtime cannot work in (its type checks test
// memory through a pipe): the trees without sanitizers run this case.
#ifndef KESTRAVION_TEST_SANITIZED
TEST(UniqueInstanceTest, ASocketThatCannotBeMadeIsToldOnceWhileItFails)
{
    const std::string name = testName();
    const Kestravion::Test::WarningLog log;
    const auto told = [&] {
        const std::string line =
                "UniqueInstance: the single-instance socket " + name + " cannot be made: Too many open files";
        int lines = 0;
        for (const Kestravion::Test::LogEntry& entry : log.entries())
            lines += entry.level == "ERROR:" && entry.text == line;
        return lines;
    };
    const auto triedWithoutDescriptors = [&](int tries) {
        const Kestravion::Test::DescriptorsTaken none(0);
        for (int attempt = 0; attempt < tries; ++attempt)
            EXPECT_TRUE(UniqueInstance(name.c_str()).isAnotherInstanceRunning());
    };
    triedWithoutDescriptors(3);
    EXPECT_EQ(told(), 1) << log.text();
    EXPECT_FALSE(UniqueInstance(name.c_str()).isAnotherInstanceRunning());
    triedWithoutDescriptors(1);
    EXPECT_EQ(told(), 2) << log.text();
    // Held by another is no failure of the socket.
    const UniqueInstance holder(name.c_str());
    EXPECT_TRUE(UniqueInstance(name.c_str()).isAnotherInstanceRunning());
    EXPECT_EQ(told(), 2) << log.text();
}
#endif

TEST(UniqueInstanceTest, NullNameHoldsNothing)
{
    const UniqueInstance instance(nullptr);
    EXPECT_TRUE(instance.isAnotherInstanceRunning());
}

TEST(UniqueInstanceTest, HolderInAnotherProcessIsSeen)
{
    const std::string name = testName();
    auto held = std::make_unique<UniqueInstance>(name.c_str());
    ASSERT_FALSE(held->isAnotherInstanceRunning());
    const auto otherSees = [&name]() {
        return inChild([&name]() { return UniqueInstance(name.c_str()).isAnotherInstanceRunning() ? 1 : 0; });
    };
    EXPECT_EQ(otherSees(), 1);

    held.reset();
    EXPECT_EQ(otherSees(), 0);
}

TEST(UniqueInstanceTest, KilledHolderReleasesTheName)
{
    const std::string name = testName();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        close(ready[0]);
        const UniqueInstance instance(name.c_str());
        const char held = instance.isAnotherInstanceRunning() ? 'n' : 'y';
        if (write(ready[1], &held, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    pollfd readable = {ready[0], POLLIN, 0};
    char held = 0;
    const bool answered = poll(&readable, 1, 20000) == 1 && read(ready[0], &held, 1) == 1;
    close(ready[0]);

    if (answered && held == 'y') {
        EXPECT_TRUE(listedBySs(name));
        const UniqueInstance whileHeld(name.c_str());
        EXPECT_TRUE(whileHeld.isAnotherInstanceRunning());
    }
    kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(answered);
    ASSERT_EQ(held, 'y');

    EXPECT_FALSE(listedBySs(name));
    const UniqueInstance afterwards(name.c_str());
    EXPECT_FALSE(afterwards.isAnotherInstanceRunning());
}

} // namespace
} // namespace Kestravion::Utils
