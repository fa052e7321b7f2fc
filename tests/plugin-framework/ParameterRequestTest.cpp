// Tests of the parameter, region-of-interest, system-state and sleep command records: their kinds and
// fields, and clones that share nothing with their source but its library references.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugin-framework/requests/sleepRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::IO {
namespace {

// Stands for a plug-in library record: counts the references the records hold on it.
class CountingOwner : public Utils::Refcounted
{
public:
    void incref() override
    {
        ++holders;
        Utils::Refcounted::incref();
    }
    void decref() override
    {
        --holders;
        Utils::Refcounted::decref();
    }

    int holders = 0;
};

template <typename T>
Utils::SmartPtr<T> adopt(T* record, Utils::Refcounted* owner = nullptr)
{
    return Utils::SmartPtr<T>(record, owner);
}

TEST(ParameterRequest, KindsAndParameters)
{
    const auto intRequest = Utils::makeCounted<setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, -7);
    const auto floatRequest = Utils::makeCounted<setFloatParameterRequest>(PARAMETER_TYPE_FRAME_RATE, 30.5f);
    const auto boolRequest = Utils::makeCounted<setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true);
    const auto regionRequest =
            Utils::makeCounted<setRegionOfInterestRequest>(RegionOfInterestInternal{1, 2, 320, 240});
    const auto sleep = Utils::makeCounted<sleepRequest>(100);
    const auto state = Utils::makeCounted<setSystemStateRequest>();

    EXPECT_EQ(intRequest->type, XU_REQUEST_SET_INT_PARAMETER);
    EXPECT_EQ(floatRequest->type, XU_REQUEST_SET_FLOAT_PARAMETER);
    EXPECT_EQ(boolRequest->type, XU_REQUEST_SET_BOOL_PARAMETER);
    EXPECT_EQ(regionRequest->type, XU_REQUEST_SET_REGION_OF_INTEREST);
    EXPECT_EQ(regionRequest->parameter, PARAMETER_TYPE_REGION_OF_INTEREST);
    EXPECT_EQ(sleep->type, XU_REQUEST_SLEEP);
    EXPECT_EQ(state->type, XU_REQUEST_SET_SYSTEM_STATE);
    EXPECT_TRUE(state->parameters.empty());
}

TEST(ParameterRequest, ClonesKeepKindAndValue)
{
    const auto intClone =
            adopt(Utils::makeCounted<setIntParameterRequest>(PARAMETER_TYPE_RAW_OUTPUT_MODE, -7)->clone());
    EXPECT_EQ(intClone->type, XU_REQUEST_SET_INT_PARAMETER);
    EXPECT_EQ(intClone->parameter, PARAMETER_TYPE_RAW_OUTPUT_MODE);
    EXPECT_EQ(intClone->value, -7);

    const auto floatClone =
            adopt(Utils::makeCounted<setFloatParameterRequest>(PARAMETER_TYPE_FRAME_RATE, 30.5f)->clone());
    EXPECT_EQ(floatClone->type, XU_REQUEST_SET_FLOAT_PARAMETER);
    EXPECT_EQ(floatClone->value, 30.5f);

    const auto boolClone =
            adopt(Utils::makeCounted<setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true)->clone());
    EXPECT_EQ(boolClone->type, XU_REQUEST_SET_BOOL_PARAMETER);
    EXPECT_TRUE(boolClone->value);

    const auto regionClone =
            adopt(Utils::makeCounted<setRegionOfInterestRequest>(RegionOfInterestInternal{1, 2, 320, 240})
                          ->clone());
    EXPECT_EQ(regionClone->parameter, PARAMETER_TYPE_REGION_OF_INTEREST);
    EXPECT_EQ(regionClone->regionOfInterest, (RegionOfInterestInternal{1, 2, 320, 240}));

    const auto sleepClone = adopt(Utils::makeCounted<sleepRequest>(100)->clone());
    EXPECT_EQ(sleepClone->type, XU_REQUEST_SLEEP);
    EXPECT_EQ(sleepClone->duration, 100u);
}

TEST(SystemStateRequest, CloneIsDeepAndHoldsTheSameLibraries)
{
    CountingOwner library;
    const auto source = Utils::makeCounted<setSystemStateRequest>();
    source->parameters[PARAMETER_TYPE_FRAME_RATE] =
            adopt<xuRequest>(new setFloatParameterRequest(PARAMETER_TYPE_FRAME_RATE, 30.0f), &library);
    source->parameters[PARAMETER_TYPE_RAW_OUTPUT_MODE] =
            adopt<xuRequest>(new setIntParameterRequest(PARAMETER_TYPE_RAW_OUTPUT_MODE, 1), &library);
    source->parameters[PARAMETER_TYPE_DEALIASING_ON] =
            adopt<xuRequest>(new setBoolParameterRequest(PARAMETER_TYPE_DEALIASING_ON, true), &library);
    source->parameters[PARAMETER_TYPE_REGION_OF_INTEREST] =
            adopt<xuRequest>(new setRegionOfInterestRequest({0, 0, 320, 240}), &library);
    ASSERT_EQ(library.holders, 4);

    {
        const auto copy = adopt(source->clone());
        EXPECT_EQ(copy->type, XU_REQUEST_SET_SYSTEM_STATE);
        ASSERT_EQ(copy->parameters.size(), 4u);
        EXPECT_EQ(library.holders, 8);
        for (const auto& [parameter, command] : copy->parameters) {
            EXPECT_NE(command.get(), source->parameters.at(parameter).get());
            EXPECT_EQ(command.owner(), &library);
        }
        EXPECT_EQ(
                dynamic_cast<setFloatParameterRequest*>(copy->parameters.at(PARAMETER_TYPE_FRAME_RATE).get())
                        ->value,
                30.0f);
        EXPECT_TRUE(dynamic_cast<setBoolParameterRequest*>(
                            copy->parameters.at(PARAMETER_TYPE_DEALIASING_ON).get())
                            ->value);
        EXPECT_EQ(dynamic_cast<setRegionOfInterestRequest*>(
                          copy->parameters.at(PARAMETER_TYPE_REGION_OF_INTEREST).get())
                          ->regionOfInterest,
                  (RegionOfInterestInternal{0, 0, 320, 240}));
    }
    EXPECT_EQ(library.holders, 4);
    EXPECT_EQ(
            dynamic_cast<setIntParameterRequest*>(source->parameters.at(PARAMETER_TYPE_RAW_OUTPUT_MODE).get())
                    ->value,
            1);
}

TEST(SystemStateRequest, EmptyStateAndEmptyEntriesCloneEmpty)
{
    const auto empty = adopt(Utils::makeCounted<setSystemStateRequest>()->clone());
    EXPECT_EQ(empty->type, XU_REQUEST_SET_SYSTEM_STATE);
    EXPECT_TRUE(empty->parameters.empty());

    const auto source = Utils::makeCounted<setSystemStateRequest>();
    source->parameters[PARAMETER_TYPE_FRAME_RATE];
    const auto copy = adopt(source->clone());
    ASSERT_EQ(copy->parameters.count(PARAMETER_TYPE_FRAME_RATE), 1u);
    EXPECT_FALSE(copy->parameters.at(PARAMETER_TYPE_FRAME_RATE));
}

} // namespace
} // namespace Kestravion::IO
