// The description of one emulated camera, which drives both the udev side and the emulated kernel.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Kestravion::CameraModel {
struct KV1xxCameraDescription;
struct KV17Xv3CameraDescription;
struct KV170V1CameraDescription;
} // namespace Kestravion::CameraModel

// Plain constant data: the rig builds its testbed from it, the preloaded library answers the video nodes'
// calls from it, and the same tables are compiled into both. Nothing here allocates.
namespace Kestravion::Emulation {

// The lens an FPGA board's frames of one size are seen through: the depth intrinsics of that size, in pixels,
// and their radial distortion.
struct FpgaLens
{
    uint32_t width = 0;
    uint32_t height = 0;
    float focalLengthX = 0.0F;
    float focalLengthY = 0.0F;
    float principalPointX = 0.0F;
    float principalPointY = 0.0F;
    float k1 = 0.0F;
    float k2 = 0.0F;
    float k3 = 0.0F;
};

// The FPGA camera board behind an FX2 (camera-model/KV290BoardModel.h, MolbrinBoardModel.h,
// KV290LegacyBoardModel.h) and the raw depth frames it sends on the FX2's frame endpoint: its scene, the bare
// plane of the emulated scene or a bright board's edge before a wall (emulation/EmulatedScene.h), measured as
// the board is programmed (preload/FpgaCameraBoard.h), through the lens of the frames' size.
struct FpgaBoard
{
    enum class Controller
    {
        KV290,
        Molbrin,
        // The older KV290 boards of the legacy node: TOF controller with the QVGA-D and auxiliary ports.
        KV290Legacy,
    };
    // What the board looks at (emulation/EmulatedScene.h).
    enum class Scene
    {
        BarePlane,
        BrightEdge,
    };
    Controller controller = Controller::KV290;
    Scene scene = Scene::BarePlane;
    // The FX2 firmware's and the FPGA controller's versions.
    uint16_t firmwareVersion = 10;
    uint16_t controllerVersion = 0;
    // The lens, sensor and illumination types of the KV290's ROM (rom/records/SystemInfoTypes.h).
    uint16_t lensType = 1;
    uint16_t sensorType = 1;
    uint16_t illuminationType = 3;
    // Core::FourCCs code, size and rate of the frames a board sends while its programming names none (a
    // KV290 controller's frame registers never written; always on the Molbrin board); the layout of a KV290
    // board's frames of four bytes a pixel (its image's: I/Q words, or confidence and phase words).
    uint32_t rawFourCC = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t framesPerSecond = 30;
    uint32_t fourByteFourCC = 0;
    // The lens of each frame size the board sends, its own size's first; a size without one is seen through
    // the first.
    std::span<const FpgaLens> lenses{};
    // The ROM of an older KV290 board: the tagged container (with the lens, sensor and illumination types
    // above, and a system calibration with the depth intrinsics of the lenses, one for each frame size) in
    // place of the legacy records.
    bool taggedRom = false;
};

// The variable naming the file an emulated FPGA board logs each image to once it has arrived whole
// (preload/FpgaCameraBoard.h).
inline constexpr const char* fpgaUploadLogVariable = "KESTRAVION_EMULATION_UPLOAD_LOG";
// The variable naming the file an emulated FPGA board logs its vendor requests to as they come, one line
// each: "in" or "out", the request, wValue and wIndex in hexadecimal and the bytes taken or answered
// ("out a1 0002 0000 -", "in b4 0021 0010 010102"; "-" for none, "never" for a request left unanswered), and
// a line "frames" when its first frame goes out after it held them back (preload/FpgaCameraBoard.h).
inline constexpr const char* fpgaTransferLogVariable = "KESTRAVION_EMULATION_TRANSFER_LOG";
// The variable naming the file an older KV290 board logs the timing of its starts and its sensor's state to,
// one line each (preload/FpgaCameraBoard.h): "power-on MS", the milliseconds from the power pin's rise to
// the next request; "pll-reset MS", those the sensor's PLL reset was held; "sensor A=V ..." when frames
// start going out after it held them back, every sensor register not 0 (address and value in hexadecimal);
// "frames FOURCC F1 F2 BIT", each change of the frames it sends (FourCC code, kHz, mode bit).
inline constexpr const char* legacyBoardLogVariable = "KESTRAVION_EMULATION_LEGACY_BOARD_LOG";

// A USB device of the topology (a hub, a camera's own device). bcdDevice is the attribute as sysfs writes
// it, four hexadecimal digits ("0709").
struct UsbDevice
{
    // Sysfs name ("1-1", "1-1.2") and the index of the device above it in the camera's list, -1 for none (a
    // device on the root hub).
    std::string_view sysName;
    int parent = -1;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string_view bcdDevice;
    std::string_view serial;
    std::string_view manufacturer;
    std::string_view product;
    uint8_t busNumber = 1;
    uint8_t deviceNumber = 1;
    // Hub, video or audio class of the device itself (9 for a hub, 0xEF for a composite camera).
    uint8_t deviceClass = 0;
    // The binary descriptors attribute (the device descriptor and its one configuration), from which the
    // testbed also writes the attributes sysfs derives from them; a device that has one gets a usbdevfs node
    // the preloaded library answers (preload/UsbNode.h), for libusb.
    std::span<const uint8_t> descriptors{};
    // The FPGA board the node answers from, for a device with descriptors; none for the FX2 board model.
    const FpgaBoard* fpgaBoard = nullptr;
    // A device with descriptors whose functions kernel drivers own (a hub, a camera's video and audio
    // functions): its node answers the standard requests alone (emulation/UsbStandardDevice.h), from its
    // descriptors and the strings above, in place of a board model.
    bool standardRequestsOnly = false;
};

// One interface of a USB device.
struct UsbInterface
{
    int device = 0;
    uint8_t number = 0;
    uint8_t interfaceClass = 0;
    uint8_t interfaceSubClass = 0;
};

// A FourCC code from its four characters, first in the low byte.
constexpr uint32_t fourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

struct FrameInterval
{
    uint32_t numerator = 1;
    uint32_t denominator = 30;
};

struct FrameSize
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::span<const FrameInterval> intervals;
};

