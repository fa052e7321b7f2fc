// Tests of the counted process singleton: building, sharing, destruction and refused releases.
#include "foundation/counting/CountedSingleton.h"
#include "support/WarningLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using testing::ElementsAre;
using Utils::CountedSingleton;

// An object that records its construction and destruction.
class Counted
{
public:
    explicit Counted(std::vector<std::string>& log)
        : m_log(log)
    {
        m_log.push_back("built");
    }
    ~Counted() { m_log.push_back("destroyed"); }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

private:
    std::vector<std::string>& m_log;
};

class CountedSingletonTest : public testing::Test
{
protected:
    Counted* acquire()
    {
        return singleton.acquire([this] { return std::make_unique<Counted>(log); });
    }

    // Static, as in real use: its lock is never destroyed, which a leak check would report for a local. Every
    // test leaves it without references.
    static CountedSingleton<Counted>& shared()
    {
        static CountedSingleton<Counted> holder("Counted");
        return holder;
    }

    std::vector<std::string> log;
    CountedSingleton<Counted>& singleton = shared();
};

TEST_F(CountedSingletonTest, FirstAcquireBuildsAndLastReleaseDestroys)
{
    Counted* first = acquire();
    EXPECT_EQ(acquire(), first);
    EXPECT_EQ(singleton.acquireExisting(), first);
    singleton.share();
    EXPECT_EQ(singleton.current(), first);
    for (int i = 0; i < 3; ++i)
        singleton.release();
    EXPECT_THAT(log, ElementsAre("built"));
    singleton.release();
    EXPECT_THAT(log, ElementsAre("built", "destroyed"));
    EXPECT_EQ(singleton.current(), nullptr);

    // A later first acquire builds anew.
    ASSERT_NE(acquire(), nullptr);
    singleton.release();
    EXPECT_THAT(log, ElementsAre("built", "destroyed", "built", "destroyed"));
}

TEST_F(CountedSingletonTest, AcquireExistingCountsNothingWhenThereIsNone)
{
    const WarningLog warnings;
    EXPECT_EQ(singleton.acquireExisting(), nullptr);
    // Had it counted, this release would destroy nothing and not be refused.
    singleton.release();
    EXPECT_THAT(warnings.entries(),
                ElementsAre(testing::Field(&LogEntry::text, "Counted::release without a matching instance")));
}

TEST_F(CountedSingletonTest, FailedBuildCountsNothing)
{
    EXPECT_THROW(singleton.acquire([]() -> std::unique_ptr<Counted> { throw std::runtime_error("no"); }),
                 std::runtime_error);
    EXPECT_EQ(singleton.acquireExisting(), nullptr);
    // The next acquire is a first one again.
    ASSERT_NE(acquire(), nullptr);
    singleton.release();
    EXPECT_THAT(log, ElementsAre("built", "destroyed"));
}

TEST_F(CountedSingletonTest, UnmatchedReleaseIsRefusedAndLogged)
{
    const WarningLog warnings;
    acquire();
    singleton.release();
    singleton.release();
    EXPECT_FALSE(singleton.releaseToCaller());
    // Refused: no second destruction, and the count does not go below 0, so the next acquire builds.
    EXPECT_THAT(log, ElementsAre("built", "destroyed"));
    ASSERT_NE(acquire(), nullptr);
    EXPECT_THAT(log, ElementsAre("built", "destroyed", "built"));
    singleton.release();

    const LogEntry refused{"ERROR:", "Counted::release without a matching instance"};
    const auto same = [](const LogEntry& expected) {
        return testing::AllOf(testing::Field(&LogEntry::level, expected.level),
                              testing::Field(&LogEntry::text, expected.text));
    };
    EXPECT_THAT(warnings.entries(), ElementsAre(same(refused), same(refused)));
}

TEST_F(CountedSingletonTest, ReleaseToCallerHandsOverOnlyTheLastReference)
{
    Counted* object = acquire();
    acquire();
    EXPECT_FALSE(singleton.releaseToCaller());
    std::unique_ptr<Counted> last = singleton.releaseToCaller();
    EXPECT_EQ(last.get(), object);
    EXPECT_EQ(singleton.withObject([](Counted* current) { return current; }), nullptr);
    EXPECT_THAT(log, ElementsAre("built"));
    last.reset();
    EXPECT_THAT(log, ElementsAre("built", "destroyed"));
}

} // namespace
} // namespace Kestravion::Test
