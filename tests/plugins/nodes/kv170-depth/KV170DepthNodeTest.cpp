// Tests of the KV170 depth node over the VC0258 bridge model behind the model back end: the fan's hysteresis
// and its fail-safe, the temperature and accelerometer reads, the range of the modulation, the periodic
// operations, start and stop.
#include "camera-model/VC0258BridgeModel.h"
#include "plugin-framework/PluginException.h"
#include "plugins/nodes/kv170-depth/KV170DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"
#include "rom/sensors/PeriodicOperation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::FrameDirection;
using CameraModel::VC0258BridgeModel;
using Plugin::KV170DepthImpl;

// The device address under which the model keeps the controller's registers; controllerWrites()
// filters on it.
constexpr uint8_t controller = VC0258BridgeModel::controllerWriteAddress;
// The selector at which the tests inject faults: a failing Recv spoils a register read, a failing
// Send a register write.
constexpr unsigned int sensorControlSelector = 16;
// The fan strobes' bits in register 27, the change strobe's and the saturation strobe's in register 26.
constexpr uint32_t fanBits = 0x0018;
constexpr uint32_t changeBit = 0x0100;
constexpr uint32_t saturationBit = 0x0080;

// The KV170V1 descriptor's elements and sensors.
const Core::DepthNodeDescriptor::ROMElementMap kv170Elements{
        {0, {0x0000, 16}}, {2, {0x2000, 160}}, {3, {0x1000, 255}}, {4, {0x3FC1, 255}}};
// These addresses serve three times: as keys of the descriptor's sensor names, as the address in a
// temperature operation, and as the key of its value in the returned array.
constexpr uint8_t sensorA = 0x48;
constexpr uint8_t sensorB = 0x49;

// The parts of the descriptor that tests vary. A test names just the fields it changes and keeps
// the defaults for the rest.
struct CameraSetUp
{
    uint64_t flags = 0x1;
    uint64_t capabilities = 0x1;
    // Address and value pairs sent at each start. Register 28 set to 4 gives DVP mode 12, and the
    // pair at 1004 gives the modulation range.
    std::vector<std::pair<unsigned int, unsigned int>> preCommon{{28, 4}, {1004, 7710}};
};

// Runs a KV170DepthImpl against an in-memory bridge model. start() fills the model's memories,
// attaches it to the back end, describes the camera in the store and initializes the node; tests
// then set registers or inject faults, call the node, and compare its answers with the register
// writes the model recorded. The fan belief, the last sensor values and the warnings carry over
// from call to call, so the order of the calls within a test matters.
class KV170Node : public testing::Test
{
protected:
    // A test may start several cameras, one after the other.
    void start(const CameraSetUp& setUp = {})
    {
        // The earlier node is disposed while its own model is still attached, before the new one
        // takes its place.
        if (node)
            node->dispose();
        // A new model for each start, so no register value, recorded write or pending fault is
        // left from the camera before.
        model = std::make_shared<VC0258BridgeModel>();
        // A string descriptor: its total length, the type 3, then two bytes per character. Four
        // characters give 2 + 4 * 2 = 10.
        const std::vector<uint8_t> serial{10, 3, 'K', 0, 'V', 0, '1', 0, '7', 0};
        model->fillMemory(VC0258BridgeModel::Memory::Firmware, 0x3FC1, serial);
        // Eight little-endian 16-bit phase delays. The first four are for close mode at 25, 30, 50
        // and 60 frames a second, so closeMode, at 30, reads 20.
        model->fillMemory(VC0258BridgeModel::Memory::Configuration, 0x0000,
                          std::vector<uint8_t>{10, 0, 20, 0, 30, 0, 40, 0, 11, 0, 21, 0, 31, 0, 41, 0});
        // The controller version that StartRunsTheListsAndSaturationAndReadsTheVersionsOnce
        // expects back.
        model->setDeviceRegister(controller, 33, 0x0120);
        // Must precede initialize(), which already reads the layout through the attached model.
        ModelBackend::attach(model);

        Core::DepthNodeDescriptor descriptor = layoutDescriptor(kv170Elements, true);
        descriptor.avDeviceImplGUID = modelVideoBackendGUID;
        descriptor.depthFlags = setUp.flags;
        descriptor.depthCapabilities = setUp.capabilities;
        descriptor.sensorNames = Core::DepthNodeDescriptor::SensorNameMap{
                {sensorA, "Laser Left Temperature"}, {sensorB, "Laser Right Temperature"}};
        std::vector<Utils::SmartPtr<IO::xuRequest>> commands;
        for (const auto& [address, value] : setUp.preCommon)
            commands.push_back(tofCommand(address, value));
        descriptor.preCommonSettings.emplace(commands);
        // The single stop command; StopIgnoresItsFlags looks for its write of 0 to register 3.
        descriptor.stopCommonSettings.emplace({tofCommand(3, 0)});
        closeMode = depthConfiguration(30, DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE, true, 0);
        descriptor.configurations.emplace({closeMode});
        descriptor.defaultConfigurations.emplace().push_back({Core::PROFILE_STREAMING, closeMode});
        store.setNodeDescriptor(&descriptor);
        store.setProfile(Core::PROFILE_STREAMING);

        node = Utils::makeCounted<KV170DepthImpl>();
        node->initialize(&event, &store, &data);
        Core::DepthNodeInterface::PeriodicOperationList operations;
        node->configurePeriodicOperations(operations);
        // Drops the traffic of the initialization, so that a test expecting no frames sees just
        // what it caused itself.
        model->clearFrames();
        // The fixture's memories hold no image registration.
        m_warningsBefore = log.warnings().size();
    }

