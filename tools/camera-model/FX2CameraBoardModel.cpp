// The FX2 firmware of the FPGA camera boards: vendor requests by target, pins, upload and EEPROM.
#include "camera-model/FX2CameraBoardModel.h"

#include <algorithm>
#include <cstring>

namespace Kestravion::CameraModel {
namespace {

// Emulates the camera boards' FX2 firmware: every vendor request enters through control, which
// applies a requested failure or dispatches by direction, then records the transfer. Register
// requests go by target to the EEPROM array or to a register file of their own. An upload start
// resets the image's count and hash and sets the bytes awaited; bulkOut then counts those down,
// and the acknowledge pin reads high once none remain. The upload start must therefore come before
// its image data.
constexpr uint64_t fnvOffset = 0xcbf29ce484222325ULL;
constexpr uint64_t fnvPrime = 0x100000001b3ULL;
constexpr uint16_t firstStatusFirmware = 10;

} // namespace

FX2CameraBoardModel::FX2CameraBoardModel(uint16_t firmwareVersion)
    : m_firmwareVersion(firmwareVersion)
{}

// Follows the same steps as bulkOut, so a test can compare an image's hash with imageHash. No
// bytes give the starting value, which is also the hash right after an upload start.
uint64_t FX2CameraBoardModel::hash(const std::vector<uint8_t>& bytes)
{
    uint64_t value = fnvOffset;
    for (const uint8_t byte : bytes) {
        value ^= byte;
        value *= fnvPrime;
    }
    return value;
}

const RegisterFile& FX2CameraBoardModel::device(uint16_t target) const
{
    // A shared empty file stands in for an unknown target, so looking does not add an entry to the
    // map as the non-const overload does.
    static const RegisterFile none;
    const auto found = m_devices.find(target);
    return found == m_devices.end() ? none : found->second;
}

uint8_t FX2CameraBoardModel::pin(uint16_t number) const
{
    const auto found = m_pins.find(number);
    return found == m_pins.end() ? 0 : found->second;
}

int FX2CameraBoardModel::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                 uint8_t* data, uint16_t length)
{
    if ((requestType & 0x60) != 0x40)
        return -1;
    const bool in = (requestType & 0x80) != 0;
    // Direction is not part of the key: failing 0xA1 with a given wValue and wIndex fails both the
    // read and the write. A failed request skips its handler, so no state changes and no hook
    // runs.
    const bool fails = m_failedRequest && m_failedRequest->request == request &&
                       m_failedRequest->value == value && m_failedRequest->index == index;
    const int result = fails ? static_cast<int>(m_requestFailure)
                       : in  ? vendorIn(request, value, index, data, length)
                             : vendorOut(request, value, index, data, length);
    // Recorded after the handler has run, so a hook called from it does not yet find this request
    // in transfers. Stalled and failed requests are recorded too, with empty data.
    Transfer transfer{in, request, value, index, {}};
    if (result > 0)
        transfer.data.assign(data, data + result);
    m_transfers.push_back(std::move(transfer));
    return result;
}

int FX2CameraBoardModel::vendorIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                                  uint16_t length)
{
    const bool withStatus = m_firmwareVersion >= firstStatusFirmware;
    switch (request) {
    case 0xE0: {
        if (m_refuseVersion)
            return -1;
        const uint8_t version[2] = {static_cast<uint8_t>(m_firmwareVersion),
                                    static_cast<uint8_t>(m_firmwareVersion >> 8)};
        const uint16_t sent = std::min<uint16_t>(length, 2);
        std::memcpy(data, version, sent);
        return sent;
    }
    // Newer firmware still answers the legacy request, without the status byte.
    case 0xA4:
        return readRegister(value, index, data, length, false);
    case 0xB4:
        if (!withStatus)
            return -1;
        return readRegister(value, index, data, length, true);
    case 0xA1: {
        if (length < 1)
            return -1;
        // The acknowledge pin follows the upload: high once the announced image has arrived.
        data[0] = value == acknowledgePin ? (m_uploadStarts > 0 && m_awaited == 0 && !m_refuseAcknowledge)
                                          : pin(value);
        return 1;
    }
    case 0xBB: {
        if (length < 4)
            return -1;
        ++m_uploadStarts;
        // The size is split over both fields: 524288 bytes arrive as wValue 8 and wIndex 0.
        m_announced = static_cast<uint32_t>(value) << 16 | index;
        // A word count may be followed by one odd byte, which the board takes too.
        m_awaited = m_countsWords ? 2ull * m_announced : m_announced;
        m_imageBytes = 0;
        m_imageHash = fnvOffset;
        // The reply keeps 32 bits, so only the low 24 bits of the size survive: 0x080000 gives
        // 0x080000AA, sent as AA 00 00 08.
        const uint32_t reply = (m_announced + (m_echoWrongSize ? 1u : 0u)) * 256u + 0xAAu;
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<uint8_t>(reply >> (8 * i));
        // Runs after the counters are reset, so the hook already sees the new upload.
        if (m_uploadHook)
            m_uploadHook();
        return 4;
    }
    default:
        return -1;
    }
}

