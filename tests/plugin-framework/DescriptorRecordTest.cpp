// Tests of the node and device descriptor records: what their constructors keep, absent against empty
// members, and copies that are deep for the record's own data and share configurations and commands.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/configurations/FourCC.h"
#include "plugin-framework/descriptors/AudioNodeDescriptor.h"
#include "plugin-framework/descriptors/ColorNodeDescriptor.h"
#include "plugin-framework/descriptors/DepthNodeDescriptor.h"
#include "plugin-framework/descriptors/DeviceDescriptor.h"
#include "plugin-framework/descriptors/UnsupportedNodeDescriptor.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kestravion::Core {
namespace {

// The node, device and implementation GUIDs differ only in their last digit and are compared
// against separate members, so a constructor that swapped two of them would fail the depth test.
constexpr GUID nodeGUID = parseGUID("7e570011-0000-4000-8000-000000000001");
constexpr GUID deviceGUID = parseGUID("7e570011-0000-4000-8000-000000000005");
const ImplementationID implementation{parseGUID("7e570011-0000-4000-8000-000000000007"), "KV7E57"};
// Of these four numbers the depth test reads the second back as maximum (32767) and the fourth as
// defaultValue (50), so the order here matters.
constexpr ConfidenceThresholdRange confidenceRange{0, 32767, 1, 50};

// Designated initialisers must follow the declaration order of the fields, so reordering the
// struct means reordering this list. The first four values come back together as
// HardwareIDs{0x6D1A, 0x0A11, 709, 0}.
const NodeDescriptor::Fields depthNode{.vendorId = 0x6D1A,
                                       .productId = 0x0A11,
                                       .revision = 709,
                                       .interface = 0,
                                       .maxParentLevel = 2,
                                       .model = 3,
                                       .implementationID = implementation,
                                       .nodeImplGUID = nodeGUID,
                                       .avDeviceImplGUID = deviceGUID,
                                       .backwardCompatible = false,
                                       .revisionGranularity = 100};

// The depth record of these tests with the optional members a test gives.
Utils::SmartPtr<DepthNodeDescriptor> depthDescriptor(DepthNodeDescriptor::Fields fields)
{
    // The parameter is a copy, and these six assignments overwrite whatever the caller put in the
    // same members. A test can therefore vary the remaining members through this helper, but not
    // the node, capabilities, flags, range, LED count or firmware name.
    fields.node = depthNode;
    fields.depthCapabilities = 0x4;
    fields.depthFlags = 0x2;
    fields.confidenceThresholdRange = confidenceRange;
    fields.imuLedCount = 2;
    fields.firmwareFileName = "image.pse";
    return Utils::makeCounted<DepthNodeDescriptor>(fields);
}

TEST(DescriptorRecord, DepthRecordWithoutOptionalFieldsLeavesEveryOptionalMemberAbsent)
{
    // The empty braces give a default Fields, so whatever the helper does not assign reaches the
    // constructor unset.
    const auto descriptor = depthDescriptor({});
    EXPECT_EQ(descriptor->type, NodeDescriptor::TYPE_DEPTH);
    EXPECT_EQ(descriptor->hardwareIDs, (HardwareIDs{0x6D1A, 0x0A11, 709, 0}));
    EXPECT_EQ(descriptor->maxParentLevel, 2);
    EXPECT_EQ(descriptor->model, 3);
    EXPECT_EQ(descriptor->implementationID.implType, "KV7E57");
    EXPECT_EQ(descriptor->nodeImplGUID, nodeGUID);
    EXPECT_EQ(descriptor->avDeviceImplGUID, deviceGUID);
    EXPECT_FALSE(descriptor->backwardCompatible);
    EXPECT_EQ(descriptor->revisionGranularity, 100U);
    EXPECT_EQ(descriptor->confidenceThresholdRange.maximum, 32767);
    EXPECT_EQ(descriptor->confidenceThresholdRange.defaultValue, 50);
    EXPECT_EQ(descriptor->depthCapabilities, 0x4U);
    EXPECT_EQ(descriptor->depthFlags, 0x2U);
    EXPECT_EQ(descriptor->imuLedCount, 2U);
    EXPECT_EQ(descriptor->firmwareFileName, "image.pse");
    // These members convert to bool by presence and not by content: a map that is present but
    // empty would count as true here. That difference is what DepthRecordKeepsAnEmptyMapAsPresent
    // checks from the other side.
    EXPECT_FALSE(descriptor->romElements);
    EXPECT_FALSE(descriptor->extrinsics);
    EXPECT_FALSE(descriptor->sensorNames);
    EXPECT_FALSE(descriptor->driftCompensation);
    EXPECT_FALSE(descriptor->defaultConfigurations);
    EXPECT_FALSE(descriptor->depthIntrinsics);
    EXPECT_FALSE(descriptor->colorIntrinsics);
    EXPECT_FALSE(descriptor->preCommonSettings);
    EXPECT_FALSE(descriptor->configurations);
    EXPECT_FALSE(descriptor->postCommonSettings);
    EXPECT_FALSE(descriptor->stopCommonSettings);
    EXPECT_FALSE(descriptor->overheatingThresholds);
    // The processing points have no absent state. They are a plain container, so "not given" shows
    // as empty, and the factor beside them shows it as zero.
    EXPECT_TRUE(descriptor->processingPoints.empty());
    EXPECT_EQ(descriptor->processingFactor, 0.0F);
}

// The positional constructor stays for callers that hold their optional data by pointer.
TEST(DescriptorRecord, DepthPositionalConstructorCopiesWhatItsPointersPointAt)
{
    // One entry with key 4: 528 is read back as its address, and 255 is what the copy test reads
    // as its size.
    DepthNodeDescriptor::ROMElementMap romElements{{4, {528, 255}}};
    DepthNodeDescriptor::SensorNameMap sensorNames{{10, "Temperature Sensor A"}};
    ExtrinsicParametersInternal extrinsics;
    extrinsics.T1 = 17.5F;
    DriftCompensation drift{12, 0.0068F};
    // Long runs of neighbouring arguments are plain integers, which the compiler accepts in any
    // order; the named Fields avoid that risk. The four optional parts go in as addresses of the
    // locals above.
    const auto descriptor = Utils::makeCounted<DepthNodeDescriptor>(
            0x6D1A, 0x0A11, 709, 0, 2, 3, implementation, nodeGUID, deviceGUID, false, 100, 0x4, 0x2,
            &romElements, &extrinsics, confidenceRange, &sensorNames, &drift, 2, "image.pse");

    // Each source is changed while the record is alive, so a record that had kept the pointers
    // would show it: key 4 and key 10 would be gone, T1 would read 0 instead of 17.5, and the
    // sensor 10 instead of 12.
    romElements.clear();
    sensorNames.clear();
    extrinsics.T1 = 0.0F;
    drift.sensor = 10;

    // ASSERT ends the test here if the map is absent, before the next line dereferences it.
    ASSERT_TRUE(descriptor->romElements);
    EXPECT_EQ(descriptor->romElements->at(4).address, 528U);
    ASSERT_TRUE(descriptor->sensorNames);
    EXPECT_EQ(descriptor->sensorNames->at(10), "Temperature Sensor A");
    EXPECT_EQ(descriptor->extrinsics->T1, 17.5F);
    EXPECT_EQ(descriptor->driftCompensation->sensor, 12);
}

TEST(DescriptorRecord, DepthRecordKeepsAnEmptyMapAsPresent)
{
    // An empty map given on purpose must arrive as present. A constructor that tested for
    // emptiness instead of presence would turn it into an absent one and fail the assertion below.
    const auto descriptor = depthDescriptor({.romElements = DepthNodeDescriptor::ROMElementMap{}});
    ASSERT_TRUE(descriptor->romElements);
    EXPECT_TRUE(descriptor->romElements->empty());
}

TEST(DescriptorRecord, EachKindFixesItsType)
{
    // One set of fields serves all three kinds and carries no type, so the types checked below can
    // come only from the class being constructed. Model and backwardCompatible are left out and
    // take their defaults.
    const NodeDescriptor::Fields node{.vendorId = 1,
                                      .productId = 2,
                                      .revision = 3,
                                      .interface = 4,
                                      .maxParentLevel = 1,
                                      .implementationID = implementation,
                                      .nodeImplGUID = nodeGUID,
                                      .avDeviceImplGUID = deviceGUID,
                                      .revisionGranularity = 100};
    // Colour has flags of its own and so wraps the node fields in its own Fields, while audio and
    // unsupported are built from the node fields directly.
    const auto color = Utils::makeCounted<ColorNodeDescriptor>(
            ColorNodeDescriptor::Fields{.node = node, .colorFlags = 6, .cameraControlsFlags = 0x2F});
    const auto audio = Utils::makeCounted<AudioNodeDescriptor>(node);
    const auto unsupported = Utils::makeCounted<UnsupportedNodeDescriptor>(node);
    EXPECT_EQ(color->type, NodeDescriptor::TYPE_COLOR);
    EXPECT_EQ(audio->type, NodeDescriptor::TYPE_AUDIO);
    EXPECT_EQ(unsupported->type, NodeDescriptor::TYPE_UNSUPPORTED);
    // Unlike the depth record, colour and audio hold their configurations as plain containers, so
    // the check is for empty and not for absent.
    EXPECT_TRUE(color->configurations.empty());
    EXPECT_TRUE(color->defaultConfigurations.empty());
    EXPECT_TRUE(audio->configurations.empty());
    EXPECT_EQ(unsupported->hardwareIDs, (HardwareIDs{1, 2, 3, 4}));
    EXPECT_EQ(color->colorFlags, 6U);
    EXPECT_EQ(color->cameraControlsFlags, 0x2FU);
    EXPECT_EQ(audio->nodeImplGUID, nodeGUID);
    EXPECT_EQ(audio->avDeviceImplGUID, deviceGUID);
    EXPECT_EQ(audio->maxParentLevel, 1);
}

TEST(DescriptorRecord, DepthCopyOwnsItsDataAndSharesConfigurationsAndCommands)
{
    const DepthNodeDescriptor::ROMElementMap romElements{{4, {528, 255}}};
    auto original = depthDescriptor({.romElements = romElements});
    // This local reference keeps the configuration alive for the whole test, so the address
    // comparison after the original is gone refers to a live object.
    const Utils::SmartPtr<DepthBaseConfiguration> configuration = Utils::makeCounted<DepthConfiguration>(
            FRAME_FORMAT_QQVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, true,
            createFourCC(FOURCC_PIQ), 0xFFFF, 0);
    // The member is absent after construction; emplace makes it present with a list of one
    // element, which holds a second reference to the same configuration.
    original->configurations.emplace({configuration});
    original->preCommonSettings.emplace({Utils::SmartPtr<IO::xuRequest>(
            Utils::makeCounted<IO::UVCCommandRequest>(IO::UVC_PREFIX_CONTROLLER_REGISTER, 40, 1))});
    original->depthIntrinsics.emplace(
            {CameraIntrinsics{FRAME_FORMAT_QQVGA, {160, 120, 166.53F, 166.1F, 80, 60, 0, 0, 0, 0, 0}}});
    original->processingPoints = {{0.0135F, 0.0F, 0.01124F}};

    // Copies the record itself and not the smart pointer: copying the pointer would merely add a
    // reference to the same record and prove nothing about the copy constructor.
    const auto copy = Utils::makeCounted<DepthNodeDescriptor>(*original);
    // The address is noted as a raw pointer, which holds no reference. From the next line on, the
    // command stays alive through the copy's reference alone, so this pointer is good for
    // comparison and must not outlive the copy.
    const IO::xuRequest* command = original->preCommonSettings->front().get();
    // Drops the test's only reference to the original, which destroys it. A copy that borrowed
    // maps or lists from it would now be reading freed data in the checks below.
    original = {};

    EXPECT_EQ(copy->hardwareIDs, (HardwareIDs{0x6D1A, 0x0A11, 709, 0}));
    EXPECT_EQ(copy->romElements->at(4).size, 255U);
    ASSERT_EQ(copy->configurations->size(), 1U);
    // Equal addresses mean the copy shares the object; a cloned configuration would have equal
    // contents at another address.
    EXPECT_EQ(copy->configurations->front().get(), configuration.get());
    ASSERT_EQ(copy->preCommonSettings->size(), 1U);
    EXPECT_EQ(copy->preCommonSettings->front().get(), command);
    EXPECT_EQ(copy->depthIntrinsics->front().parameters.width, 160);
    EXPECT_EQ(copy->processingPoints.size(), 1U);
    // A member that was absent in the original must stay absent and not become an empty list.
    EXPECT_FALSE(copy->postCommonSettings);
}

TEST(DescriptorRecord, DeviceCopyKeepsEveryField)
{
    // Device IDs have three parts, without the interface number that ends the four-part node IDs.
    const auto original =
            Utils::makeCounted<DeviceDescriptor>(DeviceDescriptor::Fields{.hardwareIDs = {0x6D1A, 0x0A26, 1},
                                                                          .deviceFlags = 1,
                                                                          .deviceCapabilities = 23,
                                                                          .backwardCompatible = true,
                                                                          .revisionGranularity = 100});
    const auto copy = Utils::makeCounted<DeviceDescriptor>(*original);
    EXPECT_EQ(copy->hardwareIDs, (DeviceHardwareIDs{0x6D1A, 0x0A26, 1}));
    EXPECT_EQ(copy->deviceFlags, 1U);
    EXPECT_EQ(copy->deviceCapabilities, 23U);
    EXPECT_TRUE(copy->backwardCompatible);
    EXPECT_EQ(copy->revisionGranularity, 100U);
}

TEST(DescriptorRecord, ValueRecordDefaults)
{
    const ExtrinsicParametersInternal extrinsics;
    // The first nine numbers are the rotation row by row, with ones at positions 0, 4 and 8 (R11,
    // R22, R33); the last three are the translation. The position printed on failure indexes this
    // order, so "position 4" means R22.
    const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const float actual[12] = {extrinsics.R11, extrinsics.R12, extrinsics.R13, extrinsics.R21,
                              extrinsics.R22, extrinsics.R23, extrinsics.R31, extrinsics.R32,
                              extrinsics.R33, extrinsics.T1,  extrinsics.T2,  extrinsics.T3};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(actual[i], identity[i]) << "position " << i;

    const DriftCompensation drift;
    EXPECT_EQ(drift.sensor, -1);
    EXPECT_EQ(drift.coefficient, 0.0F);

    const CameraControls controls;
    EXPECT_EQ(controls.brightness, 0);
    EXPECT_EQ(controls.exposure, 0);
    // This default and the two flags below are not zero, so clearing the structure to zeros is no
    // substitute for its default constructor.
    EXPECT_EQ(controls.exposureAuto, 2);
    EXPECT_TRUE(controls.whiteBalanceAuto);
    EXPECT_TRUE(controls.exposureAutoPriority);
    EXPECT_EQ(controls.gain, 0);
}

} // namespace
} // namespace Kestravion::Core
