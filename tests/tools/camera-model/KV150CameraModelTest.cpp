// The KV150's FPGA through the bridge's frames: its reset line, its ready handshake on a clock the test
// steps, and the controller reads of a register whose value a hook gives.
#include "camera-model/KV150CameraModel.h"
#include "plugins/common/kv1xx/VCBridgeROMLayout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace Kestravion::CameraModel {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t readyAnswer = 0x5555;

// The camera on a clock that moves only when the test says, reached through the frames of unit 4.
class Camera
{
public:
    explicit Camera(std::chrono::milliseconds readyDelay = 150ms)
        : m_model(readyDelay, [this] { return m_now; })
    {
        // The controller's frames go through only once the bridge knows their size.
        m_model.setBridgeRegister(0x8102, 4);
    }

    KV150CameraModel& model() { return m_model; }
    void wait(std::chrono::milliseconds time) { m_now += time; }

    void writeResetLine(uint8_t value) { m_model.send(4, 4, std::vector<uint8_t>{0x20, 0x64, 0xB0, value}); }
    uint8_t resetLine()
    {
        m_model.send(4, 4, std::vector<uint8_t>{0x00, 0x64, 0xB0, 0});
        return m_model.recv(4, 4, 4)[3];
    }

    void writeController(uint8_t address, uint16_t value)
    {
        m_model.send(4, 16,
                     std::vector<uint8_t>{0x41, address, static_cast<uint8_t>(value),
                                          static_cast<uint8_t>(value >> 8)});
    }
    // One byte of a controller register, as the host reads it: the low byte first, then the high one.
    uint8_t controllerByte(uint8_t address, bool high)
    {
        m_model.send(4, 16,
                     std::vector<uint8_t>{0x46, static_cast<uint8_t>(address | (high ? 0x80 : 0)), 0, 0});
        return m_model.recv(4, 16, 4)[3];
    }
    uint16_t readController(uint8_t address)
    {
        const uint8_t low = controllerByte(address, false);
        return static_cast<uint16_t>(low | controllerByte(address, true) << 8);
    }
    uint16_t ready() { return readController(KV150CameraModel::readyRegister); }

private:
    KV150CameraModel::Clock::time_point m_now = KV150CameraModel::Clock::time_point{} + 1h;
    KV150CameraModel m_model;
};

enum class Step
{
    // The host writes the value to CS_RSTB's register.
    Line,
    // The host writes the value to FPGA_RDY.
    Answer,
    // The value in milliseconds passes.
    Wait,
};

struct Action
{
    Step step;
    uint16_t value;
    // What FPGA_RDY reads afterwards.
    uint16_t ready;
};

