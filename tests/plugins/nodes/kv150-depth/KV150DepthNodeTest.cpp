// Tests of the KV150 depth node over the KV150 camera model behind the model back end: the FPGA's reset and
// ready handshake with its failures and time-outs, the stop flags, the illumination value, the range and
// the fixed answers.
#include "camera-model/KV150CameraModel.h"
#include "plugin-framework/PluginException.h"
#include "plugins/nodes/kv150-depth/KV150DepthImpl.h"
#include "plugins/nodes/kv170v2-depth/KV1xxNodeFixture.h"
#include "rom/sensors/PeriodicOperation.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Kestravion::Test {
namespace {

using namespace std::chrono_literals;
using CameraModel::FrameDirection;
using CameraModel::KV150CameraModel;
using CameraModel::KV150ReadyBehaviour;
using CameraModel::RegisterFile;
using Clock = std::chrono::steady_clock;
using Plugin::KV150DepthImpl;

// The KV150 descriptor's elements.
const Core::DepthNodeDescriptor::ROMElementMap kv150Elements{
        {0, {0x0FFE, 2}}, {2, {0x0F00, 160}}, {3, {0x0D70, 255}}, {4, {0x0210, 255}}};

// What the descriptor's pre-common list writes; a register absent from it is not written.
struct Lists
{
    std::vector<std::pair<unsigned int, unsigned int>> preCommon{{2, 1}, {1005, 18070}};
    CameraModel::KV150Registration registration = CameraModel::KV150Registration::Valid;
};

// A camera whose ROM holds the serial number "KV150T", phase word 0 and a calibration; the descriptor's stop
// list writes register 3.
class KV150Node : public testing::Test
{
protected:
    // A test may start several cameras, one after the other.
    void start(const Lists& lists = {})
    {
        if (node)
            node->dispose();
        model = std::make_shared<KV150CameraModel>(0ms);
        model->fillCalibration("KV150T", "P150T", 0, lists.registration);
        model->setFirmwareVersion(0x02050107);
        model->setControllerRegister(KV150CameraModel::controllerFirmwareVersionRegister, 0x0110);
        ModelBackend::attach(model);

        Core::DepthNodeDescriptor descriptor = layoutDescriptor(kv150Elements, true);
        descriptor.avDeviceImplGUID = modelVideoBackendGUID;
        std::vector<Utils::SmartPtr<IO::xuRequest>> commands;
        for (const auto& [address, value] : lists.preCommon)
            commands.push_back(tofCommand(address, value));
        descriptor.preCommonSettings.emplace(commands);
        descriptor.stopCommonSettings.emplace({tofCommand(3, 0)});
        longRange = depthConfiguration(60, DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE, false, 0);
        descriptor.configurations.emplace({longRange});
        descriptor.defaultConfigurations.emplace().push_back({Core::PROFILE_STREAMING, longRange});
        store.setNodeDescriptor(&descriptor);
        store.setProfile(Core::PROFILE_STREAMING);

        node = Utils::makeCounted<KV150DepthImpl>();
        node->initialize(&event, &store, &data);
        model->clearFrames();
    }

    void TearDown() override
    {
        if (node)
            node->dispose();
        ModelBackend::detach();
    }

    std::string startFailure()
    {
        try {
            node->startStreaming(longRange);
        } catch (const Plugin::StreamingPluginException& failure) {
            return failure.message();
        }
        return "no failure";
    }

    std::vector<uint32_t> controllerWrites(uint32_t address) const
    {
        std::vector<uint32_t> values;
        for (const auto& write : model->controllerRegisterWrites()) {
            if (write.address == address)
                values.push_back(write.value);
        }
        return values;
    }

    // The reads of FPGA_RDY the camera has answered: [0x46, 55 or 55 | 0x80, 0, 0] on the controller's
    // selector.
    std::size_t readyReads() const
    {
        std::size_t reads = 0;
        for (const CameraModel::XUFrame& frame : model->frames()) {
            reads += frame.direction == FrameDirection::Send &&
                     frame.selector == KV150CameraModel::controllerSelector && frame.bytes.size() >= 2 &&
                     frame.bytes[0] == 0x46 && (frame.bytes[1] & 0x7F) == KV150CameraModel::readyRegister;
        }
        return reads;
    }

    std::vector<uint32_t> resetLineWrites() const
    {
        std::vector<uint32_t> values;
        for (const auto& write : model->bridgeRegisterWrites()) {
            if (write.address == KV150CameraModel::resetRegister)
                values.push_back(write.value);
        }
        return values;
    }

