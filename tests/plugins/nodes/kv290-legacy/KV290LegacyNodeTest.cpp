// Tests of the legacy KV290 depth node on the legacy board model: the initialisation's transfers and its
// failures, the serial number, both ROM layouts, the QVGA-D fields, command records, streaming with its
// handshake and stop, low latency, sensors and the node's getters.
#include "KV290LegacyNodeFixture.h"
#include "plugin-framework/PluginException.h"
#include "plugin-framework/requests/FwUploadRequest.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugin-framework/requests/getGPIORequest.h"
#include "plugin-framework/requests/getI2CRegisterRequest.h"
#include "plugin-framework/requests/setGPIORequest.h"
#include "plugins/nodes/kv290-legacy/KV290RomLayout.h"
#include "rom/sensors/PeriodicOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using KV290LegacyNode = KV290LegacyNodeTest;
using Failure = CameraModel::FX2CameraBoardModel::Failure;
using Plugin::ArgumentPluginException;
using Plugin::InitializationPluginException;
using Plugin::InvalidOperationPluginException;
using Plugin::NotSupportedPluginException;
using Plugin::StreamingPluginException;

// For request 0xA1 the value field holds the pin and the index field the level, so (2, 0) is the
// power-off that many tests expect as the last transfer.
bool isPinWrite(const Transfer& transfer, uint16_t pin, uint16_t level)
{
    return !transfer.in && transfer.request == 0xA1 && transfer.value == pin && transfer.index == level;
}

// The node exists but has touched no board. The two counters start at -1, so the zeros show that
// getVersions wrote them. The reserved calls at the end have to do no more than return without
// throwing.
TEST_F(KV290LegacyNode, GettersBeforeInitializeAnswerDefaultsAndTheSettersRefuse)
{
    start({}, false);
    int controller = -1;
    int backend = -1;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0);
    EXPECT_EQ(backend, 0);
    EXPECT_EQ(node->getRange(), 0.0F);
    EXPECT_EQ(node->getSerialNumber(), "");
    EXPECT_EQ(node->getPrvNumber(), 0);
    EXPECT_EQ(node->getProductionId(), "");
    EXPECT_TRUE(node->getImageRegistrationCalibration().depthIntrinsics.empty());
    EXPECT_EQ(node->getSystemInfo().lensType, ROM::LENS_TYPE_INVALID);
    EXPECT_EQ(failureOf<NotSupportedPluginException>([&] { node->setPrvNumber(5); }), "not supported");
    EXPECT_EQ(failureOf<NotSupportedPluginException>([&] { node->setProductionId("P"); }), "not supported");
    EXPECT_EQ(node->getMaximumRawBytesPerPixel(), 8);
    EXPECT_EQ(node->getDVPFrameMode(), 4);
    EXPECT_EQ(node->getAccelerometerCalibration().getZ(), 0.0F);
    node->reservedA();
    node->reservedB();
}

TEST_F(KV290LegacyNode, InitializeMakesItsTransfersInOrder)
{
    start();
    const std::vector<Transfer> all = transfers();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().request, 0xE0) << "the firmware version comes first";
    EXPECT_TRUE(isPinWrite(all.back(), 2, 0)) << "the power goes off last";

    const std::vector<Transfer> requests = boardRequests();
    std::vector<std::string> seen;
    // Numbers are written in decimal here, so 224 is 0xE0, 161 is 0xA1 and 187 is 0xBB.
    for (const Transfer& transfer : requests)
        seen.push_back((transfer.in ? "in " : "out ") + std::to_string(transfer.request) + " " +
                       std::to_string(transfer.value) + " " + std::to_string(transfer.index));
    // In order: the firmware version, pin 9 low, pin 2 high for the power, pin 3 low and then
    // high, the upload start, the read of acknowledge pin 7, and pin 2 low.
    const std::vector<std::string> expected{"in 224 3 0",  "out 161 9 0", "out 161 2 1", "out 161 3 0",
                                            "out 161 3 1", "in 187 8 0",  "in 161 7 0",  "out 161 2 0"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(camera->board().uploadStarts(), 1);
    // 524288 is 0x80000, which matches the upload start above: value 8 as the high half and index
    // 0 as the low half.
    EXPECT_EQ(camera->board().imageBytes(), 524288u) << "the built-in image";

    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0x0102);
    EXPECT_EQ(backend, 10);
    // The range is half the speed of light divided by the modulation frequency: 149896229 /
    // 48000000 gives about 3.1228 m.
    EXPECT_NEAR(node->getRange(), 3.1228F, 1e-4F) << "48 MHz once the configurations are built";
    EXPECT_TRUE(node->getConfigurations().empty());
    EXPECT_FALSE(node->getDefaultConfiguration());
}

TEST_F(KV290LegacyNode, WithoutThePowerFlagNoPowerPinMoves)
{
    start({.depthFlags = 0});
    // Looks at writes only, so reads of the pins would not count against the node. Pin 3 may still
    // move, since the upload needs no power flag.
    for (const Transfer& transfer : transfers())
        EXPECT_FALSE(!transfer.in && transfer.request == 0xA1 &&
                     (transfer.value == 2 || transfer.value == 9));
    EXPECT_EQ(camera->board().uploadStarts(), 1) << "the upload is made all the same";
}

