// The emulated KV170V1 behind its VC0258 bridge, on its product descriptors (USB 0x6D1A:0x0A25 revision
// 131): alone on the bus, a variant whose controller never answers, and the camera with its colour device.
#include "camera-model/KV170V1CameraModel.h"
#include "emulation/CameraDescription.h"

#include <array>
#include <linux/videodev2.h>

namespace Kestravion::Emulation {
namespace {
namespace vc0258 {

using CameraModel::KV170V1CameraDescription;

// Register 28 is 0 in the descriptor's lists: the node streams DVP mode 6, HVGA, in PIQ's 4 bytes a pixel
// carried as YUYV, at the 60 frames a second that frame format fixes (depth flag 0x2), whatever rate its
// configurations name.
constexpr std::array<FrameInterval, 1> depthIntervals{{{1, 60}}};
constexpr std::array<FrameSize, 1> depthSizes{{{480, 320, depthIntervals}}};
constexpr std::array<FrameInterval, 2> colorIntervals{{{1, 30}, {1, 25}}};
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

constexpr VideoFunction depthFunction(const KV170V1CameraDescription& model,
                                      std::string_view busInfo = "usb-0000:00:14.0-4")
{
    return {.devicePath = "/dev/video0",
            .sysName = "video0",
            .card = "KV170",
            .busInfo = busInfo,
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

// The camera as it comes: its depth device and its colour device (0x6D1A:0x8001 revision 102, whose product
// rows offer MJPEG) behind a hub, both with the camera's serial number. The colour device sends the colour
// bars in YUYV or MJPEG at VGA, 30 or 25 frames a second; its one camera control is the power-line filter,
// which every colour configuration sets.
constexpr std::array<UsbDevice, 3> hubDevices{{
        {"1-4", -1, 0x6D1A, 0x0A00, "0100", "", "Kestravion", "KV170 Hub", 1, 6, 9},
        {"1-4.1", 0, 0x6D1A, 0x0A25, "0131", "KV170V10001", "Kestravion", "KV170", 1, 7, 0xEF},
        {"1-4.2", 0, 0x6D1A, 0x8001, "0102", "KV170V10001", "Kestravion", "KV170 Color", 1, 8, 0xEF},
}};
constexpr std::array<UsbInterface, 4> hubInterfaces{
        {{1, 0, 0x0E, 1}, {1, 1, 0x0E, 2}, {2, 0, 0x0E, 1}, {2, 1, 0x0E, 2}}};
constexpr std::array<FrameSize, 1> colorSizes{{{640, 480, colorIntervals}}};
constexpr std::array<PixelFormat, 2> colorFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 2, FrameContent::Yuyv, colorSizes},
        {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", true, 2, FrameContent::Mjpeg, colorSizes},
}};
constexpr std::array<std::string_view, 3> powerLineMenu{"Disabled", "50 Hz", "60 Hz"};
constexpr std::array<Control, 1> colorControls{{
        {V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", V4L2_CTRL_TYPE_MENU, 0, 2, 1, 2,
         powerLineMenu},
}};
constexpr std::array<VideoFunction, 2> hubVideo{{
        depthFunction(kv170v1Model, "usb-0000:00:14.0-4.1"),
        {.devicePath = "/dev/video1",
         .sysName = "video1",
         .minor = 1,
         .interface = 2,
         .card = "KV170 Color",
         .busInfo = "usb-0000:00:14.0-4.2",
         .formats = colorFormats,
         .controls = colorControls,
         .memories = {}},
}};

constexpr std::array<CameraDescription, 3> cameras{{
        {"kv170v1", devices, interfaces, kv170v1Video, {}},
        {"kv170v1-controller-silent", devices, interfaces, silentVideo, {}},
        {"kv170v1-color", hubDevices, hubInterfaces, hubVideo, {}},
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
