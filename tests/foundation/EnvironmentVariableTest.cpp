// Tests of Utils::EnvironmentVariable: caching, the integer rule and writing back.
#include "foundation/system/EnvironmentVariable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace Kestravion::Utils {
namespace {

constexpr const char* variableName = "KESTRAVION_TEST_ENVIRONMENT_VARIABLE";

class EnvironmentVariableTest : public testing::Test
{
protected:
    void SetUp() override { unsetenv(variableName); }
    void TearDown() override { unsetenv(variableName); }
};

struct IntegerCase
{
    const char* value;
    int expected;
};

void PrintTo(const IntegerCase& c, std::ostream* out)
{
    *out << '"' << c.value << "\" -> " << c.expected;
}

class EnvironmentVariableInteger : public EnvironmentVariableTest,
                                   public testing::WithParamInterface<IntegerCase>
{};

TEST_P(EnvironmentVariableInteger, ReadsTheNumber)
{
    setenv(variableName, GetParam().value, 1);
    EnvironmentVariable variable(variableName);
    EXPECT_EQ(variable.getIntValue(), GetParam().expected);
    EXPECT_EQ(variable.getIntValue(99), GetParam().expected);
    EXPECT_EQ(variable.getOptionalIntValue(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(EnvironmentVariable, EnvironmentVariableInteger,
                         testing::Values(IntegerCase{"0x1A", 26}, IntegerCase{"0X1a", 26},
                                         IntegerCase{"012", 10}, IntegerCase{"-5", -5}, IntegerCase{" 7", 7},
                                         IntegerCase{"+7", 7}, IntegerCase{"0", 0},
                                         IntegerCase{"99999999999", INT_MAX},
                                         IntegerCase{"-99999999999", INT_MIN}));

class EnvironmentVariableNotAnInteger : public EnvironmentVariableTest,
                                        public testing::WithParamInterface<const char*>
{};

TEST_P(EnvironmentVariableNotAnInteger, ThrowsOrGivesTheDefaultOrNone)
{
    setenv(variableName, GetParam(), 1);
    EnvironmentVariable variable(variableName);
    EXPECT_THROW(variable.getIntValue(), EnvironmentVariable::ConversionException);
    EXPECT_EQ(variable.getIntValue(99), 99);
    EXPECT_EQ(variable.getOptionalIntValue(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(EnvironmentVariable, EnvironmentVariableNotAnInteger,
                         testing::Values("7 ", "08", "abc", "", "0x", "-"));

TEST_F(EnvironmentVariableTest, Unset)
{
    EnvironmentVariable variable(variableName);
    EXPECT_EQ(variable.getValue(), nullptr);
    EXPECT_FALSE(variable.isDefined());
    EXPECT_EQ(variable.getIntValue(3), 3);
    EXPECT_THROW(variable.getIntValue(), EnvironmentVariable::ConversionException);
    EXPECT_EQ(variable.getOptionalIntValue(), std::nullopt);
}

TEST_F(EnvironmentVariableTest, EmptyIsNotDefined)
{
    setenv(variableName, "", 1);
    EnvironmentVariable variable(variableName);
    ASSERT_NE(variable.getValue(), nullptr);
    EXPECT_STREQ(variable.getValue(), "");
    EXPECT_FALSE(variable.isDefined());
}

TEST_F(EnvironmentVariableTest, ChangesAreSeenOnlyAfterUpdate)
{
    setenv(variableName, "first", 1);
    EnvironmentVariable variable(variableName);
    EXPECT_STREQ(variable.getValue(), "first");

    setenv(variableName, "second", 1);
    EXPECT_STREQ(variable.getValue(), "first");
    variable.update();
    EXPECT_STREQ(variable.getValue(), "second");

    unsetenv(variableName);
    variable.update();
    EXPECT_EQ(variable.getValue(), nullptr);
}

TEST_F(EnvironmentVariableTest, SetValueWritesCacheAndEnvironment)
{
    EnvironmentVariable variable(variableName);
    ASSERT_EQ(variable.setValue(42), 0);
    ASSERT_NE(std::getenv(variableName), nullptr);
    EXPECT_STREQ(std::getenv(variableName), "42");

    // The cached value is used; the environment is not read again.
    setenv(variableName, "7", 1);
    EXPECT_EQ(variable.getIntValue(), 42);
    EXPECT_TRUE(variable.isDefined());

    ASSERT_EQ(variable.setValue("-3"), 0);
    EXPECT_EQ(variable.getIntValue(), -3);
    EXPECT_STREQ(std::getenv(variableName), "-3");
}

TEST_F(EnvironmentVariableTest, SetValueFailures)
{
    setenv(variableName, "kept", 1);
    EnvironmentVariable variable(variableName);
    EXPECT_EQ(variable.setValue(static_cast<const char*>(nullptr)), -1);
    EXPECT_STREQ(variable.getValue(), "kept");
    EXPECT_STREQ(std::getenv(variableName), "kept");

    EnvironmentVariable badName("KESTRAVION_TEST_BAD=NAME");
    EXPECT_EQ(badName.setValue("1"), -1);
}

TEST_F(EnvironmentVariableTest, ObjectsCacheIndependently)
{
    setenv(variableName, "1", 1);
    EnvironmentVariable first(variableName);
    EXPECT_EQ(first.getIntValue(), 1);

    EnvironmentVariable second(variableName);
    second.setValue(2);
    EXPECT_EQ(first.getIntValue(), 1);
    EXPECT_EQ(second.getIntValue(), 2);
}

} // namespace
} // namespace Kestravion::Utils
