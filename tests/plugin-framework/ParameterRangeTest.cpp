// Tests of the parameter ranges: their byte forms, the size protocol of marshal, and the host's builder,
// including forms too short for what their type and count announce.
#include "plugin-framework/PluginException.h"
#include "plugin-framework/configurations/ParameterRangeInternal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace Kestravion {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using Bytes = std::vector<uint8_t>;

// The form of a record, asked for with the size protocol first.
Bytes marshalled(const ParameterRangeBaseInternal& range)
{
    unsigned int size = 0;
    EXPECT_EQ(range.marshal(nullptr, &size), ERROR_CODE_BUFFER_TOO_SMALL);
    Bytes form(size, 0xEE);
    unsigned int length = size;
    EXPECT_EQ(range.marshal(form.data(), &length), ERROR_CODE_OK);
    EXPECT_EQ(length, size);
    return form;
}

Utils::SmartPtr<ParameterRangeBaseInternal> build(int valueType, const Bytes& form)
{
    return Utils::SmartPtr<ParameterRangeBaseInternal>(
            unmarshalParameterRange(valueType, form.data(), static_cast<unsigned int>(form.size())));
}

void appendFloat(Bytes& form, float value)
{
    const auto bits = std::bit_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        form.push_back(static_cast<uint8_t>(bits >> shift));
}

TEST(ParameterRangeForm, IntegerRangeIsThirteenLittleEndianBytes)
{
    const ParameterRangeInternal<int> range(0, 100, 1);
    EXPECT_THAT(marshalled(range), ElementsAre(0x00, 0, 0, 0, 0, 0x64, 0, 0, 0, 0x01, 0, 0, 0));
}

TEST(ParameterRangeForm, ShortBufferGetsTheSizeAndStaysUntouched)
{
    const ParameterRangeInternal<int> range(0, 100, 1);
    Bytes buffer(12, 0xEE);
    unsigned int length = 12;
    EXPECT_EQ(range.marshal(buffer.data(), &length), ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 13u);
    EXPECT_EQ(buffer, Bytes(12, 0xEE));
}

TEST(ParameterRangeForm, LargerBufferKeepsItsLength)
{
    const ParameterDiscreteSetInternal<int> set({7});
    Bytes buffer(20, 0xEE);
    unsigned int length = 20;
    EXPECT_EQ(set.marshal(buffer.data(), &length), ERROR_CODE_OK);
    EXPECT_EQ(length, 20u);
    EXPECT_THAT(Bytes(buffer.begin(), buffer.begin() + 8), ElementsAre(0x01, 0x01, 0x00, 7, 0, 0, 0, 0xEE));
}

TEST(ParameterRangeForm, FloatDiscreteSetCountsInSixteenBits)
{
    Bytes expected{0x01, 0x02, 0x00};
    appendFloat(expected, 10.0f);
    appendFloat(expected, 20.0f);
    EXPECT_EQ(marshalled(ParameterDiscreteSetInternal<float>({10.0f, 20.0f})), expected);
    EXPECT_THAT(marshalled(ParameterDiscreteSetInternal<float>({})), ElementsAre(0x01, 0x00, 0x00));
}

TEST(ParameterRangeForm, DiscreteSetRefusesMoreValuesThanTheCountHolds)
{
    EXPECT_NO_THROW(ParameterDiscreteSetInternal<int>(std::vector<int>(0xFFFF)));
    EXPECT_THROW(ParameterDiscreteSetInternal<int>(std::vector<int>(0x10000)),
                 Plugin::ArgumentPluginException);
}

TEST(ParameterRangeForm, RegionOfInterestRangeRoundTrips)
{
    const RegionOfInterestRangeInternal range(
            new ParameterRangeInternal<int>(0, 319, 1), new ParameterRangeInternal<int>(-5, 239, 2),
            new ParameterRangeInternal<int>(8, 320, 4), new ParameterRangeInternal<int>(8, 240, 8));
    const Bytes form = marshalled(range);
    ASSERT_EQ(form.size(), 53u);
    EXPECT_THAT((Bytes{form[0], form[1], form[14], form[27], form[40]}), ElementsAre(2, 0, 0, 0, 0));

    const auto rebuilt = build(PARAMETER_VALUE_TYPE_REGION_OF_INTEREST, form);
    const auto* region = dynamic_cast<const RegionOfInterestRangeInternal*>(rebuilt.get());
    ASSERT_NE(region, nullptr);
    const auto triple = [](const ParameterRangeInternal<int>* r) {
        return std::vector<int>{r->getMin(), r->getMax(), r->getStep()};
    };
    EXPECT_THAT(triple(region->getXRange()), ElementsAre(0, 319, 1));
    EXPECT_THAT(triple(region->getYRange()), ElementsAre(-5, 239, 2));
    EXPECT_THAT(triple(region->getWidthRange()), ElementsAre(8, 320, 4));
    EXPECT_THAT(triple(region->getHeightRange()), ElementsAre(8, 240, 8));

    unsigned int length = 52;
    Bytes buffer(52);
    EXPECT_EQ(range.marshal(buffer.data(), &length), ERROR_CODE_BUFFER_TOO_SMALL);
    EXPECT_EQ(length, 53u);
}

