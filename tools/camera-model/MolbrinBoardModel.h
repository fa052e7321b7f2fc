// The Molbrin board behind its FX2: the FPGA controller with its indirect register window, the device at
// I2C 0x27 and the camera EEPROM.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/RegisterFile.h"

#include <cstdint>

namespace Kestravion::CameraModel {

// Controller registers (target 0x21, 16-bit values, most significant byte first): 0 the version; a write of
// (a & 0x7F) x 4 + 1 to 200 stores the low byte of 201 into window register a. The device 0x27 is a register
// file whose values also travel most significant byte first. Its FPGA announces images in 16-bit words.
//
// Threads: none of its own; whoever owns the board guards it.
class MolbrinBoardModel
{
public:
    MolbrinBoardModel(uint16_t firmwareVersion, uint16_t controllerVersion);
    MolbrinBoardModel(const MolbrinBoardModel&) = delete;
    MolbrinBoardModel& operator=(const MolbrinBoardModel&) = delete;

    FX2CameraBoardModel& board() { return m_board; }
    RegisterFile& controller() { return m_board.device(0x21); }
    RegisterFile& device27() { return m_board.device(0x27); }
    RegisterFile& window() { return m_window; }

private:
    FX2CameraBoardModel m_board;
    RegisterFile m_window;
};

} // namespace Kestravion::CameraModel
