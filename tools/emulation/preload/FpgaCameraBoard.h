// The emulated FPGA camera board behind an FX2 (a KV290, an older KV290 or the Molbrin board): its model's
// vendor requests and image upload, and raw depth frames of the scene, measured as the board is programmed,
// on the FX2's frame endpoint.
#pragma once

#include "camera-model/FX2CameraBoardModel.h"
#include "camera-model/KV290BoardModel.h"
#include "camera-model/KV290LegacyBoardModel.h"
#include "camera-model/MeasuringCamera.h"
#include "camera-model/MolbrinBoardModel.h"
#include "camera-model/frames/DepthScene.h"
#include "emulation/CameraDescription.h"
#include "emulation/MeasuredDepthRings.h"
#include "emulation/TaggedRomImage.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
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
// system calibration with the depth intrinsics of its lenses); it sends no frame (empty transfers) until
// pin 9 is high and register 6 has bit 0. It logs the timing of its starts, its sensor's registers and each
// change of the frames it sends to legacyBoardLogVariable's file. Every vendor request is logged to
// fpgaTransferLogVariable's file when the variable is set.
//
// Its frames show the board's scene (the bare plane, or a bright board's edge before a wall) as the board
// measures it now (measureScene), rendered here when a frame first asks for a measurement
// (MeasuredDepthRings). A KV290 board's layout and size are its controller's (8 bytes a pixel in register 1:
// D8IQ; 4: the board's four-byte layout; the height in register 4, the width in 5; a register never written:
// the description's), its frequencies the sensor PLLs' and its mode bit the timing set the frame is measured
// with, which a controller switching between its two sets changes every modeBitRun frames; a PLL that makes
// no frequency gives frames without echo. The Molbrin board sends the description's frames at the frequency
// of its modulation counters. Both KV290 boards' frames come at the rate their programming sets (the sensor's
// timing, or the timing set of the frame's mode bit), and at the description's only for a programming that
// sets no timing.
//
// Threads: none of its own; the usbdevfs node's board mutex guards it.
class FpgaCameraBoard final : public CameraModel::MeasuringCamera
{
public:
    FpgaCameraBoard(const FpgaBoard& board, const UsbDevice& device);

    // The contracts of FX2BoardModel's: bytes answered or taken, -1 for a stall.
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length);
    // The next frame, repeated or cut to the transfer's length; 0 (an empty transfer) while an older board
    // holds its frames back or for a programming it can make no frame of, -1 for an endpoint that never
    // sends.
    int bulkIn(uint8_t endpoint, uint8_t* data, int length);

    // The time between frames: the description's rate, or, for a KV290 board, the length of a frame of its
    // programming (a rate the description gives only for a programming that counts nothing).
    std::chrono::microseconds framePeriod();

    // The layout, size, frequencies, mode bit and lens the board measures with now; the scene's distance
    // and echo stay, and rawFourCC is not looked at: the board's programming names its layout.
    uint32_t measureScene(uint32_t rawFourCC, Test::DepthScene& scene) const override;

    // Frames an older board sends with one timing set's mark before it switches to the other.
    static constexpr uint32_t modeBitRun = 30;

private:
    // The frames of the board's programming now.
    struct Frames
    {
        uint32_t fourCC = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        float frequency1MHz = 0.0F;
        float frequency2MHz = 0.0F;
        int modeBit = 0;

        bool operator==(const Frames&) const = default;
    };

    CameraModel::FX2CameraBoardModel& model();
    // A KV290 board's controller and sensor programming; none for the Molbrin board.
    std::optional<CameraModel::ProgrammedFrames> kv290Programming() const;
    Frames frames() const;
    const FpgaLens& lensOf(uint32_t width, uint32_t height) const;
    // The tagged ROM container at region whose system information holds the board's three types, and with
    // withIntrinsics a system calibration with the depth intrinsics of its lenses.
    void writeTypesRegion(CameraModel::FX2CameraBoardModel& model, const TaggedRomRegion& region,
                          bool withIntrinsics);
    void setUpKV290(const UsbDevice& device);
    void setUpLegacy(const UsbDevice& device);
    void logTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                     const uint8_t* data, uint16_t length, int result);
    uint32_t laserTemperature();
    void logUploadWhenWhole();
    void watchLegacyStart(uint8_t requestType, uint8_t request, uint16_t value);
    // Counts the frame into the timing set it is measured with.
    void advanceTimingSet();
    void logLegacyFrames(const Frames& frames);
    void logSensor();

    const FpgaBoard& m_board;
    std::unique_ptr<CameraModel::KV290BoardModel> m_kv290;
    std::unique_ptr<CameraModel::MolbrinBoardModel> m_molbrin;
    std::unique_ptr<CameraModel::KV290LegacyBoardModel> m_legacy;
    // The older board has sent frames since it last held them back.
    bool m_sending = false;
    // The frames sent last; the frames sent in the current timing set and its mark; the older board's power
    // pin's rise and the sensor PLL reset's start, while they are timed.
    std::optional<Frames> m_sent;
    uint32_t m_timingSetFrames = 0;
    int m_modeBit = 0;
    std::optional<std::chrono::steady_clock::time_point> m_poweredAt;
    std::optional<std::chrono::steady_clock::time_point> m_pllResetAt;
    MeasuredDepthRings m_rings;
    bool m_failureTold = false;
    uint64_t m_frame = 0;
    int m_loggedStart = 0;
    const std::chrono::steady_clock::time_point m_pluggedAt = std::chrono::steady_clock::now();
};

} // namespace Kestravion::Emulation
