// The emulated KV1xx cameras behind their OV0570 bridge: the KV170v2, the KV160 and the KV17Xv3 alone on the
// bus under their nodes' test rows and under the product's descriptors, KV170v2 variants whose CTRL device
// misbehaves, and the plain bridge with no camera behind it.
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
// A depth node's one format: the raw frames as YUYV, in these sizes.
constexpr std::array<PixelFormat, 1> rawDepthFormats(std::span<const FrameSize> sizes)
{
    return {{{V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, sizes}}};
}

constexpr std::array<FrameInterval, 1> depthIntervals{{{1, 60}}};
constexpr std::array<FrameSize, 1> depthSizes{{{320, 240, depthIntervals}}};
constexpr auto depthFormats = rawDepthFormats(depthSizes);
constexpr std::array<FrameInterval, 2> kv170v2Intervals{{{1, 60}, {1, 30}}};
constexpr std::array<FrameSize, 1> kv170v2Sizes{{{636, 480, kv170v2Intervals}}};
constexpr auto kv170v2Formats = rawDepthFormats(kv170v2Sizes);
constexpr std::array<FrameInterval, 1> kv160Intervals{{{1, 30}}};
// The KV17Xv3's configurations run at 30 and 60 frames a second.
constexpr std::array<FrameInterval, 2> kv17xv3Intervals{{{1, 60}, {1, 30}}};
constexpr std::array<FrameSize, 1> kv17xv3Sizes{{{320, 240, kv17xv3Intervals}}};
constexpr auto kv17xv3Formats = rawDepthFormats(kv17xv3Sizes);
constexpr std::array<FrameSize, 1> kv160Sizes{{{636, 480, kv160Intervals}}};
constexpr auto kv160Formats = rawDepthFormats(kv160Sizes);

constexpr std::array<UsbInterface, 2> interfaces{{{0, 0, 0x0E, 1}, {0, 1, 0x0E, 2}}};

// A camera alone on the bus: one composite device at 1-3.
constexpr std::array<UsbDevice, 1> aloneOnTheBus(uint16_t vendor, uint16_t product, std::string_view revision,
                                                 std::string_view serial, std::string_view name)
{
    return {{{"1-3", -1, vendor, product, revision, serial, "Kestravion", name, 1, 6, 0xEF}}};
}

// The product's cameras: the KV160 (0x6D1A:0x0A20, revision 2006, on the KV160 node), the KV170
// (0x0A25, revision 2100, on the KV170v2 node) and the KV175 (0x0A26, revision 3, on the KV17Xv3 node), their
// depth function on interface 1 as their descriptors name it. Their lists program the DVP frame mode WHVGA
// (640 x 240: register 28 = 5, or 33 = 1280 and 35 = 240), whose first half holds the QVGA image: the KV160's
// and the KV170's at 60 frames a second whatever their configurations name (their depth flag 0x2), the
// KV175's at the 25 or 30 each configuration names. The video node's index attribute, by which the
// enumerator tells a node's function, is 1.
constexpr uint16_t productVendor = 0x6D1A;
constexpr std::array<UsbInterface, 2> productInterfaces{{{0, 1, 0x0E, 1}, {0, 2, 0x0E, 2}}};
constexpr std::array<FrameSize, 1> whvga60Sizes{{{640, 240, depthIntervals}}};
constexpr auto whvga60Formats = rawDepthFormats(whvga60Sizes);
constexpr std::array<FrameInterval, 2> kv175Intervals{{{1, 30}, {1, 25}}};
constexpr std::array<FrameSize, 1> kv175Sizes{{{640, 240, kv175Intervals}}};
constexpr auto kv175Formats = rawDepthFormats(kv175Sizes);
constexpr auto kv160ProductDevices = aloneOnTheBus(productVendor, 0x0A20, "2006", "KV160P0001", "KV160");
constexpr auto kv170ProductDevices = aloneOnTheBus(productVendor, 0x0A25, "2100", "KV170P0001", "KV170");
constexpr auto kv175ProductDevices = aloneOnTheBus(productVendor, 0x0A26, "0003", "KV175P0001", "KV175");

constexpr auto kv170v2Devices = aloneOnTheBus(vendorId, kv170v2Product, "2100", "KV17V2001", "KV170v2");
constexpr auto kv160Devices = aloneOnTheBus(vendorId, kv160Product, "2006", "KV160001", "KV160");

constexpr auto kv17xv3Devices = aloneOnTheBus(vendorId, kv17xv3Product, "3000", "KV17X3001", "KV17Xv3");

constexpr KV1xxCameraDescription kv170v2Model{.serial = "KV17V2001", .productionId = "P170-2100-A"};
constexpr KV1xxCameraDescription kv160Model{
        .serial = "KV160001",
        .productionId = "P160-2006-A",
        .prvNumber = 2006,
        .depthIntrinsics = {.frameFormat = 12, .fx = 445.0F, .cx = 318.0F, .fy = 445.0F, .cy = 240.0F},
        .longRangeFourCC = CameraModel::i8iqFourCC};
// The product's KV160 and KV170 keep their items where the product's descriptors say. Their phase tables hold
// one delay for each mode whatever the rate, since they stream 60 frames a second in every configuration;
// they run long range below their close mode's 50 MHz (0x0C0C), the KV160's long range at 20 MHz (0x1E1E),
// and the KV170's pre-common list synchronises with the FPGA (register 33 then reads 0x2 in its top bits).
constexpr KV1xxCameraDescription productModel(std::string_view serial, std::string_view productionId,
                                              CameraModel::PhaseDelayTable phaseDelays, uint16_t prvNumber)
{
    return {.rom = CameraModel::productRomMap,
            .serial = serial,
            .productionId = productionId,
            .phaseDelays = phaseDelays,
            .prvNumber = prvNumber,
            .longRangeFourCC = CameraModel::i8iqFourCC,
            .closeModeModulationMHz = 50.0F};
}
constexpr KV1xxCameraDescription kv160ProductModel =
        productModel("KV160P0001", "P160-2006-A", {200, 200, 200, 200, 500, 500, 500, 500}, 2006);
