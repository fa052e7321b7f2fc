// The emulated KV1xx cameras behind their OV0570 bridge: the KV170v2, the KV160 and the KV17Xv3 alone on the
// bus, KV170v2 variants whose CTRL device misbehaves, and the plain bridge with no camera behind it.
#include "camera-model/KV17Xv3CameraModel.h"
#include "camera-model/KV1xxCameraModel.h"
#include "emulation/CameraDescription.h"

#include <array>
#include <linux/videodev2.h>

namespace Kestravion::Emulation {
namespace {
namespace ov0570 {

using CameraModel::KV1xxCameraDescription;
using CameraModel::KV1xxCtrlBehaviour;

// The test rows' vendor and products (tests/plugins/descriptor-store/plugins/test-rows/kv1xx-depth.h).
constexpr uint16_t vendorId = 0x7E5D;
constexpr uint16_t kv170v2Product = 0x0170;
constexpr uint16_t kv160Product = 0x0160;
constexpr uint16_t kv17xv3Product = 0x017A;

// The DVP sizes, the raw FourCC's 4 bytes a pixel carried as YUYV. The KV170v2 and the KV160 both stream
// OVVGA (636 x 480), the DVP size their rows' register 28 selects: the KV170v2's QVGA image fills the start
// of each frame, at the 30 or 60 frames a second its configurations name; the KV160's image is the whole
// frame, at the 30 a second its frame format fixes. The plain bridge keeps a QVGA node.
constexpr std::array<FrameInterval, 1> depthIntervals{{{1, 60}}};
constexpr std::array<FrameSize, 1> depthSizes{{{320, 240, depthIntervals}}};
constexpr std::array<PixelFormat, 1> depthFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, depthSizes},
}};
constexpr std::array<FrameInterval, 2> kv170v2Intervals{{{1, 60}, {1, 30}}};
constexpr std::array<FrameSize, 1> kv170v2Sizes{{{636, 480, kv170v2Intervals}}};
constexpr std::array<PixelFormat, 1> kv170v2Formats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, kv170v2Sizes},
}};
constexpr std::array<FrameInterval, 1> kv160Intervals{{{1, 30}}};
// The KV17Xv3's configurations run at 30 and 60 frames a second.
constexpr std::array<FrameInterval, 2> kv17xv3Intervals{{{1, 60}, {1, 30}}};
constexpr std::array<FrameSize, 1> kv17xv3Sizes{{{320, 240, kv17xv3Intervals}}};
constexpr std::array<PixelFormat, 1> kv17xv3Formats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, kv17xv3Sizes},
}};
constexpr std::array<FrameSize, 1> kv160Sizes{{{636, 480, kv160Intervals}}};
constexpr std::array<PixelFormat, 1> kv160Formats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, kv160Sizes},
}};

constexpr std::array<UsbInterface, 2> interfaces{{{0, 0, 0x0E, 1}, {0, 1, 0x0E, 2}}};

constexpr std::array<UsbDevice, 1> kv170v2Devices{{
        {"1-3", -1, vendorId, kv170v2Product, "2100", "KV17V2001", "Kestravion", "KV170v2", 1, 6, 0xEF},
}};
constexpr std::array<UsbDevice, 1> kv160Devices{{
        {"1-3", -1, vendorId, kv160Product, "2006", "KV160001", "Kestravion", "KV160", 1, 6, 0xEF},
}};

constexpr std::array<UsbDevice, 1> kv17xv3Devices{{
        {"1-3", -1, vendorId, kv17xv3Product, "3000", "KV17X3001", "Kestravion", "KV17Xv3", 1, 6, 0xEF},
}};

constexpr KV1xxCameraDescription kv170v2Model{.serial = "KV17V2001", .productionId = "P170-2100-A"};
constexpr KV1xxCameraDescription kv160Model{
        .serial = "KV160001",
        .productionId = "P160-2006-A",
        .prvNumber = 2006,
        .depthIntrinsics = {.frameFormat = 12, .fx = 445.0F, .cx = 318.0F, .fy = 445.0F, .cy = 240.0F},
        .longRangeFourCC = CameraModel::i8iqFourCC};