// What fills a node's frames.
enum class FrameContent
{
    // Raw depth frames of the function's FourCC at the frame size (camera-model/frames/RawDepthFrames.h).
    RawDepth,
    // The colour bars (camera-model/frames/ColorFrames.h) as YUY2.
    Yuyv,
    // The colour bars as MJPEG frames without Huffman tables, as UVC cameras send them.
    Mjpeg,
};

struct PixelFormat
{
    // V4L2 pixel format code and the text ENUM_FMT gives.
    uint32_t pixelFormat = 0;
    std::string_view description;
    bool compressed = false;
    // sizeimage = width × height × bytesPerPixel (the worst case of a compressed format too).
    uint32_t bytesPerPixel = 2;
    FrameContent content = FrameContent::Yuyv;
    std::span<const FrameSize> sizes;
};

// A V4L2 control. Menus list their item names by value; an empty name is a value the menu skips.
struct Control
{
    uint32_t id = 0;
    std::string_view name;
    // V4L2_CTRL_TYPE_*.
    uint32_t type = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;
    int32_t defaultValue = 0;
    std::span<const std::string_view> menu;
};

// The camera model behind a video node's extension units.
enum class BridgeKind
{
    None,
    // The KV150's VC0345 bridge with the FPGA behind it (camera-model/KV150CameraModel.h).
    KV150,
    // A KV1xx camera behind its OV0570 bridge (camera-model/KV1xxCameraModel.h), from the function's kv1xx.
    OV0570,
    // The KV170V1 behind its VC0258 bridge (camera-model/KV170V1CameraModel.h), from the function's kv170v1.
    VC0258,
};

// Bytes of the bridge's memory at an address.
struct MemoryItem
{
    uint16_t address = 0;
    std::span<const uint8_t> bytes;
};

// A Video4Linux2 capture node of a USB interface.
struct VideoFunction
{
    // Device node ("/dev/video0"), sysfs name ("video0"), the node's index attribute, its minor number
    // (major 81) and the interface it belongs to (index into the camera's interfaces).
    std::string_view devicePath;
    std::string_view sysName;
    uint32_t index = 0;
    uint32_t minor = 0;
    int interface = 0;
    // QUERYCAP's card and bus_info.
    std::string_view card;
    std::string_view busInfo;
    std::span<const PixelFormat> formats;
    std::span<const Control> controls;
    // Raw depth frames: the FourCC code they are laid out in (Core::FourCCs), unless the camera model's
    // programming picks another (camera-model/MeasuringCamera.h); 0 for a colour node.
    uint32_t rawFourCC = 0;
    BridgeKind bridge = BridgeKind::None;
    std::span<const MemoryItem> memories;
    // The bridge's firmware version (extension unit 4, selector 7) and the controller's (register 51).
    uint32_t bridgeFirmwareVersion = 0;
    uint16_t controllerFirmwareVersion = 0;
    // Milliseconds from the release of the FPGA's reset until it reports ready.
    uint32_t readyDelayMs = 150;
    // What a KV1xx camera holds, for BridgeKind::OV0570.
    const CameraModel::KV1xxCameraDescription* kv1xx = nullptr;
    // What a KV17Xv3 camera holds, for BridgeKind::OV0570 (in place of kv1xx).
    const CameraModel::KV17Xv3CameraDescription* kv17xv3 = nullptr;
    // What a KV170V1 holds, for BridgeKind::VC0258.
    const CameraModel::KV170V1CameraDescription* kv170v1 = nullptr;
};

