// Tests of the camera command records: their kinds and fields, and clones that share nothing with their
// source.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/setI2CRegisterRequest.h"

#include <gtest/gtest.h>

namespace Kestravion::IO {
namespace {

// Each clone is checked after its source is gone, and must be the only reference to itself.
template <typename Record>
Record* cloneAndReleaseSource(Record* source)
{
    // The clone has to be taken while the source is alive. Its result is stored as Record*, so
    // clone() must return the caller's static type or one derived from it.
    Record* clone = source->clone();
    EXPECT_NE(clone, source);
    // Also fails if cloning left an extra reference on the source, as a clone that keeps pointing
    // to it would.
    EXPECT_TRUE(source->decrefIfLastRef()) << "a new record holds exactly one reference";
    return clone;
}

TEST(CommandRecord, UVCCommandCloneKeepsKindAndFields)
{
    // detach() gives up the smart pointer's hold, which leaves the creation reference for the
    // helper to drop.
    UVCCommandRequest* clone = cloneAndReleaseSource(
            Utils::makeCounted<UVCCommandRequest>(UVC_PREFIX_RESET_STROBE_BITS, 24, 0xFFFF).detach());
    EXPECT_EQ(clone->type, XU_REQUEST_UVC_COMMAND);
    EXPECT_EQ(clone->prefix, UVC_PREFIX_RESET_STROBE_BITS);
    EXPECT_EQ(clone->address, 24U);
    EXPECT_EQ(clone->value, 0xFFFFU);
    // The test holds the clone as a raw pointer, so it has to give up this last reference itself.
    EXPECT_TRUE(clone->decrefIfLastRef());
}

TEST(CommandRecord, I2CRegisterCloneKeepsKindAndFields)
{
    // The five arguments all differ, so two fields swapped in the copy would show up in the checks
    // below.
    setI2CRegisterRequest* clone =
            cloneAndReleaseSource(Utils::makeCounted<setI2CRegisterRequest>(39, 0x12, 0xBEEF, 1, 2).detach());
    EXPECT_EQ(clone->type, XU_REQUEST_SET_I2C_REGISTER);
    EXPECT_EQ(clone->slaveAddress, 39U);
    EXPECT_EQ(clone->registerAddress, 0x12U);
    EXPECT_EQ(clone->value, 0xBEEFU);
    EXPECT_EQ(clone->addressLength, 1U);
    EXPECT_EQ(clone->valueLength, 2U);
    EXPECT_TRUE(clone->decrefIfLastRef());
}

class FirmwareUploadClone : public testing::TestWithParam<std::string>
{};

TEST_P(FirmwareUploadClone, CopiesTheFileName)
{
    // Record is deduced as FwUploadRequest, so fileName can be read without a cast.
    FwUploadRequest* clone = cloneAndReleaseSource(Utils::makeCounted<FwUploadRequest>(GetParam()).detach());
    EXPECT_EQ(clone->type, XU_REQUEST_FIRMWARE_UPLOAD);
    EXPECT_EQ(clone->fileName, GetParam());
    EXPECT_TRUE(clone->decrefIfLastRef());
}

INSTANTIATE_TEST_SUITE_P(Names, FirmwareUploadClone, testing::Values("kv285_3_0_build79_EP4CE15M8.pse", ""));

TEST(CommandRecord, CloneThroughTheBaseIsOfTheSourceClass)
{
    xuRequest* source = Utils::makeCounted<UVCCommandRequest>(UVC_PREFIX_CONTROLLER_REGISTER, 39, 4).detach();
    // Called through the base pointer, so the class of the result depends on virtual dispatch. A
    // clone that copied just the base part would make the cast below return null.
    xuRequest* clone = source->clone();
    const auto* uvc = dynamic_cast<const UVCCommandRequest*>(clone);
    // Fatal, because the next check dereferences the pointer.
    ASSERT_NE(uvc, nullptr);
    EXPECT_EQ(uvc->address, 39U);
    EXPECT_TRUE(source->decrefIfLastRef());
    EXPECT_TRUE(clone->decrefIfLastRef());
}

TEST(CommandRecord, ChangingACloneLeavesTheSource)
{
    auto* source = Utils::makeCounted<UVCCommandRequest>(UVC_PREFIX_CONTROLLER_REGISTER, 39, 4).detach();
    UVCCommandRequest* clone = source->clone();
    clone->value = 2;
    // The source still reads 4 after the clone was set to 2, so the two do not share the value.
    EXPECT_EQ(source->value, 4U);
    EXPECT_TRUE(source->decrefIfLastRef());
    EXPECT_TRUE(clone->decrefIfLastRef());
}

} // namespace
} // namespace Kestravion::IO
