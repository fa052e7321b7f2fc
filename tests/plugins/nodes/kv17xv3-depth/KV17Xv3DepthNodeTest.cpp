// Tests of the KV17Xv3 depth node over the OV0570 bridge model behind the model back end: configurations with
// the tagged ROM's calibration and their system-state command, the fast configuration switch, IMU LEDs,
// illumination drivers, auto exposure, range, temperature compensation, the serial number and the system
// information written back into the tagged ROM.
#include "camera-model/KV17Xv3CameraModel.h"
#include "emulation/TaggedRomImage.h"
#include "foundation/threads/Clock.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/setParameterRequest.h"
#include "plugin-framework/requests/setSystemStateRequest.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"
#include "plugins/nodes/kv17xv3-depth/KV17Xv3DepthImpl.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using Emulation::TaggedRomImage;
using Emulation::TaggedRomPayload;
using Emulation::TaggedRomSection;
using Plugin::KV17Xv3DepthImpl;

// The same region must be used to write the tagged image, to load it at its base and to read it
// back, or the sections will not be found.
const Emulation::TaggedRomRegion s_region{0xF000, 0xFFF, 100, false};
constexpr uint16_t s_romSectionUid = 10;
// No section with this uid is written to the tagged ROM, so a configuration that names it has to
// fall back on the descriptor's calibration.
constexpr uint16_t s_descriptorOnlyUid = 11;

// TOF controller registers of the strobes the tests watch.
constexpr uint32_t s_fastSwitchRegister = 24;
// Register 24 carries other bits too, so the tests look at this bit alone to tell a set strobe
// from a reset one.
constexpr uint32_t s_fastSwitchMask = 0x2000;
constexpr uint32_t s_ledStrobeRegister = 234;
constexpr uint32_t s_ledStrobeMask = 0x0400;

// What a test asks of the descriptor. Judged by the cases below, flag 0x1000 permits the fast
// switch, 0x2000 leaves out the driver initialisation and 0x4000 selects the LED table; start()
// copies both values into the descriptor.
struct CameraSetUp
{
    uint64_t flags = 0x1000;
    uint64_t capabilities = 0x20;
};

// Builds a configuration whose commands are the given register writes in the given order. Order
// and repeats are kept on purpose: the fast switch compares the last value of a register that is
// written twice. The QVGA format and close mode fixed here are what the system-state test expects
// back.
ConfigurationPtr withCommands(int framerate, uint16_t sectionUid,
                              std::vector<std::pair<uint32_t, uint32_t>> writes)
{
    ConfigurationPtr configuration(new DepthConfiguration(
            FRAME_FORMAT_QVGA, framerate, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, false,
            Core::createFourCC(Core::FOURCC_I8IQ), sectionUid, 0));
    DepthBaseConfiguration::CommandList commands;
    for (const auto& [address, value] : writes)
        commands.push_back(tofCommand(address, value));
    configuration->setCommands(commands);
    return configuration;
}

// Register writes 100, 101, ... with values base + i.
std::vector<std::pair<uint32_t, uint32_t>> registerRun(uint32_t count, uint32_t base)
{
    // For example, registerRun(3, 0) gives {100, 0}, {101, 1}, {102, 2}.
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    for (uint32_t i = 0; i < count; ++i)
        writes.emplace_back(100 + i, base + i);
    return writes;
}