// Each scenario starts from a camera released and ready; after each action FPGA_RDY reads as given, and
// after each write of the line CS_RSTB reads back as written and the FPGA is held exactly while bit 0 is 0.
TEST(KV150CameraModelTest, TheFpgaBootsThroughItsResetLineAndReadyHandshake)
{
    struct Scenario
    {
        const char* what;
        std::chrono::milliseconds readyDelay;
        std::vector<Action> actions;
    };
    for (const Scenario& scenario : {
                 Scenario{"the host answers the camera it found ready",
                          150ms,
                          {{Step::Answer, readyAnswer, readyAnswer}}},
                 Scenario{"held, it stays unready however long",
                          150ms,
                          {{Step::Line, 0, 0}, {Step::Wait, 10000, 0}}},
                 Scenario{"ready the delay after the release",
                          150ms,
                          {{Step::Line, 0, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 149, 0},
                           {Step::Wait, 1, 0xAAAA},
                           {Step::Wait, 1000, 0xAAAA}}},
                 Scenario{"the answer reads back until the next reset",
                          150ms,
                          {{Step::Line, 0, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 150, 0xAAAA},
                           {Step::Answer, readyAnswer, readyAnswer},
                           {Step::Wait, 1000, readyAnswer},
                           {Step::Line, 0, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 150, 0xAAAA}}},
                 Scenario{"an answer before the camera is ready reads back",
                          150ms,
                          {{Step::Line, 0, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 10, 0},
                           {Step::Answer, readyAnswer, readyAnswer}}},
                 Scenario{"an answer while held is forgotten",
                          150ms,
                          {{Step::Line, 0, 0},
                           {Step::Answer, readyAnswer, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 150, 0xAAAA}}},
                 Scenario{"only a rising edge releases",
                          150ms,
                          {{Step::Line, 0, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 100, 0},
                           {Step::Line, 1, 0},
                           {Step::Wait, 50, 0xAAAA}}},
                 Scenario{"the line is bit 0 alone",
                          150ms,
                          {{Step::Line, 0xFE, 0},
                           {Step::Wait, 1000, 0},
                           {Step::Line, 0x03, 0},
                           {Step::Wait, 150, 0xAAAA}}},
                 Scenario{"with no ready delay the release makes it ready",
                          0ms,
                          {{Step::Line, 0, 0}, {Step::Line, 1, 0xAAAA}}},
         }) {
        Camera camera(scenario.readyDelay);
        EXPECT_EQ(camera.resetLine(), 1) << scenario.what;
        EXPECT_EQ(camera.ready(), 0xAAAA) << scenario.what;
        for (std::size_t i = 0; i < scenario.actions.size(); ++i) {
            const Action& action = scenario.actions[i];
            switch (action.step) {
            case Step::Line:
                camera.writeResetLine(static_cast<uint8_t>(action.value));
                EXPECT_EQ(camera.resetLine(), action.value) << scenario.what << ", action " << i;
                EXPECT_EQ(camera.model().heldInReset(), !(action.value & 1))
                        << scenario.what << ", action " << i;
                break;
            case Step::Answer:
                camera.writeController(KV150CameraModel::readyRegister, action.value);
                break;
            case Step::Wait:
                camera.wait(std::chrono::milliseconds(action.value));
                break;
            }
            EXPECT_EQ(camera.ready(), action.ready) << scenario.what << ", action " << i;
        }
    }
}

// The behaviours a test gives the camera: a reset line that lags its writes or never follows them, and an
// FPGA that never boots, echoes its answer wrongly, or reads queued values first.
TEST(KV150CameraModelTest, ResetLineAndReadyBehaviours)
{
    {
        Camera lagging;
        lagging.model().setResetReadBackDelay(30ms);
        lagging.writeResetLine(0);
        EXPECT_EQ(lagging.resetLine(), 1) << "not yet followed";
        EXPECT_FALSE(lagging.model().heldInReset());
        lagging.wait(30ms);
        EXPECT_EQ(lagging.resetLine(), 0);
        EXPECT_TRUE(lagging.model().heldInReset());
    }
    {
        Camera stuck;
        stuck.model().setResetReadBackDelay(std::nullopt);
        stuck.writeResetLine(0);
        stuck.wait(10000ms);
        EXPECT_EQ(stuck.resetLine(), 1);
        EXPECT_FALSE(stuck.model().heldInReset());
    }
    const struct
    {
        KV150ReadyBehaviour behaviour;
        uint16_t afterRelease;
        uint16_t afterAnswer;
    } behaviours[] = {
            {KV150ReadyBehaviour::Ready, 0xAAAA, readyAnswer},
            {KV150ReadyBehaviour::Never, 0, 0},
            {KV150ReadyBehaviour::WrongEcho, 0xAAAA, 0x5554},
    };
    for (const auto& fpga : behaviours) {
        Camera camera;
        camera.model().setReadyBehaviour(fpga.behaviour);
        camera.writeResetLine(0);
        camera.writeResetLine(1);
        camera.wait(150ms);
        EXPECT_EQ(camera.ready(), fpga.afterRelease);
        camera.writeController(KV150CameraModel::readyRegister, readyAnswer);
        EXPECT_EQ(camera.ready(), fpga.afterAnswer);
    }
    Camera queued;
    queued.model().queueReadyReads({0x1234, 0x0001});
    EXPECT_EQ(queued.ready(), 0x1234);
    EXPECT_EQ(queued.ready(), 0x0001);
    EXPECT_EQ(queued.ready(), 0xAAAA);
    queued.writeController(KV150CameraModel::readyRegister, readyAnswer);
    EXPECT_EQ(queued.model().readyWrites(), std::vector<uint16_t>{readyAnswer});
}

