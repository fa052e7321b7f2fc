// The CDK node's board memories on the board model: the intrinsics table and the system calibration, the
// serial number, and the directory of stored configurations with its stores, recalibrations and removals.
#include "CdkNodeFixture.h"

#include "plugin-framework/requests/setI2CRegisterRequest.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace Kestravion::Test {
namespace {

using Record = CdkMemoryImage::IntrinsicsRecord;
using Stall = CdkBoardModel::Stall;

class CdkNodeMemories : public CdkNodeTest
{
protected:
    std::vector<std::string> names()
    {
        std::vector<std::string> found;
        for (const ConfigurationPtr& configuration : node->getConfigurations())
            found.push_back(configuration->getName());
        return found;
    }

    // The writer's slot bytes for a configuration stored from state on the present boards.
    static std::vector<uint8_t> writerSlot(const std::string& name, const IO::SystemStateMap& state,
                                           int16_t offset1, int16_t offset2, bool formatTwo = true)
    {
        std::vector<uint8_t> entries;
        for (const auto& [id, request] : state) {
            std::vector<uint8_t> entry;
            if (const auto* f = dynamic_cast<const IO::setFloatParameterRequest*>(request.get()))
                entry = CdkMemoryImage::floatEntry(static_cast<uint8_t>(id), f->value);
            else if (const auto* i = dynamic_cast<const IO::setIntParameterRequest*>(request.get()))
                entry = CdkMemoryImage::intEntry(static_cast<uint8_t>(id), i->value);
            else if (const auto* b = dynamic_cast<const IO::setBoolParameterRequest*>(request.get()))
                entry = CdkMemoryImage::boolEntry(static_cast<uint8_t>(id), b->value);
            else if (const auto* r = dynamic_cast<const IO::setRegionOfInterestRequest*>(request.get()))
                entry = CdkMemoryImage::regionEntry(static_cast<uint8_t>(id),
                                                    static_cast<uint16_t>(r->regionOfInterest.x),
                                                    static_cast<uint16_t>(r->regionOfInterest.y),
                                                    static_cast<uint16_t>(r->regionOfInterest.width),
                                                    static_cast<uint16_t>(r->regionOfInterest.height));
            entries.insert(entries.end(), entry.begin(), entry.end());
        }
        CdkMemoryImage::Configuration stored = storedOf(CdkSensorModel::Sensor::QVGA_D, name, entries);
        stored.phaseOffset1 = offset1;
        stored.phaseOffset2 = offset2;
        return CdkMemoryImage::slot(stored, formatTwo);
    }

    static ROM::Configuration phaseOffsets(int16_t first, int16_t second)
    {
        ROM::Configuration calibration;
        calibration.m_phaseOffset1 = ROM::PhaseOffset(first);
        calibration.m_phaseOffset1Source = ROM::OBJECT_SOURCE_USER;
        calibration.m_phaseOffset2 = ROM::PhaseOffset(second);
        calibration.m_phaseOffset2Source = ROM::OBJECT_SOURCE_USER;
        return calibration;
    }

    // A stored slot of the writer with the basic entries.
    static std::vector<uint8_t> basicSlot(const std::string& name, int16_t offset1 = 5, bool formatTwo = true)
    {
        CdkMemoryImage::Configuration stored = storedOf(CdkSensorModel::Sensor::QVGA_D, name, basicEntries());
        stored.phaseOffset1 = offset1;
        stored.phaseOffset2 = -offset1;
        return CdkMemoryImage::slot(stored, formatTwo);
    }

    static bool getStateBoolOf(const IO::SystemStateMap& state)
    {
        return Plugin::getStateBool(state, PARAMETER_TYPE_DEALIASING_ON);
    }