// A camera whose tagged ROM holds the calibration of section 10 (phase offset 321) and whose descriptor
// lists a configuration of section 10 and one of section 11 (descriptor calibration: phase offset 11).
class KV17Xv3Node : public testing::Test
{
protected:
    // Brings up a whole camera in a fixed order: model and EEPROM contents, back end, descriptor
    // and store, and the node last, because initialising it uses all the others. A test may call
    // it again for another set of flags, after TearDown() and after clearing the node.
    void start(CameraSetUp setUp = {})
    {
        // A new model for every start, so the register and driver logs hold nothing from an
        // earlier round of a loop.
        model = std::make_shared<CameraModel::KV17Xv3CameraModel>(CameraModel::KV17Xv3CameraDescription{});
        CameraModel::KV1xxEEPROMImage image;
        image.putWordReversedStringDescriptor(LayoutElements::serialNumber.address, "ABCD");
        model->loadEEPROM(0, image.bytes());
        // The only section has uid 10. Its phase offset of 321 differs from the descriptor's 11,
        // so a test can tell which source a calibration came from.
        model->loadEEPROM(
                s_region.base,
                TaggedRomImage::write(
                        s_region, {{s_romSectionUid, 3, 1, TaggedRomPayload().phaseOffset(1, 321).bytes()}}));
        ModelBackend::attach(model);

        Core::DepthNodeDescriptor descriptor = layoutDescriptor(layoutElements(false), true);
        descriptor.avDeviceImplGUID = modelVideoBackendGUID;
        // The tagged ROM keeps intrinsics by resolution: the defaults carry theirs.
        descriptor.colorIntrinsics->at(0).parameters.width = 640;
        descriptor.colorIntrinsics->at(0).parameters.height = 480;
        descriptor.depthIntrinsics->at(0).parameters.width = 320;
        descriptor.depthIntrinsics->at(0).parameters.height = 240;
        descriptor.depthFlags = setUp.flags;
        descriptor.depthCapabilities = setUp.capabilities;
        descriptor.preCommonSettings.emplace(
                {tofCommand(74, 0x0A0A), tofCommand(33, 640), tofCommand(35, 240)});
        descriptor.overheatingThresholds.emplace({OverheatingThreshold{10, 60.0F, 70.0F, 80.0F}});
        // Kept as members so that tests can hand the node the same objects that the descriptor
        // lists. This one gets no calibration here; its 321 has to come from the tagged ROM.
        romConfiguration = withCommands(30, s_romSectionUid, registerRun(3, 0));
        descriptorConfiguration = withCommands(30, s_descriptorOnlyUid, registerRun(3, 0));
        ROM::Configuration calibration;
        calibration.m_phaseOffset1 = ROM::PhaseOffset(11);
        descriptorConfiguration->setCalibration(calibration);
        descriptor.configurations.emplace({romConfiguration, descriptorConfiguration});
        descriptor.defaultConfigurations.emplace().push_back({Core::PROFILE_STREAMING, romConfiguration});
        store.setNodeDescriptor(&descriptor);
        store.setProfile(Core::PROFILE_STREAMING);

        node = Utils::makeCounted<KV17Xv3DepthImpl>();
        // The node is given raw pointers to members of the fixture, which therefore have to
        // outlive it.
        node->initialize(&event, &store, &data);
    }

    // The framework calls this after each test, and the tests that loop over cases also call it
    // themselves. They clear the node afterwards, so the last call finds it null and does not
    // dispose it twice. The check also covers a test that stopped before the node was made.
    void TearDown() override
    {
        if (node)
            node->dispose();
        ModelBackend::detach();
    }

    std::vector<CameraModel::RegisterFile::Write> tofLog() const { return model->registerWrites(tofIndex); }

    // Values written to one register in the order of writing, repeats included; empty when the
    // register was not written.
    std::vector<uint32_t> tofWrites(uint32_t address) const
    {
        std::vector<uint32_t> values;
        for (const auto& write : tofLog()) {
            if (write.address == address)
                values.push_back(write.value);
        }
        return values;
    }

