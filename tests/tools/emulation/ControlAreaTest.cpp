// The control area between processes: the kernel release the rig rewrites while every process reads it.
#include "emulation/ControlArea.h"
#include "support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Kestravion::Test {
namespace {

using Emulation::ControlArea;

// Two releases of different lengths, so a text torn between them shows.
const std::string shortRelease = "2.6.32";
const std::string longRelease = "3.13.0-170-generic-with-a-long-local-version";

bool isWhole(const std::string& release)
{
    return release == shortRelease || release == longRelease;
}

class ControlAreaTest : public testing::Test
{
protected:
    ControlAreaTest()
        : m_area(ControlArea::create(m_scratch.path() + "/control", *Emulation::findCamera("kv150")))
    {}

    ControlArea& area() { return *m_area; }
    std::unique_ptr<ControlArea> attach() { return ControlArea::attach(m_area->path()); }

private:
    const ScratchDirectory m_scratch;
    std::unique_ptr<ControlArea> m_area;
};

// A rig killed at any point of a rewrite leaves the last release it set completely, which every reader
// gets at once; none waits for the rewrite that will never end.
TEST_F(ControlAreaTest, AWriterKilledInARewriteLeavesTheLastWholeReleaseToEveryReader)
{
    area().setRelease(shortRelease);
    for (int round = 0; round < 20; ++round) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            const std::unique_ptr<ControlArea> own = attach();
            for (unsigned long i = 0;; ++i)
                own->setRelease(i % 2 ? shortRelease : longRelease);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 137 * round));
        ASSERT_EQ(kill(writer, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        const std::optional<std::string> release = area().release();
        ASSERT_TRUE(release) << "round " << round;
        EXPECT_TRUE(isWhole(*release)) << '"' << *release << "\" in round " << round;
    }
}

} // namespace
} // namespace Kestravion::Test