    // The warnings logged since the start.
    std::vector<std::string> warnings() const
    {
        // Skips the warnings already logged by the end of start(), which come from the missing
        // image registration.
        const std::vector<std::string> all = log.warnings();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_warningsBefore), all.end()};
    }

    void TearDown() override
    {
        // Null if the test never called start(). The node goes before the back end is detached.
        if (node)
            node->dispose();
        ModelBackend::detach();
    }

    // One poll of a sensor whose register holds raw counts of 0.125 °C.
    SensorValueArray poll(uint8_t sensor, uint16_t raw)
    {
        // The count sits above the five lowest bits of the register: 321 is written as 321 << 5 =
        // 10272 and read back as 321 * 0.125 = 40.125 °C.
        model->setDeviceRegister(sensor, 0, static_cast<uint16_t>(raw << 5));
        Core::TemperaturePeriodicOperation operation(sensor, 1000000, true, true);
        return node->readTemperature(&operation);
    }

    // The values written to one controller register, oldest first, so back() is what the register
    // was last set to.
    std::vector<uint32_t> controllerWrites(uint32_t address) const
    {
        std::vector<uint32_t> values;
        for (const auto& write : model->deviceRegisterWrites(controller)) {
            if (write.address == address)
                values.push_back(write.value);
        }
        return values;
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::shared_ptr<VC0258BridgeModel> model;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    // Declared after the store, data and event whose addresses initialize() receives, so it is
    // destroyed before them.
    Utils::SmartPtr<KV170DepthImpl> node;
    ConfigurationPtr closeMode;

private:
    std::size_t m_warningsBefore = 0;
};

TEST_F(KV170Node, LoadsItsLayoutOverTheBridge)
{
    start();
    EXPECT_EQ(node->getSerialNumber(), "KV17");
    // The second of the stored delays, 10, 20, 30, 40: close mode at 30 frames a second.
    EXPECT_EQ(node->getPhaseDelay(closeMode), 20);
    EXPECT_EQ(node->getDefaultConfiguration()->getCalibration().m_phaseOffset1.value, 20);
    EXPECT_EQ(node->getDVPFrameMode(), 12);
}