// The mixer elements of a sound card's control plug-in (sound/MixerControlPlugin.cpp).
enum class MixerElements
{
    // "Mic" with a capture volume and a capture switch, as the cameras' microphones have.
    Mic,
    // Only "Mic Boost", with a capture volume.
    MicBoostOnly,
    // No capture element: a playback volume alone.
    PlaybackOnly,
};

// A sound card of a USB interface, with its capture PCM and control nodes (major 116). Its capture PCM
// serves, on every channel, the tone of camera-model/frames/AudioFrames.h at toneHz and amplitude.
struct SoundFunction
{
    int interface = 0;
    uint32_t card = 0;
    std::string_view cardId;
    uint32_t pcmMinor = 0;
    uint32_t controlMinor = 0;
    MixerElements mixer = MixerElements::Mic;
    uint32_t toneHz = 1000;
    int16_t amplitude = 8000;
};

struct CameraDescription
{
    std::string_view name;
    std::span<const UsbDevice> devices;
    std::span<const UsbInterface> interfaces;
    std::span<const VideoFunction> video;
    std::span<const SoundFunction> sound;
};

// The camera the rig emulates when none is named: the KV150 revision 709 behind a hub, with its colour and
// audio device.
const CameraDescription& defaultCamera();
// An FX2 camera board alone on the bus (camera-model/FX2BoardModel.h), "fx2-board".
const CameraDescription& fx2BoardCamera();
// The KV1xx cameras behind their OV0570 bridge, alone on the bus: on their nodes' test rows' ids (0x7E5D)
// "kv170v2" (revision 2100, I8IQ frames in close mode, M8IQ in long range), "kv160" (revision 2006, I8IQ
// frames), "kv17xv3" (revision 3000, M8IQ frames) and variants of the first whose CTRL sticks at 1, reads 0,
// 3 or 7 ("kv170v2-ctrl-stuck", "-ctrl-off", "-ctrl-critical", "-ctrl-invalid"); on the product's ids
// (0x6D1A) and revisions, their depth function on interface 1, "kv160-product" (the KV160 0x0A20, revision
// 2006, I8IQ frames), "kv170v2-product" (the KV170 0x0A25, revision 2100, I8IQ frames) and "kv17xv3-product"
// (the KV175 0x0A26, revision 3, M8IQ frames); "ov0570", the plain bridge; none for another name.
const CameraDescription* findKV1xxCamera(std::string_view name);
// The KV170V1 (revision 131) behind its VC0258 bridge alone on the bus, "kv170v1", a variant whose controller
// never answers a read of register 33, "kv170v1-controller-silent", and the camera with its colour device
// (revision 102, YUYV and MJPEG at VGA) behind a hub, "kv170v1-color"; none for another name.
const CameraDescription* findVC0258Camera(std::string_view name);
// The CDK boards (camera-model/CdkBoardStacks.h), 0x0451:0x9100 alone on the bus: "cdk-board" with the QVGA-D
// stack, "cdk-board-qvga-a" and "cdk-board-foreign" (a controller board neither interpreter accepts); the
// device's serial string names the stack ("CDK-QVGA-D", "CDK-QVGA-A", "CDK-FOREIGN"). None for another name.
const CameraDescription* findCdkBoardCamera(std::string_view name);
// The FPGA camera boards alone on the bus: on the test rows' ids (0x7E5D, bcdDevice "0500") "kv290" (a KV290,
// product 0x0290, controller 0x1302) and "molbrin" (the Molbrin board, product 0x0C0D); on the product rows'
// "kv290-product" (the KV290 USB camera 0x6D1A:0x0B90, revision 5), "kv290-product-edge" (the same camera
// before a bright board's edge) and "molbrin-product" (the CDK board with the Molbrin sensor,
// 0x6D1A:0x0002, revision 0); the older KV290 boards of the legacy node on the real ids 0x04B4:0x1003 at the
// test rows' revisions, "kv290-legacy-r2" (revision 902, revision 2's depth flags) and "kv290-legacy-r4"
// (revision 904, revision 4's flags and firmware name). None for another name.
const CameraDescription* findFpgaBoardCamera(std::string_view name);
// The camera of that name ("kv150", or "kv150-mixed-formats": its colour node offers mixed formats, its
// depth node QVGA M8IQ frames; "fx2-board"; the cameras of findKV1xxCamera, findVC0258Camera,
// findCdkBoardCamera and findFpgaBoardCamera), or none.
const CameraDescription* findCamera(std::string_view name);

// The function whose device node is path, or none.
const VideoFunction* findVideoFunction(const CameraDescription& camera, std::string_view path);
// A format of the function, or none.
const PixelFormat* findPixelFormat(const VideoFunction& function, uint32_t pixelFormat);
// sizeimage of a frame of the format at that size.
uint32_t frameBytes(const PixelFormat& format, uint32_t width, uint32_t height);

} // namespace Kestravion::Emulation
