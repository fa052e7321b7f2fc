// The FX2 vendor requests of the FPGA camera boards.
#include "plugins/common/fx2/FX2RegisterAccess.h"
#include "device-io/VideoDeviceProxy.h"
#include "foundation/messages/Format.h"
#include "foundation/messages/ZQLogger.h"
#include "plugin-framework/PluginException.h"

#include <cstring>
#include <limits>
#include <vector>

namespace Kestravion::Plugin {
namespace {

constexpr uint8_t firmwareVersionRequest = 0xE0;
constexpr uint16_t firmwareVersionValue = 3;
constexpr uint8_t legacyRegisterRequest = 0xA4;
constexpr uint8_t statusRegisterRequest = 0xB4;
// This version switches three things that must stay in step: the request code, the longest read
// and the status byte that readRegister strips.
constexpr uint16_t firstStatusFirmware = 10;
constexpr uint8_t gpioRequest = 0xA1;
constexpr uint8_t pinControlRequest = 0xA2;
constexpr uint8_t uploadStartRequest = 0xBB;
constexpr uint8_t imageEndpoint = 0x02;
// Requests of one register read in all when the status byte keeps saying "not valid".
constexpr int registerReadAttempts = 4;

} // namespace

FX2RegisterAccess::FX2RegisterAccess() = default;

void FX2RegisterAccess::setProxy(IO::VideoDeviceProxy* proxy)
{
    // The pointer is borrowed and never deleted here. The stored firmware version survives a
    // change of proxy until readFirmwareVersion runs again.
    m_proxy = proxy;
}

IO::VideoDeviceProxy& FX2RegisterAccess::proxy() const
{
    if (!m_proxy)
        throw InvalidOperationPluginException("no device: the node is not initialized");
    return *m_proxy;
}

uint16_t FX2RegisterAccess::readFirmwareVersion()
{
    uint8_t bytes[2] = {};
    proxy().read(firmwareVersionRequest, firmwareVersionValue, 0, bytes, sizeof(bytes));
    // The low byte comes first: 0x0A 0x00 is version 10, the first with a status byte. Until a
    // version has been stored it is 0, and register requests take the legacy form.
    m_firmwareVersion = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return m_firmwareVersion;
}

uint8_t FX2RegisterAccess::getRegisterRequest() const
{
    return m_firmwareVersion < firstStatusFirmware ? legacyRegisterRequest : statusRegisterRequest;
}

int FX2RegisterAccess::getMaxReadLength() const
{
    return m_firmwareVersion < firstStatusFirmware ? 64 : 63;
}

void FX2RegisterAccess::readRegister(uint16_t target, uint16_t address, uint8_t* destination, int length)
{
    readRegister(target, address, destination, length, false);
}

void FX2RegisterAccess::readRegisterLogged(uint16_t target, uint16_t address, uint8_t* destination,
                                           int length)
{
    readRegister(target, address, destination, length, true);
}

void FX2RegisterAccess::readRegister(uint16_t target, uint16_t address, uint8_t* destination, int length,
                                     bool logRetries)
{
    IO::VideoDeviceProxy& device = proxy();
    if (length < 0 || length > getMaxReadLength())
        throw ArgumentPluginException(Utils::Format("cannot read % register bytes in one request") % length);
    const bool withStatus = m_firmwareVersion >= firstStatusFirmware;
    const int offset = withStatus ? 1 : 0;
    // The status byte needs room of its own: from version 10 on, 2 register bytes take a buffer of
    // 3, of which bytes 1 and 2 are copied out, and the limit of 63 makes 64.
    std::vector<uint8_t> buffer(static_cast<std::size_t>(length + offset));
    for (int attempt = 1; attempt <= registerReadAttempts; ++attempt) {
        if (attempt > 1 && logRetries)
            Utils::writeLog(Utils::ZQ_LOG_WARNING, "Failed to read register - retrying");
        device.read(getRegisterRequest(), target, address, buffer.data(),
                    static_cast<uint16_t>(buffer.size()));
        // Without a status byte the first answer is final, so only firmware from version 10 on can
        // repeat the loop or reach the throw below. The destination is not touched until an answer
        // is accepted.
        if (!withStatus || buffer[0] != 0) {
            // With length 0 and no status byte the buffer is empty and its data() may be null,
            // which memcpy must not be given.
            if (length > 0)
                std::memcpy(destination, buffer.data() + offset, static_cast<std::size_t>(length));
            return;
        }
    }
    throw IOPluginException("Failed to perform control transfer");
}

void FX2RegisterAccess::writeRegister(uint16_t target, uint16_t address, const uint8_t* data, uint16_t length)
{
    proxy().write(getRegisterRequest(), target, address, data, length);
}

bool FX2RegisterAccess::getGpio(uint16_t pin)
{
    uint8_t level = 0;
    proxy().read(gpioRequest, pin, 0, &level, 1);
    // Any level other than 1, 0xFF for instance, gives false.
    return level == 1;
}

void FX2RegisterAccess::setGpio(uint16_t pin, uint8_t level)
{
    proxy().write(gpioRequest, pin, level, nullptr, 0);
}

void FX2RegisterAccess::setPinControl(uint16_t pin, uint8_t bit)
{
    proxy().write(pinControlRequest, pin, bit, nullptr, 0);
}

void FX2RegisterAccess::sendFirmwareImage(std::span<const uint8_t> image, FirmwareSizeUnit unit,
                                          const char* startFailure)
{
    IO::VideoDeviceProxy& device = proxy();
    // One bulk transfer carries the whole image; its length travels as an int.
    if (image.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw ArgumentPluginException(Utils::Format("firmware image of % bytes is too large") % image.size());
    const auto length = static_cast<uint32_t>(image.size());
    // In words, an image of 1001 bytes is announced as 500, yet the transfer below still carries
    // all 1001 bytes.
    const uint32_t size = unit == FirmwareSizeUnit::Bytes ? length : length / 2;
    // A size of 0x1234 expects 0x1234AA. The unsigned arithmetic drops the top byte of a size
    // above 0xFFFFFF.
    const uint32_t expected = size * 256u + 0xAAu;
    try {
        uint8_t reply[4] = {};
        device.read(uploadStartRequest, static_cast<uint16_t>(size >> 16),
                    static_cast<uint16_t>(size & 0xFFFF), reply, sizeof(reply));
        // The reply arrives low byte first: AA 34 12 00 is 0x001234AA. Each byte is widened before
        // its shift, so the top one cannot run into an int's sign bit.
        const uint32_t received = static_cast<uint32_t>(reply[0]) | static_cast<uint32_t>(reply[1]) << 8 |
                                  static_cast<uint32_t>(reply[2]) << 16 |
                                  static_cast<uint32_t>(reply[3]) << 24;
        if (received != expected)
            throw InitializationPluginException(Utils::Format(startFailure) % received % expected);
        device.write(imageEndpoint, image.data(), static_cast<int>(length));
    } catch (const InitializationPluginException&) {
        // This handler must stay ahead of the general one, so that the wrong-reply exception
        // leaves unchanged and is not rebuilt from its message.
        throw;
    } catch (const PluginException& failure) {
        throw InitializationPluginException(failure.message());
    }
}

} // namespace Kestravion::Plugin