// Two sensors polled in turn with the fan belief after each poll: the fan goes on above 320 raw while off,
// stays on while either flag is set, and goes off once every flag is clear at 279 raw or less.
TEST_F(KV170Node, FanHysteresis)
{
    // The flags are not a plain comparison with 320. Sensor B's first 330 arrives while the fan is
    // on and does not hold it there: A's 279 right after switches it off. The next 330 from B
    // arrives with the fan off and does switch it on. Likewise 280 keeps the fan on while 279
    // releases it, and 320 leaves it off while 321 starts it.
    const struct
    {
        uint8_t sensor;
        uint16_t raw;
        bool fanOn;
    } polls[] = {
            {sensorA, 200, false}, {sensorB, 200, false}, {sensorA, 320, false}, {sensorA, 321, true},
            {sensorB, 200, true},  {sensorA, 280, true},  {sensorB, 330, true},  {sensorA, 279, false},
            {sensorB, 330, true},  {sensorB, 279, false},
    };
    start();
    // With _noFan true the node reads the sensor and drives the fan from it; with false it reads
    // none and keeps the fan on.
    data._noFan = true;
    for (const auto& step : polls) {
        SCOPED_TRACE(testing::Message()
                     << "sensor 0x" << std::hex << int{step.sensor} << " raw " << std::dec << step.raw);
        const SensorValueArray temperatures = poll(step.sensor, step.raw);
        // Multiples of 0.125 are exact in a float, so plain equality is enough.
        EXPECT_EQ(temperatures.get(step.sensor).value, static_cast<float>(step.raw) * 0.125F);
        EXPECT_EQ(node->fanOn(), step.fanOn);
        // The node begins by believing the fan on, so the first cool poll already writes the
        // register. Later polls that change nothing are compared with the last write.
        ASSERT_FALSE(controllerWrites(27).empty());
        EXPECT_EQ(controllerWrites(27).back() & fanBits, step.fanOn ? fanBits : 0U);
    }
    // Each fan change sits between setting and resetting the change strobe.
    EXPECT_EQ(controllerWrites(26).back() & changeBit, 0U);
}

TEST_F(KV170Node, WithoutNoFanNoSensorIsReadAndTheFanIsSwitchedOnOnlyWhenBelievedOff)
{
    start();
    // The node starts believing the fan on: nothing reaches the camera.
    node->readTemperature(nullptr);
    EXPECT_TRUE(model->frames().empty());

    data._noFan = true;
    // A cool poll is needed to bring the belief to off; otherwise the call under test would have
    // nothing to switch.
    poll(sensorA, 200);
    ASSERT_FALSE(node->fanOn());
    data._noFan = false;
    model->clearFrames();
    // A read would give 400 * 0.125 = 50 °C. Getting 25 °C below, from the earlier 200, proves
    // that the register was not read.
    model->setDeviceRegister(sensorA, 0, 400 << 5);
    const SensorValueArray temperatures = node->readTemperature(nullptr);
    EXPECT_EQ(temperatures.get(sensorA).value, 25.0F) << "the last value read";
    EXPECT_TRUE(node->fanOn());
    EXPECT_EQ(controllerWrites(27).back() & fanBits, fanBits);
    EXPECT_TRUE(model->deviceRegisterWrites(sensorA).empty());
}

// A start assumes the fan running without writing it; a later cool poll switches it off.
TEST_F(KV170Node, StartAssumesTheFanOn)
{
    start();
    data._noFan = true;
    poll(sensorA, 200);
    ASSERT_FALSE(node->fanOn());
    data.disableAutoConfiguration = true;
    node->startStreaming(closeMode);
    EXPECT_TRUE(node->fanOn());
    // Counted after the start, so the increase checked below comes from the poll alone.
    const std::size_t fanWrites = controllerWrites(27).size();
    poll(sensorA, 200);
    EXPECT_FALSE(node->fanOn());
    EXPECT_GT(controllerWrites(27).size(), fanWrites);
}

// The fan is fail-safe: a sensor that does not answer keeps its last value and flag, and a fan write that
// fails is tried again at the next poll.
TEST_F(KV170Node, FailedReadsAndWritesKeepTheFanSafe)
{
    start();
    data._noFan = true;
    poll(sensorA, 200);
    // 330 * 0.125 = 41.25 °C, the value that must survive the failed read below.
    poll(sensorA, 330);
    ASSERT_TRUE(node->fanOn());

    // Makes the next register read fail, so the 0 that poll() stores never reaches the node. Taken
    // as a temperature, it would have switched the fan off.
    model->failNext(FrameDirection::Recv, VC0258BridgeModel::unit, sensorControlSelector, EIO);
    const SensorValueArray temperatures = poll(sensorA, 0);
    EXPECT_EQ(temperatures.get(sensorA).value, 41.25F);
    EXPECT_TRUE(node->fanOn());
    ASSERT_EQ(warnings().size(), 1U);
    // rfind with position 0 compares the start of the text; the rest is the error's own
    // description.
    EXPECT_EQ(warnings()[0].rfind("unable to read temperature: ", 0), 0U) << warnings()[0];

    // The fan switched off, then on again without a sensor read (_noFan false), the first write failing.
    poll(sensorA, 200);
    ASSERT_FALSE(node->fanOn());
    data._noFan = false;
    // This time the write fails. The belief may change only after a write that succeeded, or the
    // next call would see nothing left to do.
    model->failNext(FrameDirection::Send, VC0258BridgeModel::unit, sensorControlSelector, EIO);
    node->readTemperature(nullptr);
    EXPECT_FALSE(node->fanOn()) << "the write failed: the fan may still be off";
    EXPECT_EQ(warnings().back().rfind("unable to enable fan: ", 0), 0U) << warnings().back();
    // The injected failure is used up, so the same call now gets through and switches the fan on.
    node->readTemperature(nullptr);
    EXPECT_TRUE(node->fanOn());
    EXPECT_EQ(controllerWrites(27).back() & fanBits, fanBits);
}