constexpr KV1xxCameraDescription kv170ProductModel = [] {
    KV1xxCameraDescription model =
            productModel("KV170P0001", "P170-2100-A", {150, 150, 150, 150, 150, 150, 150, 150}, 2100);
    model.controllerFirmwareVersion = 0x2110;
    return model;
}();
constexpr KV1xxCameraDescription stuckModel{.ctrl = KV1xxCtrlBehaviour::StuckChanging, .serial = "KV17V2001"};
constexpr KV1xxCameraDescription offModel{.ctrl = KV1xxCtrlBehaviour::PoweredDown, .serial = "KV17V2001"};
constexpr KV1xxCameraDescription criticalModel{.ctrl = KV1xxCtrlBehaviour::Critical, .serial = "KV17V2001"};
constexpr KV1xxCameraDescription invalidModel{.ctrl = KV1xxCtrlBehaviour::Invalid, .serial = "KV17V2001"};

// The video node of a camera behind the bridge, its model left to the caller; the node's index attribute is
// the interface its descriptor names.
constexpr VideoFunction ov0570Function(std::string_view card, uint32_t rawFourCC,
                                       std::span<const PixelFormat> formats, uint32_t index,
                                       uint16_t controllerFirmwareVersion, uint32_t readyDelayMs)
{
    return {"/dev/video0",
            "video0",
            index,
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
            controllerFirmwareVersion,
            readyDelayMs};
}

constexpr VideoFunction depthFunction(std::string_view card, uint32_t rawFourCC,
                                      const KV1xxCameraDescription& model,
                                      std::span<const PixelFormat> formats = kv170v2Formats,
                                      uint32_t index = 0)
{
    VideoFunction function = ov0570Function(card, rawFourCC, formats, index, model.controllerFirmwareVersion,
                                            model.changeTimeMs);
    function.kv1xx = &model;
    return function;
}

// A KV17Xv3's video node: M8IQ frames.
constexpr VideoFunction kv17xv3Function(std::string_view card,
                                        const CameraModel::KV17Xv3CameraDescription& model,
                                        std::span<const PixelFormat> formats, uint32_t index)
{
    VideoFunction function = ov0570Function(card, fourCC('M', '8', 'I', 'Q'), formats, index,
                                            model.controllerFirmwareVersion, 150);
    function.kv17xv3 = &model;
    return function;
}

constexpr CameraModel::KV17Xv3CameraDescription kv17xv3Model{.serial = "KV17X3001",
                                                             .productionId = "P17X-3000-A"};
constexpr std::array<VideoFunction, 1> kv17xv3Video{
        {kv17xv3Function("KV17Xv3", kv17xv3Model, kv17xv3Formats, 0)}};

// The KV175 calibrated in six of its eight modes (not 0103 and 0104), lit by the first of the two lasers its
// descriptor places beside the lens, with a pixel pitch of 15 micrometres.
constexpr CameraModel::KV17Xv3Section kv175Sections[] = {{0x0F01, 120, 4}, {0x0F02, 140, 2},
                                                         {0x0F03, 160, 4}, {0x0F04, 180, 2},
                                                         {0x0102, 200, 4}, {0x0101, 220, 2}};
constexpr CameraModel::KV17Xv3CameraDescription kv175ProductModel{.serial = "KV175P0001",
                                                                  .productionId = "P175-0003-A",
                                                                  .prvNumber = 3,
                                                                  .sections = kv175Sections,
                                                                  .serialAddress = 0xEF4C,
                                                                  .laser = {0.0135F, 0.0F, 0.01124F},
                                                                  .pixelPitch = 1.5e-5F};
constexpr std::array<VideoFunction, 1> kv175ProductVideo{
        {kv17xv3Function("KV175", kv175ProductModel, kv175Formats, 1)}};
constexpr std::array<VideoFunction, 1> kv160ProductVideo{
        {depthFunction("KV160", fourCC('I', '8', 'I', 'Q'), kv160ProductModel, whvga60Formats, 1)}};
constexpr std::array<VideoFunction, 1> kv170ProductVideo{
        {depthFunction("KV170", fourCC('I', '8', 'I', 'Q'), kv170ProductModel, whvga60Formats, 1)}};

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

constexpr std::array<CameraDescription, 11> cameras{{
        {"kv170v2", kv170v2Devices, interfaces, kv170v2Video, {}},
        {"kv160", kv160Devices, interfaces, kv160Video, {}},
        {"kv170v2-ctrl-stuck", kv170v2Devices, interfaces, stuckVideo, {}},
        {"kv170v2-ctrl-off", kv170v2Devices, interfaces, offVideo, {}},
        {"kv170v2-ctrl-critical", kv170v2Devices, interfaces, criticalVideo, {}},
        {"kv170v2-ctrl-invalid", kv170v2Devices, interfaces, invalidVideo, {}},
        {"kv17xv3", kv17xv3Devices, interfaces, kv17xv3Video, {}},
        {"ov0570", kv170v2Devices, interfaces, plainBridgeVideo, {}},
        {"kv160-product", kv160ProductDevices, productInterfaces, kv160ProductVideo, {}},
        {"kv170v2-product", kv170ProductDevices, productInterfaces, kv170ProductVideo, {}},
        {"kv17xv3-product", kv175ProductDevices, productInterfaces, kv175ProductVideo, {}},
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
