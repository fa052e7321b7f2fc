// The emulated KV170V1 behind its VC0258 bridge, alone on the bus, on its product descriptors (USB
// 0x6D1A:0x0A25 revision 131), and a variant whose controller never answers.
#include "camera-model/KV170V1CameraModel.h"
#include "emulation/CameraDescription.h"

#include <array>
#include <linux/videodev2.h>

namespace Kestravion::Emulation {
namespace {
namespace vc0258 {

using CameraModel::KV170V1CameraDescription;

// Register 28 is 0 in the descriptor's lists: the node streams DVP mode 6, HVGA, in PIQ's 4 bytes a pixel
// carried as YUYV, at the 25 and 30 frames a second of its configurations.
constexpr std::array<FrameInterval, 2> depthIntervals{{{1, 30}, {1, 25}}};
constexpr std::array<FrameSize, 1> depthSizes{{{480, 320, depthIntervals}}};
constexpr std::array<PixelFormat, 1> depthFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, depthSizes},
}};

constexpr std::array<UsbInterface, 2> interfaces{{{0, 0, 0x0E, 1}, {0, 1, 0x0E, 2}}};
constexpr std::array<UsbDevice, 1> devices{{
        {"1-4", -1, 0x6D1A, 0x0A25, "0131", "KV170V10001", "Kestravion", "KV170", 1, 7, 0xEF},
}};

constexpr KV170V1CameraDescription kv170v1Model{.serial = "KV170V10001", .productionId = "P170-0131-A"};
constexpr KV170V1CameraDescription silentModel{
        .serial = "KV170V10001", .productionId = "P170-0131-A", .controllerAnswers = false};

constexpr VideoFunction depthFunction(const KV170V1CameraDescription& model)
{
    return {.devicePath = "/dev/video0",
            .sysName = "video0",
            .card = "KV170",
            .busInfo = "usb-0000:00:14.0-4",
            .formats = depthFormats,
            .controls = {},
            .rawFourCC = fourCC('P', 'I', 'Q', '\0'),
            .bridge = BridgeKind::VC0258,
            .memories = {},
            .bridgeFirmwareVersion = 0x01020304,
            .controllerFirmwareVersion = model.controllerFirmwareVersion,
            .kv170v1 = &model};
}

constexpr std::array<VideoFunction, 1> kv170v1Video{{depthFunction(kv170v1Model)}};
constexpr std::array<VideoFunction, 1> silentVideo{{depthFunction(silentModel)}};

constexpr std::array<CameraDescription, 2> cameras{{
        {"kv170v1", devices, interfaces, kv170v1Video, {}},
        {"kv170v1-controller-silent", devices, interfaces, silentVideo, {}},
}};

} // namespace vc0258
} // namespace

const CameraDescription* findVC0258Camera(std::string_view name)
{
    for (const CameraDescription& camera : vc0258::cameras)
        if (camera.name == name)
            return &camera;
    return nullptr;
}

} // namespace Kestravion::Emulation
