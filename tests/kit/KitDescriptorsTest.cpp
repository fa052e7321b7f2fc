// Tests of the kit's descriptor store read through the descriptor store host: every variant the node
// servers' support checks need is there to pass and to fail, and the main camera's lists are complete.
#include "kit/support/CameraKitTest.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

// Selects a kit camera's descriptors into one DescriptorStore and compares what the store reads
// out with the kit's tables or with literal values. select() names the node function by camera,
// interface and profile, then the camera's device; the reads that follow answer for that selection
// until the next one, so a reference from an earlier select() shows the newer camera.
// Configurations come out in the order of the table rows, which is why the tests pair them by
// index. The last test selects node descriptors directly, because it asks for revisions and
// products of its own choosing.
class KitDescriptors : public CameraKitTest
{
protected:
    // The store with the camera's function of that interface and the camera itself selected.
    Core::DescriptorStore& select(const KitCamera& camera, uint32_t interface,
                                  Core::Profile profile = Core::PROFILE_STREAMING)
    {
        // EXPECT rather than ASSERT: the fatal macros need a function returning void, and this one
        // returns the store. A failed selection is reported with the camera's name while the
        // caller still goes on to read.
        EXPECT_TRUE(m_store.selectNodeDescriptor(kitFunction(camera, interface), profile)) << camera.name;
        EXPECT_TRUE(m_store.selectDeviceDescriptor(kitDevice(camera))) << camera.name;
        return m_store;
    }

    Core::DescriptorStore m_store;
};

// Runs each variant over the whole camera table and notes both outcomes. A variant needs at least
// one camera that answers yes and one that answers no, so removing a camera from the table, or
// changing its row, can break a variant here.
TEST_F(KitDescriptors, EveryVariantTheSupportChecksReadIsOnSomeCameraAndOffOnAnother)
{
    // What one check reads from the selected descriptors, as a yes or no.
    struct Variant
    {
        // Also steers the loop below: the two colour rows are recognised by comparing this text,
        // so rewording "hue control" or "colour flags" in the table alone would have them read
        // from the depth descriptor.
        std::string what;
        std::function<bool(const Core::DescriptorStore&)> holds;
    };
    // The bit is captured by value because the returned lambda outlives this call. One bit is
    // tested among others: flags 0x900 satisfy both the 0x100 and the 0x800 row.
    const auto depthFlag = [](uint64_t bit) {
        return [bit](const Core::DescriptorStore& store) { return (store.getDepthFlags() & bit) != 0; };
    };
    // Compared as a whole value, unlike the flags: capabilities 0x3 would count for neither 0x1
    // nor 0x2, and 0 is a variant of its own.
    const auto capability = [](uint64_t value) {
        return [value](const Core::DescriptorStore& store) { return store.getDepthCapabilities() == value; };
    };
    const auto model = [](int32_t value) {
        return [value](const Core::DescriptorStore& store) { return store.getModel() == value; };
    };
    // The cast is unchecked. It holds because the loop selects the depth interface for these rows;
    // a row using it must not be moved to the colour descriptor.
    const auto imuLeds = [](uint32_t count) {
        return [count](const Core::DescriptorStore& store) {
            return static_cast<const Core::DepthNodeDescriptor*>(store.getNodeDescriptor())->imuLedCount ==
                   count;
        };
    };
    const Variant variants[] = {
            {"depth flag 0x1", depthFlag(0x1)},
            {"depth flag 0x100", depthFlag(0x100)},
            {"depth flag 0x800", depthFlag(0x800)},
            {"depth flag 0x1000", depthFlag(0x1000)},
            {"depth flag 0x80000", depthFlag(0x80000)},
            {"depth flag bit 7", depthFlag(1U << 7)},
            {"depth flag bit 15", depthFlag(1U << 15)},
            {"depth capabilities none", capability(0)},
            {"depth capabilities 0x1", capability(0x1)},
            {"depth capabilities 0x2", capability(0x2)},
            {"depth capabilities 0x4", capability(0x4)},
            {"model 1", model(1)},
            {"model 2", model(2)},
            {"model 5", model(5)},
            {"model 10", model(10)},
            {"a model other than 1, 2, 5, 10",
             [](const Core::DescriptorStore& store) {
                 // The complement of the four model rows above: model 3 answers yes, model 5 no.
                 const int32_t value = store.getModel();
                 return value != 1 && value != 2 && value != 5 && value != 10;
             }},
            {"IMU LED count 0", imuLeds(0)},
            {"IMU LED count 3", imuLeds(3)},
            {"device flag bit 0", [](const auto& store) { return (store.getDeviceFlags() & 0x1) != 0; }},
            {"device capability 0x10",
             [](const auto& store) { return (store.getDeviceCapabilities() & 0x10) != 0; }},
            {"named sensors", [](const auto& store) { return store.getSensorValueArray().size() == 2; }},
            {"overheating thresholds",
             [](const auto& store) { return !store.getOverheatingThresholds().empty(); }},
            {"drift compensation",
             [](const auto& store) { return store.getDriftCompensation().sensor == 12; }},
            {"the full confidence range",
             [](const auto& store) { return store.getConfidenceThresholdRange().maximum == 32767; }},
            {"the wide confidence range",
             [](const auto& store) {
                 // The four fields must match together; 0 to 65535 with step 1 but a default of
                 // 100 is a no.
                 const ConfidenceThresholdRange range = store.getConfidenceThresholdRange();
                 return range.minimum == 0 && range.maximum == 65535 && range.step == 1 &&
                        range.defaultValue == 50;
             }},
            {"hue control", [](const auto& store) { return store.hasCameraControlsHue(); }},
            {"colour flags", [](const auto& store) { return store.getColorFlags() != 0; }},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.what);
        // Each camera sets one of the two flags and nothing sets them back, so after the loop they
        // tell whether a yes and a no occurred at all. There is no early exit, which also puts
        // every camera through the selection checks in select().
        bool on = false;
        bool off = false;
        for (const KitCamera& camera : kitCameras) {
            // The colour questions need the colour descriptor, the rest the depth one.
            const bool colour = variant.what == "hue control" || variant.what == "colour flags";
            (variant.holds(select(camera, colour ? kitColorInterface : kitDepthInterface)) ? on : off) = true;
        }
        // Non-fatal, so a single run lists every variant that lacks one of its sides.
        EXPECT_TRUE(on) << "no camera has it";
        EXPECT_TRUE(off) << "every camera has it";
    }
}

// Pairs each configuration of the main camera with its table row, down to three parameters inside
// its system-state command, then looks for that command on a camera whose row says it has none.
TEST_F(KitDescriptors, TheConfigurationsHoldADuplicateAndSystemStateCommandsWhereTheRowSaysSo)
{
    // The first system-state command of a configuration's list, or null.
    const auto systemState = [](const Utils::SmartPtr<DepthBaseConfiguration>& configuration) {
        // The cast picks the command by its dynamic type, so other commands may stand before it in
        // the list. The pointer returned owns nothing; the smart pointers holding the command must
        // outlive its use.
        for (const auto& command : configuration->getCommands()) {
            if (const auto* state = dynamic_cast<const IO::setSystemStateRequest*>(command.get()))
                return state;
        }
        // The cast gives this return the same type as the one in the loop; a bare nullptr would
        // make the lambda's return type deduction fail.
        return static_cast<const IO::setSystemStateRequest*>(nullptr);
    };

    std::vector<Utils::SmartPtr<DepthBaseConfiguration>> configurations;
    select(mainCamera, kitDepthInterface).getConfigurations(&configurations);
    // Fatal, since the loop below uses one index for both the list and the table. The comparison
    // of entries 0 and 4 further needs the table to keep at least five rows.
    ASSERT_EQ(configurations.size(), kitDepthConfigurations.size());
    // Entries 0 and 4 are the duplicate: isEqual() finds them the same although their section UIDs
    // differ, so equality does not identify a section.
    EXPECT_TRUE(configurations[0]->isEqual(configurations[4].get()));
    EXPECT_NE(configurations[0]->getSectionUID(), configurations[4]->getSectionUID());
    for (std::size_t i = 0; i < configurations.size(); ++i) {
        SCOPED_TRACE(configurations[i]->getName());
        const KitDepthConfiguration& row = kitDepthConfigurations[i];
        EXPECT_EQ(configurations[i]->getSectionUID(), row.sectionUID);
        // The list must hold exactly one UID, that of the configuration's own section: a row with
        // section 7 expects {7}.
        EXPECT_EQ(configurations[i]->getCalibrationUIDs(), std::vector<uint16_t>{row.sectionUID});
        const IO::setSystemStateRequest* state = systemState(configurations[i]);
        ASSERT_NE(state, nullptr);
        // Each parameter is held through a general pointer, so the cast checks its kind as well:
        // float for the two frequencies, bool for the dealiasing switch. A parameter of another
        // kind gives null and stops at the assertion below.
        const auto* frequency = dynamic_cast<const IO::setFloatParameterRequest*>(
                state->parameters.at(PARAMETER_TYPE_MODULATION_FREQUENCY).get());
        const auto* dealiasing = dynamic_cast<const IO::setBoolParameterRequest*>(
                state->parameters.at(PARAMETER_TYPE_DEALIASING_ON).get());
        const auto* dealiasingFrequency = dynamic_cast<const IO::setFloatParameterRequest*>(
                state->parameters.at(PARAMETER_TYPE_DEALIASING_FREQUENCY).get());
        ASSERT_TRUE(frequency && dealiasing && dealiasingFrequency);
        EXPECT_EQ(frequency->value, row.modulationFrequency);
        EXPECT_EQ(dealiasing->value, row.dealiasing);
        EXPECT_EQ(dealiasingFrequency->value, row.dealiasingFrequency);
    }

    // Emptied so that the size check below counts the second camera's configurations alone,
    // whatever getConfigurations() does with entries already there.
    configurations.clear();
    const KitCamera& bare = kitCameras[1];
    // Guards the choice of index 1: if the camera table is reordered, the test stops here and not
    // at a confusing mismatch further down.
    ASSERT_FALSE(bare.systemState);
    select(bare, kitDepthInterface).getConfigurations(&configurations);
    // The count stays that of the full table: this camera lacks the commands, not the
    // configurations. It also keeps the loop below from passing on an empty list.
    ASSERT_EQ(configurations.size(), kitDepthConfigurations.size());
    for (const auto& configuration : configurations)
        EXPECT_EQ(systemState(configuration), nullptr) << configuration->getName();
}

// Walks the three profiles and, for each, selects depth, colour and audio in turn, as a default
// belongs to the pair of interface and profile.
TEST_F(KitDescriptors, EachProfileHasItsOwnDefaultOfEveryKind)
{
    for (const Core::Profile profile :
         {Core::PROFILE_DISCOVERY, Core::PROFILE_RESERVED, Core::PROFILE_STREAMING}) {
        SCOPED_TRACE(profile);
        // Declared inside the loop so that it starts null for each profile; a call that sets
        // nothing is then caught and not hidden by the previous profile's result.
        Utils::SmartPtr<DepthBaseConfiguration> depth;
        select(mainCamera, kitDepthInterface, profile).getDefaultConfiguration(depth);
        ASSERT_TRUE(depth);
        // Two lookups: the profile gives an index, and the index gives the row. A profile mapped
        // to 2 is compared with the section UID of row 2. The colour and audio tables hold the
        // default rows themselves, by profile.
        EXPECT_EQ(depth->getSectionUID(),
                  kitDepthConfigurations.at(kitDefaultDepthConfiguration.at(profile)).sectionUID);

        Utils::SmartPtr<ColorConfiguration> colour;
        select(mainCamera, kitColorInterface, profile).getDefaultConfiguration(colour);
        ASSERT_TRUE(colour);
        const KitColorConfiguration& colourRow = kitDefaultColorConfigurations.at(profile);
        EXPECT_EQ(colour->getFrameFormat(), colourRow.frameFormat);
        EXPECT_EQ(colour->getFramerate(), colourRow.framerate);
        EXPECT_EQ(colour->getCompressionType(), colourRow.compressionType);

        Utils::SmartPtr<AudioConfiguration> audio;
        select(mainCamera, kitAudioInterface, profile).getDefaultConfiguration(audio);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->getSampleRate(), kitDefaultAudioConfigurations.at(profile).sampleRate);
        EXPECT_EQ(audio->getChannels(), kitDefaultAudioConfigurations.at(profile).channels);
    }
    // The streaming default is the M8IQ QVGA configuration at 30 frames a second.
    Utils::SmartPtr<DepthBaseConfiguration> streaming;
    // Compared with literals and not with the table, so that an edit of the table which moves the
    // streaming default is noticed here.
    select(mainCamera, kitDepthInterface, Core::PROFILE_STREAMING).getDefaultConfiguration(streaming);
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->getFourCC(), Core::createFourCC(Core::FOURCC_M8IQ));
    EXPECT_EQ(streaming->getFrameFormat(), FRAME_FORMAT_QVGA);
    EXPECT_EQ(streaming->getFramerate(), 30);
}

TEST_F(KitDescriptors, ColourAndAudioListBothCompressionsSeveralRatesAndFrequencies)
{
    std::vector<Utils::SmartPtr<ColorConfiguration>> colour;
    select(mainCamera, kitColorInterface).getConfigurations(&colour);
    ASSERT_EQ(colour.size(), kitColorConfigurations.size());
    // Sets count distinct values: rates of 30, 30 and 15 leave a size of 2, so repeated rows do
    // not help to reach the minimum.
    std::set<int> yuy2Rates;
    std::set<int> mjpegRates;
    std::set<PowerLineFrequency> frequencies;
    for (const auto& configuration : colour) {
        (configuration->getCompressionType() == COMPRESSION_TYPE_MJPEG ? mjpegRates : yuy2Rates)
                .insert(configuration->getFramerate());
        frequencies.insert(configuration->getPowerLineFrequency());
    }
    // Rates have a lower bound and may grow, while the power line frequencies must be exactly
    // three; a row with a fourth value fails.
    EXPECT_GE(yuy2Rates.size(), 2U);
    EXPECT_GE(mjpegRates.size(), 2U);
    EXPECT_EQ(frequencies.size(), 3U);

    // Reads the colour descriptor still selected from the start of the test, so this block has to
    // stay ahead of the audio selection.
    CameraControls controls;
    m_store.getDefaultCameraControls(controls);
    EXPECT_EQ(controls.whiteBalance, kitDefaultCameraControls.whiteBalance);
    EXPECT_EQ(controls.exposureAuto, kitDefaultCameraControls.exposureAuto);
    EXPECT_TRUE(m_store.hasCameraControlsBrightness());
    EXPECT_FALSE(m_store.hasCameraControlsGamma());

    std::vector<Utils::SmartPtr<AudioConfiguration>> audio;
    select(mainCamera, kitAudioInterface).getConfigurations(&audio);
    EXPECT_EQ(audio.size(), kitAudioConfigurations.size());
}

TEST_F(KitDescriptors, TheDepthDescriptorCarriesCalibrationDataAndProcessingValues)
{
    // The reference stays on the main camera's depth descriptor to the end, because nothing in
    // this test selects again.
    const Core::DescriptorStore& store = select(mainCamera, kitDepthInterface);
    const std::vector<CameraIntrinsics> depth = store.getDefaultDepthIntrinsicsArray();
    ASSERT_EQ(depth.size(), kitDepthIntrinsics.size());
    EXPECT_EQ(depth[1].frameFormat, FRAME_FORMAT_QVGA);
    EXPECT_EQ(depth[1].parameters.width, 320);
    EXPECT_EQ(store.getDefaultColorIntrinsicsArray().size(), kitColorIntrinsics.size());
    EXPECT_EQ(store.getDefaultExtrinsics().T1, kitExtrinsics.T1);
    const std::vector<OverheatingThreshold> thresholds = store.getOverheatingThresholds();
    // Fatal because the first entry is read next; an empty list would make that read undefined.
    ASSERT_EQ(thresholds.size(), 2U);
    EXPECT_EQ(thresholds[0].shutdownTemperature, 65.0F);
    ROM::Configuration calibration;
    // The result tells whether the section has a calibration: the UID of row 2 finds one, 999 does
    // not. No table row may therefore take 999 as its UID.
    EXPECT_TRUE(store.getCalibration(kitDepthConfigurations[2].sectionUID, calibration));
    EXPECT_FALSE(store.getCalibration(999, calibration));
    const auto* descriptor = static_cast<const Core::DepthNodeDescriptor*>(store.getNodeDescriptor());
    EXPECT_EQ(descriptor->processingPoints.size(), kitProcessingPoints.size());
    EXPECT_EQ(descriptor->processingFactor, kitProcessingFactor);
    EXPECT_EQ(store.getNodeImplGUID(), kitDepthNodeGUID);
    EXPECT_EQ(store.getAVDeviceImplGUID(), scriptedVideoBackendGUID);
}

TEST_F(KitDescriptors, AnUnknownRevisionOfTheUnsupportedProductGetsThePlaceholder)
{
    // Selection succeeds here although the product is unsupported. A true result only means that
    // some descriptor answered, and getType() has to be asked which kind it is.
    ASSERT_TRUE(m_store.selectNodeDescriptor({kitVendor, kitUnsupportedProduct, 4711, 0},
                                             Core::PROFILE_DISCOVERY));
    EXPECT_EQ(m_store.getType(), Core::NodeDescriptor::TYPE_UNSUPPORTED);
    // A later revision of a kit camera is served by its backward-compatible descriptor; another product by
    // nothing.
    ASSERT_TRUE(m_store.selectNodeDescriptor({kitVendor, mainCamera.productId, 2150, 0},
                                             Core::PROFILE_DISCOVERY));
    EXPECT_EQ(m_store.getType(), Core::NodeDescriptor::TYPE_DEPTH);
    EXPECT_FALSE(m_store.selectNodeDescriptor({kitVendor, 0x0999, 2101, 0}, Core::PROFILE_DISCOVERY));
}

} // namespace
} // namespace Kestravion::Test