constexpr KV1xxCameraDescription stuckModel{.ctrl = KV1xxCtrlBehaviour::StuckChanging, .serial = "KV17V2001"};
constexpr KV1xxCameraDescription offModel{.ctrl = KV1xxCtrlBehaviour::PoweredDown, .serial = "KV17V2001"};
constexpr KV1xxCameraDescription criticalModel{.ctrl = KV1xxCtrlBehaviour::Critical, .serial = "KV17V2001"};
constexpr KV1xxCameraDescription invalidModel{.ctrl = KV1xxCtrlBehaviour::Invalid, .serial = "KV17V2001"};

constexpr VideoFunction depthFunction(std::string_view card, uint32_t rawFourCC,
                                      const KV1xxCameraDescription& model,
                                      std::span<const PixelFormat> formats = kv170v2Formats)
{
    return {"/dev/video0",
            "video0",
            0,
            0,
            0,
            card,
            "usb-0000:00:14.0-3",
            formats,
            {},
            rawFourCC,
            BridgeKind::OV0570,
            {},
            0,
            model.controllerFirmwareVersion,
            model.changeTimeMs,
            &model};
}

constexpr CameraModel::KV17Xv3CameraDescription kv17xv3Model{.serial = "KV17X3001",
                                                             .productionId = "P17X-3000-A"};
constexpr std::array<VideoFunction, 1> kv17xv3Video{{{"/dev/video0",
                                                      "video0",
                                                      0,
                                                      0,
                                                      0,
                                                      "KV17Xv3",
                                                      "usb-0000:00:14.0-3",
                                                      kv17xv3Formats,
                                                      {},
                                                      fourCC('M', '8', 'I', 'Q'),
                                                      BridgeKind::OV0570,
                                                      {},
                                                      0,
                                                      kv17xv3Model.controllerFirmwareVersion,
                                                      150,
                                                      nullptr,
                                                      &kv17xv3Model}}};

constexpr std::array<VideoFunction, 1> kv170v2Video{
        {depthFunction("KV170v2", fourCC('M', '8', 'I', 'Q'), kv170v2Model)}};
constexpr std::array<VideoFunction, 1> kv160Video{
        {depthFunction("KV160", fourCC('I', '8', 'I', 'Q'), kv160Model, kv160Formats)}};
constexpr std::array<VideoFunction, 1> stuckVideo{
        {depthFunction("KV170v2", fourCC('M', '8', 'I', 'Q'), stuckModel)}};
constexpr std::array<VideoFunction, 1> offVideo{
        {depthFunction("KV170v2", fourCC('M', '8', 'I', 'Q'), offModel)}};
constexpr std::array<VideoFunction, 1> criticalVideo{
        {depthFunction("KV170v2", fourCC('M', '8', 'I', 'Q'), criticalModel)}};
constexpr std::array<VideoFunction, 1> invalidVideo{
        {depthFunction("KV170v2", fourCC('M', '8', 'I', 'Q'), invalidModel)}};
// The bridge model in its default state, for the chip suites' operations through the real back end; on the
// KV170v2's USB device, since no node plug-in runs in those suites.
constexpr std::array<VideoFunction, 1> plainBridgeVideo{{{.devicePath = "/dev/video0",
                                                          .sysName = "video0",
                                                          .card = "OV0570",
                                                          .busInfo = "usb-0000:00:14.0-3",
                                                          .formats = depthFormats,
                                                          .controls = {},
                                                          .rawFourCC = fourCC('M', '8', 'I', 'Q'),
                                                          .bridge = BridgeKind::OV0570,
                                                          .memories = {}}}};

constexpr std::array<CameraDescription, 8> cameras{{
        {"kv170v2", kv170v2Devices, interfaces, kv170v2Video, {}},
        {"kv160", kv160Devices, interfaces, kv160Video, {}},
        {"kv170v2-ctrl-stuck", kv170v2Devices, interfaces, stuckVideo, {}},
        {"kv170v2-ctrl-off", kv170v2Devices, interfaces, offVideo, {}},
        {"kv170v2-ctrl-critical", kv170v2Devices, interfaces, criticalVideo, {}},
        {"kv170v2-ctrl-invalid", kv170v2Devices, interfaces, invalidVideo, {}},
        {"kv17xv3", kv17xv3Devices, interfaces, kv17xv3Video, {}},
        {"ov0570", kv170v2Devices, interfaces, plainBridgeVideo, {}},
}};

} // namespace ov0570
} // namespace

const CameraDescription* findKV1xxCamera(std::string_view name)
{
    for (const CameraDescription& camera : ov0570::cameras)
        if (camera.name == name)
            return &camera;
    return nullptr;
}

} // namespace Kestravion::Emulation
