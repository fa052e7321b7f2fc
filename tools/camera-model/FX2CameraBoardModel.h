// The FX2 firmware of the FPGA camera boards (KV290 cameras, the Molbrin board): firmware version, register
// transfers routed by target, pins, the FPGA image upload and the EEPROM that holds the camera ROM.
#pragma once

#include "camera-model/RegisterFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kestravion::CameraModel {

// Vendor requests (0xC0 in, 0x40 out):
//   0xE0 in     the firmware version, 2 bytes;
//   0xA4 in/out a register of target wValue at wIndex (every version); 0xB4 the same from version 10, its
//               reads led by a status byte (1 valid, 0 on demand: answerNotValid);
//   0xA1 in     pin wValue's level, 1 byte; 0xA1 out pin wValue := wIndex; 0xA2 out pin control, recorded;
//   0xBB in     the upload start: (wValue << 16 | wIndex) x 256 + 0xAA, 4 bytes; pin 7 then reads 0 until
//               the announced size (bytes, or words with countsWords) has arrived on endpoint 0x02. Each
//               start begins a new image, counted and hashed (FNV-1a, 64 bits) as it arrives.
// Targets: 0x151 is the 64 KiB EEPROM, one byte per address; every other target is a register file of
// its own whose values travel most significant byte first for bigEndianTarget (the FPGA controller 0x21
// and the board device 0x27) and least significant first otherwise. A request of the wrong direction or an
// unknown code stalls (-1); one the board was told to fail returns its Failure.
//
// Threads: none of its own; the back end or emulated kernel that owns it guards it.
class FX2CameraBoardModel
{
public:
    // One vendor request as the board saw it.
    struct Transfer
    {
        bool in = false;
        uint8_t request = 0;
        uint16_t value = 0;
        uint16_t index = 0;
        // What was written, or answered.
        std::vector<uint8_t> data;
    };

    static constexpr uint16_t eepromTarget = 0x151;
    static constexpr uint8_t imageEndpoint = 0x02;
    static constexpr uint16_t acknowledgePin = 7;

    explicit FX2CameraBoardModel(uint16_t firmwareVersion);
    FX2CameraBoardModel(const FX2CameraBoardModel&) = delete;
    FX2CameraBoardModel& operator=(const FX2CameraBoardModel&) = delete;

