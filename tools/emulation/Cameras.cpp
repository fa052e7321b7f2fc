// The emulated cameras: the default camera, the KV150 behind a hub with its colour and audio device.
#include "camera-model/KV150CameraModel.h"
#include "emulation/CameraDescription.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <initializer_list>
#include <linux/videodev2.h>

namespace Kestravion::Emulation {
namespace {

// A USB string descriptor: length, type 3, the characters in 16 bits each.
template <std::size_t N>
constexpr std::array<uint8_t, 2 * N> stringDescriptor(const char (&text)[N])
{
    std::array<uint8_t, 2 * N> bytes{};
    bytes[0] = static_cast<uint8_t>(2 * N);
    bytes[1] = 3;
    for (std::size_t i = 0; i + 1 < N; ++i)
        bytes[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    return bytes;
}

template <std::size_t N>
constexpr std::array<uint8_t, 4 * N> floatBytes(const std::array<float, N>& values)
{
    std::array<uint8_t, 4 * N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const uint32_t word = std::bit_cast<uint32_t>(values[i]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
    return bytes;
}

// The KV150's memories, at the addresses of its depth descriptor's ROM elements (the camera model's).
constexpr auto kv150Serial = stringDescriptor("KV1507090001");
constexpr auto kv150ProductionId = stringDescriptor("P150-0709-A");
// Colour camera block, depth camera block (each a 3 × 3 matrix and k1, k2, p1, p2, k3), rotation and the
// translation in millimetres: the calibration of one camera, close to the family's defaults.
constexpr auto kv150ImageRegistration = floatBytes(std::array<float, 40>{
        781.5F, 0.0F,    320.0F,  0.0F,    772.0F,  240.0F,  0.0F,    0.0F,  1.0F,    0.24F,
        -1.07F, 0.0F,    0.0F,    1.98F,   166.0F,  0.0F,    80.0F,   0.0F,  166.0F,  60.0F,
        0.0F,   0.0F,    1.0F,    -0.43F,  0.11F,   0.0F,    0.0F,    0.22F, 0.9996F, 0.0016F,
        0.028F, 0.0003F, 0.9978F, -0.066F, -0.028F, 0.0659F, 0.9974F, 17.5F, 0.57F,   204.3F});
constexpr std::array<uint8_t, 2> kv150PhaseDelay{0x00, 0x20};
using CameraModel::KV150CameraModel;
constexpr std::array<MemoryItem, 4> kv150Memories{{
        {KV150CameraModel::serialNumberAddress, kv150Serial},
        {KV150CameraModel::productionIdAddress, kv150ProductionId},
        {KV150CameraModel::registrationAddress, kv150ImageRegistration},
        {KV150CameraModel::phaseWordAddress, kv150PhaseDelay},
}};

constexpr std::array<FrameInterval, 1> depthIntervals{{{1, 60}}};
constexpr std::array<FrameSize, 1> depthSizes{{{320, 120, depthIntervals}}};
// The depth stream travels as YUYV, but every frame is the DVP size in the raw FourCC's 4 bytes a pixel.
constexpr std::array<PixelFormat, 1> depthFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, depthSizes},
}};

constexpr std::array<FrameInterval, 3> colorIntervals{{{1, 30}, {1, 25}, {1, 15}}};
constexpr std::array<FrameSize, 3> colorSizes{{
        {640, 480, colorIntervals},
        {320, 240, colorIntervals},
        {1280, 720, colorIntervals},
}};
constexpr std::array<PixelFormat, 2> colorFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 2, FrameContent::Yuyv, colorSizes},
        {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", true, 2, FrameContent::Mjpeg, colorSizes},
}};

constexpr std::array<std::string_view, 3> powerLineMenu{"Disabled", "50 Hz", "60 Hz"};
constexpr std::array<std::string_view, 4> exposureMenu{"Auto Mode", "Manual Mode", "Shutter Priority Mode",
                                                       "Aperture Priority Mode"};