    WarningLog log{WarningLog::ExceptionLines::Skipped};
    std::shared_ptr<KV150CameraModel> model;
    Core::DescriptorStore store;
    DepthProcessorData data;
    Core::NodeEvent event{nullptr};
    Utils::SmartPtr<KV150DepthImpl> node;
    ConfigurationPtr longRange;
};

TEST_F(KV150Node, StartBootsTheFPGAAndConfiguresTheCamera)
{
    start();
    EXPECT_EQ(node->getSerialNumber(), "KV150T");
    EXPECT_EQ(node->getPhaseDelay(longRange), 24576);
    // An FPGA that is not ready at once: its first reads are 0x1234.
    model->queueReadyReads({0x1234, 0x1234});
    EXPECT_EQ(startFailure(), "no failure");
    EXPECT_EQ(resetLineWrites(), (std::vector<uint32_t>{0x00, 0x01}));
    EXPECT_EQ(model->readyWrites(), std::vector<uint16_t>{0x5555});
    EXPECT_FALSE(model->heldInReset());
    EXPECT_EQ(controllerWrites(2), std::vector<uint32_t>{1});
    int controller = 0;
    int backend = 0;
    node->getVersions(controller, backend);
    EXPECT_EQ(controller, 0x0110);
    EXPECT_EQ(backend, 0x02050107);
}

TEST_F(KV150Node, ImageRegistrationOfTheROM)
{
    using CameraModel::KV150Registration;
    const struct
    {
        KV150Registration registration;
        float colorFx;
        std::size_t warnings;
    } cases[] = {{KV150Registration::Valid, 781.5F, 0},
                 {KV150Registration::Invalid, 500.0F, 2},
                 {KV150Registration::Erased, 500.0F, 2}};
    for (const auto& rom : cases) {
        const std::size_t before = log.warnings().size();
        start({.registration = rom.registration});
        const ImageRegistrationCalibration registration = node->getImageRegistrationCalibration();
        ASSERT_EQ(registration.colorIntrinsics.size(), 1U);
        EXPECT_EQ(registration.colorIntrinsics[0].parameters.fx, rom.colorFx);
        EXPECT_EQ(log.warnings().size() - before, rom.warnings);
    }
}

TEST_F(KV150Node, ResetLineThatLagsIsPolledUntilItFollows)
{
    start();
    model->setResetReadBackDelay(30ms);
    EXPECT_EQ(startFailure(), "no failure");
    // Each poll writes the line again.
    EXPECT_GT(resetLineWrites().size(), 2U);
    EXPECT_EQ(model->readyWrites(), std::vector<uint16_t>{0x5555});
}

TEST_F(KV150Node, ReadsOfFPGA_RDYThatThrowAreSkipped)
{
    start();
    model->failNext(FrameDirection::Recv, 4, KV150CameraModel::controllerSelector, EIO);
    model->failNext(FrameDirection::Recv, 4, KV150CameraModel::controllerSelector, EIO);
    EXPECT_EQ(startFailure(), "no failure");
    EXPECT_EQ(model->readyWrites(), std::vector<uint16_t>{0x5555});
}

TEST_F(KV150Node, WrongEchoOfTheAnswerFailsTheStart)
{
    start();
    model->setReadyBehaviour(KV150ReadyBehaviour::WrongEcho);
    EXPECT_EQ(startFailure(), "Wrong value from FPGA_RDY");
    EXPECT_EQ(model->readyWrites(), std::vector<uint16_t>{0x5555});
    // The configuration never started.
    EXPECT_TRUE(controllerWrites(2).empty());
}

TEST_F(KV150Node, FPGAThatNeverBecomesReadyTimesOutAfterHalfASecond)
{
    start();
    model->setReadyBehaviour(KV150ReadyBehaviour::Never);
    const Clock::time_point begin = Clock::now();
    EXPECT_EQ(startFailure(), "Timeout while waiting FPGA to be ready");
    EXPECT_LT(Clock::now() - begin, 2s);
    EXPECT_TRUE(model->readyWrites().empty());
}

// The camera unplugged while the node waits for the FPGA: the reads of the gone camera fail and are tried
// again, and the wait ends at its deadline with its failure. A wait that hangs on the gone camera is told
// apart: it ends only once the camera is back.
TEST_F(KV150Node, UnplugDuringTheBootEndsAtTheDeadline)
{
    start();
    model->setReadyBehaviour(KV150ReadyBehaviour::Never);
    auto boot = std::async(std::launch::async, [this] { return startFailure(); });
    // The camera goes once the node waits for its FPGA.
    EXPECT_TRUE(eventually([&] { return readyReads() > 0; }));
    ModelBackend::detach();
    const bool ended = boot.wait_for(5s) == std::future_status::ready;
    if (!ended)
        ModelBackend::attach(model);
    EXPECT_TRUE(ended) << "the wait did not end on the unplugged camera";
    EXPECT_EQ(boot.get(), "Timeout while waiting FPGA to be ready");
    EXPECT_GT(ModelBackend::refusedTransfers(), 0) << "the wait never read the unplugged camera";
}

// The real-time case of the reset line's 10 s wait.
TEST_F(KV150Node, ResetLineThatNeverGoesLowTimesOutAfterTenSeconds)
{
    start();
    model->setResetReadBackDelay(std::nullopt);
    const Clock::time_point begin = Clock::now();
    EXPECT_EQ(startFailure(), "Timeout while waiting CS_RSTB to get low");
    const auto waited = Clock::now() - begin;
    EXPECT_GE(waited, 10s);
    EXPECT_LT(waited, 12s);
    EXPECT_TRUE(model->readyWrites().empty());
}

// The real-time case of the release's 5 s wait: a stop left the FPGA held in reset, where the line sticks.
TEST_F(KV150Node, ResetLineThatNeverGoesHighTimesOutAfterFiveSeconds)
{
    start();
    ASSERT_EQ(startFailure(), "no failure");
    node->stopStreaming(0);
    ASSERT_TRUE(model->heldInReset());
    model->setResetReadBackDelay(std::nullopt);
    const std::size_t readyWrites = model->readyWrites().size();
    EXPECT_EQ(startFailure(), "Timeout while waiting CS_RSTB to get high");
    // The boot went no further than the release.
    EXPECT_EQ(model->readyWrites().size(), readyWrites);
    EXPECT_TRUE(model->heldInReset());
}

TEST_F(KV150Node, QuickStopTouchesNeitherTheListNorTheResetLine)
{
    start();
    ASSERT_EQ(startFailure(), "no failure");
    model->clearFrames();
    const std::size_t lineWrites = resetLineWrites().size();
    node->stopStreaming(KV150DepthImpl::s_quickStop);
    EXPECT_TRUE(controllerWrites(3).empty());
    EXPECT_EQ(resetLineWrites().size(), lineWrites);
    EXPECT_FALSE(model->heldInReset());

    node->stopStreaming(0);
    EXPECT_EQ(controllerWrites(3), std::vector<uint32_t>{0});
    EXPECT_TRUE(model->heldInReset());
}

TEST_F(KV150Node, FullStopOfAnUnpluggedCameraNeverThrows)
{
    start();
    ASSERT_EQ(startFailure(), "no failure");
    ModelBackend::detach();
    const Clock::time_point begin = Clock::now();
    EXPECT_NO_THROW(node->stopStreaming(0));
    EXPECT_LT(Clock::now() - begin, 2s);
}

TEST_F(KV150Node, IlluminationLevels)
{
    const struct
    {
        const char* name;
        Lists lists;
        DepthNodeEnumerationValues::CameraMode mode;
        int32_t level;
        uint32_t high;
        uint32_t low;
    } cases[] = {
            {"long range at 100",
             {{{1005, 18070}}},
             DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
             100,
             0,
             18070},
            {"long range at 50",
             {{{1005, 18070}}},
             DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
             50,
             0,
             9110},
            {"close mode at 100",
             {{{1005, 2860}}},
             DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
             100,
             0,
             2860},
            {"level 0 wraps below zero",
             {{{1005, 2860}}},
             DepthNodeEnumerationValues::CAMERA_MODE_CLOSE_MODE,
             0,
             0,
             1},
            {"registers 26 and 25 without 1005",
             {{{26, 1}, {25, 0x1234}}},
             DepthNodeEnumerationValues::CAMERA_MODE_LONG_RANGE,
             100,
             1,
             0x1296},
    };
    for (const auto& illumination : cases) {
        SCOPED_TRACE(illumination.name);
        start(illumination.lists);
        node->setIlluminationLevel(illumination.mode, illumination.level);
        const std::vector<RegisterFile::Write> writes = model->controllerRegisterWrites();
        ASSERT_GE(writes.size(), 2U);
        EXPECT_EQ(writes[writes.size() - 2], (RegisterFile::Write{26, illumination.high}));
        EXPECT_EQ(writes.back(), (RegisterFile::Write{25, illumination.low}));
    }
}

TEST_F(KV150Node, RangeFollowsRegisterTwo)
{
    const struct
    {
        Lists lists;
        float range;
    } cases[] = {{{{{2, 1}}}, 9.993082F}, {{{{2, 0}}}, 4.996541F}, {{{}}, 4.996541F}};
    for (const auto& range : cases) {
        start(range.lists);
        EXPECT_EQ(node->getRange(), range.range);
    }
}

TEST_F(KV150Node, FixedAnswers)
{
    start();
    EXPECT_EQ(node->getDVPFrameMode(), 9);
    EXPECT_EQ(node->getModeFrameCount(longRange), 3);
    EXPECT_FALSE(node->getEnableVideoSync());
    Core::DepthNodeInterface::PeriodicOperationList operations;
    node->configurePeriodicOperations(operations);
    EXPECT_TRUE(operations.empty());
    Core::TemperaturePeriodicOperation temperature(0x48, 1000000, true, true);
    EXPECT_EQ(node->readTemperature(&temperature).size(), 0U);
    Core::AccelerometerPeriodicOperation accelerometer(0, 1000000, true);
    const ROM::AccelerometerData acceleration = node->readAccelerometer(&accelerometer);
    EXPECT_EQ(acceleration.getX(), 0.0F);
    EXPECT_EQ(acceleration.getY(), 0.0F);
    EXPECT_EQ(acceleration.getZ(), 0.0F);
    EXPECT_EQ(node->getAccelerometerCalibration().getY(), 0.0F);
    // Nothing of these reached the camera.
    EXPECT_TRUE(model->frames().empty());
}

} // namespace
} // namespace Kestravion::Test