    static constexpr unsigned s_directory = 11;
};

TEST_F(CdkNodeMemories, IntrinsicsTablesLoadOrFallBackToTheBuiltInEntry)
{
    Record distorted{320, 240, {200.0F, 201.0F, 160.0F, 120.0F, 0.1F, 0.2F, 0.5F, 0.75F, 0.25F}};
    const struct
    {
        std::vector<Record> records;
        std::size_t loaded; // 0 with the built-in entry: the warning
        bool builtIn;
    } cases[] = {
            {{}, 0, false},
            {{distorted}, 1, false},
            {{{100, 100, {}}}, 1, true},
            // Seven records cannot end below register 256: a damaged table, never a wrapped address.
            {std::vector<Record>(7, distorted), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records.size());
        start({.intrinsics = c.records});
        const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
        EXPECT_EQ(registration.depthIntrinsics.size(), c.loaded);
        EXPECT_EQ(registration.depthIntrinsicsSource,
                  c.builtIn ? ROM::OBJECT_SOURCE_IMPLEMENTATION : ROM::OBJECT_SOURCE_DEVICE);
        EXPECT_EQ(countWarnings("Failed to load camera intrinsics parameters for the current setup") > 0,
                  c.builtIn);
        if (c.records.size() == 1 && !c.builtIn) {
            // The record keeps k1, k2, p1, p2, k3; every field differs, so one read from another's bytes
            // shows.
            const IntrinsicParametersInternal& p = registration.depthIntrinsics[0].parameters;
            EXPECT_EQ(p.k1, 0.1F);
            EXPECT_EQ(p.k2, 0.2F);
            EXPECT_EQ(p.p1, 0.5F);
            EXPECT_EQ(p.p2, 0.75F);
            EXPECT_EQ(p.k3, 0.25F);
        }
        TearDown();
    }
}

TEST_F(CdkNodeMemories, SystemCalibrationStoresRecordsFromTheirFrameFormats)
{
    start({.usbFirmware = 4});
    CameraIntrinsics qvga{FRAME_FORMAT_QVGA, {}};
    qvga.parameters.width = 640;
    qvga.parameters.fx = 200.0F;
    qvga.parameters.p1 = 0.5F;
    qvga.parameters.k3 = 0.25F;
    node->storeSystemCalibration({qvga});
    Record expected{320, 240, {200.0F, 0, 0, 0, 0, 0, 0.5F, 0, 0.25F}};
    const std::vector<uint8_t> table = CdkMemoryImage::intrinsicsTable({expected}, true);
    EXPECT_EQ(memoryBytes(0x53, 11, table.size()), table);
    // One protection request before the count byte and one after the CRC.
    const auto pins = model->requestsOf(0xA1, false);
    ASSERT_EQ(pins.size(), 2U);
    EXPECT_EQ(pins[0].index, 0);
    EXPECT_EQ(pins[1].index, 1);
    const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
    ASSERT_EQ(registration.depthIntrinsics.size(), 1U);
    EXPECT_EQ(registration.depthIntrinsics[0].parameters.width, 640);

    // Seven records would wrap past register 255 onto the board id: refused before any write.
    model->clearRequests();
    EXPECT_EQ(failureText<Plugin::ArgumentPluginException>(
                      [&] { node->storeSystemCalibration(std::vector<CameraIntrinsics>(7, qvga)); }),
              "cannot store 7 intrinsics records - the sensor board memory holds at most 6");
    EXPECT_TRUE(model->requests().empty());
    EXPECT_EQ(memoryBytes(0x53, 0, 11),
              CdkMemoryImage::boardId(2, stackOf(CdkSensorModel::Sensor::QVGA_D).boards[1]));

    // writeIntrinsics stores and initialises again: the list read back is the stored one.
    IntrinsicParametersInternal vga;
    vga.width = 640;
    vga.height = 480;
    vga.cx = 320.0F;
    IntrinsicParametersInternal small = qvga.parameters;
    small.width = 320;
    small.height = 240;
    node->writeIntrinsics({vga, small});
    const ImageRegistrationCalibration reread = node->getImageRegistrationCalibration();
    ASSERT_EQ(reread.depthIntrinsics.size(), 2U);
    EXPECT_EQ(reread.depthIntrinsics[0].frameFormat, FRAME_FORMAT_VGA);
    EXPECT_EQ(reread.depthIntrinsics[1].parameters.width, 320);
}

TEST_F(CdkNodeMemories, ReadersNeverSeeTheNodeHalfwayThroughAReinitialisation)
{
    start({.intrinsics = {{320, 240, {200.0F}}}});
    IntrinsicParametersInternal vga;
    vga.width = 640;
    vga.height = 480;
    std::atomic<bool> written{false};
    std::atomic<int> emptyReads{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!written) {
            emptyReads += node->getImageRegistrationCalibration().depthIntrinsics.empty() ? 1 : 0;
            ++reads;
        }
    });
    // The write and the initialisation after it hold the node's lock throughout: a reader sees the old list
    // or the new one, never the empty list the reinitialisation starts from.
    node->writeIntrinsics({vga, vga});
    written = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(emptyReads.load(), 0);
    EXPECT_EQ(node->getImageRegistrationCalibration().depthIntrinsics.size(), 2U);
}

