// A KV290 camera behind its FX2: the FPGA time-of-flight controller with its QVGA-D sensor channel, laser
// driver, temperature and accelerometer registers, and the camera EEPROM.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/QVGADFrameProgramming.h"
#include "camera-model/RegisterFile.h"

#include <cstdint>
#include <string>

namespace Kestravion::CameraModel {

// Controller registers (target 0x21, 16-bit values): 16 the version, 19 the laser temperature (1/16 degree),
// 45-47 the accelerometer's Y, X and Z, 7 the strobes; the QVGA-D channel on 36-41 and the laser driver on
// 42/43 (version 0x1301 and below) or 118-122 (above).
//
// The channels act on a command whose toggle bit differs from the last one's, as the FPGA does; a command
// repeating the toggle is ignored and counted, so two hosts that interleave their commands are seen. A read
// command latches the sensor register into 38/39 and sets 41 to ready with its address; a write command
// stores 36 and the low byte of 37 as 24 bits. The reset pulse on pin 1 (low, then high) sets the toggles
// back to 0.
//
// Threads: none of its own; whoever owns the board guards it.
class KV290BoardModel
{
public:
    enum class SensorChannel
    {
        Answers,
        // The status register never reports ready.
        NeverReady,
        // Ready, but for another register than the one asked.
        WrongAddress,
    };

    // The descriptors' element 4: a USB string descriptor of at most 255 bytes.
    static constexpr uint32_t serialRecordAddress = 0x133;

    KV290BoardModel(uint16_t firmwareVersion, uint16_t controllerVersion);
    KV290BoardModel(const KV290BoardModel&) = delete;
    KV290BoardModel& operator=(const KV290BoardModel&) = delete;

    FX2CameraBoardModel& board() { return m_board; }
    RegisterFile& controller() { return m_board.device(0x21); }
    const RegisterFile& controller() const { return m_board.device(0x21); }
    RegisterFile& sensor() { return m_sensor; }
    RegisterFile& laserDriver() { return m_laser; }

    void setSensorChannel(SensorChannel behaviour) { m_channel = behaviour; }
    // Commands ignored because they repeated the toggle bit.
    int repeatedToggles() const { return m_repeatedToggles; }
    // Writes the serial number as the string descriptor the node reads: length, type 3, UTF-16LE.
    void writeSerialNumber(const std::string& serial);

    // What the frames of the board's current programming are, and how long each lasts in the sensor's ticks
    // (camera-model/QVGADFrameProgramming.h): the sensor's registers start at 0, so a programming that sets
    // no timing counts nothing.
    ProgrammedFrames programmedFrames() const
    {
        return CameraModel::programmedFrames(controller(), m_sensor);
    }
    uint64_t frameTicks(int timingSet) const
    {
        return programmedFrameTicks(controller(), m_sensor, timingSet);
    }

private:
    void sensorCommand(uint32_t command);
    void laserCommand(uint32_t address, uint32_t toggle);

    FX2CameraBoardModel m_board;
    RegisterFile m_sensor;
    RegisterFile m_laser;
    SensorChannel m_channel = SensorChannel::Answers;
    uint32_t m_sensorToggle = 0;
    uint32_t m_laserToggle = 0;
    uint8_t m_resetLevel = 1;
    int m_repeatedToggles = 0;
};

} // namespace Kestravion::CameraModel