    // The writes between setting and resetting strobe 47, or none when it was not set and reset.
    std::optional<std::vector<std::pair<uint32_t, uint32_t>>> fastSwitchWrites(std::size_t from) const
    {
        // Scans the log from the given index. For the writes 24 with the mask, 101 = 8, 40 = 2, 24
        // without the mask, it returns {101, 8}, {40, 2}. A reset seen before any set is passed
        // over.
        const std::vector<CameraModel::RegisterFile::Write> writes = tofLog();
        std::optional<std::vector<std::pair<uint32_t, uint32_t>>> inside;
        for (std::size_t i = from; i < writes.size(); ++i) {
            const bool strobe = writes[i].address == s_fastSwitchRegister;
            if (strobe && (writes[i].value & s_fastSwitchMask) != 0) {
                // A set strobe starts an empty list, and a second set before the reset discards
                // what was collected so far.
                inside.emplace();
            } else if (strobe && inside) {
                return inside;
            } else if (inside) {
                inside->emplace_back(writes[i].address, writes[i].value);
            }
        }
        // Also reached when the strobe was set but not reset, so an unfinished switch does not
        // pass for one that wrote nothing, which would be an empty list.
        return std::nullopt;
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::shared_ptr<CameraModel::KV17Xv3CameraModel> model;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    // Declared after the store, data and event it points to, so it is destroyed before them.
    Utils::SmartPtr<KV17Xv3DepthImpl> node;
    ConfigurationPtr romConfiguration;
    ConfigurationPtr descriptorConfiguration;
};

// Finds the system-state command by its type and returns null when there is none. The pointer is
// not owned: it stays valid only as long as the configuration keeps that command. A second match
// is reported as a failure but does not end the test.
const IO::setSystemStateRequest* systemState(const ConfigurationPtr& configuration)
{
    const IO::setSystemStateRequest* found = nullptr;
    for (const auto& command : configuration->getCommands()) {
        if (const auto* state = dynamic_cast<const IO::setSystemStateRequest*>(command.get())) {
            EXPECT_EQ(found, nullptr) << "one system-state command";
            found = state;
        }
    }
    return found;
}

TEST_F(KV17Xv3Node, ConfigurationsCarryTheRomCalibrationOrTheDescriptorsWithAWarningEachCall)
{
    start();
    const std::string warning =
            "Couldn't find matching calibration for 11 - using default calibration value instead";
    for (std::size_t call = 1; call <= 2; ++call) {
        const std::vector<ConfigurationPtr> configurations = node->getConfigurations();
        ASSERT_EQ(configurations.size(), 2U);
        EXPECT_EQ(configurations[0]->getCalibration().m_phaseOffset1.value, 321);
        EXPECT_EQ(configurations[1]->getCalibration().m_phaseOffset1.value, 11);
        const std::vector<std::string> warnings = log.warnings();
        // The log is not cleared between the calls, so the count must rise from 1 to 2; a warning
        // given only once would fail on the second round.
        EXPECT_EQ(static_cast<std::size_t>(std::count(warnings.begin(), warnings.end(), warning)), call);
    }
    // The default configuration is the one of section 10, so it must carry the ROM's calibration
    // just as the listed one does.
    EXPECT_EQ(node->getDefaultConfiguration()->getCalibration().m_phaseOffset1.value, 321);
}

TEST_F(KV17Xv3Node, EveryConfigurationEndsWithItsOwnSystemStateCommand)
{
    start();
    const std::vector<ConfigurationPtr> first = node->getConfigurations();
    const std::vector<ConfigurationPtr> second = node->getConfigurations();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        const IO::setSystemStateRequest* state = systemState(first[i]);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(first[i]->getCommands().back().get(), state) << "last in the list";
        // Both lists are still alive here, so different addresses really mean different objects
        // and not memory that was freed and used again.
        EXPECT_NE(systemState(second[i]), state) << "a new command for every call";
        ASSERT_EQ(state->parameters.size(), 4U);
        // at() throws when the parameter is missing and the reference cast throws when it has
        // another type, so either mistake fails the test instead of reading a wrong value.
        const auto intValue = [state](ParameterType parameter) {
            return dynamic_cast<const IO::setIntParameterRequest&>(*state->parameters.at(parameter)).value;
        };
        EXPECT_EQ(intValue(PARAMETER_TYPE_NATIVE_FRAME_FORMAT), FRAME_FORMAT_QVGA);
        EXPECT_EQ(intValue(PARAMETER_TYPE_RAW_OUTPUT_MODE), 1);
        EXPECT_EQ(intValue(PARAMETER_TYPE_CAMERA_MODE), DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE);
        EXPECT_EQ(dynamic_cast<const IO::setFloatParameterRequest&>(
                          *state->parameters.at(PARAMETER_TYPE_FRAME_RATE))
                          .value,
                  30.0F);
    }
}

// One attempt at a switch: the flags of the camera, how the next configuration differs from the
// current one, and whether the node should accept it.
struct FastSwitchCase
{
    const char* name;
    uint64_t flags;
    int nextFramerate;
    uint32_t changed;
    bool switched;
};