TEST(ParameterRangeForm, RegionOfInterestRangeNeedsFourRanges)
{
    EXPECT_THROW(RegionOfInterestRangeInternal(new ParameterRangeInternal<int>(0, 1, 1), nullptr,
                                               new ParameterRangeInternal<int>(0, 1, 1),
                                               new ParameterRangeInternal<int>(0, 1, 1)),
                 Plugin::ArgumentPluginException);
}

TEST(ParameterRangeBuilder, ValueTypeChoosesIntegersOrFloats)
{
    const auto floatRange =
            build(PARAMETER_VALUE_TYPE_FLOAT, marshalled(ParameterRangeInternal<float>(0.5f, 60.0f, 0.25f)));
    const auto* floats = dynamic_cast<const ParameterRangeInternal<float>*>(floatRange.get());
    ASSERT_NE(floats, nullptr);
    EXPECT_EQ(floats->getMin(), 0.5f);
    EXPECT_EQ(floats->getMax(), 60.0f);
    EXPECT_EQ(floats->getStep(), 0.25f);

    const auto intSet =
            build(PARAMETER_VALUE_TYPE_INT, marshalled(ParameterDiscreteSetInternal<int>({1, -2, 40})));
    const auto* ints = dynamic_cast<const ParameterDiscreteSetInternal<int>*>(intSet.get());
    ASSERT_NE(ints, nullptr);
    EXPECT_THAT(ints->getSupportedValues(), ElementsAre(1, -2, 40));
    EXPECT_EQ(ints->getType(), PARAMETER_RANGE_TYPE_DISCRETE_SET);
}

struct BuilderCase
{
    const char* name;
    int valueType;
    Bytes form;
    bool built;

    friend void PrintTo(const BuilderCase& entry, std::ostream* stream) { *stream << entry.name; }
};

class ParameterRangeBuilderCases : public testing::TestWithParam<BuilderCase>
{};

TEST_P(ParameterRangeBuilderCases, BuildsOnlyWhatTheFormHolds)
{
    EXPECT_EQ(static_cast<bool>(build(GetParam().valueType, GetParam().form)), GetParam().built);
}

const Bytes s_intRange{0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
const Bytes s_regionRange(53, 0x02);

INSTANTIATE_TEST_SUITE_P(
        Forms, ParameterRangeBuilderCases,
        testing::Values(BuilderCase{"RangeForBool", PARAMETER_VALUE_TYPE_BOOL, s_intRange, false},
                        BuilderCase{"RangeForRegion", PARAMETER_VALUE_TYPE_REGION_OF_INTEREST, s_intRange,
                                    false},
                        BuilderCase{"RegionForBool", PARAMETER_VALUE_TYPE_BOOL, s_regionRange, true},
                        BuilderCase{"RegionForNone", PARAMETER_VALUE_TYPE_NONE, s_regionRange, true},
                        BuilderCase{"UnknownType", PARAMETER_VALUE_TYPE_INT, Bytes{3, 0, 0, 0, 0}, false},
                        BuilderCase{"Empty", PARAMETER_VALUE_TYPE_INT, Bytes{}, false},
                        BuilderCase{"RangeOfTwelve", PARAMETER_VALUE_TYPE_INT,
                                    Bytes(s_intRange.begin(), s_intRange.end() - 1), false},
                        BuilderCase{"SetWithoutCount", PARAMETER_VALUE_TYPE_INT, Bytes{1, 0}, false},
                        BuilderCase{"SetShortOfItsCount", PARAMETER_VALUE_TYPE_FLOAT,
                                    Bytes{1, 0xFF, 0xFF, 0, 0, 0, 0}, false},
                        BuilderCase{"SetOfCountZero", PARAMETER_VALUE_TYPE_FLOAT, Bytes{1, 0, 0}, true},
                        BuilderCase{"RegionOfFiftyTwo", PARAMETER_VALUE_TYPE_REGION_OF_INTEREST,
                                    Bytes(52, 0x02), false}),
        [](const testing::TestParamInfo<BuilderCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion
