// Tests of the stream configurations: generated names and the setters that change them, identity
// (isEqual), and copies: deep clones whose commands stay with their plug-in library, shared command lists.
#include "foundation/counting/MakeCounted.h"
#include "plugin-framework/configurations/AudioConfiguration.h"
#include "plugin-framework/configurations/ColorConfiguration.h"
#include "plugin-framework/configurations/DepthConfiguration.h"
#include "plugin-framework/requests/UVCCommandRequest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Kestravion {
namespace {

using CameraMode = DepthConfiguration::CameraMode;

// Stands in for the record of a plug-in library: counts the uses that smart pointers hold on it.
class CountingOwner : public Utils::Refcounted
{
public:
    // Overridden so that the calls made by smart pointers through the base interface are counted
    // on their way to the real reference count.
    void incref() override
    {
        ++uses;
        Refcounted::incref();
    }
    void decref() override
    {
        // Counted before the base call, since dropping the last reference may end the object, and
        // uses must not be touched after that.
        --uses;
        Refcounted::decref();
    }

    // Leaves out the creation reference: with three commands alive it reads 3, not 4.
    int uses = 0;
};

// The owner lives for the whole test; its creation reference is dropped last.
class Configurations : public testing::Test
{
protected:
    // Runs after the test body has returned, when the body's local configurations and their
    // commands have already let go of the owner.
    ~Configurations() override { m_owner->decref(); }

    CountingOwner& owner() { return *m_owner; }

    // Builds a request whose smart pointer also holds the owner, so each live pointer made here,
    // or copied from one, adds one to uses.
    Utils::SmartPtr<IO::xuRequest> command(unsigned int address, unsigned int value)
    {
        return Utils::SmartPtr<IO::xuRequest>(
                new IO::UVCCommandRequest(IO::UVC_PREFIX_CONTROLLER_REGISTER, address, value), m_owner);
    }