TEST_F(KV17Xv3Node, FastSwitchWritesOnlyTheChangedRegistersBetweenStrobe47)
{
    // Each refused case differs from the accepted first one in a single respect. The cases show
    // that 5 changed registers are accepted and 24 refused; they do not pin the exact limit.
    const FastSwitchCase cases[] = {
            {"five registers", 0x1000, 30, 5, true},
            {"24 registers", 0x1000, 30, 24, false},
            {"other frame rate", 0x1000, 60, 5, false},
            {"without flag 0x1000", 0, 30, 5, false},
    };
    for (const FastSwitchCase& entry : cases) {
        start({entry.flags, 0x20});
        // Both lists write 30 registers; the next one differs in the first `changed` of them.
        std::vector<std::pair<uint32_t, uint32_t>> nextWrites = registerRun(30, 0);
        // Values from 500 up cannot equal the original 0 to 29, so each of these writes counts as
        // a change. With 5 changed, registers 100 to 104 get 500 to 504.
        for (uint32_t i = 0; i < entry.changed; ++i)
            nextWrites[i].second = 500 + i;
        const ConfigurationPtr current = withCommands(30, 1, registerRun(30, 0));
        const ConfigurationPtr next = withCommands(entry.nextFramerate, 2, nextWrites);
        // Starting the camera may already have written registers, so only what follows this point
        // belongs to the switch.
        const std::size_t before = tofLog().size();
        EXPECT_EQ(node->tryFastConfigurationSwitch(current, next), entry.switched) << entry.name;
        if (!entry.switched) {
            // A refusal must come before the first write, leaving the registers as they were.
            EXPECT_EQ(tofLog().size(), before) << entry.name;
        } else {
            std::vector<std::pair<uint32_t, uint32_t>> expected(nextWrites.begin(),
                                                                nextWrites.begin() + entry.changed);
            // After the changed registers the switch writes the section uid of the next
            // configuration, 2, to register 40, still inside the strobe.
            expected.emplace_back(40, 2);
            EXPECT_EQ(fastSwitchWrites(before), expected) << entry.name;
        }
        TearDown();
        node = {};
    }
}

TEST_F(KV17Xv3Node, FastSwitchComparesTheLastValueOfEachRegister)
{
    start();
    // Register 100 is written twice and ends at 2, its value in the next list too, so it is not
    // sent although its first value was 1. Register 101 goes from 7 to 8 and is sent. Register
    // 102, which the current list lacks, is not among the expected writes.
    const ConfigurationPtr current = withCommands(30, 1, {{100, 1}, {101, 7}, {100, 2}});
    const ConfigurationPtr next = withCommands(30, 2, {{101, 8}, {100, 2}, {102, 9}});
    const std::size_t before = tofLog().size();
    EXPECT_TRUE(node->tryFastConfigurationSwitch(current, next));
    EXPECT_EQ(fastSwitchWrites(before), (std::vector<std::pair<uint32_t, uint32_t>>{{101, 8}, {40, 2}}));
}

TEST_F(KV17Xv3Node, FailedFastSwitchResetsItsStrobe)
{
    start();
    // Meta command 2000 does not exist: the chip refuses it part-way through the switch.
    const ConfigurationPtr current = withCommands(30, 1, {{100, 1}, {2000, 1}});
    const ConfigurationPtr next = withCommands(30, 2, {{100, 2}, {2000, 2}});
    EXPECT_THROW(node->tryFastConfigurationSwitch(current, next), Plugin::ArgumentPluginException);
    const std::vector<uint32_t> strobeWrites = tofWrites(s_fastSwitchRegister);
    // Exactly one set and one reset: the exception must reach the caller, but the strobe must not
    // stay set behind it.
    ASSERT_EQ(strobeWrites.size(), 2U);
    EXPECT_NE(strobeWrites.front() & s_fastSwitchMask, 0U);
    EXPECT_EQ(strobeWrites.back() & s_fastSwitchMask, 0U);
}

