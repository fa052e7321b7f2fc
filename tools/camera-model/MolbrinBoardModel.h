// The Molbrin board behind its FX2: the FPGA controller with its indirect register window and its clock
// counters, the device at I2C 0x27 and the camera EEPROM.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/RegisterFile.h"

#include <array>
#include <cstdint>

namespace Kestravion::CameraModel {

// Controller registers (target 0x21, 16-bit values, most significant byte first): 0 the version; a write of
// (a & 0x7F) x 4 + 1 to 200 stores the low byte of 201 into window register a. The device 0x27 is a register
// file whose values also travel most significant byte first. Its FPGA announces images in 16-bit words.
//
// The FPGA's PLL divides its 1.2 GHz into the clocks of its output counters. A write to 65 with bit 0 loads
// counter (67 >> 2) with the counts of 66: it divides by the sum of the high and the low byte (bit 1 of 67,
// the odd-division flag, only evens the duty cycle); one that also has bits 1 and 2 (0x2F) starts the
// reconfiguration, and the loaded counters run from then on. Counters 0, 3 and 6 drive the light and the
// pixels' demodulation: the board measures at their frequency while all three agree, and sees no echo when
// they differ or one divides by nothing. Every new image (an upload start) runs its own division, 25 (48
// MHz), on all of them.
//
// Threads: none of its own; whoever owns the board guards it.
class MolbrinBoardModel
{
public:
    static constexpr double clockSourceMHz = 1200.0;
    static constexpr uint32_t imageDivision = 25;

    MolbrinBoardModel(uint16_t firmwareVersion, uint16_t controllerVersion);
    MolbrinBoardModel(const MolbrinBoardModel&) = delete;
    MolbrinBoardModel& operator=(const MolbrinBoardModel&) = delete;

    FX2CameraBoardModel& board() { return m_board; }
    RegisterFile& controller() { return m_board.device(0x21); }
    RegisterFile& device27() { return m_board.device(0x27); }
    RegisterFile& window() { return m_window; }

    // The frequency the board modulates at now, MHz; 0 while its modulation counters disagree or one divides
    // by nothing.
    float modulationMHz() const;

private:
    // The counters the PLL has: 0 to 17, as many as the FPGA's.
    static constexpr std::size_t counterCount = 18;

    void clockCommand(uint32_t command);
    void runImageClocks();

    FX2CameraBoardModel m_board;
    RegisterFile m_window;
    // Each counter's division as loaded, and as it runs.
    std::array<uint32_t, counterCount> m_loaded{};
    std::array<uint32_t, counterCount> m_running{};
};

} // namespace Kestravion::CameraModel