    // A configuration with every field set away from its default and three commands held with owner().
    DepthConfiguration* filledConfiguration()
    {
        // The last four arguments are the saturation, the FourCC, the section UID and the phase
        // delay offset, as the getters in the clone test show. The object is returned as a raw
        // pointer, and the caller must put it in a smart pointer.
        auto* configuration = new DepthConfiguration(FRAME_FORMAT_QVGA, 30,
                                                     DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, true,
                                                     Core::createFourCC(Core::FOURCC_I8CP), 0x103, -12);
        // This setter and the one for the accumulation count also regenerate the name, so a test
        // that wants its own name has to set it after this function returns.
        configuration->setDealiasing(true);
        configuration->setFrameAccumulationCount(3);
        configuration->setAutoswitch(true);
        configuration->setModulationFrequencies(80.0F, 16.5F);
        configuration->setCalibrationUIDs({0x103, 0x203});
        configuration->setLensType(ROM::LENS_TYPE_NEWMAX_KV_8365A);
        configuration->setSensorType(ROM::SENSOR_TYPE_OPT8241);
        configuration->setIlluminationType(ROM::ILLUMINATION_TYPE_RUNA_59X45);
        // Two members at different depths are set, one of them inside the nested sensor board, so
        // a copy that misses the nested part is noticed.
        HardwareVersionInternal version;
        version.tofFirmwareVersion = 0x1234;
        version.sensorBoard.present = true;
        configuration->setCalibrationHardwareVersion(version);
        // A phase offset and a temperature table are filled in, so the calibration differs from a
        // default one when the clone is compared.
        ROM::Configuration calibration;
        calibration.m_phaseOffset1 = ROM::PhaseOffset(77);
        calibration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData({31.5F, 40.25F});
        configuration->setCalibration(calibration);
        // The list elements are copies of temporaries that live to the end of this statement.
        // After it uses is back to 3, one for each stored command.
        configuration->getCommands() = {command(0x10, 1), command(0x11, 2), command(0x12, 3)};
        return configuration;
    }

private:
    // GoogleTest builds a new fixture for each test, so the count starts from 0 every time.
    // detach() leaves the creation reference to the destructor.
    CountingOwner* m_owner = Utils::makeCounted<CountingOwner>().detach();
};

// One row of the name table. The factory is called inside the loop, under the row's trace, so a
// failure while building is reported with the right label.
struct ConfigurationNameCase
{
    const char* what;
    std::function<Utils::SmartPtr<Configuration>()> make;
    const char* name;
};

// A name is a tag followed by field values. DEFF2FR30CM0S1D0A1 reads as frame format 2, 30 frames
// per second, camera mode 0, saturation on, dealiasing off and accumulation count 1. Colour and
// audio names are built the same way from their own fields.
TEST(ConfigurationNames, AreGeneratedFromTheIdentifyingFields)
{
    // Captured by reference in the depth rows, which is valid because the factories run before
    // this function returns.
    const FourCC fourCC = Core::createFourCC(Core::FOURCC_PIQ);
    const ConfigurationNameCase cases[] = {
            {"default depth", [] { return Utils::makeCounted<DepthConfiguration>(); }, "DEFF0FR0CM0S0D0A1"},
            {"depth",
             [&] {
                 // The FourCC, the section UID 7 and the phase delay offset 3 leave no trace in
                 // the expected name.
                 return Utils::makeCounted<DepthConfiguration>(
                         FRAME_FORMAT_QCIF, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, true,
                         fourCC, 7, 3);
             },
             "DEFF2FR30CM0S1D0A1"},
            {"unknown camera mode",
             [&] {
                 // The unknown mode has the value -1 and must be printed as a signed number, which
                 // gives CM-1.
                 return Utils::makeCounted<DepthConfiguration>(
                         FRAME_FORMAT_VGA, 25, DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN, false, fourCC,
                         0, 0);
             },
             "DEFF7FR25CM-1S0D0A1"},
            {"default colour", [] { return Utils::makeCounted<ColorConfiguration>(); }, "COFF0FR0PLF0COMP0"},
            {"colour",
             [] {
                 // The expected name shows the numeric values of the enumerators: 8 for the
                 // format, 2 for 60 Hz and 1 for MJPEG. Renumbering these enumerators would change
                 // generated names.
                 return Utils::makeCounted<ColorConfiguration>(
                         FRAME_FORMAT_WXGA_H, 15, POWER_LINE_FREQUENCY_60HZ, COMPRESSION_TYPE_MJPEG);
             },
             "COFF8FR15PLF2COMP1"},
            {"default audio", [] { return Utils::makeCounted<AudioConfiguration>(); }, "AUCH0BPS0SR0"},
            {"audio", [] { return Utils::makeCounted<AudioConfiguration>(2, 16, 48000); },
             "AUCH2BPS16SR48000"},
    };
    for (const ConfigurationNameCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Held through the base class, so getName() must give the right name without knowledge of
        // the concrete type.
        const Utils::SmartPtr<Configuration> configuration = entry.make();
        EXPECT_EQ(configuration->getName(), entry.name);
    }
}

TEST(ConfigurationNames, TypesAreColourAudioAndDepth)
{
    // The temporary smart pointer lives to the end of the full expression, so the object still
    // exists while getType() runs.
    EXPECT_EQ(Utils::makeCounted<ColorConfiguration>()->getType(), CONFIGURATION_TYPE_COLOR);
    EXPECT_EQ(Utils::makeCounted<AudioConfiguration>()->getType(), CONFIGURATION_TYPE_AUDIO);
    EXPECT_EQ(Utils::makeCounted<DepthConfiguration>()->getType(), CONFIGURATION_TYPE_DEPTH);
}

// One row of the setter table: a change made to a fresh configuration and the name expected
// afterwards.
struct DepthSetterCase
{
    const char* what;
    std::function<void(DepthConfiguration&)> change;
    const char* name; // after the change; the starting name is DEFF2FR30CM0S1D0A1
};

// Guards the split between fields that are part of the name and fields that are not. It matters
// beyond display, because depth configurations are compared by name: a field added to the name
// also becomes part of equality.
TEST_F(Configurations, DepthSettersOfNamedFieldsRenameAndOthersDoNot)
{
    // The rows up to "own name, then a named field" touch fields in the name. Those after "own
    // name" must leave the generated name as it was.
    const DepthSetterCase cases[] = {
            {"dealiasing", [](DepthConfiguration& c) { c.setDealiasing(true); }, "DEFF2FR30CM0S1D1A1"},
            {"frame format", [](DepthConfiguration& c) { c.setFrameFormat(FRAME_FORMAT_QVGA); },
             "DEFF4FR30CM0S1D0A1"},
            {"frame format through the base",
             [](DepthConfiguration& c) {
                 // Calls the setter through the base type, which must bring the name up to date
                 // just as a call on the derived type does.
                 static_cast<DepthBaseConfiguration&>(c).setFrameFormat(FRAME_FORMAT_VGA);
             },
             "DEFF7FR30CM0S1D0A1"},
            {"frame rate through the base",
             [](DepthConfiguration& c) { static_cast<DepthBaseConfiguration&>(c).setFramerate(60); },
             "DEFF2FR60CM0S1D0A1"},
            {"camera mode",
             [](DepthConfiguration& c) { c.setCameraMode(DepthNodeEnumerationValues::CAMERA_MODE_UNKNOWN); },
             "DEFF2FR30CM-1S1D0A1"},
            {"saturation", [](DepthConfiguration& c) { c.setSaturation(false); }, "DEFF2FR30CM0S0D0A1"},
            {"accumulation", [](DepthConfiguration& c) { c.setFrameAccumulationCount(4); },
             "DEFF2FR30CM0S1D0A4"},
            {"own name, then a named field",
             [](DepthConfiguration& c) {
                 // Dealiasing is already off here, so the second call changes no value. The name
                 // is still generated again and replaces "mine": calling the setter is enough, and
                 // a custom name lasts only until the next such call.
                 c.setName("mine");
                 c.setDealiasing(false);
             },
             "DEFF2FR30CM0S1D0A1"},
            {"own name", [](DepthConfiguration& c) { c.setName("mine"); }, "mine"},
            {"frequencies", [](DepthConfiguration& c) { c.setModulationFrequencies(80.0F, 16.5F); },
             "DEFF2FR30CM0S1D0A1"},
            {"autoswitch", [](DepthConfiguration& c) { c.setAutoswitch(true); }, "DEFF2FR30CM0S1D0A1"},
            {"phase delay offset", [](DepthConfiguration& c) { c.setPhaseDelayOffset(5); },
             "DEFF2FR30CM0S1D0A1"},
            {"section UID", [](DepthConfiguration& c) { c.setSectionUID(0x201); }, "DEFF2FR30CM0S1D0A1"},
            {"commands", [this](DepthConfiguration& c) { c.setCommands({command(1, 2)}); },
             "DEFF2FR30CM0S1D0A1"},
            {"calibration", [](DepthConfiguration& c) { c.setCalibration(ROM::Configuration()); },
             "DEFF2FR30CM0S1D0A1"},
            {"hardware version",
             [](DepthConfiguration& c) { c.setCalibrationHardwareVersion(HardwareVersionInternal{}); },
             "DEFF2FR30CM0S1D0A1"},
            {"lens type", [](DepthConfiguration& c) { c.setLensType(ROM::LENS_TYPE_L7P_QK420915C); },
             "DEFF2FR30CM0S1D0A1"},
    };
    for (const DepthSetterCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Built anew for each row, so that changes do not add up and each expected name differs
        // from the starting name by its own row's change alone.
        const auto configuration = Utils::makeCounted<DepthConfiguration>(
                FRAME_FORMAT_QCIF, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, true, FourCC{}, 0,
                0);
        entry.change(*configuration);
        EXPECT_EQ(configuration->getName(), entry.name);
    }
}

TEST(ConfigurationNames, ColourAndAudioSettersRename)
{
    // Starts from COFF0FR0PLF0COMP0. Each setter replaces one number, and the name is checked once
    // at the end, so a setter that did not rename is noticed only if no later one regenerates the
    // whole name.
    const auto colour = Utils::makeCounted<ColorConfiguration>();
    colour->setFrameFormat(FRAME_FORMAT_VGA);
    colour->setFramerate(30);
    colour->setPowerLineFrequency(POWER_LINE_FREQUENCY_50HZ);
    colour->setCompressionType(COMPRESSION_TYPE_MJPEG);
    EXPECT_EQ(colour->getName(), "COFF7FR30PLF1COMP1");

    // Goes from AUCH0BPS0SR0 to AUCH1BPS16SR16000 in three calls.
    const auto audio = Utils::makeCounted<AudioConfiguration>();
    audio->setChannels(1);
    audio->setBitsPerSample(16);
    audio->setSampleRate(16000);
    EXPECT_EQ(audio->getName(), "AUCH1BPS16SR16000");
}

// One row of the equality table: a factory for the other configuration and whether it must equal
// the unchanged reference.
struct EqualityCase
{
    const char* what;
    std::function<Utils::SmartPtr<DepthConfiguration>()> make;
    bool equal;
};

// The configuration DepthConfigurationsAreEqualByNameAndTypeWordsOnly compares the others with, changed.
Utils::SmartPtr<DepthConfiguration> qcif30(const std::function<void(DepthConfiguration&)>& change = {})
{
    // Same arguments as the starting configuration of the setter test, so the generated name is
    // again DEFF2FR30CM0S1D0A1.
    auto configuration = Utils::makeCounted<DepthConfiguration>(
            FRAME_FORMAT_QCIF, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, true, FourCC{}, 0, 0);
    // The default argument is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (change)
        change(*configuration);
    return configuration;
}

TEST_F(Configurations, DepthConfigurationsAreEqualByNameAndTypeWordsOnly)
{
    // Rows marked true change fields outside the name and the type words. In the lens, sensor and
    // illumination rows both names stay the same, so only the type words can make the difference.
    // The last row adds a single trailing space to the name, which is enough for inequality.
    const EqualityCase cases[] = {
            {"unchanged", [] { return qcif30(); }, true},
            {"FourCC, section and phase offset",
             [] {
                 // Passes these three through the constructor instead of a setter. The first four
                 // arguments match the reference, so both get the same generated name.
                 return Utils::makeCounted<DepthConfiguration>(
                         FRAME_FORMAT_QCIF, 30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, true,
                         Core::createFourCC(Core::FOURCC_DPIQ), 0x301, 9);
             },
             true},
            {"commands",
             [this] {
                 // Uses the fixture's command(), hence the captured this. The reference has no
                 // commands, so two against none still counts as equal.
                 return qcif30([this](DepthConfiguration& c) {
                     c.setCommands({command(0x40, 1), command(0x41, 2)});
                 });
             },
             true},
            {"calibration and UIDs",
             [] {
                 // A configuration with calibration data must still match one without it, so
                 // equality says nothing about whether two configurations carry the same
                 // calibration.
                 return qcif30([](DepthConfiguration& c) {
                     ROM::Configuration calibration;
                     calibration.m_phaseOffset2 = ROM::PhaseOffset(3);
                     c.setCalibration(calibration);
                     c.setCalibrationUIDs({1});
                 });
             },
             true},
            {"autoswitch and frequencies",
             [] {
                 return qcif30([](DepthConfiguration& c) {
                     c.setAutoswitch(true);
                     c.setModulationFrequencies(1.0F, 2.0F);
                 });
             },
             true},
            {"lens type",
             [] {
                 // The lens type does not appear in the name, as the setter test shows, so this
                 // row fails to match on the type word alone.
                 return qcif30([](DepthConfiguration& c) { c.setLensType(ROM::LENS_TYPE_NEWMAX_KV_8365A); });
             },
             false},
            {"sensor type",
             [] { return qcif30([](DepthConfiguration& c) { c.setSensorType(ROM::SENSOR_TYPE_X7310); }); },
             false},
            {"illumination type",
             [] {
                 return qcif30([](DepthConfiguration& c) {
                     c.setIlluminationType(ROM::ILLUMINATION_TYPE_PELI_75X51);
                 });
             },
             false},
            {"named field", [] { return qcif30([](DepthConfiguration& c) { c.setDealiasing(true); }); },
             false},
            {"own name",
             [] { return qcif30([](DepthConfiguration& c) { c.setName("DEFF2FR30CM0S1D0A1 "); }); }, false},
    };
    // Shared by all rows and never changed, so each result depends on the row's own configuration.
    const Utils::SmartPtr<DepthConfiguration> reference = qcif30();
    for (const EqualityCase& entry : cases) {
        SCOPED_TRACE(entry.what);
        const Utils::SmartPtr<DepthConfiguration> other = entry.make();
        // Asked in both directions, because a comparison written from one side's point of view
        // could give different answers.
        EXPECT_EQ(reference->isEqual(other.get()), entry.equal);
        EXPECT_EQ(other->isEqual(reference.get()), entry.equal);
    }
}

// The opposite rule to depth configurations: here a custom name makes no difference and one
// changed value does.
TEST(ConfigurationEquality, ColourAndAudioCompareTheirValuesNotTheirNames)
{
    const auto audio = Utils::makeCounted<AudioConfiguration>(2, 16, 48000);
    const auto renamed = Utils::makeCounted<AudioConfiguration>(2, 16, 48000);
    renamed->setName("other");
    EXPECT_TRUE(audio->isEqual(renamed.get()));
    // Regenerates the name as well, but the result turns on the rate, 44100 against 48000, since
    // the check above passed with differing names.
    renamed->setSampleRate(44100);
    EXPECT_FALSE(audio->isEqual(renamed.get()));

    const auto colour = Utils::makeCounted<ColorConfiguration>(
            FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_YUY2);
    const auto same = Utils::makeCounted<ColorConfiguration>(FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ,
                                                             COMPRESSION_TYPE_YUY2);
    same->setName("other");
    EXPECT_TRUE(colour->isEqual(same.get()));
    // YUY2 against MJPEG is now the one value that differs, so the compression type must take part
    // in the comparison.
    same->setCompressionType(COMPRESSION_TYPE_MJPEG);
    EXPECT_FALSE(colour->isEqual(same.get()));
}

TEST_F(Configurations, CloneCopiesEveryFieldAndClonesEachCommandWithItsLibrary)
{
    const Utils::SmartPtr<DepthConfiguration> original(filledConfiguration());
    // Set last, after the setters that regenerate names. A clone that built its name from the
    // fields would start with DEFF4FR30 and fail the first check on the copy.
    original->setName("custom");
    EXPECT_EQ(owner().uses, 3);
    {
        // The inner block ends the copy's life before the original's, so the final count can show
        // that the copy returned its holds on the library.
        const Utils::SmartPtr<DepthConfiguration> copy(original->clone());
        EXPECT_EQ(copy->getName(), "custom");
        EXPECT_EQ(copy->getType(), CONFIGURATION_TYPE_DEPTH);
        EXPECT_EQ(copy->getFrameFormat(), FRAME_FORMAT_QVGA);
        EXPECT_EQ(copy->getFramerate(), 30);
        EXPECT_EQ(copy->getCameraMode(), DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE);
        EXPECT_TRUE(copy->getSaturation());
        EXPECT_TRUE(copy->getDealiasing());
        EXPECT_TRUE(copy->getAutoswitch());
        EXPECT_EQ(copy->getFrameAccumulationCount(), 3);
        EXPECT_EQ(copy->getModulationFrequency1(), 80.0F);
        EXPECT_EQ(copy->getModulationFrequency2(), 16.5F);
        EXPECT_EQ(copy->getFourCC(), Core::createFourCC(Core::FOURCC_I8CP));
        EXPECT_EQ(copy->getSectionUID(), 0x103);
        EXPECT_EQ(copy->getPhaseDelayOffset(), -12);
        EXPECT_EQ(copy->getCalibrationUIDs(), (std::vector<uint16_t>{0x103, 0x203}));
        EXPECT_EQ(copy->getLensType(), ROM::LENS_TYPE_NEWMAX_KV_8365A);
        EXPECT_EQ(copy->getSensorType(), ROM::SENSOR_TYPE_OPT8241);
        EXPECT_EQ(copy->getIlluminationType(), ROM::ILLUMINATION_TYPE_RUNA_59X45);
        // filledConfiguration() does not set this word, and -1 is the value expected without a
        // setter call.
        EXPECT_EQ(copy->getFourthTypeWord(), -1);
        EXPECT_EQ(copy->getCalibrationHardwareVersion().tofFirmwareVersion, 0x1234U);
        EXPECT_TRUE(copy->getCalibrationHardwareVersion().sensorBoard.present);
        // Compares the calibration as a whole. The literal 77 on the next line also catches the
        // case where both sides lost the value and are equal for that reason.
        EXPECT_TRUE(copy->getCalibration() == original->getCalibration());
        EXPECT_EQ(copy->getCalibration().m_phaseOffset1.value, 77);
        // Equality covers just the name and the type words, so it cannot stand in for the field
        // checks above.
        EXPECT_TRUE(copy->isEqual(original.get()));

        // Fatal on a wrong size, because the loop indexes both lists up to 2.
        ASSERT_EQ(copy->getCommands().size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // Bound by reference: copying these smart pointers would raise the use count for as
            // long as the copies lived.
            const Utils::SmartPtr<IO::xuRequest>& cloned = copy->getCommands()[i];
            const Utils::SmartPtr<IO::xuRequest>& source = original->getCommands()[i];
            EXPECT_NE(cloned.get(), source.get());
            // The clone is a new object, yet it must name the same owner, so that the library
            // whose code made it stays loaded while it lives.
            EXPECT_EQ(cloned.owner(), source.owner());
            const auto* request = dynamic_cast<const IO::UVCCommandRequest*>(cloned.get());
            ASSERT_NE(request, nullptr);
            // Checks the order along with the contents: the command at index 2 must have address
            // 0x12 and value 3.
            EXPECT_EQ(request->address, 0x10 + i);
            EXPECT_EQ(request->value, 1 + i);
        }
        // One more use of the library for each cloned command.
        EXPECT_EQ(owner().uses, 6);
    }
    // Back from 6 to 3: the copy's commands have released the owner, and the original's are
    // untouched.
    EXPECT_EQ(owner().uses, 3);
}

TEST_F(Configurations, CloneOfABaseConfigurationIsADepthConfiguration)
{
    // The static type is the base from here on, so clone() is reached through the base interface.
    const Utils::SmartPtr<DepthBaseConfiguration> original(filledConfiguration());
    const Utils::SmartPtr<DepthBaseConfiguration> copy(original->clone());
    // A null result would mean that the clone lost its derived part. The accumulation count of 3,
    // set by filledConfiguration(), then shows that the derived fields came along too.
    const auto* depth = dynamic_cast<const DepthConfiguration*>(copy.get());
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getFrameAccumulationCount(), 3);
    EXPECT_EQ(copy->getCommands().size(), 3U);
}