TEST_F(KV290LegacyNode, AFailingStepPowersOffAndClosesAndIsAnInitializationFailure)
{
    struct Case
    {
        const char* name;
        // Applied between start and initialize. The model exists only once start has attached it,
        // and a fault set after initialize would come too late.
        std::function<void(KV290LegacyBoardModel&)> fault;
        std::string message;
    };
    // By step: 1 the open, 3 the serial number, 4 the ROM layout, 5 the upload, 6 the controller version
    // (an I/O failure there only leaves the version invalid: another kind fails).
    const std::vector<Case> cases{
            {"the device cannot be opened",
             [](KV290LegacyBoardModel& board) { board.board().refuseOpen(true); },
             "failed to open device; LIBUSB_ERROR_ACCESS"},
            {"serial number read never valid",
             [](KV290LegacyBoardModel& board) { board.board().answerNotValid(1000); },
             "Failed to perform control transfer"},
            {"ROM region unreadable",
             [](KV290LegacyBoardModel& board) { board.board().stallEEPROMFrom(0x3000); },
             "Failed to perform control transfer: LIBUSB_ERROR_PIPE"},
            {"upload start echoes another size",
             [](KV290LegacyBoardModel& board) { board.board().echoWrongSize(true); },
             "start of firmware upload failed - received 0x80001aa - expected 0x80000aa"},
            {"short bulk write", [](KV290LegacyBoardModel& board) { board.board().shortBulkWrite(true); },
             "Failed to perform bulk transfer: 262144 transferred - 524288 expected"},
            {"no acknowledge", [](KV290LegacyBoardModel& board) { board.board().refuseAcknowledge(true); },
             "failed to upload firmware (reason: no ACK received)"},
            {"controller version refused",
             [](KV290LegacyBoardModel& board) {
                 // The triple is request, value and index: a read or write of register 16 at
                 // controller address 0x21. Failure::Refused is what makes this fatal; the default
                 // kind of failure leaves the version unknown and lets the initialisation go on.
                 board.board().failRequest({{0xB4, 0x21, 16}}, Failure::Refused);
             },
             "the back end is not initialised"},
    };
    // Each row gets a new board and a new node, since a fault stays with its model. At the end the
    // node is disposed of while its board is still attached, and only then is the board detached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({}, false);
        c.fault(*camera);
        EXPECT_EQ(failureOf<InitializationPluginException>([&] { node->initialize(&event, &store, &data); }),
                  c.message);
        const std::vector<Transfer> all = transfers();
        ASSERT_FALSE(all.empty());
        // Holds for every row, the refused open included, so a power-off is attempted wherever the
        // initialisation gives up.
        EXPECT_TRUE(isPinWrite(all.back(), 2, 0)) << "the board is off after the failure";
        node->dispose();
        node = {};
        ModelBackend::detachBoard();
    }
}

// A power-off that fails on a path failing already is logged, and the step's failure is the one raised.
TEST_F(KV290LegacyNode, APowerOffThatFailsAfterAFailedStepIsLoggedAndTheStepsFailurePassesOn)
{
    start({}, false);
    // The echoed number is the size followed by the byte aa: 0x80000aa stands for 0x80000 bytes,
    // and the answer 0x80001aa differs by one.
    camera->board().echoWrongSize(true);
    // Refuses just the write that sets pin 2 low, so the power-on still works and the upload is
    // reached. Were this failure to replace the first, the message checked next would be the wrong
    // one.
    camera->board().failRequest({{0xA1, 2, 0}}, Failure::Refused);
    EXPECT_EQ(failureOf<InitializationPluginException>([&] { node->initialize(&event, &store, &data); }),
              "start of firmware upload failed - received 0x80001aa - expected 0x80000aa");
    // Once after the upload, once more as the initialisation gives up.
    EXPECT_EQ(countWarnings("Failed to power off: the back end is not initialised"), 2U);
}

TEST_F(KV290LegacyNode, AnAcknowledgeNeverAnsweredIsPolledThreeTimesAgainstTheProxysTimeOutInRealTime)
{
    start({}, false);
    camera->board().failRequest({{0xA1, 7, 0}}, Failure::Never);
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(failureOf<InitializationPluginException>([&] { node->initialize(&event, &store, &data); }),
              "failed to upload firmware (reason: timeout)")
            << "processRequest: I/O timeout: % counts as a time-out";
    // A lower bound only: three polls of 2000 ms make 6 seconds, which this test really spends
    // waiting. The count of reads below shows that there were exactly three polls.
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::seconds(6)) << "three waits of 2000 ms";
    const std::vector<Transfer> all = transfers();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const Transfer& transfer) {
                                return transfer.in && transfer.request == 0xA1 && transfer.value == 7;
                            }),
              3);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(isPinWrite(all.back(), 2, 0)) << "the board is off after the failure";
}

TEST_F(KV290LegacyNode, AControllerVersionThatCannotBeReadStaysUnknownAndTheSequenceGoesOn)
{
    start({}, false);
    // The same register as in the failing table, but with the default kind of failure, which the
    // node tolerates. The controller version then reads as 0 while the firmware version 10 is
    // kept.
    camera->board().failRequest({{0xB4, 0x21, 16}});
    node->initialize(&event, &store, &data);
    int controller = -1;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0);
    EXPECT_EQ(backend, 10);
    const std::vector<Transfer> all = transfers();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(isPinWrite(all.back(), 2, 0)) << "step 9 all the same";
}

