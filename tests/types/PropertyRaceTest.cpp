// Tests of the publication of descriptors with properties when many threads use a class for the first time
// at once.
#include <Kestravion/Property.h>

#include "types/Gadget.h"
#include "types/InProcessFixture.h"
#include "types/Widget.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace Kestravion::Test {
namespace {

struct Seen
{
    Type gadget;
    Type widget;
    PropertyBase number;
    PropertyBase count;
    int value = 0;
};

// The threads are released together: several build the descriptors of one class with all their accessors,
// one publishes, the others throw theirs away; meanwhile the winners' tables are read by name.
TEST_F(InProcess, ConcurrentFirstUsesShareOneDescriptorAndItsAccessors)
{
    gadget->value<int>() = 21;
    constexpr int threadCount = 8;
    std::latch start(threadCount);
    std::vector<Seen> seen(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            Seen& mine = seen[index];
            mine.gadget = Gadget::type();
            mine.widget = Widget::type();
            mine.number = mine.gadget.getProperty("number");
            mine.count = Widget::type().getProperty("count");
            mine.value = Property<int>::getValue(gadgetObject, "number");
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    for (const Seen& mine : seen) {
        EXPECT_EQ(mine.gadget, Gadget::type());
        EXPECT_EQ(mine.widget, Widget::type());
        EXPECT_EQ(mine.number, Gadget::type().getProperty("number"));
        EXPECT_EQ(mine.count, Widget::type().getProperty("count"));
        EXPECT_EQ(mine.value, 21);
    }
    EXPECT_EQ(Gadget::type().getProperties_p().size(), 43);
}

} // namespace
} // namespace Kestravion::Test