TEST_F(CdkNodeMemories, SerialNumbersAndTheWriteProtectionBracket)
{
    start({.usbFirmware = 3});
    node->setSerialNumber("ABC");
    std::vector<uint8_t> expected(40, 0);
    expected[0] = 0x41;
    expected[2] = 0x42;
    expected[4] = 0x43;
    EXPECT_EQ(memoryBytes(0x51, 311, 40), expected);
    EXPECT_TRUE(model->requestsOf(0xA1, false).empty());
    EXPECT_EQ(failureText<Plugin::ArgumentPluginException>(
                      [&] { node->setSerialNumber(std::string(21, 'X')); }),
              "serial number must be less than 20 characters long");
    EXPECT_EQ(memoryBytes(0x51, 311, 40), expected);
    TearDown();

    // Firmware 4: the write fails and so does the protection-on after it; the write's failure is reported.
    start({.usbFirmware = 4});
    model->stall({.in = false, .request = 0xA4, .value = 0x151, .after = 2});
    model->stall({.in = false, .request = 0xA1, .value = 6, .index = 1});
    EXPECT_EQ(failureText<Plugin::IOPluginException>([&] { node->setSerialNumber("XYZ"); }),
              "control request 0xa4 failed");
    const auto pins = model->requestsOf(0xA1, false);
    ASSERT_EQ(pins.size(), 2U);
    EXPECT_EQ(pins[1].index, 1);
}