TEST_F(KV290LegacyNode, AnUnansweredVersionRequestKeepsTheLegacyRequests)
{
    auto setUp = LegacySetUp{};
    start(setUp, false);
    // Without an answer the firmware version counts as 0. That is below 9, so the serial number is
    // not read, and the loop at the end shows that no 0xB4 request is sent either.
    camera->board().refuseVersionRequest(true);
    node->initialize(&event, &store, &data);
    int controller = 0;
    int backend = -1;
    node->getVersions(controller, backend);
    EXPECT_EQ(backend, 0);
    EXPECT_EQ(node->getSerialNumber(), "") << "firmware below 9 has no serial number";
    EXPECT_EQ(countWarnings("Cannot read serial number - FX2 FW version is lower than 9"), 1u);
    for (const Transfer& transfer : transfers())
        EXPECT_NE(transfer.request, 0xB4);
}

TEST_F(KV290LegacyNode, SerialNumberRecords)
{
    struct Case
    {
        std::vector<uint8_t> record;
        std::string serial;
        const char* warning;
    };
    // Byte 0 is the length with the two header bytes included, and byte 1 must be 3. Length 2 is a
    // valid empty record, while length 1 is shorter than the header. Length 7 leaves five bytes:
    // two whole characters give "AB", and the odd last byte is dropped.
    const std::vector<Case> cases{
            {{0x0A, 3, 'A', 0, 'B', 0, 'C', 0, '1', 0}, "ABC1", nullptr},
            {{0x02, 3}, "", nullptr},
            {{0x0A, 4, 'A', 0, 'B', 0, 'C', 0, '1', 0},
             "",
             "Failed to get Serial Number: invalid record type"},
            {{0x01, 3}, "", "Failed to get Serial Number: invalid record length"},
            {{0x07, 3, 'A', 0, 'B', 0, 'C'}, "AB", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial + std::to_string(c.record[0]));
        start({.serialRecord = c.record});
        EXPECT_EQ(node->getSerialNumber(), c.serial);
        // A null warning means that the row makes no statement about the log.
        if (c.warning) {
            EXPECT_EQ(countWarnings(c.warning), 1u);
        }
        node->dispose();
        node = {};
        ModelBackend::detachBoard();
    }
}

TEST(KV290LegacySerialNumber, AnElementTooSmallForTheHeaderIsNotRead)
{
    WarningLog log{WarningLog::ExceptionLines::Skipped};
    // Both sizes are below the two header bytes, so the reader must not be called at all. The
    // string keeps its old contents instead of being emptied, and each round adds one warning,
    // which makes the two expected at the end.
    for (const uint32_t size : {0u, 1u}) {
        int reads = 0;
        std::string serial = "kept";
        Plugin::readSerialNumber(
                Core::ROMElement{0x133, size}, [&](uint32_t, uint8_t*, uint32_t) { ++reads; }, 10, serial);
        EXPECT_EQ(reads, 0);
        EXPECT_EQ(serial, "kept");
    }
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>(2, "Failed to get Serial Number: invalid record length"));
}

TEST_F(KV290LegacyNode, AnAccelerometerScaleOf0CountsAsAbsent)
{
    struct Case
    {
        std::optional<unsigned int> scale;
        float x;
    };
    // A scale of 30 doubles the result, 0.94 against 0.47. The rows with 0 and with no value
    // expect the same number, which is the point of the test.
    for (const Case& c : {Case{30u, 0.94F}, Case{0u, 0.47F}, Case{std::nullopt, 0.47F}}) {
        start({.capabilities = 0x2, .accelerometerScale = c.scale});
        // The cast stores -600 as the 16-bit two's complement value 64936. The negative raw value
        // comes back as a positive reading.
        camera->controller().set(46, static_cast<uint16_t>(-600));
        Core::AccelerometerPeriodicOperation x(46, 500000, true);
        // The first call's result is not looked at, the second must still be 0 and the third
        // carries the value. An extra or missing call here would shift the checks.
        node->readAccelerometer(&x);
        EXPECT_EQ(node->readAccelerometer(&x).getX(), 0.0F) << "published on the third read only";
        EXPECT_NEAR(node->readAccelerometer(&x).getX(), c.x, 1e-5F);
        node->dispose();
        node = {};
        ModelBackend::detachBoard();
    }
}

TEST_F(KV290LegacyNode, PeriodicOperationsBySensorsAndAccelerometerScale)
{
    struct Case
    {
        uint64_t capabilities;
        std::optional<unsigned int> scale;
        std::size_t count;
        long long period;
    };
    // Capability 0x2 raises the number of operations from 2 to 5. The scale changes only the
    // period: 30 gives 500000, while 0 counts as absent and gives 1000000. Without the capability
    // the scale has no effect on the count.
    for (const Case& c : {Case{0x2, 30u, 5, 500000}, Case{0x2, std::nullopt, 5, 1000000},
                          Case{0x2, 0u, 5, 1000000}, Case{0, 30u, 2, 0}}) {
        start({.capabilities = c.capabilities, .accelerometerScale = c.scale});
        Core::DepthNodeInterface::PeriodicOperationList operations;
        node->configurePeriodicOperations(operations);
        EXPECT_EQ(operations.size(), c.count);
        for (const auto& operation : operations) {
            if (operation->getType() != Core::PERIODIC_OPERATION_ACCELEROMETER)
                continue;
            // The comparison is strict: an operation is not due at exactly its period, only one
            // unit later.
            EXPECT_FALSE(operation->timeToPollAt(c.period)) << "not due within its period";
            EXPECT_TRUE(operation->timeToPollAt(c.period + 1));
        }
        node->dispose();
        node = {};
        ModelBackend::detachBoard();
    }
}