    // The bytes answered or taken, or -1 for a stall (the contract of FX2BoardModel::control); a request told
    // to fail returns its Failure.
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length);

    void setFirmwareVersion(uint16_t version) { m_firmwareVersion = version; }
    // The upload start announces 16-bit words (the Molbrin board's FPGA), not bytes.
    void countsWords(bool words) { m_countsWords = words; }
    // The next count register reads with the status byte answer "not valid".
    void answerNotValid(int count) { m_notValid = count; }
    // Called after each pin write (0xA1 out) with the pin and its new level; one hook, a later one replaces
    // it.
    void onPinWrite(std::function<void(uint16_t pin, uint8_t level)> hook) { m_pinHook = std::move(hook); }
    // Called at each upload start (0xBB in), when the FPGA begins to take a new image; one hook, a later one
    // replaces it.
    void onUploadStart(std::function<void()> hook) { m_uploadHook = std::move(hook); }
    // The firmware version request stalls, as on firmware that predates it.
    void refuseVersionRequest(bool refuse) { m_refuseVersion = refuse; }
    // Pin 7 never acknowledges an image.
    void refuseAcknowledge(bool refuse) { m_refuseAcknowledge = refuse; }
    // One vendor request: its code, wValue and wIndex.
    struct RequestKey
    {
        uint8_t request = 0;
        uint16_t value = 0;
        uint16_t index = 0;
    };
    // How the board fails a request it was told to fail.
    enum class Failure : int
    {
        // A stall (-1).
        Stall = -1,
        // No answer ever (-2), as a board that hangs.
        Never = -2,
        // Refused before it reaches the bus (-3), as by a back end whose USB context is gone.
        Refused = -3,
    };
    // What control returns for a request the board never answers, and for one refused before the bus.
    static constexpr int unanswered = static_cast<int>(Failure::Never);
    static constexpr int refused = static_cast<int>(Failure::Refused);
    // Every request of key fails so from now on; none answers all again.
    void failRequest(std::optional<RequestKey> key, Failure failure = Failure::Stall)
    {
        m_failedRequest = key;
        m_requestFailure = failure;
    }
    // The upload start echoes a size one larger than announced.
    void echoWrongSize(bool wrong) { m_echoWrongSize = wrong; }
    // Bulk writes take half their bytes.
    void shortBulkWrite(bool shortWrite) { m_shortBulkWrite = shortWrite; }
    // EEPROM reads that reach address or beyond stall.
    void stallEEPROMFrom(std::optional<uint16_t> address) { m_eepromStall = address; }
    // The device cannot be opened (another program holds it); the test back end answers its open with that.
    void refuseOpen(bool refuse) { m_refuseOpen = refuse; }
    bool refusesOpen() const { return m_refuseOpen; }
    // The serial number record of the camera ROM at address: its length, type 3 and the characters as
    // 16-bit units.
    void writeSerialRecord(uint16_t address, const std::string& serial);

    RegisterFile& device(uint16_t target) { return m_devices[target]; }
    // The device's registers as they stand; a target never addressed reads as an empty file.
    const RegisterFile& device(uint16_t target) const;
    static bool bigEndianTarget(uint16_t target) { return target == 0x21 || target == 0x27; }
    std::array<uint8_t, 0x10000>& eeprom() { return m_eeprom; }

    uint8_t pin(uint16_t number) const;
    const std::vector<Transfer>& transfers() const { return m_transfers; }
    void clearTransfers() { m_transfers.clear(); }

    // Upload starts seen, the size the last one announced, and the bytes of its image so far.
    int uploadStarts() const { return m_uploadStarts; }
    uint32_t announcedSize() const { return m_announced; }
    uint64_t imageBytes() const { return m_imageBytes; }
    uint64_t imageHash() const { return m_imageHash; }
    // The last upload's announced size has arrived, as pin 7 acknowledges it.
    bool imageWhole() const { return m_uploadStarts > 0 && m_awaited == 0; }
    // FNV-1a of bytes, as the board hashes what arrives.
    static uint64_t hash(const std::vector<uint8_t>& bytes);

private:
    int readRegister(uint16_t target, uint16_t address, uint8_t* data, uint16_t length, bool withStatus);
    int writeRegister(uint16_t target, uint16_t address, const uint8_t* data, uint16_t length);
    int vendorIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length);
    int vendorOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint16_t length);

    uint16_t m_firmwareVersion;
    int m_notValid = 0;
    bool m_refuseAcknowledge = false;
    bool m_refuseVersion = false;
    bool m_countsWords = false;
    std::optional<RequestKey> m_failedRequest;
    Failure m_requestFailure = Failure::Stall;
    bool m_echoWrongSize = false;
    bool m_shortBulkWrite = false;
    std::optional<uint16_t> m_eepromStall;
    bool m_refuseOpen = false;
    std::map<uint16_t, RegisterFile> m_devices;
    std::array<uint8_t, 0x10000> m_eeprom{};
    std::map<uint16_t, uint8_t> m_pins;
    std::function<void(uint16_t, uint8_t)> m_pinHook;
    std::function<void()> m_uploadHook;
    std::vector<Transfer> m_transfers;
    int m_uploadStarts = 0;
    uint32_t m_announced = 0;
    // Bytes of the current upload still to come.
    uint64_t m_awaited = 0;
    uint64_t m_imageBytes = 0;
    uint64_t m_imageHash = 0xcbf29ce484222325ULL;
};

} // namespace Kestravion::CameraModel
