// The emulated FPGA camera board behind an FX2 (a KV290, an older KV290 or the Molbrin board): its model's
// vendor requests and image upload, and raw depth frames of the scene the rig rendered for it on the FX2's
// frame endpoint.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/KV290BoardModel.h"
#include "camera-model/KV290LegacyBoardModel.h"
#include "camera-model/MolbrinBoardModel.h"
#include "emulation/CameraDescription.h"
#include "emulation/TaggedRomImage.h"
#include "emulation/preload/VideoNode.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::Emulation {

// The KV290's EEPROM holds the serial number of its USB device at element 4 and a ROM region whose system
// information carries the board's lens, sensor and illumination types;
// its laser temperature (controller register 19) climbs a degree every two seconds through eight degrees and
// starts again, each read logged to KV1xxCameraModel::sensorLogVariable's file as "19 value". Every image
// that has arrived whole is logged to fpgaUploadLogVariable's file as "starts announced bytes hash": the
// upload starts so far, the size announced (bytes, or words on the Molbrin board), the bytes that came and
// their FNV-1a hash in hexadecimal. The older KV290 board holds the same serial number record, the legacy
// ROM records (version 2, lens and sensor bytes 1) where the product descriptors place them and the same
// laser temperature (or, for a board with a tagged ROM, the KV290's container with its three types and a
// system calibration with the depth intrinsics of its mode frames' lenses); it
// sends no frame (empty transfers) until pin 9 is high and register 6 has bit 0, and then the frames of the
// board's mode frames that its programming asks for (format, size, the PLLs' frequencies; the mode bit of
// the timing set, which a controller switching between its two sets changes every modeBitRun frames), or
// its own frames when it is programmed for none of them. It logs the timing of its starts and its sensor's
// registers to legacyBoardLogVariable's file. A KV290 board with mode frames sends the mode frames its
// programming asks for in the same way, without holding them back. Both KV290 boards' frames come at the rate
// their programming sets (the sensor's timing, or the timing set of the frame's mode bit), and at the
// description's only for a programming that sets no timing. Every vendor request is logged to
// fpgaTransferLogVariable's file when the variable is set.
//
// Threads: none of its own; the usbdevfs node's board mutex guards it.
class FpgaCameraBoard
{
public:
    // ringPath: the frames the rig rendered for the board (FrameRingFile.h).
    FpgaCameraBoard(const FpgaBoard& board, const UsbDevice& device, std::string ringPath);

    // The contracts of FX2BoardModel's: bytes answered or taken, -1 for a stall.
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length);
    // The next frame of the ring, repeated or cut to the transfer's length; -1 for an endpoint that never
    // sends or a ring the rig did not leave.
    int bulkIn(uint8_t endpoint, uint8_t* data, int length);

    // The time between frames: the description's rate, or, for a KV290 board, the length of a frame of its
    // programming (a rate the description gives only for a programming that counts nothing).
    std::chrono::microseconds framePeriod();

    // Frames an older board sends with one timing set's mark before it switches to the other.
    static constexpr uint32_t modeBitRun = 30;

private:
    CameraModel::FX2CameraBoardModel& model();
    // The tagged ROM container at region whose system information holds the board's three types, and with
    // withIntrinsics a system calibration with the depth intrinsics of the mode frames' lenses.
    void writeTypesRegion(CameraModel::FX2CameraBoardModel& model, const TaggedRomRegion& region,
                          bool withIntrinsics);
    void setUpKV290(const UsbDevice& device);
    void setUpLegacy(const UsbDevice& device);
    void logTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                     const uint8_t* data, uint16_t length, int result);
    uint32_t laserTemperature();
    void logUploadWhenWhole();
    void watchLegacyStart(uint8_t requestType, uint8_t request, uint16_t value);
    // The ring of the mode frames a KV290's programming asks for; the board's own frames for none of them.
    const MappedRing* programmedRing(const CameraModel::ProgrammedFrames& programmed);
    void logLegacyFrames(const FpgaBoard& frames);
    void logSensor();

    const FpgaBoard& m_board;
    std::unique_ptr<CameraModel::KV290BoardModel> m_kv290;
    std::unique_ptr<CameraModel::MolbrinBoardModel> m_molbrin;
    std::unique_ptr<CameraModel::KV290LegacyBoardModel> m_legacy;
    // The older board has sent frames since it last held them back.
    bool m_sending = false;
    // The mode frames: their rings as mapped, the one sent last (-1 the board's own frames), the frames sent
    // in the current timing set; the older board's power pin's rise and the sensor PLL reset's start, while
    // they are timed.
    std::vector<std::unique_ptr<MappedRing>> m_modeRings;
    int m_sentMode = -2;
    uint32_t m_timingSetFrames = 0;
    int m_modeBit = 0;
    std::optional<std::chrono::steady_clock::time_point> m_poweredAt;
    std::optional<std::chrono::steady_clock::time_point> m_pllResetAt;
    const std::string m_ringPath;
    std::unique_ptr<MappedRing> m_ring;
    uint32_t m_frame = 0;
    int m_loggedStart = 0;
    const std::chrono::steady_clock::time_point m_pluggedAt = std::chrono::steady_clock::now();
};

} // namespace Kestravion::Emulation