TEST_F(CdkNodeMemories, DirectoryWalkKeepsFreeSlotsAndTheNextStoreTakesTheFirst)
{
    // Count 2: slot 0 erased, slots 1 and 2 used, one of them with a bool written as 0x01.
    std::vector<uint8_t> looseBool = basicEntries();
    const std::vector<uint8_t> dealiasingOff = CdkMemoryImage::boolEntry(PARAMETER_TYPE_DEALIASING_ON, false);
    *(std::search(looseBool.begin(), looseBool.end(), dealiasingOff.begin(), dealiasingOff.end()) + 1) = 0x01;
    CdkMemoryImage::Configuration loose = storedOf(CdkSensorModel::Sensor::QVGA_D, "loose", looseBool);
    start({.directoryCount = 2,
           .slots = {std::vector<uint8_t>(156, 0xFF), basicSlot("first"),
                     CdkMemoryImage::slot(loose, true)}});
    {
        // The node's configurations go before the node does.
        EXPECT_EQ(names(), (std::vector<std::string>{"first", "loose"}));
        const ConfigurationPtr first = node->getConfigurations()[0];
        EXPECT_EQ(first->getFramerate(), 30);
        EXPECT_EQ(first->getCalibration().m_phaseOffset1.value, 5);
        EXPECT_EQ(first->getCalibration().m_phaseOffset2.value, -5);
        // Only 0xFF is true.
        const auto& looseState =
                static_cast<const IO::setSystemStateRequest&>(*node->getConfigurations()[1]->getCommands()[0])
                        .parameters;
        EXPECT_FALSE(getStateBoolOf(looseState));

        const ConfigurationPtr stored = stateConfiguration("third", basicState(15.0F));
        node->storeConfiguration(stored);
        EXPECT_EQ(model->memory(0x52)[s_directory], 3);
        EXPECT_EQ(model->memory(0x52)[slotRegister(2, 0)], 0);
        // The blob's name sits 48 bytes behind the length.
        EXPECT_EQ(memoryBytes(0x52, slotRegister(2, 0) + 3 + 49, 5),
                  (std::vector<uint8_t>{'t', 'h', 'i', 'r', 'd'}));
    }

    // The stored configuration survives a new initialisation, with its own frame rate.
    TearDown();
    CdkModelBackend::attach(model);
    initializeNode();
    EXPECT_EQ(names(), (std::vector<std::string>{"third", "first", "loose"}));
    EXPECT_EQ(node->getConfigurations()[0]->getFramerate(), 15);
}

TEST_F(CdkNodeMemories, AStoredBlobEqualsTheWritersSlot)
{
    start();
    IO::SystemStateMap state;
    const ParameterType floats[] = {PARAMETER_TYPE_FRAME_RATE,
                                    PARAMETER_TYPE_INTEGRATION_TIME,
                                    PARAMETER_TYPE_MODULATION_FREQUENCY,
                                    PARAMETER_TYPE_DEALIASING_FREQUENCY,
                                    PARAMETER_TYPE_LEFT_ILLUMINATION_VOLTAGE,
                                    PARAMETER_TYPE_RIGHT_ILLUMINATION_VOLTAGE,
                                    PARAMETER_TYPE_MIXING_VOLTAGE};
    float value = 1.5F;
    for (const ParameterType id : floats)
        state[id] = Utils::makeCounted<IO::setFloatParameterRequest>(id, value += 1.0F);
    const ParameterType ints[] = {PARAMETER_TYPE_MICRO_FRAME_NUMBER, PARAMETER_TYPE_MIXING_SIGNALS_MODE,
                                  PARAMETER_TYPE_ILLUMINATION_MODE, PARAMETER_TYPE_RAW_OUTPUT_MODE,
                                  PARAMETER_TYPE_NATIVE_FRAME_FORMAT};
    for (const ParameterType id : ints)
        state[id] = Utils::makeCounted<IO::setIntParameterRequest>(
                id, id == PARAMETER_TYPE_NATIVE_FRAME_FORMAT ? 4 : 1);
    state[PARAMETER_TYPE_DEALIASING_ON] =
            Utils::makeCounted<IO::setBoolParameterRequest>(PARAMETER_TYPE_DEALIASING_ON, true);
    state[PARAMETER_TYPE_REGION_OF_INTEREST] =
            Utils::makeCounted<IO::setRegionOfInterestRequest>(RegionOfInterestInternal{16, 8, 288, 224});
    ConfigurationPtr configuration = stateConfiguration("sixchr", state);
    configuration->setCalibration(phaseOffsets(7, -9));
    node->storeConfiguration(configuration);

    const std::vector<uint8_t> slot = writerSlot("sixchr", state, 7, -9);
    const unsigned first = slotRegister(2, 0);
    ASSERT_EQ(slot.size(), 3U + 132U + 2U);
    EXPECT_EQ(memoryBytes(0x52, first, slot.size()), slot);
    EXPECT_EQ(memoryBytes(0x52, first + 1, 2), (std::vector<uint8_t>{132, 0}));
    // The CRC of the blob ends the slot at S + 136; the directory counts one configuration.
    const std::vector<uint8_t> blob = memoryBytes(0x52, first + 3, 132);
    const uint16_t crc = CdkMemoryImage::crc16(blob.data(), blob.size());
    EXPECT_EQ(memoryBytes(0x52, first + 135, 2),
              (std::vector<uint8_t>{static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)}));
    EXPECT_EQ(model->memory(0x52)[s_directory], 1);

    // Recalibrating rewrites the header and the offsets only.
    configuration->setCalibration(phaseOffsets(-3, 4));
    node->updateConfigurationCalibration(configuration);
    EXPECT_EQ(memoryBytes(0x52, first, slot.size()), writerSlot("sixchr", state, -3, 4));
    EXPECT_EQ(model->memory(0x52)[s_directory], 1);
}