// A high-byte read completes the low-byte read before it: the high byte of the value a hook gave, and of
// another register its own stored value.
TEST(KV150CameraModelTest, TheHighByteOfAControllerReadBelongsToTheValueItsLowByteRead)
{
    Camera camera;
    camera.model().setControllerRegister(KV150CameraModel::controllerFirmwareVersionRegister, 0x0110);
    EXPECT_EQ(camera.controllerByte(KV150CameraModel::readyRegister, false), 0xAA);
    EXPECT_EQ(camera.controllerByte(KV150CameraModel::readyRegister, true), 0xAA);
    EXPECT_EQ(camera.controllerByte(KV150CameraModel::readyRegister, false), 0xAA);
    EXPECT_EQ(camera.controllerByte(KV150CameraModel::controllerFirmwareVersionRegister, true), 0x01);
}

// What a camera of a phase word and image registration measures in the range the host wrote to controller
// register 2: the frequency whose range the node reads from that register, the delay of that range its node
// reads back from the word, and the lens and image of a calibrated registration, whose I and Q planes a DVP
// frame of "PIQ\0" words carries. Until the host writes the register, close mode.
TEST(KV150CameraModelTest, MeasuresTheSceneInTheProgrammedRangeWithTheDelayAndLensItsMemoryHolds)
{
    constexpr uint32_t piq = 'P' | 'I' << 8 | 'Q' << 16;
    constexpr uint32_t m8iq = 'M' | '8' << 8 | 'I' << 16 | static_cast<uint32_t>('Q') << 24;
    constexpr int notWritten = -1;
    struct Case
    {
        uint16_t word;
        KV150Registration registration;
        uint32_t fourCC;
        int range;
        int width;
        double focalLength;
    };
    const Case cases[] = {
            {0x2000, KV150Registration::Valid, piq, notWritten, 160, 166.0},
            {0x2000, KV150Registration::Valid, piq, 1, 160, 166.0},
            {0x0000, KV150Registration::Valid, piq, 0, 160, 166.0},
            {0xD100, KV150Registration::Valid, m8iq, 1, 320, 166.0},
            {0xFFFF, KV150Registration::Invalid, piq, 0x8000, 160, 166.0},
            {0x8000, KV150Registration::Erased, piq, 0, 320, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.word << " " << static_cast<int>(c.registration) << " " << c.range);
        Camera camera;
        camera.model().fillCalibration("KV1", "P1", c.word, c.registration);
        if (c.range != notWritten)
            camera.writeController(KV150CameraModel::rangeRegister, static_cast<uint16_t>(c.range));
        Kestravion::Test::DepthScene scene;
        scene.width = 320;
        scene.height = 120;
        camera.model().measureScene(c.fourCC, scene);
        const bool longRange = c.range > 0;
        const auto [closeMode, longRangeDelay] = Plugin::VCBridgeROMLayout::phaseWordDelays(c.word);
        EXPECT_FLOAT_EQ(Kestravion::Test::DepthScene::unambiguousRange(scene.frequency1),
                        longRange ? 9.993082F : 4.996541F);
        EXPECT_EQ(scene.phaseOffset1, longRange ? longRangeDelay : closeMode);
        EXPECT_EQ(scene.focalLengthX, c.focalLength);
        EXPECT_EQ(scene.width, c.width);
        EXPECT_EQ(scene.height, 120);
        if (c.focalLength > 0.0) {
            EXPECT_FLOAT_EQ(static_cast<float>(scene.principalPointY), 60.0F);
            EXPECT_FLOAT_EQ(static_cast<float>(scene.k1), -0.43F);
            EXPECT_FLOAT_EQ(static_cast<float>(scene.k3), 0.22F);
        }
    }
}

} // namespace
} // namespace Kestravion::CameraModel
