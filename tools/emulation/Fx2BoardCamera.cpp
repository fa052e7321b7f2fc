// The emulated FX2 camera board: one USB device with its descriptors, whose usbdevfs node the preloaded
// library answers from the board model.
#include "camera-model/FX2BoardModel.h"
#include "emulation/CameraDescription.h"

#include <array>

namespace Kestravion::Emulation {
namespace {

using Board = CameraModel::FX2BoardModel;

constexpr std::array<UsbDevice, 1> boardDevices{{
        {"1-2", -1, Board::vendorId, Board::productId, "0100", "FX2000001", "Kestravion", "FX2 Board", 1, 5,
         0xFF, CameraModel::fx2BoardDescriptors},
}};

constexpr std::array<UsbInterface, 1> boardInterfaces{{{0, 0, 0xFF, 0x00}}};

} // namespace

const CameraDescription& fx2BoardCamera()
{
    static constexpr CameraDescription camera{"fx2-board", boardDevices, boardInterfaces, {}, {}};
    return camera;
}

} // namespace Kestravion::Emulation