TEST_F(KV290LegacyNode, TheROMRegionEndsByTheHardwareIds)
{
    struct Case
    {
        uint32_t vendor;
        uint32_t product;
        uint32_t end;
    };
    // Only product 0x1005 moves the end, to 0xC000. The row with vendor 0 shows that product
    // 0x1003 keeps the end at 0x4000 with another vendor id too.
    for (const Case& c : {Case{0x04B4, 0x1003, 0x4000}, Case{0x04B4, 0x1004, 0x4000}, Case{0, 0x1003, 0x4000},
                          Case{0x04B4, 0x1005, 0xC000}}) {
        SCOPED_TRACE(c.product);
        start({.vendorId = c.vendor, .productId = c.product});
        uint32_t highest = 0;
        // Collects the last EEPROM address read. The answer has one byte more than the EEPROM
        // data, so a read of 64 bytes at 0x3FC0 arrives as 65 bytes and gives 0x3FC0 + 65 - 2 =
        // 0x3FFF. The lower limit keeps out the serial number at 0x133.
        for (const Transfer& transfer : transfers())
            if (transfer.in && transfer.value == 0x151 && transfer.index >= 0x3000 && transfer.index < 0xF000)
                highest = std::max<uint32_t>(highest, transfer.index + transfer.data.size() - 2);
        EXPECT_EQ(highest, c.end - 1);
        node->dispose();
        node = {};
        ModelBackend::detachBoard();
    }
}

TEST_F(KV290LegacyNode, ATaggedROMKeepsTheGenericLayout)
{
    Emulation::TaggedRomSection info{1, 1, 1,
                                     Emulation::TaggedRomPayload()
                                             .typeNumber(0x04, 1)
                                             .typeNumber(0x05, 0)
                                             .typeNumber(0x06, 2)
                                             .bytes()};
    // The legacy records stay blank here. The lens and illumination checked below are values the
    // legacy layout does not report in its own tests, so they show which layout the node chose.
    start({.romSections = {info}});
    EXPECT_EQ(node->getSystemInfo().lensType, ROM::LENS_TYPE_NEWMAX_KV_8365A);
    EXPECT_EQ(node->getSystemInfo().illuminationType, ROM::ILLUMINATION_TYPE_RUNA_75X51);
}

// --- The legacy layout, straight over the board's EEPROM ---------------------------------------------------

class KV290LegacyLayout : public KV290LegacyNodeTest
{
protected:
    // Starts without initialising the node, so the layout is tested alone. The reader copies
    // straight from the model's EEPROM, makes no transfers and wraps addresses at 16 bits. It
    // reaches the board through the fixture, so the layout must not read after a detach.
    std::unique_ptr<Plugin::KV290RomLayout> layout(LegacySetUp setUp)
    {
        start(setUp, false);
        return std::make_unique<Plugin::KV290RomLayout>(
                &store, [this](uint32_t address, uint8_t* buffer, uint32_t length) {
                    for (uint32_t i = 0; i < length; ++i)
                        buffer[i] = camera->board().eeprom()[(address + i) & 0xFFFF];
                });
    }
};

