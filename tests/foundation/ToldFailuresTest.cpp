// The record of the resources whose failures have been told: once while a resource fails with the same
// error, again after it worked or with another error, each resource on its own.
#include "foundation/messages/ToldFailures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace Kestravion::Utils {
namespace {

// Names no other case of the process uses: the record is the process's.
std::string resource(const std::string& name)
{
    return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + " " + name;
}

TEST(ToldFailuresTest, AFailureIsToldOnceWhileTheResourceFailsTheSameWay)
{
    struct Step
    {
        const char* resource;
        int error; // 0: the resource worked
        bool told;
    };
    const Step steps[] = {
            {"a", EMFILE, true},  {"a", EMFILE, false}, {"b", EMFILE, true},
            {"a", EMFILE, false}, {"a", ENOSPC, true},  {"a", EMFILE, true},
            {"a", 0, false},      {"a", EMFILE, true},  {"b", EMFILE, false},
    };
    int index = 0;
    for (const Step& step : steps) {
        if (step.error == 0)
            ToldFailures::cleared(resource(step.resource));
        else
            EXPECT_EQ(ToldFailures::isNew(resource(step.resource), step.error), step.told)
                    << "step " << index;
        ++index;
    }
}

// Past its bound the record starts afresh: a failure may be told once more, none is lost.
TEST(ToldFailuresTest, ManyResourcesAreEachToldAtLeastOnce)
{
    for (std::size_t index = 0; index < 2 * ToldFailures::maximumResources; ++index)
        EXPECT_TRUE(ToldFailures::isNew(resource(std::to_string(index)), EMFILE)) << index;
    EXPECT_TRUE(ToldFailures::isNew(resource("last"), EMFILE));
    EXPECT_FALSE(ToldFailures::isNew(resource("last"), EMFILE));
}

} // namespace
} // namespace Kestravion::Utils
