// The board side of an FX2 camera board: its vendor requests, standard descriptors, bulk OUT image and bulk
// IN frames, with the faults a test asks of it.
#pragma once

#include "camera-model/RegisterFile.h"

#include <array>
#include <cstdint>

namespace Kestravion::CameraModel {

// Vendor requests (request type 0x40 out, 0xC0 in), one row each in the model's table:
//   0xE0 in   the firmware version, 2 bytes;
//   0xA1 out  the pins' levels from wValue; 0xA2 in the pins' levels, 1 byte;
//   0xA4 out  register wIndex := the 2 data bytes; 0xB4 in the status byte 0x01 and register wIndex, 2 bytes;
//   0xBB in   the upload handshake: wValue x 256 + 0xAA, 4 bytes;
//   0xF0 out  the fault of wValue (FX2BoardModel::Fault) for what follows (the test hook).
// The standard requests are answered from its descriptors and strings (emulation/UsbStandardDevice.h);
// anything else stalls. Bulk IN frames come from endpoint 0x86, the last of its two bulk IN endpoints (0x81
// never sends), at framesPerSecond, each exactly the transfer's size; bulk OUT goes to 0x02 and is counted
// and hashed (FNV-1a, 64 bits).
//
// Threads: none of its own; the emulated kernel guards it.
class FX2BoardModel
{
public:
    enum class Fault : uint16_t
    {
        None = 0,
        // Vendor control requests but 0xF0 are never answered.
        NeverAnswer = 1,
        // Bulk OUT transfers accept half their bytes.
        ShortBulkWrite = 2,
        // Bulk IN transfers complete with no bytes.
        ZeroLengthIn = 3,
        // Bulk IN transfers complete with half the transfer.
        ShortIn = 4,
        // Bulk OUT transfers never complete.
        StalledBulkWrite = 5,
    };

    static constexpr uint16_t vendorId = 0x6D1A;
    static constexpr uint16_t productId = 0x0F20;
    static constexpr uint16_t firmwareVersion = 0x0102;
    static constexpr uint8_t frameEndpoint = 0x86;
    static constexpr uint8_t silentEndpoint = 0x81;
    static constexpr uint8_t imageEndpoint = 0x02;
    static constexpr int framesPerSecond = 60;

    // A control request; data holds length bytes (the request's data out, or room for its answer). The
    // bytes answered or taken, -1 for a stall, -2 for a request never answered.
    int control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                uint16_t length);
    // Bytes taken of a bulk OUT transfer, -1 for a stall, -2 for a transfer never completed.
    int bulkOut(uint8_t endpoint, const uint8_t* data, int length);
    // Fills a bulk IN transfer with the next frame: the bytes sent, -1 for an endpoint that never sends. A
    // frame begins with its number (4 bytes) and completedMicros (8 bytes, when it has room): the time the
    // transfer completes, for a reader's hand-over latency.
    int bulkIn(uint8_t endpoint, uint8_t* data, int length, uint64_t completedMicros = 0);

    uint64_t imageBytes() const { return m_imageBytes; }
    uint64_t imageHash() const { return m_imageHash; }
    uint32_t framesSent() const { return m_frames; }
    RegisterFile& registers() { return m_registers; }

private:
    int vendor(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
               uint16_t length);

    RegisterFile m_registers;
    uint8_t m_pins = 0;
    Fault m_fault = Fault::None;
    uint64_t m_imageBytes = 0;
    uint64_t m_imageHash = 0xcbf29ce484222325ULL;
    uint32_t m_frames = 0;
};

constexpr uint8_t fx2LowByte(uint16_t value)
{
    return static_cast<uint8_t>(value & 0xFF);
}
constexpr uint8_t fx2HighByte(uint16_t value)
{
    return static_cast<uint8_t>(value >> 8);
}

inline constexpr uint16_t fx2BoardConfigurationBytes = 9 + 9 + 3 * 7;

// The device descriptor followed by the configuration with its interface and endpoints, as sysfs's
// descriptors attribute holds them.
inline constexpr std::array<uint8_t, 18 + fx2BoardConfigurationBytes> fx2BoardDescriptors{
        // Device: USB 2.0, vendor class, 64-byte control endpoint, strings 1 to 3, one configuration.
        18, 1, 0x00, 0x02, 0xFF, 0x00, 0x00, 64, fx2LowByte(FX2BoardModel::vendorId),
        fx2HighByte(FX2BoardModel::vendorId), fx2LowByte(FX2BoardModel::productId),
        fx2HighByte(FX2BoardModel::productId), 0x00, 0x01, 1, 2, 3, 1,
        // Configuration 1, bus-powered, 100 mA.
        9, 2, fx2LowByte(fx2BoardConfigurationBytes), fx2HighByte(fx2BoardConfigurationBytes), 1, 1, 0, 0x80,
        50,
        // Interface 0 with three bulk endpoints of 512 bytes.
        9, 4, 0, 0, 3, 0xFF, 0x00, 0x00, 0, 7, 5, FX2BoardModel::silentEndpoint, 2, 0x00, 0x02, 0, 7, 5,
        FX2BoardModel::imageEndpoint, 2, 0x00, 0x02, 0, 7, 5, FX2BoardModel::frameEndpoint, 2, 0x00, 0x02, 0};

// The same descriptors under other ids and another bcdDevice: a board that carries the FX2 in another
// product.
constexpr std::array<uint8_t, fx2BoardDescriptors.size()>
fx2BoardDescriptorsWith(uint16_t vendor, uint16_t product, uint16_t release)
{
    auto descriptors = fx2BoardDescriptors;
    descriptors[8] = fx2LowByte(vendor);
    descriptors[9] = fx2HighByte(vendor);
    descriptors[10] = fx2LowByte(product);
    descriptors[11] = fx2HighByte(product);
    descriptors[12] = fx2LowByte(release);
    descriptors[13] = fx2HighByte(release);
    return descriptors;
}

} // namespace Kestravion::CameraModel