TEST_F(KV290LegacyLayout, LoadsVersionPhaseWordAndHardwareBytes)
{
    struct Case
    {
        const char* name;
        // In the order version, phase word, hardware byte 4, hardware byte 5. nullopt writes none
        // of them.
        std::optional<std::array<uint16_t, 4>> rom;
        bool versionElement;
        uint16_t version;
        uint16_t phase;
        ROM::LensType lens;
        ROM::SensorType sensor;
    };
    // The second row changes only byte 4 from 1 to 2 and loses only the sensor type, so byte 4
    // marks the sensor and byte 5 the lens. A version word of 0 still delivers the phase word but
    // neither type, and without element 11 nothing is loaded.
    const std::vector<Case> cases{
            {"version 2", std::array<uint16_t, 4>{2, 0x0123, 1, 1}, true, 2, 0x0123,
             ROM::LENS_TYPE_L7P_QK420915C, ROM::SENSOR_TYPE_X7310},
            {"only the value 1 marks", std::array<uint16_t, 4>{2, 0x0123, 2, 1}, true, 2, 0x0123,
             ROM::LENS_TYPE_L7P_QK420915C, ROM::SENSOR_TYPE_INVALID},
            {"version word 0", std::array<uint16_t, 4>{0, 0x0456, 1, 1}, true, 0, 0x0456,
             ROM::LENS_TYPE_INVALID, ROM::SENSOR_TYPE_INVALID},
            {"no marker", std::nullopt, true, 0, 0, ROM::LENS_TYPE_INVALID, ROM::SENSOR_TYPE_INVALID},
            {"no element 11", std::array<uint16_t, 4>{2, 0x0123, 1, 1}, false, 0, 0, ROM::LENS_TYPE_INVALID,
             ROM::SENSOR_TYPE_INVALID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto legacy = layout({.legacyROM = c.rom, .versionElement = c.versionElement});
        EXPECT_EQ(legacy->layoutVersion(), c.version);
        EXPECT_EQ(legacy->phaseCalibration(), c.phase);
        EXPECT_EQ(legacy->getLensType(), c.lens);
        EXPECT_EQ(legacy->getSensorType(), c.sensor);
        EXPECT_EQ(legacy->getIlluminationType(), ROM::ILLUMINATION_TYPE_PELI_75X51);
        EXPECT_EQ(legacy->getDiffuserType(), ROM::DIFFUSER_TYPE_INVALID);
        // The log runs on through all the rows, so the row without the element has to stay last:
        // any row after it would still count its warning.
        EXPECT_EQ(countWarnings("KV290RomLayout: failed to get ROM layout version"),
                  c.versionElement ? 0u : 1u);
        ModelBackend::detachBoard();
    }
}

TEST_F(KV290LegacyLayout, CalibrationsBySectionAndFrequency)
{
    const auto legacy = layout({.legacyROM = std::array<uint16_t, 4>{2, 0x0077, 1, 1}});
    struct Case
    {
        uint16_t uid;
        float frequency2;
        int16_t offset;
        std::size_t warnings;
    };
    // A second frequency that is not a number compares unequal to 0, so it is treated as a
    // dual-frequency mode like 25 MHz is.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The offset 0x77 is the phase word written above, and sections 0x102 and 0x104 receive it.
    // Section 0xF01 gets 0 without a warning. The last column is a running total, not a count per
    // row: 0x220 adds the first warning and 0x101 the second, so the order of the rows matters.
    for (const Case& c : {Case{0x102, 0.0F, 0x77, 0}, Case{0x104, 0.0F, 0x77, 0}, Case{0xF01, 0.0F, 0, 0},
                          Case{0x220, 25.0F, 0, 1}, Case{0x101, nan, 0, 2}}) {
        SCOPED_TRACE(c.uid);
        EXPECT_EQ(legacy->getCalibration(c.uid, 48.0F, c.frequency2).m_phaseOffset1.value, c.offset);
        EXPECT_EQ(countWarnings(
                          "KV290: attempt to load dual-frequency mode calibration from ROM v1 -- ignoring"),
                  c.warnings);
    }
}

TEST_F(KV290LegacyLayout, EverySetterRefusesAndChangesNothing)
{
    const auto legacy = layout({.legacyROM = std::array<uint16_t, 4>{2, 0, 1, 1}});
    struct Case
    {
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Case> cases{
            {[&] { legacy->setCalibration(0x101, {}); }, "setCalibration is not supported by this device"},
            {[&] { legacy->setSystemCalibration({}); },
             "Writing system calibration is not supported with this rom layout"},
            {[&] { legacy->setPrvNumber(5); }, "not supported"},
            {[&] { legacy->setProductionId("x"); }, "not supported"},
            {[&] { legacy->setLensType(ROM::LENS_TYPE_INVALID); }, "not supported"},
            {[&] { legacy->setSensorType(ROM::SENSOR_TYPE_INVALID); }, "not supported"},
            {[&] { legacy->setIlluminationType(ROM::ILLUMINATION_TYPE_RUNA_59X45); }, "not supported"},
            {[&] { legacy->setDiffuserType(ROM::DIFFUSER_TYPE_INVALID); }, "not supported"},
    };
    // failureOf gives the message of the expected exception type, so both type and text are
    // checked for each setter.
    for (const Case& c : cases)
        EXPECT_EQ(failureOf<NotSupportedPluginException>(c.call), c.message);
    // Read after all the refusals: the production number is still 0 and the lens still the one
    // from the legacy records, although the table tried 5 and the invalid lens.
    EXPECT_EQ(legacy->getPrvNumber(), 0);
    EXPECT_EQ(legacy->getLensType(), ROM::LENS_TYPE_L7P_QK420915C);
}

// Lens 0 has three sets of intrinsics, lens 1 has one, and an unknown lens gives an empty result
// plus a warning. Comparing the whole log with a single entry also shows that the two known lenses
// log nothing.
TEST(KV290LegacyFallback, BuiltInIntrinsicsByLens)
{
    WarningLog log{WarningLog::ExceptionLines::Skipped};
    const ImageRegistrationCalibration lens0 = Plugin::getSystemCalibration_fallback(0);
    ASSERT_EQ(lens0.depthIntrinsics.size(), 3u);
    EXPECT_EQ(lens0.depthIntrinsics[0].frameFormat, FRAME_FORMAT_QQVGA);
    EXPECT_EQ(lens0.depthIntrinsics[1].parameters.fx, 224.502F);
    EXPECT_EQ(lens0.depthIntrinsics[2].parameters.cx, 112.0F);
    const ImageRegistrationCalibration lens1 = Plugin::getSystemCalibration_fallback(1);
    ASSERT_EQ(lens1.depthIntrinsics.size(), 1u);
    EXPECT_EQ(lens1.depthIntrinsics[0].parameters.fy, 226.928F);
    EXPECT_TRUE(Plugin::getSystemCalibration_fallback(-1).depthIntrinsics.empty());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"getSystemCalibration_fallback: Unsupported Lens Type "
                                                       "LENS_TYPE_INVALID"});
}

// --- The QVGA-D fields -------------------------------------------------------------------------------------

TEST(KV290LegacyFields, TheSharedRowsUnderTheirIdsAndSensorNames)
{
    struct Case
    {
        unsigned int id;
        const char* name;
        uint32_t address;
        uint8_t lsb;
        uint8_t msb;
        uint32_t defaultValue;
    };
    // Ids run from 1 to 433, and both ends are among the rows. lsb and msb are both inclusive, so
    // num_lane at bits 9 to 10 is two bits wide and its default 3 sets both.
    for (const Case& c :
         {Case{1, "softreset", 0, 0, 0, 0}, Case{11, "reset_pll_reg", 2, 2, 2, 0},
          Case{151, "temp_dout", 87, 0, 8, 0}, Case{160, "num_lane", 94, 9, 10, 3},
          Case{258, "tm_pix_cnt_max", 130, 0, 21, 100000}, Case{433, "tm_frame_sync_delay", 214, 0, 21, 1}}) {
        SCOPED_TRACE(c.id);
        const IO::Register field = Plugin::KV290DepthLegacyImpl::qvgadField(c.id);
        EXPECT_EQ(field.name, c.name);
        EXPECT_EQ(field.address, c.address);
        EXPECT_EQ(field.lsb, c.lsb);
        EXPECT_EQ(field.msb, c.msb);
        EXPECT_EQ(field.value, c.defaultValue);
    }
    // The neighbours just outside the range: 0, because ids start at 1, and 434, one past the
    // last.
    for (const unsigned int id : {0u, 434u})
        EXPECT_EQ(failureOf<ArgumentPluginException>([&] { Plugin::KV290DepthLegacyImpl::qvgadField(id); }),
                  "unknown QVGA-D field " + std::to_string(id));
}

