// Tests of the publication of type descriptors when many threads call type() for the first time at once.
#include "remote/ClassTable.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace Kestravion {
namespace {

std::vector<Type> everyType()
{
    std::vector<Type> types;
    for (const ClassRecord& record : classTable)
        types.push_back(record.type());
    return types;
}

// The threads are released at the same moment and call every class's type() once, so that several threads
// build a descriptor of one class and all but one must throw theirs away.
TEST(TypeRace, ConcurrentFirstCallsGiveOneDescriptorPerClass)
{
    constexpr int threadCount = 8;
    std::latch start(threadCount);
    std::vector<std::vector<Type>> seen(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            seen[index] = everyType();
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<Type> expected = everyType();
    for (const std::vector<Type>& types : seen)
        EXPECT_EQ(types, expected);
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(expected[index].typeID(), classTable[index].typeID);
        EXPECT_EQ(expected[index].name(), classTable[index].name);
    }
}

} // namespace
} // namespace Kestravion
