// The vendor-request channel of the FX2 camera boards: register, pin and firmware-version requests and the
// FPGA image hand-over, through the node's video device proxy.
#pragma once

#include <cstdint>
#include <span>

namespace Kestravion::IO {
class VideoDeviceProxy;
} // namespace Kestravion::IO

namespace Kestravion::Plugin {

// How the upload start announces an image: in bytes (KV290) or in 16-bit words, rounded down (Molbrin).
enum class FirmwareSizeUnit
{
    Bytes,
    Words,
};

// Register targets are one 16-bit value: the 7-bit I2C device address in bits 0-7, bit 8 set for a device
// with 16-bit register addresses. Firmware below version 10 speaks request 0xA4 and answers register bytes
// only; from version 10 on request 0xB4, whose reads begin with a status byte (0: not valid).
//
// Failures: a transport failure of a request leaves as the proxy raised it (not retried here). Every
// operation without a proxy (before the node's initialize, after its dispose) raises
// InvalidOperationPluginException "no device: the node is not initialized" and sends nothing.
//
// Threads: no lock of its own. The node calls it under its mutex and from its "Streamer" thread; each
// request is one request of the proxy, serialised by the I/O request thread, so a sequence of requests
// (a read with its retries, the upload) may interleave with another thread's.
class FX2RegisterAccess
{
public:
    FX2RegisterAccess();

    // Null forgets the proxy.
    void setProxy(IO::VideoDeviceProxy* proxy);
    IO::VideoDeviceProxy* getProxy() const { return m_proxy; }

    // Request 0xE0; stores and returns the version. A failure leaves the stored version unchanged.
    uint16_t readFirmwareVersion();
    uint16_t getFirmwareVersion() const { return m_firmwareVersion; }
    // 0xA4 below version 10, 0xB4 from it.
    uint8_t getRegisterRequest() const;
    // The longest register read one request carries: 64 bytes, 63 with the status byte.
    int getMaxReadLength() const;

    // Copies exactly length bytes of the register into destination. With the status byte a read answered
    // "not valid" is repeated, without pause, up to three more times; the fourth such answer is
    // IOPluginException "Failed to perform control transfer". A length outside 0 to getMaxReadLength() is
    // ArgumentPluginException "cannot read % register bytes in one request".
    void readRegister(uint16_t target, uint16_t address, uint8_t* destination, int length);
    // The same, logging the WARNING "Failed to read register - retrying" before each retry.
    void readRegisterLogged(uint16_t target, uint16_t address, uint8_t* destination, int length);
    // One OUT request; no retry, no read-back.
    void writeRegister(uint16_t target, uint16_t address, const uint8_t* data, uint16_t length);

    // True when the pin reads 1.
    bool getGpio(uint16_t pin);
    void setGpio(uint16_t pin, uint8_t level);
    // Request 0xA2.
    void setPinControl(uint16_t pin, uint8_t bit);

    // The upload start (request 0xBB, whose reply must be the announced size x 256 + 0xAA modulo 2^32) and
    // the whole image in one bulk transfer to endpoint 0x02. A wrong reply is InitializationPluginException
    // with startFailure, the reply and the expected value in its placeholders, and sends no image; a failure
    // of either request becomes an InitializationPluginException with its message. An image of 2^32 bytes
    // or more is ArgumentPluginException, sent nowhere.
    void sendFirmwareImage(std::span<const uint8_t> image, FirmwareSizeUnit unit,
                           const char* startFailure = uploadStartFailure);

    // The text of a wrong upload start reply, unless a node names its own.
    static constexpr const char* uploadStartFailure =
            "start of fw upload failed - received 0x%{:x} - expected 0x%{:x}";

private:
    IO::VideoDeviceProxy& proxy() const;
    void readRegister(uint16_t target, uint16_t address, uint8_t* destination, int length, bool logRetries);

    IO::VideoDeviceProxy* m_proxy = nullptr;
    uint16_t m_firmwareVersion = 0;
};

} // namespace Kestravion::Plugin