// In the order of their ids, as the driver walks them.
constexpr std::array<Control, 15> colorControls{{
        {V4L2_CID_USER_CLASS, "User Controls", V4L2_CTRL_TYPE_CTRL_CLASS, 0, 0, 0, 0, {}},
        {V4L2_CID_BRIGHTNESS, "Brightness", V4L2_CTRL_TYPE_INTEGER, -64, 64, 1, 0, {}},
        {V4L2_CID_CONTRAST, "Contrast", V4L2_CTRL_TYPE_INTEGER, 0, 95, 1, 16, {}},
        {V4L2_CID_SATURATION, "Saturation", V4L2_CTRL_TYPE_INTEGER, 0, 100, 1, 10, {}},
        {V4L2_CID_HUE, "Hue", V4L2_CTRL_TYPE_INTEGER, -2000, 2000, 1, 0, {}},
        {V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", V4L2_CTRL_TYPE_BOOLEAN, 0, 1, 1, 1, {}},
        {V4L2_CID_GAMMA, "Gamma", V4L2_CTRL_TYPE_INTEGER, 100, 300, 1, 150, {}},
        {V4L2_CID_GAIN, "Gain", V4L2_CTRL_TYPE_INTEGER, 0, 100, 1, 0, {}},
        {V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", V4L2_CTRL_TYPE_MENU, 0, 2, 1, 1,
         powerLineMenu},
        {V4L2_CID_WHITE_BALANCE_TEMPERATURE,
         "White Balance Temperature",
         V4L2_CTRL_TYPE_INTEGER,
         2800,
         6500,
         10,
         4600,
         {}},
        {V4L2_CID_SHARPNESS, "Sharpness", V4L2_CTRL_TYPE_INTEGER, 0, 15, 1, 2, {}},
        {V4L2_CID_CAMERA_CLASS, "Camera Controls", V4L2_CTRL_TYPE_CTRL_CLASS, 0, 0, 0, 0, {}},
        {V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", V4L2_CTRL_TYPE_MENU, 0, 3, 1, 3, exposureMenu},
        {V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", V4L2_CTRL_TYPE_INTEGER, 3, 2047, 1, 166, {}},
        {V4L2_CID_EXPOSURE_AUTO_PRIORITY,
         "Exposure, Dynamic Framerate",
         V4L2_CTRL_TYPE_BOOLEAN,
         0,
         1,
         1,
         0,
         {}},
}};
static_assert(std::is_sorted(colorControls.begin(), colorControls.end(),
                             [](const Control& a, const Control& b) { return a.id < b.id; }));

constexpr uint8_t low(uint16_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}

constexpr uint8_t high(uint16_t value)
{
    return static_cast<uint8_t>(value >> 8);
}

constexpr uint16_t kv150Vendor = 0x6D1A;
constexpr uint16_t kv150HubProduct = 0x0A00;
constexpr uint16_t kv150DepthProduct = 0x0A11;
constexpr uint16_t kv150ColorProduct = 0x8000;

// The descriptors of the camera's three USB 2.0 devices, as sysfs holds them: each device descriptor (with
// its manufacturer, product and, where it has one, serial number strings 1 to 3) followed by its one
// configuration.
//
// The hub: a high-speed hub with one transaction translator, self-powered, its status endpoint 0x81.
constexpr std::array<uint8_t, 18 + 25> kv150HubDescriptors{
        18, 1, 0x00, 0x02, 9, 0, 1, 64, low(kv150Vendor), high(kv150Vendor), low(kv150HubProduct),
        high(kv150HubProduct), 0x00, 0x01, 1, 2, 0, 1,
        // Configuration 1 of one interface, self-powered with remote wake-up.
        9, 2, 25, 0, 1, 1, 0, 0xE0, 0,
        // The hub interface and its interrupt endpoint.
        9, 4, 0, 0, 1, 9, 0, 0, 0, 7, 5, 0x81, 3, 1, 0, 12};
// The depth device: a composite device (an interface association) with a video control interface and its
// interrupt endpoint 0x83 and a video streaming interface sending on bulk endpoint 0x81.
constexpr std::array<uint8_t, 18 + 49> kv150DepthDescriptors{
        18, 1, 0x00, 0x02, 0xEF, 2, 1, 64, low(kv150Vendor), high(kv150Vendor), low(kv150DepthProduct),
        high(kv150DepthProduct), 0x09, 0x07, 1, 2, 3, 1,
        // Configuration 1 of two interfaces, bus-powered, 500 mA.
        9, 2, 49, 0, 2, 1, 0, 0x80, 250,
        // The video function: interfaces 0 and 1, named by the product string.
        8, 11, 0, 2, 0x0E, 3, 0, 2, 9, 4, 0, 0, 1, 0x0E, 1, 0, 0, 7, 5, 0x83, 3, 16, 0, 6, 9, 4, 1, 0, 1,
        0x0E, 2, 0, 0, 7, 5, 0x81, 2, 0x00, 0x02, 0};
// The colour and audio device: the video function of the depth device, and the microphones' audio function
// (audio control interface 2; audio streaming interface 3, idle in setting 0 and sending 48 kHz stereo
// 16-bit samples on isochronous endpoint 0x84 in setting 1).
constexpr std::array<uint8_t, 18 + 93> kv150ColorDescriptors{
        18, 1, 0x00, 0x02, 0xEF, 2, 1, 64, low(kv150Vendor), high(kv150Vendor), low(kv150ColorProduct),
        high(kv150ColorProduct), 0x01, 0x00, 1, 2, 3, 1,
        // Configuration 1 of four interfaces, bus-powered, 500 mA.
        9, 2, 93, 0, 4, 1, 0, 0x80, 250, 8, 11, 0, 2, 0x0E, 3, 0, 2, 9, 4, 0, 0, 1, 0x0E, 1, 0, 0, 7, 5, 0x83,
        3, 16, 0, 6, 9, 4, 1, 0, 1, 0x0E, 2, 0, 0, 7, 5, 0x81, 2, 0x00, 0x02, 0, 8, 11, 2, 2, 0x01, 2, 0, 0,
        9, 4, 2, 0, 0, 0x01, 1, 0, 0, 9, 4, 3, 0, 0, 0x01, 2, 0, 0, 9, 4, 3, 1, 1, 0x01, 2, 0, 0, 9, 5, 0x84,
        5, 192, 0, 4, 0, 0};

// The colour and audio device carries the camera's serial number, as the depth device does: each node takes
// its serial number from its own USB device. Kernel drivers own all three devices.
constexpr std::array<UsbDevice, 3> kv150Devices{{
        {"1-1", -1, kv150Vendor, kv150HubProduct, "0100", "", "Kestravion", "KV150 Hub", 1, 2, 9,
         kv150HubDescriptors, nullptr, true},
        {"1-1.1", 0, kv150Vendor, kv150DepthProduct, "0709", "KV1507090001", "Kestravion", "KV150", 1, 3,
         0xEF, kv150DepthDescriptors, nullptr, true},
        {"1-1.2", 0, kv150Vendor, kv150ColorProduct, "0001", "KV1507090001", "Kestravion", "KV150 Color", 1,
         4, 0xEF, kv150ColorDescriptors, nullptr, true},
}};
constexpr std::array<UsbInterface, 6> kv150Interfaces{{
        {1, 0, 0x0E, 1},
        {1, 1, 0x0E, 2},
        {2, 0, 0x0E, 1},
        {2, 1, 0x0E, 2},
        {2, 2, 0x01, 1},
        {2, 3, 0x01, 2},
}};
constexpr std::array<VideoFunction, 2> kv150Video{{
        {"/dev/video0",
         "video0",
         0,
         0,
         0,
         "KV150",
         "usb-0000:00:14.0-1.1",
         depthFormats,
         {},
         fourCC('P', 'I', 'Q', '\0'),
         BridgeKind::KV150,
         kv150Memories,
         0x02050107,
         0x0110,
         150},
        {"/dev/video1",
         "video1",
         0,
         1,
         2,
         "KV150 Color",
         "usb-0000:00:14.0-1.2",
         colorFormats,
         colorControls,
         0,
         BridgeKind::None,
         {},
         0,
         0,
         0},
}};
constexpr std::array<SoundFunction, 1> kv150Sound{{{4, 1, "KV150", 56, 32}}};

constexpr CameraDescription kv150{"kv150", kv150Devices, kv150Interfaces, kv150Video, kv150Sound};

// The KV150 with a colour node of mixed formats, for clients that read format lists: the sizes of the depth
// frame formats whose rate the format fixes at 60 and 30 frames a second, a size no frame format has, a
// pixel format after MJPEG that is neither YUYV nor MJPEG, and no auto white balance or auto exposure. Its
// depth node sends QVGA frames in the M8IQ layout.
constexpr std::array<FrameSize, 1> mixedDepthSizes{{{320, 240, depthIntervals}}};
constexpr std::array<PixelFormat, 1> mixedDepthFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 4, FrameContent::RawDepth, mixedDepthSizes},
}};
constexpr std::array<FrameInterval, 4> mixedFastIntervals{{{1, 60}, {1, 30}, {1, 25}, {1, 15}}};
constexpr std::array<FrameInterval, 2> mixedSlowIntervals{{{1, 30}, {1, 15}}};
constexpr std::array<FrameSize, 5> mixedYuyvSizes{{
        {640, 480, mixedFastIntervals},
        {480, 320, mixedFastIntervals},
        {640, 240, mixedFastIntervals},
        {636, 480, mixedFastIntervals},
        {640, 400, mixedSlowIntervals},
}};
constexpr std::array<FrameSize, 1> mixedSmallSizes{{{320, 240, mixedSlowIntervals}}};
constexpr std::array<PixelFormat, 3> mixedFormats{{
        {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", false, 2, FrameContent::Yuyv, mixedYuyvSizes},
        {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", true, 2, FrameContent::Mjpeg, mixedSmallSizes},
        {V4L2_PIX_FMT_UYVY, "UYVY 4:2:2", false, 2, FrameContent::Yuyv, mixedSmallSizes},
}};
constexpr auto withoutAutoModes = [] {
    std::array<Control, colorControls.size() - 2> controls{};
    std::size_t count = 0;
    for (const Control& control : colorControls)
        if (control.id != V4L2_CID_AUTO_WHITE_BALANCE && control.id != V4L2_CID_EXPOSURE_AUTO)
            controls[count++] = control;
    return controls;
}();
constexpr std::array<VideoFunction, 2> kv150MixedVideo{{
        {kv150Video[0].devicePath,
         kv150Video[0].sysName,
         kv150Video[0].index,
         kv150Video[0].minor,
         kv150Video[0].interface,
         kv150Video[0].card,
         kv150Video[0].busInfo,
         mixedDepthFormats,
         {},
         fourCC('M', '8', 'I', 'Q'),
         BridgeKind::KV150,
         kv150Memories,
         kv150Video[0].bridgeFirmwareVersion,
         kv150Video[0].controllerFirmwareVersion,
         kv150Video[0].readyDelayMs},
        {kv150Video[1].devicePath,
         kv150Video[1].sysName,
         kv150Video[1].index,
         kv150Video[1].minor,
         kv150Video[1].interface,
         kv150Video[1].card,
         kv150Video[1].busInfo,
         mixedFormats,
         withoutAutoModes,
         0,
         BridgeKind::None,
         {},
         0,
         0,
         0},
}};
constexpr CameraDescription kv150MixedFormats{"kv150-mixed-formats", kv150Devices, kv150Interfaces,
                                              kv150MixedVideo, kv150Sound};

} // namespace

const CameraDescription& defaultCamera()
{
    return kv150;
}

const CameraDescription* findCamera(std::string_view name)
{
    for (const CameraDescription* camera : {&kv150, &kv150MixedFormats, &fx2BoardCamera()})
        if (name == camera->name)
            return camera;
    if (const CameraDescription* camera = findVC0258Camera(name))
        return camera;
    if (const CameraDescription* board = findCdkBoardCamera(name))
        return board;
    if (const CameraDescription* board = findFpgaBoardCamera(name))
        return board;
    return findKV1xxCamera(name);
}

const VideoFunction* findVideoFunction(const CameraDescription& camera, std::string_view path)
{
    const auto found =
            std::find_if(camera.video.begin(), camera.video.end(),
                         [path](const VideoFunction& function) { return function.devicePath == path; });
    return found == camera.video.end() ? nullptr : &*found;
}

const PixelFormat* findPixelFormat(const VideoFunction& function, uint32_t pixelFormat)
{
    const auto found = std::find_if(
            function.formats.begin(), function.formats.end(),
            [pixelFormat](const PixelFormat& format) { return format.pixelFormat == pixelFormat; });
    return found == function.formats.end() ? nullptr : &*found;
}

uint32_t frameBytes(const PixelFormat& format, uint32_t width, uint32_t height)
{
    return width * height * format.bytesPerPixel;
}

} // namespace Kestravion::Emulation
