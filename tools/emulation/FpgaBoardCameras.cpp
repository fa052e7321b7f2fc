// The emulated FPGA camera boards behind their FX2: a KV290 and the Molbrin board, each alone on the bus
// under the FX2 depth nodes' test rows (tests/plugins/descriptor-store/plugins/test-rows/fx2-depth.h), and
// the older KV290 boards under the legacy node's (test-rows/kv290-legacy.h), whose usbdevfs node the
// preloaded library answers from the board's model with frames of the emulated scene.
#include "camera-model/FX2BoardModel.h"
#include "emulation/CameraDescription.h"

#include <array>
#include <span>
#include <string_view>

namespace Kestravion::Emulation {
namespace {
namespace fpga {

constexpr uint16_t rowVendor = 0x7E5D;
constexpr uint16_t kv290Product = 0x0290;
constexpr uint16_t molbrinProduct = 0x0C0D;
// The rows' revision 500, as bcdDevice's digits.
constexpr uint16_t rowRelease = 0x0500;

// The lenses of the rows' depth intrinsics (224 pixels, the centre at 160, 120) and of the product rows' QVGA
// configurations, with its distortion.
constexpr FpgaLens rowLens{320, 240, 224.0F, 224.0F, 160.0F, 120.0F};
constexpr std::array<FpgaLens, 1> rowLenses{rowLens};
constexpr FpgaLens productQvga{320,    240,        224.502F,  230.494F,   160.0F,
                               120.0F, -0.170103F, 0.144064F, -0.0476994F};
constexpr std::array<FpgaLens, 1> productLenses{productQvga};

constexpr uint32_t i8iq = fourCC('I', '8', 'I', 'Q');
constexpr uint32_t i8cp = fourCC('I', '8', 'C', 'P');

// The test rows' boards send QVGA I8IQ frames at 30 a second on FX2 firmware 10, the KV290's also when
// programmed for four bytes a pixel.
constexpr FpgaBoard rowBoard(FpgaBoard::Controller controller, uint16_t controllerVersion)
{
    return {.controller = controller,
            .controllerVersion = controllerVersion,
            .rawFourCC = i8iq,
            .width = 320,
            .height = 240,
            .fourByteFourCC = i8iq,
            .lenses = rowLenses};
}

constexpr FpgaBoard kv290Board = rowBoard(FpgaBoard::Controller::KV290, 0x1302);
constexpr FpgaBoard molbrinBoard = rowBoard(FpgaBoard::Controller::Molbrin, 0x0B03);

// The product rows' boards: the ROM carries the types of the product's configurations (all 0), the frames
// come through the products' QVGA lens.
constexpr FpgaBoard productBoard(FpgaBoard::Controller controller, uint16_t controllerVersion,
                                 uint32_t rawFourCC)
{
    FpgaBoard board = rowBoard(controller, controllerVersion);
    board.lensType = board.sensorType = board.illuminationType = 0;
    board.rawFourCC = rawFourCC;
    board.fourByteFourCC = i8cp;
    board.lenses = productLenses;
    return board;
}

// The CDK board's "ID_0002_0101_DEFAULT" sends I8IQ frames.
constexpr FpgaBoard molbrinProductBoard = productBoard(FpgaBoard::Controller::Molbrin, 0x0B03, i8iq);

constexpr auto kv290Descriptors = CameraModel::fx2BoardDescriptorsWith(rowVendor, kv290Product, rowRelease);
constexpr uint16_t productVendor = 0x6D1A;
constexpr uint16_t kv290ProductId = 0x0B90;
constexpr uint16_t cdkBoardProductId = 0x0002;
constexpr auto kv290ProductDescriptors =
        CameraModel::fx2BoardDescriptorsWith(productVendor, kv290ProductId, 0x0005);
constexpr auto cdkBoardDescriptors =
        CameraModel::fx2BoardDescriptorsWith(productVendor, cdkBoardProductId, 0);
constexpr auto molbrinDescriptors =
        CameraModel::fx2BoardDescriptorsWith(rowVendor, molbrinProduct, rowRelease);

constexpr std::array<UsbInterface, 1> fpgaBoardInterfaces{{{0, 0, 0xFF, 0x00}}};

// The older KV290 boards keep their real ids, which the legacy node reads its ROM end from; the test rows sit
// at revisions 902 and 904, beside the product rows' 2 and 4 whose depth flags and firmware names they carry
// (the boards are plugged at those revisions too). Programmed for four bytes a pixel they send I8CP frames
// (a generated short-range mode's), for eight D8IQ frames (a long-range mode's), in QVGA or HQVGA, and QVGA
// I8IQ frames (307,200 bytes) while their programming names no layout (the hand-made configurations of the
// suites), on FX2 firmware 10, through the lens of the legacy layout's fallback intrinsics of each size.
constexpr uint16_t legacyVendor = 0x04B4;
constexpr uint16_t legacyProduct = 0x1003;

// The lenses of the legacy layout's fallback intrinsics: lens type 0 in QVGA and HQVGA; the RUNA board's
// lens, in QVGA the HQVGA one with the centre where the HQVGA frame lies in the QVGA one (as lens type 0's
// are), whose ROM's system calibration holds both.
constexpr std::array<FpgaLens, 2> lens0Lenses{{
        productQvga,
        {240, 160, 224.502F, 230.494F, 112.0F, 80.0F, -0.170103F, 0.144064F, -0.0476994F},
}};
constexpr std::array<FpgaLens, 2> lens1Lenses{{
        {320, 240, 227.17F, 226.928F, 163.2019F, 119.2489F, -0.1707F, 0.0162F, 0.0F},
        {240, 160, 227.17F, 226.928F, 115.2019F, 79.2489F, -0.1707F, 0.0162F, 0.0F},
}};

// The KV290 USB camera's configurations program the older boards' modes: its QVGA ones I8CP frames, its
// HQVGA ones dealiased D8IQ frames (QVGA I8CP frames while its programming names no layout).
constexpr FpgaBoard kv290ProductBoard = [] {
    FpgaBoard board = productBoard(FpgaBoard::Controller::KV290, 0x1302, i8cp);
    board.lenses = lens0Lenses;
    return board;
}();
// The same camera before a bright board's edge, whose echoes binning's blocks mix.
constexpr FpgaBoard kv290ProductEdgeBoard = [] {
    FpgaBoard board = kv290ProductBoard;
    board.scene = FpgaBoard::Scene::BrightEdge;
    return board;
}();
// The test rows' types in their legacy ROM records (lens 1, sensor 1).
constexpr FpgaBoard legacyBoard = [] {
    FpgaBoard board = rowBoard(FpgaBoard::Controller::KV290Legacy, 0x0102);
    board.fourByteFourCC = i8cp;
    board.lenses = lens0Lenses;
    return board;
}();
// The RUNA board: a tagged ROM with lens 1, sensor 1 and RUNA illumination (3), under the test row at
// revision 906 with revision 4's depth flags.
constexpr FpgaBoard runaBoard = [] {
    FpgaBoard board = legacyBoard;
    board.taggedRom = true;
    board.lenses = lens1Lenses;
    return board;
}();
// An older board alone on the bus at a revision (bcdDevice's digits), serial number "KV290L" and the digits.
constexpr std::array<UsbDevice, 1> legacyDevices(std::string_view revision, std::string_view serial,
                                                 std::span<const uint8_t> descriptors, const FpgaBoard& board)
{
    return {{{"1-2", -1, legacyVendor, legacyProduct, revision, serial, "Kestravion", "KV290", 1, 5, 0xFF,
              descriptors, &board}}};
}

constexpr auto legacy2Descriptors = CameraModel::fx2BoardDescriptorsWith(legacyVendor, legacyProduct, 0x0902);
constexpr auto legacy4Descriptors = CameraModel::fx2BoardDescriptorsWith(legacyVendor, legacyProduct, 0x0904);
constexpr auto legacy2Devices = legacyDevices("0902", "KV290L0902", legacy2Descriptors, legacyBoard);
constexpr auto legacy4Devices = legacyDevices("0904", "KV290L0904", legacy4Descriptors, legacyBoard);

// The same boards under the product rows, revisions 2 and 4.
constexpr auto legacyProduct2Descriptors =
        CameraModel::fx2BoardDescriptorsWith(legacyVendor, legacyProduct, 0x0002);
constexpr auto legacyProduct4Descriptors =
        CameraModel::fx2BoardDescriptorsWith(legacyVendor, legacyProduct, 0x0004);
constexpr auto legacyProduct2Devices =
        legacyDevices("0002", "KV290L0002", legacyProduct2Descriptors, legacyBoard);
constexpr auto legacyProduct4Devices =
        legacyDevices("0004", "KV290L0004", legacyProduct4Descriptors, legacyBoard);

constexpr auto runaDescriptors = CameraModel::fx2BoardDescriptorsWith(legacyVendor, legacyProduct, 0x0906);
constexpr auto runaDevices = legacyDevices("0906", "KV290L0906", runaDescriptors, runaBoard);

constexpr std::array<UsbDevice, 1> kv290Devices{{
        {"1-2", -1, rowVendor, kv290Product, "0500", "KV290E0001", "Kestravion", "KV290", 1, 5, 0xFF,
         kv290Descriptors, &kv290Board},
}};
constexpr std::array<UsbDevice, 1> molbrinDevices{{
        {"1-2", -1, rowVendor, molbrinProduct, "0500", "MOLB000001", "Kestravion", "Molbrin Board", 1, 5,
         0xFF, molbrinDescriptors, &molbrinBoard},
}};

constexpr std::array<UsbDevice, 1> productDevices{{
        {"1-2", -1, productVendor, kv290ProductId, "0005", "KV290P0001", "Kestravion", "KV290", 1, 5, 0xFF,
         kv290ProductDescriptors, &kv290ProductBoard},
}};
constexpr std::array<UsbDevice, 1> productEdgeDevices{{
        {"1-2", -1, productVendor, kv290ProductId, "0005", "KV290P0001", "Kestravion", "KV290", 1, 5, 0xFF,
         kv290ProductDescriptors, &kv290ProductEdgeBoard},
}};
constexpr std::array<UsbDevice, 1> cdkBoardDevices{{
        {"1-2", -1, productVendor, cdkBoardProductId, "0000", "MOLBP00001", "Kestravion", "CDK Board", 1, 5,
         0xFF, cdkBoardDescriptors, &molbrinProductBoard},
}};

constexpr CameraDescription kv290{"kv290", kv290Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription molbrin{"molbrin", molbrinDevices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription kv290ProductCamera{"kv290-product", productDevices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription kv290ProductEdgeCamera{
        "kv290-product-edge", productEdgeDevices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription molbrinProductCamera{
        "molbrin-product", cdkBoardDevices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription legacy2Camera{"kv290-legacy-r2", legacy2Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription legacy4Camera{"kv290-legacy-r4", legacy4Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription legacyProduct2Camera{
        "kv290-legacy-product-r2", legacyProduct2Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription legacyProduct4Camera{
        "kv290-legacy-product-r4", legacyProduct4Devices, fpgaBoardInterfaces, {}, {}};
constexpr CameraDescription runaCamera{"kv290-legacy-runa", runaDevices, fpgaBoardInterfaces, {}, {}};

} // namespace fpga
} // namespace

const CameraDescription* findFpgaBoardCamera(std::string_view name)
{
    for (const CameraDescription* camera :
         {&fpga::kv290, &fpga::molbrin, &fpga::kv290ProductCamera, &fpga::kv290ProductEdgeCamera,
          &fpga::molbrinProductCamera, &fpga::legacy2Camera, &fpga::legacy4Camera,
          &fpga::legacyProduct2Camera, &fpga::legacyProduct4Camera, &fpga::runaCamera})
        if (name == camera->name)
            return camera;
    return nullptr;
}

} // namespace Kestravion::Emulation
