// The emulated CDK boards: one USB device each, keyed as the board answers (0x0451:0x9100), whose usbdevfs
// node the preloaded library answers from the CDK board model with the frames its sensor measures
// (preload/CdkCameraBoard.h); the serial number names the board stack.
#include "camera-model/FX2BoardModel.h"
#include "emulation/CameraDescription.h"

#include <array>

namespace Kestravion::Emulation {
namespace {

constexpr uint16_t cdkVendor = 0x0451;
constexpr uint16_t cdkProduct = 0x9100;

// The FX2 board's descriptors under the CDK board's ids, revision 0.
constexpr auto cdkDescriptors = [] {
    auto descriptors = CameraModel::fx2BoardDescriptors;
    descriptors[8] = CameraModel::fx2LowByte(cdkVendor);
    descriptors[9] = CameraModel::fx2HighByte(cdkVendor);
    descriptors[10] = CameraModel::fx2LowByte(cdkProduct);
    descriptors[11] = CameraModel::fx2HighByte(cdkProduct);
    descriptors[12] = 0;
    descriptors[13] = 0;
    return descriptors;
}();

constexpr std::array<UsbInterface, 1> cdkBoardInterfaces{{{0, 0, 0xFF, 0x00}}};

constexpr std::array<UsbDevice, 1> qvgaDDevices{{
        {"1-2", -1, cdkVendor, cdkProduct, "0000", "CDK-QVGA-D", "Kestravion", "CDK Board", 1, 5, 0xFF,
         cdkDescriptors},
}};
constexpr std::array<UsbDevice, 1> qvgaADevices{{
        {"1-2", -1, cdkVendor, cdkProduct, "0000", "CDK-QVGA-A", "Kestravion", "CDK Board", 1, 5, 0xFF,
         cdkDescriptors},
}};
constexpr std::array<UsbDevice, 1> foreignDevices{{
        {"1-2", -1, cdkVendor, cdkProduct, "0000", "CDK-FOREIGN", "Kestravion", "CDK Board", 1, 5, 0xFF,
         cdkDescriptors},
}};

constexpr CameraDescription qvgaD{"cdk-board", qvgaDDevices, cdkBoardInterfaces, {}, {}};
constexpr CameraDescription qvgaA{"cdk-board-qvga-a", qvgaADevices, cdkBoardInterfaces, {}, {}};
constexpr CameraDescription foreign{"cdk-board-foreign", foreignDevices, cdkBoardInterfaces, {}, {}};

} // namespace

const CameraDescription* findCdkBoardCamera(std::string_view name)
{
    for (const CameraDescription* camera : {&qvgaD, &qvgaA, &foreign})
        if (name == camera->name)
            return camera;
    return nullptr;
}

} // namespace Kestravion::Emulation