TEST_F(KV17Xv3Node, ImuLedColoursWithTheLedTable)
{
    start({0x5000, 0x20});
    const long long began = Utils::Clock::nowUs();
    node->setImuLedsColor({0x0000FF, 0x00FF00, 0xFF0000});
    const long long ended = Utils::Clock::nowUs();
    // Each colour has its own table entry, 0x100 apart: 0x50, 0x150 and 0x250 for entries 0, 1 and
    // 2.
    EXPECT_EQ(tofWrites(241), (std::vector<uint32_t>{0x50, 0x150, 0x250}));
    EXPECT_EQ(tofWrites(242), (std::vector<uint32_t>{0x00FF, 0xFF00, 0xFF00}));
    EXPECT_EQ(tofWrites(243), (std::vector<uint32_t>{0, 0, 0}));
    const std::vector<uint32_t> strobe = tofWrites(s_ledStrobeRegister);
    ASSERT_EQ(strobe.size(), 6U);
    // Each entry writes the strobe twice, first reset and then set, so the bit is set at the odd
    // positions 1, 3 and 5.
    for (std::size_t i = 0; i < strobe.size(); ++i)
        EXPECT_EQ((strobe[i] & s_ledStrobeMask) != 0, i % 2 == 1) << i;
    // Three entries have two pauses between them, 2 times 10 ms or 20000 microseconds. There is no
    // upper limit, so a slow machine does not fail the test.
    EXPECT_GE(ended - began, 20000) << "a 10 ms pause between entries";
}

TEST_F(KV17Xv3Node, ImuLedColoursWithoutTheLedTableToggleTheStrobe)
{
    start();
    node->setImuLedsColor({0x000001, 0x010000});
    // Without the table both colours go out together, in a single write to each of the three
    // registers.
    EXPECT_EQ(tofWrites(241), (std::vector<uint32_t>{0x4C}));
    EXPECT_EQ(tofWrites(242), (std::vector<uint32_t>{0x21}));
    EXPECT_EQ(tofWrites(243), (std::vector<uint32_t>{0x42}));
    node->setImuLedsColor({});
    EXPECT_EQ(tofWrites(242).back(), 0U);
    const std::vector<uint32_t> strobe = tofWrites(s_ledStrobeRegister);
    // Here a call writes the strobe once and inverts it: the first call sets the bit and the
    // second resets it. The node has to carry that state from call to call.
    ASSERT_EQ(strobe.size(), 2U);
    EXPECT_NE(strobe[0] & s_ledStrobeMask, 0U);
    EXPECT_EQ(strobe[1] & s_ledStrobeMask, 0U);
}

// The four port writes of one driver register write.
std::vector<std::pair<uint32_t, uint32_t>> portWrite(uint32_t address, uint32_t value)
{
    // The value goes to 206 first, then the command to 205 between two zeros. Writing 0x80 to
    // driver register 6 gives {206, 0x80}, {205, 0}, {205, 25}, {205, 0}, as 6 * 4 + 1 is 25.
    return {{206, value}, {205, 0}, {205, address * 4 + 1}, {205, 0}};
}

TEST_F(KV17Xv3Node, ConfiguringInitialisesBothDriversAndWritesTheLevelAndSection)
{
    for (const bool initialise : {true, false}) {
        // The second round adds flag 0x2000, with which the initialisation is left out and only
        // the level write remains.
        start({initialise ? 0x1000U : 0x3000U, 0x20});
        store.selectNodeSpecificSettings(romConfiguration);
        node->configureFPGA(romConfiguration);
        std::vector<std::pair<uint32_t, uint32_t>> driverWrites;
        for (const auto& write : tofLog()) {
            // Configuring writes many other registers; only the driver select, 204, and the port,
            // 205 and 206, are compared.
            if (write.address >= 204 && write.address <= 206)
                driverWrites.emplace_back(write.address, write.value);
        }
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        const auto add = [&expected](std::vector<std::pair<uint32_t, uint32_t>> writes) {
            expected.insert(expected.end(), writes.begin(), writes.end());
        };
        if (initialise) {
            // Register 204 selects the driver that the port writes reach, 0x0004 for driver 0 and
            // 0x0008 for driver 1, and returns to 0 after each group. Driver 0 gets its register 7
            // cleared first and set last, around the other settings; driver 1 only has register 7
            // cleared.
            expected.emplace_back(204, 0x0004);
            for (const auto& [address, value] : std::vector<std::pair<uint32_t, uint32_t>>{
                         {7, 0}, {6, 0x80}, {0x12, 0}, {0x13, 0xFF}, {0x16, 0}, {0x17, 0xE0}, {7, 1}})
                add(portWrite(address, value));
            expected.emplace_back(204, 0);
            expected.emplace_back(204, 0x0008);
            add(portWrite(7, 0));
            expected.emplace_back(204, 0);
        }
        // Both drivers get this write with or without initialisation, so after an initialisation
        // driver 0 sees 1 in its register 7 twice in a row.
        for (const uint32_t select : {0x0004U, 0x0008U}) {
            expected.emplace_back(204, select);
            add(portWrite(7, 1));
            expected.emplace_back(204, 0);
        }
        EXPECT_EQ(driverWrites, expected) << initialise;
        // What reached the two drivers' own registers behind the port.
        using DriverWrites = std::vector<CameraModel::RegisterFile::Write>;
        const DriverWrites driver0 = initialise
                                             ? DriverWrites{{7, 0},    {6, 0x80},    {0x12, 0}, {0x13, 0xFF},
                                                            {0x16, 0}, {0x17, 0xE0}, {7, 1},    {7, 1}}
                                             : DriverWrites{{7, 1}};
        const DriverWrites driver1 = initialise ? DriverWrites{{7, 0}, {7, 1}} : DriverWrites{{7, 1}};
        // Checks the same sequence as the model decoded it, which would show a write that went to
        // the wrong driver.
        EXPECT_EQ(model->driverWrites(0), driver0) << initialise;
        EXPECT_EQ(model->driverWrites(1), driver1) << initialise;
        EXPECT_EQ(tofWrites(40), (std::vector<uint32_t>{s_romSectionUid})) << initialise;
        EXPECT_NE(tofWrites(214).back() & 0x0008, 0x0008U) << "auto exposure off";
        TearDown();
        node = {};
    }
}

