// The emulated FPGA camera boards behind their FX2: a KV290 and the Molbrin board, each alone on the bus
// under the FX2 depth nodes' test rows (tests/plugins/descriptor-store/plugins/test-rows/fx2-depth.h), whose
// usbdevfs node the preloaded library answers from the board's model with frames of the emulated scene.
#include "camera-model/FX2BoardModel.h"
#include "emulation/CameraDescription.h"

#include <array>

namespace Kestravion::Emulation {
namespace {
namespace fpga {

constexpr uint16_t rowVendor = 0x7E5D;
constexpr uint16_t kv290Product = 0x0290;
constexpr uint16_t molbrinProduct = 0x0C0D;
// The rows' revision 500, as bcdDevice's digits.
constexpr uint16_t rowRelease = 0x0500;

// The test rows stream QVGA I8IQ frames at 30 a second through the lens of their depth intrinsics (224
// pixels, the centre at 160, 120), on FX2 firmware 10.
constexpr FpgaBoard rowBoard(FpgaBoard::Controller controller, uint16_t controllerVersion,
                             float modulationMHz)
{
    return {.controller = controller,
            .controllerVersion = controllerVersion,
            .rawFourCC = fourCC('I', '8', 'I', 'Q'),
            .width = 320,
            .height = 240,
            .modulationMHz = modulationMHz,
            .focalLengthX = 224.0F,
            .focalLengthY = 224.0F,
            .principalPointX = 160.0F,
            .principalPointY = 120.0F};
}

// The KV290's configuration modulates at 20 MHz, the board's at 48 MHz.
constexpr FpgaBoard kv290Board = rowBoard(FpgaBoard::Controller::KV290, 0x1302, 20.0F);
constexpr FpgaBoard molbrinBoard = rowBoard(FpgaBoard::Controller::Molbrin, 0x0B03, 48.0F);

// The product row's "ID_0B90_0102_FPS30_QVGA_SHORTRANGE": I8CP frames at 48 MHz, 30 a second, through its
// QVGA lens; its ROM carries the types of the product's configurations (all 0).
constexpr FpgaBoard productBoard{.controllerVersion = 0x1302,
                                 .lensType = 0,
                                 .sensorType = 0,
                                 .illuminationType = 0,
                                 .rawFourCC = fourCC('I', '8', 'C', 'P'),
                                 .width = 320,
                                 .height = 240,
                                 .modulationMHz = 48.0F,
                                 .focalLengthX = 224.502F,
                                 .focalLengthY = 230.494F,
                                 .principalPointX = 160.0F,
                                 .principalPointY = 120.0F,
                                 .k1 = -0.170103F,
                                 .k2 = 0.144064F,
                                 .k3 = -0.0476994F};

constexpr auto kv290Descriptors = CameraModel::fx2BoardDescriptorsWith(rowVendor, kv290Product, rowRelease);
constexpr uint16_t productVendor = 0x6D1A;
constexpr uint16_t productProduct = 0x0B90;
constexpr auto productDescriptors =
        CameraModel::fx2BoardDescriptorsWith(productVendor, productProduct, 0x0005);
constexpr auto molbrinDescriptors =
        CameraModel::fx2BoardDescriptorsWith(rowVendor, molbrinProduct, rowRelease);

constexpr std::array<UsbInterface, 1> fpgaBoardInterfaces{{{0, 0, 0xFF, 0x00}}};

constexpr std::array<UsbDevice, 1> kv290Devices{{
        {"1-2", -1, rowVendor, kv290Product, "0500", "KV290E0001", "Kestravion", "KV290", 1, 5, 0xFF,
         kv290Descriptors, &kv290Board},
}};
constexpr std::array<UsbDevice, 1> molbrinDevices{{
        {"1-2", -1, rowVendor, molbrinProduct, "0500", "MOLB000001", "Kestravion", "Molbrin Board", 1, 5,
         0xFF, molbrinDescriptors, &molbrinBoard},
}};

constexpr std::array<UsbDevice, 1> productDevices{{
        {"1-2", -1, productVendor, productProduct, "0005", "KV290P0001", "Kestravion", "KV290", 1, 5, 0xFF,
         productDescriptors, &productBoard},
}};

constexpr CameraDescription kv290{"kv290", kv290Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription molbrin{"molbrin", molbrinDevices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription product{"kv290-product", productDevices, fpgaBoardInterfaces, {}, {}};

} // namespace fpga
} // namespace

const CameraDescription* findFpgaBoardCamera(std::string_view name)
{
    for (const CameraDescription* camera : {&fpga::kv290, &fpga::molbrin, &fpga::product})
        if (name == camera->name)
            return camera;
    return nullptr;
}

} // namespace Kestravion::Emulation
