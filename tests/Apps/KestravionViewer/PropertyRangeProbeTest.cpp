// The range probe against stand-in properties: one that takes every value (the whole type, for floats from
// the most negative value), ranges read from refusals, a refusal without fields, and the value put back
// however the probe ends.
#include "panels/PropertyRangeProbe.h"

#include <Kestravion/ExceptionFactory.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using Kestravion::PArgumentException;
using Kestravion::PInvalidOperationException;

// A property that refuses the writes a test names, noting every value written.
template <typename T>
struct StandInProperty
{
    // By default nothing is refused. A test's refuse function rejects a write by throwing.
    explicit StandInProperty(
            T value, std::function<void(T)> refuse = [](T) {})
        : value(value)
        , refuse(std::move(refuse))
    {}

    T value;
    std::function<void(T)> refuse;
    std::vector<T> written;

    RangeProbeResult probe(T& minimum, T& maximum, T& step)
    {
        // The probe sees the property only through these two functions. min() and lowest() are
        // both passed because they differ for floats: min() is the smallest positive normal value,
        // about 1.18e-38, while lowest() is about -3.4e+38. For int they are the same number.
        return probePropertyRange<T>([this] { return value; },
                                     [this](T asked) {
                                         // Refusing comes first: when it throws, the write is
                                         // neither noted nor applied, and the property keeps the
                                         // value it had.
                                         refuse(asked);
                                         written.push_back(asked);
                                         value = asked;
                                     },
                                     std::numeric_limits<T>::max(), std::numeric_limits<T>::min(),
                                     std::numeric_limits<T>::lowest(), minimum, maximum, step);
    }
};

TEST(PropertyRangeProbeTest, FloatTakingBothProbesSpansFromTheMostNegativeFloat)
{
    StandInProperty<float> property(0.25f);
    float minimum = -1000.0f;
    float maximum = 1000.0f;
    float step = 1.0f;
    EXPECT_EQ(property.probe(minimum, maximum, step), RangeProbeResult::BothEndsAccepted);
    // The second value written is the tiny positive min(), yet the reported minimum is lowest(),
    // so negative values stay within the editor's reach.
    EXPECT_EQ(minimum, -3.40282347e+38f);
    EXPECT_EQ(maximum, 3.40282347e+38f);
    EXPECT_EQ(step, 1.0f);
    // The order of writes is the largest value, the smallest, then the original 0.25 put back.
    EXPECT_EQ(property.written, (std::vector<float>{3.40282347e+38f, 1.17549435e-38f, 0.25f}));
    EXPECT_EQ(property.value, 0.25f);
}

TEST(PropertyRangeProbeTest, IntegerRangesComeFromTheRefusalAndTheValueStays)
{
    struct Row
    {
        const char* name;
        std::function<void(int)> refuse;
        RangeProbeResult result;
        int minimum;
        int maximum;
        int step;
    };
    // Takes 0 up to limit, so the first probe with 2147483647 is refused, while writing 42 back
    // would be accepted. The message is captured as a bare pointer, which is fine for string
    // literals only.
    const auto refuseAbove = [](int limit, const char* message) {
        return [limit, message](int asked) {
            if (asked > limit || asked < 0)
                throw PArgumentException::create("value", message);
        };
    };
    const Row rows[] = {
            {"limited 0-255 step 5", refuseAbove(255, "out of range (min: 0, max: 255, step: 5): asked 1"),
             RangeProbeResult::RangeRead, 0, 255, 5},
            {"step 0 keeps the editor's",
             refuseAbove(255, "out of range (min: 0, max: 255, step: 0): asked 1"),
             RangeProbeResult::RangeRead, 0, 255, 1},
            {"refusal without fields", refuseAbove(255, "value refused"), RangeProbeResult::RefusalUnreadable,
             -7, 7, 1},
            {"takes the largest, refuses the smallest",
             [](int asked) {
                 // Here the first probe succeeds and leaves 2147483647 in the property. The range
                 // comes from the second refusal, and 42 has to be written back.
                 if (asked == std::numeric_limits<int>::min())
                     throw PArgumentException::create("value",
                                                      "out of range (min: 0, max: 2147483647, step: 1)");
             },
             RangeProbeResult::RangeRead, 0, 2147483647, 1},
            {"takes every value", [](int) {}, RangeProbeResult::BothEndsAccepted,
             std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 1},
    };
    for (const Row& row : rows) {
        StandInProperty<int> property(42, row.refuse);
        // These stand for the editor's own limits. An unreadable refusal must leave all three
        // alone, and a refusal with step 0 must leave step at 1.
        int minimum = -7;
        int maximum = 7;
        int step = 1;
        EXPECT_EQ(property.probe(minimum, maximum, step), row.result) << row.name;
        EXPECT_EQ(minimum, row.minimum) << row.name;
        EXPECT_EQ(maximum, row.maximum) << row.name;
        EXPECT_EQ(step, row.step) << row.name;
        EXPECT_EQ(property.value, 42) << row.name;
    }
}

TEST(PropertyRangeProbeTest, AnotherRefusalAfterTheFirstWritePutsTheValueBackAndPassesOn)
{
    // The write of 2147483647 goes through and the one of -2147483648 throws, so the property is
    // already changed when the exception comes.
    StandInProperty<int> property(42, [](int asked) {
        if (asked < 0)
            throw PInvalidOperationException::create("node is stopped");
    });
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    // Only an argument refusal is read as a range here; this other type must reach the caller,
    // after the original value has been written back.
    EXPECT_THROW(property.probe(minimum, maximum, step), Kestravion::InvalidOperationException);
    EXPECT_EQ(property.value, 42);
}

} // namespace