// Unlike clone(), setCommands() copies the smart pointers and not the requests, so a change made
// to a request through one list is visible through the other.
TEST_F(Configurations, SetCommandsSharesTheRequests)
{
    const auto configuration = Utils::makeCounted<DepthConfiguration>();
    // Kept in a variable so that its pointers can be compared later and dropped separately.
    DepthBaseConfiguration::CommandList list = {command(1, 1), command(2, 2)};
    configuration->setCommands(list);
    ASSERT_EQ(configuration->getCommands().size(), 2U);
    EXPECT_EQ(configuration->getCommands()[0].get(), list[0].get());
    EXPECT_EQ(configuration->getCommands()[1].get(), list[1].get());
    // Two holds from the local list and two from the configuration.
    EXPECT_EQ(owner().uses, 4);
    // Drops the list's two holds. The configuration's own must keep the requests alive, which the
    // last check confirms by reading one of them.
    list.clear();
    EXPECT_EQ(owner().uses, 2);
    EXPECT_EQ(configuration->getCommands()[1]->type, IO::XU_REQUEST_UVC_COMMAND);
}

TEST(ConfigurationCopies, ColourAndAudioClonesAreNewObjectsWithTheSameValues)
{
    const auto colour = Utils::makeCounted<ColorConfiguration>(
            FRAME_FORMAT_VGA, 30, POWER_LINE_FREQUENCY_50HZ, COMPRESSION_TYPE_MJPEG);
    colour->setName("colour");
    // clone() returns the concrete type, so the result fits a ColorConfiguration pointer without a
    // cast. The smart pointer takes charge of the new object.
    const Utils::SmartPtr<ColorConfiguration> colourCopy(colour->clone());
    EXPECT_NE(colourCopy.get(), colour.get());
    // The custom name is checked separately, because isEqual() ignores names for colour
    // configurations.
    EXPECT_EQ(colourCopy->getName(), "colour");
    EXPECT_TRUE(colourCopy->isEqual(colour.get()));
    EXPECT_EQ(colourCopy->getType(), CONFIGURATION_TYPE_COLOR);

    const auto audio = Utils::makeCounted<AudioConfiguration>(1, 16, 16000);
    const Utils::SmartPtr<AudioConfiguration> audioCopy(audio->clone());
    EXPECT_NE(audioCopy.get(), audio.get());
    // The source was never renamed, so the copy shows the generated name. The values are read back
    // one by one as well, since a correct name does not prove that the fields were copied.
    EXPECT_EQ(audioCopy->getName(), "AUCH1BPS16SR16000");
    EXPECT_EQ(audioCopy->getChannels(), 1);
    EXPECT_EQ(audioCopy->getBitsPerSample(), 16);
    EXPECT_EQ(audioCopy->getSampleRate(), 16000);
}

} // namespace
} // namespace Kestravion
