// An older KV290 board behind its FX2: the TOF controller with its QVGA-D sensor port and auxiliary-device
// port, the upload handshake, temperatures and the camera EEPROM, with the failures a test asks for.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/QVGADFrameProgramming.h"
#include "camera-model/RegisterFile.h"

#include <cstdint>
#include <map>

namespace Kestravion::CameraModel {

// TOF controller (target 0x21, 16-bit values): 16 the version, 19 the laser temperature, 6 bit 0 the stream
// enable; the QVGA-D port on 36-41 (a command on 40 with bit 1 latches sensor register a into 38/39 and sets
// 41 = 1 | a << 1; without bit 1 it stores 36 and the low byte of 37 there) and the auxiliary port on 42-44
// (43 with bit 1 puts device register a into 44; without it stores the low byte of 42). A port acts on a
// command whose toggle differs from the last one's; a repeat is ignored and counted (writing 0, the clear of
// registers 0-49, is no command). The reset pulse on pin 1 (low, then high) sets both toggles to 0. The
// auxiliary device's register 7 reads non-zero once written 1. Sensor register 87 holds the die temperature.
// The sensor's registers power up at the QVGA-D table's defaults; the board sends frames only while pin 9 is
// high and controller register 6 has bit 0, laid out as its programming says (programmedFrames), each as long
// as its timing says (frameTicks).
//
// Threads: none of its own; whoever owns the board guards it.
class KV290LegacyBoardModel
{
public:
    KV290LegacyBoardModel(uint16_t firmwareVersion, uint16_t controllerVersion);
    KV290LegacyBoardModel(const KV290LegacyBoardModel&) = delete;
    KV290LegacyBoardModel& operator=(const KV290LegacyBoardModel&) = delete;

    FX2CameraBoardModel& board() { return m_board; }
    RegisterFile& controller() { return m_board.device(0x21); }
    const RegisterFile& controller() const { return m_board.device(0x21); }
    RegisterFile& sensor() { return m_sensor; }
    RegisterFile& auxiliary() { return m_auxiliary; }

    // The sensor's values, by register address, in place of the table's defaults.
    void presetSensor(const std::map<uint32_t, uint32_t>& values);
    // The sensor's status never reports ready.
    void sensorNeverReady(bool never) { m_sensorNeverReady = never; }
    // The auxiliary device's register 7 stays 0 whatever is written.
    void handshakeStuck(bool stuck) { m_handshakeStuck = stuck; }
    // Commands ignored because they repeated their port's toggle bit.
    int repeatedToggles() const { return m_repeatedToggles; }
    // Sensor or auxiliary read commands seen.
    int sensorReads() const { return m_sensorReads; }
    // The legacy ROM's version record at element 11 (0x55 0xAA, version; at versionAddress), phase word at 0
    // (versioned) or at 0xFFFE, and the six hardware bytes at element 10.
    void writeLegacyROM(uint16_t version, uint16_t phaseWord, uint8_t sensorByte, uint8_t lensByte,
                        uint32_t versionAddress = versionElementAddress);
    // Whether the board sends frames now: pin 9 high and the stream enable bit 0 of register 6.
    bool sendsFrames() const;

    // What the frames of the board's current programming are, and how long each lasts in the sensor's ticks
    // (camera-model/QVGADFrameProgramming.h).
    using ProgrammedFrames = CameraModel::ProgrammedFrames;
    ProgrammedFrames programmedFrames() const;
    uint64_t frameTicks(int timingSet) const;
    static constexpr uint32_t ticksPerMicrosecond = qvgadTicksPerMicrosecond;

    static constexpr uint32_t versionElementAddress = 0xF400;
    // Where the product descriptors of the older boards place element 11.
    static constexpr uint32_t productVersionElementAddress = 0xFFFC;
    static constexpr uint32_t phaseElementAddress = 0xF000;
    static constexpr uint32_t hardwareElementAddress = 0xF800;

private:
    bool acceptToggle(uint32_t command, uint32_t& last);
    void sensorCommand(uint32_t command);
    void auxiliaryCommand(uint32_t command);

    FX2CameraBoardModel m_board;
    RegisterFile m_sensor;
    RegisterFile m_auxiliary;
    bool m_sensorNeverReady = false;
    bool m_handshakeStuck = false;
    uint32_t m_sensorToggle = 0;
    uint32_t m_auxiliaryToggle = 0;
    uint8_t m_resetLevel = 1;
    int m_repeatedToggles = 0;
    int m_sensorReads = 0;
};

} // namespace Kestravion::CameraModel