TEST_F(KV17Xv3Node, AutoExposureReachesTheCameraAtConfigurationAndIsRefusedWhileStreaming)
{
    start();
    node->setEnableAutoExposure(true);
    node->configureFPGA(romConfiguration);
    // The setting was made before configuring, and bit 0x0008 of register 214 shows that it was
    // applied then.
    EXPECT_EQ(tofWrites(214).back() & 0x0008, 0x0008U);

    data.disableAutoConfiguration = true;
    node->startStreaming(romConfiguration);
    ASSERT_TRUE(node->isStreamingStarted());
    // Repeating the present value is accepted while streaming; only the change to false on the
    // next line is refused. Once streaming has stopped the same change goes through, since an
    // exception there would fail the test.
    node->setEnableAutoExposure(true);
    EXPECT_THROW(node->setEnableAutoExposure(false), Plugin::InvalidOperationPluginException);
    node->stopStreaming(0);
    node->setEnableAutoExposure(false);
}

TEST_F(KV17Xv3Node, RangeFrameModeSerialAndInheritedOperations)
{
    start();
    EXPECT_NEAR(node->getRange(), 2.498F, 0.0005F);
    EXPECT_EQ(node->getDVPFrameMode(), FRAME_FORMAT_QVGA);
    EXPECT_EQ(node->getSerialNumber(), "ABCD");
    EXPECT_EQ(node->getPhaseDelay(romConfiguration), 0);
    EXPECT_EQ(node->getAccelerometerCalibration().getX(), 0.0F);
    // The layout is built anew from the same EEPROM, so the serial number must not change.
    node->reloadROMLayout(true);
    EXPECT_EQ(node->getSerialNumber(), "ABCD");
    // The image holds no registration, so these are the descriptor's defaults: colour fx 500, and
    // a translation of 25 mm given in metres as 0.025.
    EXPECT_EQ(node->getImageRegistrationCalibration().colorIntrinsics.at(0).parameters.fx, 500.0F);
    EXPECT_FLOAT_EQ(node->getImageRegistrationCalibration().extrinsics.T1, 0.025F);
    EXPECT_THROW(node->process(tofCommand(1, 1)), Plugin::NotSupportedPluginException);
}

// A calibration with the given algorithm and number of temperature values, the algorithm expected
// in the result and whether the mismatch warning is due.
struct CompensationCase
{
    int algorithm;
    std::size_t values;
    ROM::TemperatureAlgorithmID expected;
    bool warned;
};