TEST_F(KV290LegacyNode, FieldWritesReadTheirRegisterOnceAfterAStop)
{
    start();
    // Taken before the writes, so that the untouched bits can be compared afterwards.
    const uint32_t powerUp = camera->sensor().value(94);
    // Field 160 is two bits wide, so the 7 is cut to 3 and must not spill into bit 11. Field 159
    // is bit 8 of the same register 94, which is why one read serves both writes.
    node->process(i2cWrite(0x42, 2000 + 160, 7, 1));
    node->process(i2cWrite(0x42, 2000 + 159, 1, 1));
    EXPECT_EQ(camera->sensorReads(), 1) << "the second field of register 94 comes from the cache";
    EXPECT_EQ((camera->sensor().value(94) >> 9) & 3, 3u);
    // Masks the nine bits below num_lane: bits 0 to 7 must equal the power-up value, and bit 8 is
    // the one just written.
    EXPECT_EQ(camera->sensor().value(94) & 0x1FF, (powerUp & 0xFF) | 0x100)
            << "ge2_sp_en set, the other fields as they were";
    node->stopStreaming(0);
    node->process(i2cWrite(0x42, 2000 + 160, 0, 1));
    // One read from before the stop plus three more. Register 94 is read again because the stop
    // empties the cache; a cached copy would no longer match the sensor after its reset.
    EXPECT_EQ(camera->sensorReads(), 4) << "the stop's soft reset reads registers 2 and 0, then 94 again";
    EXPECT_EQ(camera->repeatedToggles(), 0);
}

TEST_F(KV290LegacyNode, UnknownFieldsAreRefusedBeforeAnyTransfer)
{
    start();
    clearBoard();
    // Addresses from 2000 on name fields, so these two stand for fields 0 and 434, the values just
    // outside the range. Writes and reads must both be refused.
    for (const unsigned int address : {2000u, 2434u}) {
        EXPECT_EQ(failureOf<ArgumentPluginException>([&] { node->process(i2cWrite(0x42, address, 1, 1)); }),
                  "unknown QVGA-D field " + std::to_string(address - 2000));
        uint8_t buffer[4] = {};
        EXPECT_EQ(failureOf<ArgumentPluginException>([&] {
                      node->process(
                              Utils::makeCounted<IO::getI2CRegisterRequest>(0x42u, address, buffer, 1u, 4u));
                  }),
                  "unknown QVGA-D field " + std::to_string(address - 2000));
    }
    EXPECT_TRUE(transfers().empty());
}

TEST_F(KV290LegacyNode, ASensorReadStoresOnlyTheRequestedLength)
{
    start();
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Register 130 holds its power-up value 100000, which is 0x0186A0. With the lowest byte first,
    // two bytes are A0 and 86; the third byte, 01, is left out because only two were asked for.
    // The 0xEE filler reveals any byte written beyond them.
    node->process(Utils::makeCounted<IO::getI2CRegisterRequest>(0x42u, 130u, buffer, 1u, 2u));
    EXPECT_EQ(buffer[0], 0xA0);
    EXPECT_EQ(buffer[1], 0x86);
    EXPECT_EQ(buffer[2], 0xEE) << "nothing beyond the value length";
    EXPECT_EQ(buffer[3], 0xEE);
}

TEST_F(KV290LegacyNode, CommandRecordsByKindAndPin)
{
    start();
    struct Case
    {
        Command command;
        std::string message;
    };
    bool level = false;
    // Pin 7 can be read but not written, while the other pins in this list are unknown to the node
    // for the direction tried. The message tells the two cases apart.
    const std::vector<Case> refused{
            {Utils::makeCounted<IO::setGPIORequest>(7u, uint8_t{1}), "pin 7 is Read Only"},
            {Utils::makeCounted<IO::setGPIORequest>(0u, uint8_t{1}), "unsupported GPIO pin 0"},
            {Utils::makeCounted<IO::setGPIORequest>(4u, uint8_t{1}), "unsupported GPIO pin 4"},
            {Utils::makeCounted<IO::setGPIORequest>(8u, uint8_t{1}), "unsupported GPIO pin 8"},
            {Utils::makeCounted<IO::getGPIORequest>(10u, &level), "unsupported GPIO pin 10"},
            {Utils::makeCounted<IO::getGPIORequest>(5u, &level), "unsupported GPIO pin 5"},
    };
    // Forgets the initialisation's transfers, so that the later check for an empty list covers the
    // refused records alone.
    clearBoard();
    for (const Case& c : refused)
        EXPECT_EQ(failureOf<ArgumentPluginException>([&] { node->process(c.command); }), c.message);
    for (const Command& command :
         {Command(Utils::makeCounted<IO::UVCCommandRequest>(IO::UVC_PREFIX_CONTROLLER_REGISTER, 1u, 1u)),
          Command(Utils::makeCounted<IO::FwUploadRequest>("x.pse"))})
        EXPECT_EQ(failureOf<NotSupportedPluginException>([&] { node->process(command); }),
                  "operation not supported");
    EXPECT_TRUE(transfers().empty()) << "refused records send nothing";
    node->process(Utils::makeCounted<IO::getGPIORequest>(7u, &level));
    EXPECT_TRUE(level) << "the acknowledge pin reads 1 after the upload";
    node->process(i2cWrite(0x21, 25, 0x1234, 2));
    EXPECT_EQ(camera->controller().value(25), 0x1234u);
    // 0x85 without its top bit is 0x05, so the value arrives in register 5 of the auxiliary
    // device.
    node->process(i2cWrite(0x63, 0x85, 0xAB, 1));
    EXPECT_EQ(camera->auxiliary().value(5), 0xABu) << "the address is cut to 7 bits";
}