TEST_F(CdkNodeMemories, FormatOneSlotsHoldTheBlobAloneWithOnePhaseOffset)
{
    start({.controllerIdFormat = 1, .directoryCount = 1, .slots = {basicSlot("old", 6, false)}});
    EXPECT_EQ(names(), std::vector<std::string>{"old"});
    const ROM::Configuration calibration = node->getConfigurations()[0]->getCalibration();
    EXPECT_EQ(calibration.m_phaseOffset1.value, 6);
    EXPECT_EQ(calibration.m_phaseOffset2.value, 0);

    ConfigurationPtr configuration = stateConfiguration("newer", basicState());
    configuration->setCalibration(phaseOffsets(2, 3));
    node->storeConfiguration(configuration);
    const IO::SystemStateMap& state =
            static_cast<const IO::setSystemStateRequest&>(*configuration->getCommands()[0]).parameters;
    std::vector<uint8_t> slot = writerSlot("newer", state, 2, 3, false);
    // Behind a format-1 id there is room for the second offset too; it is written but never read back.
    slot.push_back(3);
    slot.push_back(0);
    EXPECT_EQ(memoryBytes(0x52, slotRegister(1, 1), slot.size()), slot);
    EXPECT_EQ(model->memory(0x52)[9], 2);
}

TEST_F(CdkNodeMemories, CountTenReplacesButRefusesANewName)
{
    std::vector<std::vector<uint8_t>> slots;
    for (int k = 0; k < 10; ++k)
        slots.push_back(basicSlot("c" + std::to_string(k)));
    start({.directoryCount = 10, .slots = slots});
    EXPECT_EQ(node->getConfigurations().size(), 10U);
    node->storeConfiguration(stateConfiguration("c4", basicState(20.0F)));
    EXPECT_EQ(model->memory(0x52)[s_directory], 10);
    EXPECT_EQ(node->getConfigurations().size(), 11U);
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { node->storeConfiguration(stateConfiguration("c10", basicState())); }),
              "maximum number of configurations reached");

    // Removing drops every entry of the name, the one the replacement left too.
    node->removeConfiguration(stateConfiguration("c4", basicState()));
    EXPECT_EQ(node->getConfigurations().size(), 9U);
    EXPECT_EQ(model->memory(0x52)[s_directory], 9);
    EXPECT_EQ(model->memory(0x52)[slotRegister(2, 4)] & 1, 1);
    // The freed slot is the next new one's.
    node->storeConfiguration(stateConfiguration("c10", basicState()));
    EXPECT_EQ(model->memory(0x52)[slotRegister(2, 4)], 0);
}

