// The VC0345 chip operations of the chip suites run again through the V4L2 back end and the emulated KV150
// node: each one gives the same results, and the emulated bridge logs the same frames, as through the model
// back end with a KV150 model of its own.
#include "camera-model/KV150CameraModel.h"
#include "device-io/chips/RegisterMaps.h"
#include "device-io/chips/VC0345Impl.h"
#include "device-io/chips/support/ModelBackend.h"
#include "emulation/CameraDescription.h"
#include "plugin-framework/descriptors/DescriptorStore.h"
#include "plugin-framework/requests/UVCCommandRequest.h"
#include "plugins/backends/v4l2/V4l2BackendTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace Kestravion::Test {
namespace {

using CameraModel::XUFrame;
using Results = std::vector<uint32_t>;

// The emulator's own report of its bridge's frames (tools/emulation/preload/Preload.cpp).
std::vector<XUFrame> emulatedFrames()
{
    using TakeFrames = bool (*)(const char*, std::vector<XUFrame>*);
    // The symbol is looked up at run time, so the suite links without the emulator. In a process
    // where nothing exports it, dlsym gives null and the check below says so.
    const auto take =
            reinterpret_cast<TakeFrames>(dlsym(RTLD_DEFAULT, "kestravionEmulationTakeBridgeFrames"));
    std::vector<XUFrame> frames;
    EXPECT_NE(take, nullptr) << "not under the emulation";
    // EXPECT_NE doesn't stop the case, so the pointer is tested again before the call. Without the
    // emulator the caller gets an empty list, which the test refuses in its turn.
    if (take) {
        EXPECT_TRUE(take(depthNode, &frames));
    }
    return frames;
}

// A KV150 model in the state the emulator builds its own in.
std::shared_ptr<CameraModel::KV150CameraModel> emulatedKV150()
{
    // Delay, memories and both firmware versions all come from the one camera description.
    // Operations that read something they never wrote, such as the ROM byte at 0x0212, can only
    // match if the two models start out equal.
    const Emulation::VideoFunction& function = Emulation::defaultCamera().video[0];
    auto camera =
            std::make_shared<CameraModel::KV150CameraModel>(std::chrono::milliseconds(function.readyDelayMs));
    for (const Emulation::MemoryItem& item : function.memories)
        camera->fillROM(item.address, item.bytes);
    camera->setFirmwareVersion(function.bridgeFirmwareVersion);
    camera->setControllerRegister(CameraModel::KV150CameraModel::controllerFirmwareVersionRegister,
                                  function.controllerFirmwareVersion);
    return camera;
}

struct ChipOperation
{
    // Also the suffix of the generated test name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs on a chip bound to its proxy; what it returns must be the same on both roads.
    std::function<Results(IO::VC0345Impl&, Core::DescriptorStore&)> run;
};

// GoogleTest finds this by argument-dependent lookup and prints the name when a case fails; a
// std::function has no readable form of its own.
void PrintTo(const ChipOperation& operation, std::ostream* stream)
{
    *stream << operation.name;
}

// Adds a second road beside the V4L2 proxy of the base class: a proxy on the model back end with a
// fresh KV150 model for each case. The base keeps its store private, so m_store here is the one
// handed to the operation on both roads.
class V4l2ChipTest : public V4l2BackendTest, public testing::WithParamInterface<ChipOperation>
{
protected:
    void SetUp() override
    {
        V4l2BackendTest::SetUp();
        m_model = emulatedKV150();
        ModelBackend::attach(m_model);
        m_modelProxy = std::make_unique<IO::VideoDeviceProxy>(modelVideoBackendGUID, true);
        m_store.selectNodeDescriptor(kv150Depth, Core::PROFILE_STREAMING);
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the proxy on the model back end is disposed while the model is
        // still attached, and the base closes its V4L2 proxy last.
        m_modelProxy->dispose();
        ModelBackend::detach();
        V4l2BackendTest::TearDown();
    }