// --- Streaming ---------------------------------------------------------------------------------------------

TEST_F(KV290LegacyNode, AHandMadeConfigurationStartsAndStops)
{
    start();
    const ConfigurationPtr configuration =
            legacyConfiguration(0x101, 30, {i2cWrite(0x42, 2000 + 160, 7, 1), i2cWrite(0x21, 25, 0x1234, 2)});
    node->setConfiguration(configuration);
    clearBoard();
    node->startStreaming(configuration);
    // One upload at the initialisation and one at this start. The count is not reset by
    // clearBoard.
    EXPECT_EQ(camera->board().uploadStarts(), 2) << "the image goes again at each start";
    EXPECT_EQ(camera->controller().value(25), 0x1234u);
    // The 7 written to the two-bit field is stored as 3.
    EXPECT_EQ((camera->sensor().value(94) >> 9) & 3, 3u);
    EXPECT_EQ(camera->auxiliary().value(7), 1u) << "the handshake";
    EXPECT_EQ(camera->controller().value(6) & 1, 1u) << "strobe 29";
    EXPECT_EQ(camera->board().pin(9), 1);
    // Bit 0x200 of controller register 7 is set when low latency is off, as the 30 fps start in
    // the test for frame rates shows, so 0 means that it is on.
    EXPECT_EQ(camera->controller().value(7) & 0x200, 0u) << "low latency stays on";
    EXPECT_EQ(failureOf<InvalidOperationPluginException>([&] { node->setEnableLowLatency(false); }),
              "Cannot set low latency while streaming");

    clearBoard();
    node->stopStreaming(0);
    const std::vector<Transfer> all = transfers();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(isPinWrite(all.back(), 2, 0));
    EXPECT_EQ(camera->controller().value(6) & 1, 0u);
    EXPECT_EQ(camera->board().pin(9), 0);
    // Accepted again after the stop; the same call was refused while the stream ran.
    node->setEnableLowLatency(false);
    EXPECT_EQ(camera->repeatedToggles(), 0);
}

TEST_F(KV290LegacyNode, AStopThatFailsMidwayStillResetsCacheTogglesAndStreaming)
{
    start();
    const ConfigurationPtr configuration = legacyConfiguration(0x101, 30, {i2cWrite(0x42, 2000 + 160, 7, 1)});
    node->startStreaming(configuration);
    // The stop's first sensor read finds four answers "not valid": an I/O failure in the middle of the stop.
    camera->board().answerNotValid(4);
    // Must not throw although its sensor access fails, because the clean-up that the rest of the
    // test checks still has to take place.
    node->stopStreaming(0);
    EXPECT_EQ(camera->board().pin(2), 0) << "the power goes off all the same";
    // Serves as a check: it would throw if the node still believed it was streaming.
    node->setEnableLowLatency(true);
    // Both counts are noted before the next write, so the comparisons below see that write alone
    // and not what the failed stop did.
    const int reads = camera->sensorReads();
    const int repeats = camera->repeatedToggles();
    node->process(i2cWrite(0x42, 2000 + 160, 1, 1));
    EXPECT_EQ(camera->sensorReads(), reads + 1) << "register 94 is no longer cached";
    EXPECT_EQ((camera->sensor().value(94) >> 9) & 3, 1u);
    EXPECT_EQ(camera->repeatedToggles(), repeats) << "the toggles start again from 0 on both sides";
    // Address 94 lies below 2000, so this replaces the whole register instead of one field and
    // takes the value as three bytes.
    node->process(i2cWrite(0x42, 94, 0x1234, 3));
    EXPECT_EQ(camera->sensor().value(94), 0x1234u) << "a whole-register write, not retried, arrives";
}

TEST_F(KV290LegacyNode, LowLatencyOffAbove30FpsIsRefusedBeforeAnyTransfer)
{
    start();
    node->setEnableLowLatency(false);
    clearBoard();
    // The limit concerns frame rates above 30 with low latency off. The refusal comes before the
    // power-on and the upload, and the start at 30 fps below shows that the limit itself is
    // allowed.
    EXPECT_EQ(failureOf<StreamingPluginException>(
                      [&] { node->startStreaming(legacyConfiguration(0x101, 60, {})); }),
              "Cannot disable low latency with framerate 60");
    EXPECT_TRUE(transfers().empty());
    node->startStreaming(legacyConfiguration(0x101, 30, {}));
    // Bit 0x200 set means that low latency is off, the opposite of the check in the normal start.
    EXPECT_EQ(camera->controller().value(7) & 0x200, 0x200u);
}