// Each axis takes two registers, high byte first, in the order y, x, z. The zero point is 0x8000:
// 0xB330 lies 13104 above it and reads as 1, 0x4CD0 lies 13104 below it and reads as -1.
TEST_F(KV170Node, AccelerometerBytes)
{
    const struct
    {
        std::vector<uint16_t> bytes;
        float x;
        float y;
        float z;
    } cases[] = {
            {{0x80, 0x00, 0x80, 0x00, 0x80, 0x00}, 0.0F, 0.0F, 0.0F},
            {{0xB3, 0x30, 0x80, 0x00, 0x80, 0x00}, 0.0F, 1.0F, 0.0F},
            {{0x80, 0x00, 0xB3, 0x30, 0x4C, 0xD0}, 1.0F, 0.0F, -1.0F},
    };
    start();
    Core::AccelerometerPeriodicOperation operation(0, 1000000, true);
    for (const auto& reading : cases) {
        for (uint8_t reg = 0; reg < 6; ++reg)
            model->setDeviceRegister(KV170DepthImpl::s_accelerometerAddress, reg, reading.bytes[reg]);
        const ROM::AccelerometerData acceleration = node->readAccelerometer(&operation);
        EXPECT_FLOAT_EQ(acceleration.getX(), reading.x);
        EXPECT_FLOAT_EQ(acceleration.getY(), reading.y);
        EXPECT_FLOAT_EQ(acceleration.getZ(), reading.z);
    }
    // A failed read gives the last reading.
    model->failNext(FrameDirection::Recv, VC0258BridgeModel::unit, sensorControlSelector, EIO);
    model->setDeviceRegister(KV170DepthImpl::s_accelerometerAddress, 0, 0xB3);
    // The -1 comes from the last row of the table, the latest reading that succeeded.
    EXPECT_FLOAT_EQ(node->readAccelerometer(&operation).getZ(), -1.0F);
    ASSERT_FALSE(warnings().empty());
    EXPECT_EQ(warnings().back().rfind("unable to read accelerometer: ", 0), 0U) << warnings().back();
}

TEST_F(KV170Node, RangeOfTheModulation)
{
    // 7710 is 0x1E1E, so the first and third rows give one value under two different addresses and
    // must agree. 2570 is a third of it and gives a third of the range. With no such command the
    // range is 0.
    const struct
    {
        std::vector<std::pair<unsigned int, unsigned int>> preCommon;
        float range;
    } cases[] = {
            {{{1004, 7710}}, 7.4948111F},
            {{{1004, 2570}}, 2.4982705F},
            {{{0, 0x1E1E}}, 7.4948111F},
            {{}, 0.0F},
    };
    for (const auto& range : cases) {
        start({.preCommon = range.preCommon});
        EXPECT_FLOAT_EQ(node->getRange(), range.range);
    }
}