TEST_F(CdkNodeMemories, ReadOnlyForeignAndUnknownConfigurations)
{
    CdkMemoryImage::Configuration foreign =
            storedOf(CdkSensorModel::Sensor::QVGA_D, "foreign", basicEntries());
    foreign.boards[0].idValue = 0x99;
    foreign.phaseOffset1 = 8;
    start({.directoryCount = 2, .slots = {basicSlot("mine"), CdkMemoryImage::slot(foreign, true)}});
    const std::vector<ConfigurationPtr> loaded = node->getConfigurations();
    ASSERT_EQ(loaded.size(), 2U);
    EXPECT_EQ(loaded[1]->getCalibration().m_phaseOffset1Source, ROM::OBJECT_SOURCE_IMPLEMENTATION);
    EXPECT_EQ(loaded[1]->getCalibrationHardwareVersion().sensorBoard.idValue, 0x99U);

    model->clearRequests();
    node->setConfigurationReadOnly("mine", false);
    EXPECT_TRUE(model->requestsOf(0xB4, false).empty());
    node->setConfigurationReadOnly("mine", true);
    EXPECT_EQ(model->memory(0x52)[slotRegister(2, 0)], 2);
    for (const auto& attempt :
         {std::function<void()>([&] { node->storeConfiguration(stateConfiguration("mine", basicState())); }),
          std::function<void()>([&] { node->updateConfigurationCalibration(loaded[0]); }),
          std::function<void()>([&] { node->removeConfiguration(loaded[0]); })})
        EXPECT_EQ(failureText<Plugin::InvalidOperationPluginException>(attempt),
                  "the configuration mine is read only");

    // A name not stored is refused with nothing written.
    model->clearRequests();
    for (const auto& attempt :
         {std::function<void()>(
                  [&] { node->updateConfigurationCalibration(stateConfiguration("none", basicState())); }),
          std::function<void()>([&] { node->removeConfiguration(stateConfiguration("none", basicState())); }),
          std::function<void()>([&] { node->setConfigurationReadOnly("none", true); })})
        EXPECT_EQ(failureText<Plugin::ArgumentPluginException>(attempt),
                  "the configuration none is not stored");
    EXPECT_TRUE(model->requests().empty());
    // A configuration without a system state cannot be stored.
    EXPECT_EQ(failureText<Plugin::InvalidOperationPluginException>(
                      [&] { node->storeConfiguration(ConfigurationPtr(new DepthConfiguration())); }),
              "Failed to update configuration");
}

TEST_F(CdkNodeMemories, DamagedDirectoriesAndAFailedStore)
{
    // A count above the used slots keeps those found; the count written next follows them.
    start({.directoryCount = 3, .slots = {basicSlot("only")}});
    EXPECT_EQ(names(), std::vector<std::string>{"only"});
    node->storeConfiguration(stateConfiguration("next", basicState()));
    EXPECT_EQ(model->memory(0x52)[s_directory], 2);
    TearDown();

    // A blob length beyond its slot discards the directory.
    std::vector<uint8_t> damaged = basicSlot("long");
    damaged[1] = 200;
    start({.directoryCount = 1, .slots = {damaged}});
    EXPECT_TRUE(node->getConfigurations().empty());
    EXPECT_EQ(countWarnings("Failed to load configurations: failed to unmarshal configuration"), 1U);
    TearDown();

    // A store whose blob write fails leaves the slot marked free, the count as it was and the tables too.
    start({.directoryCount = 1, .slots = {basicSlot("kept")}});
    model->stall({.in = false, .request = 0xB4, .value = 0x152, .after = 10});
    EXPECT_EQ(failureText<Plugin::IOPluginException>(
                      [&] { node->storeConfiguration(stateConfiguration("lost", basicState())); }),
              "control request 0xb4 failed");
    EXPECT_EQ(model->memory(0x52)[slotRegister(2, 1)] & 1, 1);
    EXPECT_EQ(model->memory(0x52)[s_directory], 1);
    EXPECT_EQ(names(), std::vector<std::string>{"kept"});
    EXPECT_EQ(model->pin(6), 1);
    node->storeConfiguration(stateConfiguration("lost", basicState()));
    EXPECT_EQ(model->memory(0x52)[slotRegister(2, 1)], 0);
    EXPECT_EQ(model->memory(0x52)[s_directory], 2);
}

} // namespace
} // namespace Kestravion::Test