    std::shared_ptr<CameraModel::KV150CameraModel> m_model;
    std::unique_ptr<IO::VideoDeviceProxy> m_modelProxy;
    Core::DescriptorStore m_store;
};

TEST_P(V4l2ChipTest, GivesTheResultsAndFramesOfTheModelBackEnd)
{
    IO::VideoDeviceProxy& device = backend(depthNode, kv150Depth);
    device.open();
    // The result is dropped on purpose: this empties the log of whatever opening the node or an
    // earlier case of the process left there, so the next take holds only this chip's frames.
    emulatedFrames();

    IO::VC0345Impl throughV4l2(std::make_unique<IO::KV150_register_map>());
    throughV4l2.initialize(&device);
    const Results v4l2Results = GetParam().run(throughV4l2, m_store);
    throughV4l2.dispose();
    // Taken after dispose(), so any frames from the chip's initialize and dispose count too. The
    // model's frames are likewise taken after its chip is disposed; moving only one of the two
    // would compare different spans.
    const std::vector<XUFrame> v4l2Frames = emulatedFrames();

    // Chip class, register map, store and operation are the same as above; only the proxy differs,
    // so a mismatch points at the road below the chip class.
    IO::VC0345Impl throughModel(std::make_unique<IO::KV150_register_map>());
    throughModel.initialize(m_modelProxy.get());
    const Results modelResults = GetParam().run(throughModel, m_store);
    throughModel.dispose();

    EXPECT_EQ(v4l2Results, modelResults);
    // Two empty logs would compare equal, so this makes sure that the operation reached the
    // emulated bridge at all.
    EXPECT_FALSE(v4l2Frames.empty());
    EXPECT_EQ(v4l2Frames, m_model->takeFrames());
}

Utils::SmartPtr<IO::xuRequest> command(IO::UVCPrefix prefix, unsigned int address, unsigned int value)
{
    return Utils::makeCounted<IO::UVCCommandRequest>(prefix, address, value);
}

INSTANTIATE_TEST_SUITE_P(
        Operations, V4l2ChipTest,
        testing::Values(ChipOperation{"bridge_register",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          chip.setUSBBackendRegister(0x1234, 0x56);
                                          return Results{chip.getUSBBackendRegister(0x1234)};
                                      }},
                        ChipOperation{"rom_byte",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          chip.setROMData8(0x2345, 0x67);
                                          // The first byte was just written, the second comes from
                                          // the memories both models were filled with, so a write
                                          // that spilled over or a wrong start image would show.
                                          return Results{chip.getROMData8(0x2345), chip.getROMData8(0x0212)};
                                      }},
                        ChipOperation{"firmware_versions",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          return Results{chip.getUSBBackendFirmwareVersion(),
                                                         chip.getTOFControllerFirmwareVersion()};
                                      }},
                        ChipOperation{"controller_register",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          chip.setTOFControllerRegister(5, 0xA55A);
                                          return Results{chip.getTOFControllerRegister(5)};
                                      }},
                        ChipOperation{"strobes",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          // Only the register's final value is returned. The three
                                          // steps on the way are compared through the logged
                                          // frames, where a missing or reordered write would show.
                                          chip.setStrobe(19);
                                          chip.resetStrobe(19);
                                          chip.setStrobe(0);
                                          return Results{chip.getTOFControllerRegister(13)};
                                      }},
                        ChipOperation{"meta_command",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          // The value carries 5 in its upper and 7 in its lower 16
                                          // bits. Two registers are read back, so the effect of
                                          // one command is compared in more than one place.
                                          chip.processCommand(command(IO::UVC_PREFIX_CONTROLLER_REGISTER,
                                                                      1002, 0x00050007));
                                          return Results{chip.getTOFControllerRegister(9),
                                                         chip.getTOFControllerRegister(40)};
                                      }},
                        ChipOperation{"pre_common_list",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore& store) {
                                          // The list belongs to the descriptor that SetUp
                                          // selected; this is the one operation that uses its
                                          // store argument.
                                          chip.processCommands(store.getPreCommonSettings());
                                          return Results{chip.getTOFControllerRegister(8)};
                                      }},
                        ChipOperation{"firmware_bytes",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          // Six bytes from 0x0210 run to 0x0215 and so cover the
                                          // address that rom_byte reads on its own. Each byte is
                                          // widened to one entry of the results.
                                          const std::vector<uint8_t> bytes =
                                                  chip.getUSBBackendFirmware(0x0210, 6);
                                          return Results(bytes.begin(), bytes.end());
                                      }},
                        ChipOperation{"extension_unit_calls",
                                      [](IO::VC0345Impl& chip, Core::DescriptorStore&) {
                                          // Raw frames that bypass the chip's register methods:
                                          // 0x20 in byte 0 writes, 0x00 reads, and bytes 1 and 2
                                          // are the same in both, so the 0x42 sent must come back
                                          // in byte 3.
                                          uint8_t write[4] = {0x20, 0x21, 0x43, 0x42};
                                          chip.send(4, 4, sizeof write, write);
                                          uint8_t bytes[4] = {0x00, 0x21, 0x43, 0x00};
                                          chip.recv(4, 4, sizeof bytes, bytes, false);
                                          // The cast is needed because len returns a signed value,
                                          // which braces would refuse to narrow to uint32_t.
                                          return Results{bytes[3], static_cast<uint32_t>(chip.len(4, 4))};
                                      }}),
        [](const testing::TestParamInfo<ChipOperation>& info) { return std::string(info.param.name); });

} // namespace
} // namespace Kestravion::Test