TEST_F(KV290LegacyNode, AStuckHandshakeFailsAfterAHundredAttemptsInRealTime)
{
    start();
    camera->handshakeStuck(true);
    EXPECT_EQ(failureOf<StreamingPluginException>(
                      [&] { node->startStreaming(legacyConfiguration(0x101, 30, {})); }),
              "Failed to enable streaming");
    // Accepted only when no stream is running, so the failed start must have left the node in its
    // stopped state.
    node->setEnableLowLatency(false);
    EXPECT_EQ(camera->board().pin(2), 0) << "powered off";
    // A hundred attempts with two reads of register 44 each.
    EXPECT_EQ(camera->controller().reads(44), 200);
}

TEST_F(KV290LegacyNode, SetConfigurationKeepsTheFrequencyOfDepthConfigurationsOnly)
{
    start();
    auto* dealiased =
            new DepthConfiguration(FRAME_FORMAT_QVGA, 30, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
                                   false, Core::createFourCC(Core::FOURCC_I8IQ), 0x220, 0);
    dealiased->setModulationFrequencies(60.0F, 80.0F);
    dealiased->setDealiasing(true);
    const ConfigurationPtr held(dealiased);
    node->setConfiguration(held);
    // With dealiasing on, the range follows the 80 MHz frequency, about 1.874 m. The constant is
    // half the speed of light as a float holds it: 149896229 rounds to 149896224, since floats of
    // this size lie 16 apart.
    EXPECT_NEAR(node->getRange(), 149896224.0F / 80000000.0F, 1e-6F);
    // The raw pointer is still valid because held owns the object. Without dealiasing the first
    // frequency counts: 149896229 / 60000000 gives about 2.4983 m.
    dealiased->setDealiasing(false);
    node->setConfiguration(held);
    EXPECT_NEAR(node->getRange(), 2.4983F, 1e-4F);
    // An empty pointer is refused, and the frequency of the last accepted configuration stays in
    // force.
    EXPECT_EQ(failureOf<ArgumentPluginException>([&] { node->setConfiguration({}); }),
              "setConfiguration needs a depth configuration");
    EXPECT_NEAR(node->getRange(), 2.4983F, 1e-4F) << "nothing changed";
}

// --- Sensors -----------------------------------------------------------------------------------------------

TEST_F(KV290LegacyNode, TemperaturesOfSensorAndLaser)
{
    start();
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    EXPECT_EQ(operations.size(), 2u);
    struct Case
    {
        uint32_t sensorRaw;
        uint32_t laserRaw;
        float sensor;
        float laser;
    };
    // The sensor value is a signed 9-bit number: 0x1E5 is 485, and 485 - 512 = -27. The laser
    // value is signed over 8 bits: 0xD6 is 214, and 214 - 256 = -42. The second row is positive
    // and passes through as 30 and 40.
    for (const Case& c : {Case{0x1E5, 0x00D6, -27.0F, -42.0F}, Case{0x01E, 0x0028, 30.0F, 40.0F}}) {
        camera->sensor().set(87, c.sensorRaw);
        camera->controller().set(19, c.laserRaw);
        node->updateTemperatureSensor(0);
        node->updateTemperatureSensor(10);
        const SensorValueArray values = node->readTemperature(nullptr);
        EXPECT_EQ(values.get(0).value, c.sensor);
        EXPECT_EQ(values.get(10).value, c.laser);
    }
}

TEST_F(KV290LegacyNode, ASensorNeverReadyWarnsAndKeepsTheValueInRealTime)
{
    start();
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    // A good reading of 30 comes first, so that the failed one has a value to keep. A result of 0
    // at the end would mean that the failure had overwritten it.
    camera->sensor().set(87, 0x01E);
    node->updateTemperatureSensor(0);
    camera->sensorNeverReady(true);
    node->updateTemperatureSensor(0);
    EXPECT_EQ(countWarnings("unable to read QVGAD temperature sensor: failed to read QVGAD register"), 1u);
    EXPECT_EQ(node->readTemperature(nullptr).get(0).value, 30.0F);
}

TEST_F(KV290LegacyNode, TemperatureCompensationOfAnEmptyOneFactorCalibration)
{
    start();
    ConfigurationPtr configuration = legacyConfiguration(0x101, 30, {});
    ROM::Configuration calibration;
    // The factor alone is not enough: with no calibration temperature to compare with, the node
    // answers with no compensation and an empty set of sensor values.
    calibration.m_temperatureCompensation1 = ROM::TemperatureCompensationData(ROM::TEMP_ONE_FACTOR, {0.5F});
    configuration->setCalibration(calibration);
    EXPECT_EQ(node->getTemperatureCompensation(configuration).getAlgorithm(), ROM::TEMP_NONE);
    EXPECT_EQ(node->getTemperatureCalibration(configuration)
                      .getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE)
                      .size(),
              0u);
    // Adding one reference temperature makes the same factor usable. The value appears under index
    // 10, the laser sensor's index in this fixture.
    calibration.m_temperatureCalibration1 = ROM::TemperatureCalibrationData({35.5F});
    configuration->setCalibration(calibration);
    EXPECT_EQ(node->getTemperatureCompensation(configuration).getAlgorithm(), ROM::TEMP_ONE_FACTOR);
    EXPECT_EQ(node->getTemperatureCalibration(configuration)
                      .getSensorValues(DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE)
                      .get(10)
                      .value,
              35.5F);
}

} // namespace
} // namespace Kestravion::Test
