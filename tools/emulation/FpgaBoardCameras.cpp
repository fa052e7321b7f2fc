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

// Both rows stream QVGA I8IQ frames at 30 a second through the lens of their depth intrinsics (224 pixels,
// the centre at 160, 120), on FX2 firmware 10.
constexpr FpgaBoard qvgaBoard(FpgaBoard::Controller controller, uint16_t controllerVersion,
                              float modulationMHz)
{
    return {controller,
            10,
            controllerVersion,
            fourCC('I', '8', 'I', 'Q'),
            320,
            240,
            30,
            modulationMHz,
            224.0F,
            160.0F,
            120.0F};
}

// The KV290's configuration modulates at 20 MHz, the board's at 48 MHz.
constexpr FpgaBoard kv290Board = qvgaBoard(FpgaBoard::Controller::KV290, 0x1302, 20.0F);
constexpr FpgaBoard molbrinBoard = qvgaBoard(FpgaBoard::Controller::Molbrin, 0x0B03, 48.0F);

constexpr auto kv290Descriptors = CameraModel::fx2BoardDescriptorsWith(rowVendor, kv290Product, rowRelease);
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

constexpr CameraDescription kv290{"kv290", kv290Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription molbrin{"molbrin", molbrinDevices, fpgaBoardInterfaces, {}, {}};

} // namespace fpga
} // namespace

const CameraDescription* findFpgaBoardCamera(std::string_view name)
{
    for (const CameraDescription* camera : {&fpga::kv290, &fpga::molbrin})
        if (name == camera->name)
            return camera;
    return nullptr;
}

} // namespace Kestravion::Emulation