TEST_F(KV170Node, PeriodicOperationsByFlagAndCapabilityBits)
{
    // Flag 0x1 brings both temperature operations and flag 0x2 does not. Capability 0x1 is enough
    // for the accelerometer, and 0x4 alone brings nothing.
    const struct
    {
        uint64_t flags;
        uint64_t capabilities;
        std::size_t temperatures;
        std::size_t accelerometers;
    } cases[] = {{0x1, 0x0, 2, 0}, {0x0, 0x1, 0, 1}, {0x2, 0x2, 0, 1}, {0x3, 0x3, 2, 1}, {0x0, 0x4, 0, 0}};
    for (const auto& bits : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << bits.flags << " capabilities " << bits.capabilities);
        start({.flags = bits.flags, .capabilities = bits.capabilities});
        // A fresh list for each row: start() has already configured one of its own, and the counts
        // must not add up.
        Core::DepthNodeInterface::PeriodicOperationList operations;
        node->configurePeriodicOperations(operations);
        std::size_t temperatures = 0;
        std::size_t accelerometers = 0;
        for (const auto& operation : operations) {
            if (auto* temperature = dynamic_cast<Core::TemperaturePeriodicOperation*>(operation.get())) {
                ++temperatures;
                EXPECT_TRUE(temperature->getRegAddress() == sensorA ||
                            temperature->getRegAddress() == sensorB);
            } else if (dynamic_cast<Core::AccelerometerPeriodicOperation*>(operation.get())) {
                ++accelerometers;
            }
        }
        EXPECT_EQ(temperatures, bits.temperatures);
        EXPECT_EQ(accelerometers, bits.accelerometers);
    }
}

TEST_F(KV170Node, StartRunsTheListsAndSaturationAndReadsTheVersionsOnce)
{
    start();
    // The controller answers only its fourth wait read.
    for (int failure = 0; failure < 3; ++failure)
        model->failNext(FrameDirection::Recv, VC0258BridgeModel::unit, sensorControlSelector, EIO);
    node->startStreaming(closeMode);
    // The pre-common command is sent once, however many wait reads failed before it.
    EXPECT_EQ(controllerWrites(28), std::vector<uint32_t>{4});
    const std::vector<uint32_t> register26 = controllerWrites(26);
    // Guards the indexing from the end in the next lines.
    ASSERT_GE(register26.size(), 3U);
    // The saturation bit is changed while the change strobe is set: 0x0100, then 0x0180, then
    // 0x0080. Dropping the strobe must leave the saturation bit in place.
    EXPECT_EQ(register26[register26.size() - 3], changeBit);
    EXPECT_EQ(register26[register26.size() - 2], changeBit | saturationBit);
    EXPECT_EQ(register26.back(), saturationBit);
    int controllerVersion = 0;
    int backendVersion = 0;
    node->getVersions(controllerVersion, backendVersion);
    EXPECT_EQ(controllerVersion, 0x0120);
    // Wait reads that fail are part of a normal start and log no warning.
    EXPECT_EQ(warnings(), std::vector<std::string>{});
}

TEST_F(KV170Node, ControllerThatNeverAnswersStillStarts)
{
    start();
    // Five failures use up the wait's five tries. The version read that follows is answered again,
    // so the start succeeds; a controller that stays silent there makes startStreaming throw.
    for (int failure = 0; failure < 5; ++failure)
        model->failNext(FrameDirection::Recv, VC0258BridgeModel::unit, sensorControlSelector, EIO);
    EXPECT_NO_THROW(node->startStreaming(closeMode));
    EXPECT_EQ(controllerWrites(28), std::vector<uint32_t>{4});
}

TEST_F(KV170Node, StopIgnoresItsFlags)
{
    start();
    // The stop command is sent once, whatever the flags argument holds.
    node->stopStreaming(2);
    EXPECT_EQ(controllerWrites(3), std::vector<uint32_t>{0});
    // With no model attached the stop command cannot be delivered, and the stop must still return
    // normally. TearDown() then disposes the node and detaches once more.
    ModelBackend::detach();
    EXPECT_NO_THROW(node->stopStreaming(0));
}

TEST_F(KV170Node, FixedAnswers)
{
    start();
    EXPECT_EQ(node->getModeFrameCount(closeMode), 3);
    EXPECT_FALSE(node->getEnableVideoSync());
    // Neither setter reaches the camera, as the empty frame list below shows, and the video sync
    // getter stays false after being asked for true.
    node->setIlluminationLevel(DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, 50);
    node->setEnableVideoSync(closeMode, true);
    EXPECT_FALSE(node->getEnableVideoSync());
    EXPECT_TRUE(model->frames().empty());
}

} // namespace
} // namespace Kestravion::Test