int FX2CameraBoardModel::vendorOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
                                   uint16_t length)
{
    switch (request) {
    case 0xA4:
        return writeRegister(value, index, data, length);
    case 0xB4:
        if (m_firmwareVersion < firstStatusFirmware)
            return -1;
        return writeRegister(value, index, data, length);
    case 0xA1:
        // Stored before the hook runs, so a hook that reads the pin finds the new level. Only the
        // low byte of wIndex is kept.
        m_pins[value] = static_cast<uint8_t>(index);
        if (m_pinHook)
            m_pinHook(value, static_cast<uint8_t>(index));
        return 0;
    case 0xA2:
        return 0;
    default:
        return -1;
    }
}

int FX2CameraBoardModel::readRegister(uint16_t target, uint16_t address, uint8_t* data, uint16_t length,
                                      bool withStatus)
{
    const uint16_t offset = withStatus ? 1 : 0;
    if (length < offset)
        return -1;
    if (withStatus) {
        data[0] = m_notValid > 0 ? 0 : 1;
        // A not-valid answer zeroes the value and returns without touching the register or the
        // EEPROM. With a count of 2, two status reads answer 0 and the third answers 1.
        if (m_notValid > 0) {
            --m_notValid;
            std::memset(data + 1, 0, length - 1u);
            return length;
        }
    }
    const uint16_t count = length - offset;
    uint8_t* bytes = data + offset;
    if (target == eepromTarget) {
        // The sum is taken in 32 bits so that it cannot wrap. With a stall from 0x0100, 16 bytes
        // at 0x00F0 are answered and 17 stall.
        if (m_eepromStall && count > 0 && uint32_t{address} + count > *m_eepromStall)
            return -1;
        for (uint16_t i = 0; i < count; ++i)
            bytes[i] = m_eeprom[static_cast<uint16_t>(address + i)];
        return length;
    }
    const uint32_t stored = device(target).read(address);
    for (uint16_t i = 0; i < count; ++i) {
        // For two bytes of 0x1234 a big-endian target sends 12 34, the others 34 12. Shifts of 32
        // or more would be undefined, so bytes beyond the 32-bit value are sent as 0.
        const unsigned int shift = 8u * (bigEndianTarget(target) ? count - 1u - i : i);
        bytes[i] = shift < 32 ? static_cast<uint8_t>(stored >> shift) : 0;
    }
    return length;
}

int FX2CameraBoardModel::writeRegister(uint16_t target, uint16_t address, const uint8_t* data,
                                       uint16_t length)
{
    if (target == eepromTarget) {
        for (uint16_t i = 0; i < length; ++i)
            m_eeprom[static_cast<uint16_t>(address + i)] = data[i];
        return length;
    }
    uint32_t value = 0;
    for (uint16_t i = 0; i < length && i < 4; ++i) {
        // Mirrors readRegister: the bytes 12 34 store 0x1234 for a big-endian target and 0x3412
        // for the others.
        const unsigned int shift = 8u * (bigEndianTarget(target) ? length - 1u - i : i);
        value |= static_cast<uint32_t>(data[i]) << shift;
    }
    device(target).write(address, value);
    return length;
}

int FX2CameraBoardModel::bulkOut(uint8_t endpoint, const uint8_t* data, int length)
{
    if (endpoint != imageEndpoint || length < 0)
        return -1;
    if (m_shortBulkWrite)
        length /= 2;
    for (int i = 0; i < length; ++i) {
        m_imageHash ^= data[i];
        m_imageHash *= fnvPrime;
    }
    m_imageBytes += static_cast<uint64_t>(length);
    // Capped at what is awaited, since the unsigned counter would wrap below zero: 512 bytes with
    // 100 awaited leave 0. The surplus is still hashed and counted.
    const uint64_t taken = std::min<uint64_t>(m_awaited, static_cast<uint64_t>(length));
    m_awaited -= taken;
    return length;
}

void FX2CameraBoardModel::writeSerialRecord(uint16_t address, const std::string& serial)
{
    // The length byte covers the two header bytes and two per character, so 126 characters give
    // 254, the most that fits. "AB" is stored as 06 03 41 00 42 00.
    const std::size_t count = std::min<std::size_t>(serial.size(), 126);
    m_eeprom[address] = static_cast<uint8_t>(2 + 2 * count);
    m_eeprom[static_cast<uint16_t>(address + 1)] = 3;
    for (std::size_t i = 0; i < count; ++i) {
        m_eeprom[static_cast<uint16_t>(address + 2 + 2 * i)] = static_cast<uint8_t>(serial[i]);
        m_eeprom[static_cast<uint16_t>(address + 3 + 2 * i)] = 0;
    }
}

} // namespace Kestravion::CameraModel