TEST_F(KV17Xv3Node, TemperatureCompensationFollowsTheAlgorithmsSensors)
{
    start();
    // The algorithm works over six sensors, so six values fit and five are a mismatch that turns
    // compensation off with a warning. Algorithm 0 asks for no compensation, so having no values
    // is not an error and gives no warning.
    const CompensationCase cases[] = {
            {4, 6, ROM::TEMP_SMOOTHING_FACTORS, false},
            {4, 5, ROM::TEMP_NONE, true},
            {0, 0, ROM::TEMP_NONE, false},
    };
    const std::string mismatch = "compensation specification mismatch... no compensation applied";
    for (const CompensationCase& entry : cases) {
        ROM::Configuration calibration;
        calibration.m_temperatureCompensation1 = ROM::TemperatureCompensationData(
                static_cast<ROM::TemperatureAlgorithmID>(entry.algorithm), {1, 2, 3, 4, 5, 6});
        calibration.m_temperatureCalibration1 =
                ROM::TemperatureCalibrationData(std::vector<float>(entry.values, 25));
        romConfiguration->setCalibration(calibration);
        // Warnings pile up over the rounds, so a round counts as warned only when the log grew and
        // its newest line is the mismatch.
        const std::size_t warningsBefore = log.warnings().size();
        const TemperatureCompensation compensation = node->getTemperatureCompensation(romConfiguration);
        EXPECT_EQ(compensation.getAlgorithm(), entry.expected) << entry.algorithm << "/" << entry.values;
        const std::vector<std::string> warnings = log.warnings();
        EXPECT_EQ(warnings.size() > warningsBefore && warnings.back() == mismatch, entry.warned);
        if (entry.expected == ROM::TEMP_SMOOTHING_FACTORS) {
            // The descriptor's own sensors 10 to 13 come first, followed by 274 and 66; together
            // they make the six that the number of values must match.
            EXPECT_EQ(compensation.getSensorIds(), (std::vector<int>{10, 11, 12, 13, 274, 66}));
        }
    }
}

TEST_F(KV17Xv3Node, FewerCoefficientsThanSensorsAreNoCompensation)
{
    start();
    ROM::Configuration calibration;
    // Two coefficients for six sensors, while the six temperature values below are the right
    // number, so the coefficients alone cause the refusal. The result must be empty, not a
    // compensation with two parameters.
    calibration.m_temperatureCompensation1 =
            ROM::TemperatureCompensationData(ROM::TEMP_SMOOTHING_FACTORS, {1, 2});
    calibration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData(std::vector<float>(6, 25));
    romConfiguration->setCalibration(calibration);
    const TemperatureCompensation compensation = node->getTemperatureCompensation(romConfiguration);
    EXPECT_EQ(compensation.getAlgorithm(), ROM::TEMP_NONE);
    EXPECT_EQ(compensation.getParameterCount(), 0U);
}

TEST_F(KV17Xv3Node, SystemInfoStoresThePluginsGuidInTheTaggedRom)
{
    start();
    // Starts from what the node reports and replaces only the data and its source, so the other
    // fields go back as they were read.
    ROM::SystemInfo info = node->getSystemInfo();
    info.systemInfoData = ROM::SystemInfoData(GUID{}, 42, "UNIT-1");
    info.systemInfoDataSource = ROM::OBJECT_SOURCE_USER;
    node->setSystemInfo(info);

    // Reads the model's EEPROM directly and not through the node, so the check covers the bytes
    // really stored and not a value the node remembers.
    const std::optional<std::vector<TaggedRomSection>> sections =
            TaggedRomImage::read(s_region, model->eeprom(s_region.base, s_region.size));
    ASSERT_TRUE(sections.has_value());
    const auto stored = std::find_if(sections->begin(), sections->end(),
                                     [](const TaggedRomSection& section) { return section.uid == 1; });
    // Each of these steps has to hold before the next one dereferences its result, so they end the
    // test instead of going on.
    ASSERT_NE(stored, sections->end());
    const std::vector<Emulation::TaggedRomBlock> blocks = TaggedRomImage::blocks(stored->payload);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0].type, 0x01);
    EXPECT_EQ(std::vector<uint8_t>(blocks[0].data.begin(), blocks[0].data.begin() + 4),
              (std::vector<uint8_t>{0xd2, 0x5f, 0x26, 0xa0}));
    EXPECT_EQ(node->getPrvNumber(), 42);
    // The information was handed over with the user as its source; once stored, it is reported as
    // coming from the device.
    EXPECT_EQ(node->getSystemInfo().systemInfoDataSource, ROM::OBJECT_SOURCE_DEVICE);
}

} // namespace
} // namespace Kestravion::Test
