// The Molbrin board's FPGA controller behind the FX2: its indirect register window.
#include "camera-model/MolbrinBoardModel.h"

namespace Kestravion::CameraModel {
namespace {

constexpr uint32_t molbrinVersionRegister = 0;
constexpr uint32_t windowCommand = 200;
constexpr uint32_t windowData = 201;

} // namespace

MolbrinBoardModel::MolbrinBoardModel(uint16_t firmwareVersion, uint16_t controllerVersion)
    : m_board(firmwareVersion)
{
    m_board.countsWords(true);
    controller().set(molbrinVersionRegister, controllerVersion);
    controller().onWrite(windowCommand, [this](uint32_t command) {
        if ((command & 3) == 1)
            m_window.write((command >> 2) & 0x7F, controller().value(windowData) & 0xFF);
    });
}

} // namespace Kestravion::CameraModel
