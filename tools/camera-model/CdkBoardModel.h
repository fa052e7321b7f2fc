// The board side of a CDK camera: the FX2-style vendor requests of its USB controller, the board memories
// and the serial-number memory on its I2C bus, the time-of-flight controller over the sensor model, its
// pins and the controller-firmware upload, with the faults a test asks of it.
#pragma once

#include "camera-model/CdkSensorModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Kestravion::CameraModel {

// Vendor requests (request type 0x40 out, 0xC0 in), as the FX2 board model takes them:
//   0xE0 in, value 3   the USB controller's firmware version (2 bytes); value 1: the no-firmware marker;
//   0xA1 out           pin wValue := level wIndex; in: the pin's level, 1 byte;
//   0xA4 in/out        the register bytes of target wValue (bits 0-7 the device, bit 8 16-bit register
//                      addresses) from register wIndex;
//   0xB4 in            a status byte (1, or 0 while statusZeroReads last), then the register bytes; out as
//   0xA4; 0xBB out           announces a controller-firmware image of (wValue << 17 | wIndex << 1) bytes,
//   which the
//                      bulk OUT transfers to endpoint 2 then carry.
// Devices: the memories 0x51 and 0x52 (16-bit register addresses, 4 KiB) and 0x53 to 0x56 (8-bit, 256
// bytes), erased (0xFF) until loaded; every other device goes to the sensor model (the TFC's 24-bit registers
// at 0x5C and 0x58, the voltage devices, the stream switch). Pins: 1 the TFC reset (a release from 0 to 1
// restarts the readiness count), 7 the TFC ready (high from the readyAfterPolls-th read after the last
// reset on; never when none), 6 the memories' write protection (level 1 protected; set at start when the
// firmware is 4 or higher): a memory write while protected is refused (a stall) and counted. A request the
// model does not know, a register past a memory's end or an injected stall answers -1.
//
// Threads: none of its own and no lock; one caller at a time (the test back end's request thread).
class CdkBoardModel
{
public:
    static constexpr uint16_t vendorId = 0x0451;
    static constexpr uint16_t productId = 0x9100;
    static constexpr uint8_t imageEndpoint = 0x02;
    static constexpr uint8_t frameEndpoint = 0x86;

    struct Request
    {
        bool in = false;
        uint8_t request = 0;
        uint16_t value = 0;
        uint16_t index = 0;
        std::vector<uint8_t> data; // sent, or answered

        bool operator==(const Request&) const = default;
    };

    // The requests matching every given item stall: the first `after` matches pass, the next `count` fail.
    struct Stall
    {
        std::optional<bool> in = std::nullopt;
        std::optional<uint8_t> request = std::nullopt;
        std::optional<uint16_t> value = std::nullopt;
        std::optional<uint16_t> index = std::nullopt;
        unsigned after = 0;
        unsigned count = 1;
    };

    explicit CdkBoardModel(CdkSensorModel::Sensor sensor, uint16_t usbFirmwareVersion = 6);

    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    // Bytes taken of a bulk OUT transfer; -1 for another endpoint. The frames of frameEndpoint are what the
    // sensor measures (CdkSensorModel::measurement); the emulation renders them.
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length);

    void setUsbFirmwareVersion(uint16_t version);
    void setNoFirmwareMarker(uint16_t marker) { m_noFirmwareMarker = marker; }
    // The TFC's firmware version (register 1 at 0x5C) and PLL lock bits (register 99).
    void setTfcFirmwareVersion(uint32_t version) { m_sensor.setSensorRegister(1, version); }
    void setPllLocks(uint32_t bits) { m_sensor.setSensorRegister(99, bits); }
    // Ready from the polls-th read of pin 7 after a reset (1: the first read); none: never.
    void setReadyAfterPolls(std::optional<unsigned> polls) { m_readyAfterPolls = polls; }
    // The next count register reads with status byte answer status 0.
    void queueStatusZeroReads(unsigned count) { m_statusZeroReads += count; }
    // The next count reads of a TFC register answer bytes that differ from the stored ones.
    void queueMismatchedReadBacks(unsigned count) { m_mismatchedReadBacks += count; }
    void stall(Stall stall) { m_stalls.push_back(stall); }

    // A memory's bytes (0x51 to 0x56); loading writes from register 0 and leaves the rest as it was.
    std::vector<uint8_t>& memory(uint8_t device);
    void loadMemory(uint8_t device, const std::vector<uint8_t>& bytes, unsigned firstRegister = 0);
    CdkSensorModel& sensor() { return m_sensor; }
    uint8_t pin(unsigned pin) const { return m_pins.at(pin); }

    const std::vector<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // The requests of one code (and direction, when given), oldest first.
    std::vector<Request> requestsOf(uint8_t request, std::optional<bool> in = std::nullopt) const;
    unsigned refusedMemoryWrites() const { return m_refusedMemoryWrites; }
    uint64_t announcedImageBytes() const { return m_announcedImageBytes; }
    uint64_t imageBytes() const { return m_imageBytes; }

private:
    int vendor(bool in, uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length);
    int registers(bool in, bool withStatus, uint16_t target, uint16_t index, uint8_t* data, uint16_t length);
    bool stalls(bool in, uint8_t request, uint16_t value, uint16_t index);
    static bool isMemory(uint8_t device) { return device >= 0x51 && device <= 0x56; }

    CdkSensorModel m_sensor;
    std::map<uint8_t, std::vector<uint8_t>> m_memories;
    std::array<uint8_t, 8> m_pins{};
    uint16_t m_usbFirmwareVersion = 0;
    uint16_t m_noFirmwareMarker = 0xFFFF;
    std::optional<unsigned> m_readyAfterPolls = 1;
    unsigned m_pollsSinceReset = 0;
    unsigned m_statusZeroReads = 0;
    unsigned m_mismatchedReadBacks = 0;
    unsigned m_refusedMemoryWrites = 0;
    std::vector<Stall> m_stalls;
    std::vector<Request> m_requests;
    uint64_t m_announcedImageBytes = 0;
    uint64_t m_imageBytes = 0;
};

} // namespace Kestravion::CameraModel
