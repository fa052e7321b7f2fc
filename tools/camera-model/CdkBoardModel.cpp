// The CDK board's vendor requests over its memories, pins and the sensor model.
#include "camera-model/CdkBoardModel.h"

#include <algorithm>
#include <cstring>

namespace Kestravion::CameraModel {

namespace {

// The direction bit of a USB request type: set in 0xC0, clear in 0x40.
constexpr uint8_t s_in = 0x80;
constexpr unsigned s_wideMemoryBytes = 4096;
constexpr unsigned s_narrowMemoryBytes = 256;
constexpr unsigned s_resetPin = 1;
constexpr unsigned s_protectionPin = 6;
constexpr unsigned s_readyPin = 7;
// Tested in the whole target, above the device bits: 0x151 is device 0x51 with 16-bit register
// addresses.
constexpr uint16_t s_sixteenBitAddresses = 0x100;

bool isTfc(uint8_t device)
{
    return device == CdkSensorModel::s_lowRegisters || device == CdkSensorModel::s_highRegisters;
}

} // namespace

CdkBoardModel::CdkBoardModel(CdkSensorModel::Sensor sensor, uint16_t usbFirmwareVersion)
    : m_sensor(sensor)
{
    for (uint8_t device = 0x51; device <= 0x56; ++device)
        m_memories[device].assign(device <= 0x52 ? s_wideMemoryBytes : s_narrowMemoryBytes, 0xFF);
    // The reset line starts released, so writing 1 to it restarts no count until a 0 has been
    // written.
    m_pins[s_resetPin] = 1;
    setUsbFirmwareVersion(usbFirmwareVersion);
}

// Also sets the protection pin anew, replacing any level the host wrote: version 6 protects the
// memories, version 3 opens them.
void CdkBoardModel::setUsbFirmwareVersion(uint16_t version)
{
    m_usbFirmwareVersion = version;
    m_pins[s_protectionPin] = version >= 4 ? 1 : 0;
}

// Throws std::out_of_range for a device that is not a memory. Writes through the reference bypass
// the protection pin.
std::vector<uint8_t>& CdkBoardModel::memory(uint8_t device)
{
    return m_memories.at(device);
}

// firstRegister must not exceed the memory's size, or the subtraction wraps. Bytes past the end
// are dropped: 300 bytes loaded into 0x53 from register 16 store 240.
void CdkBoardModel::loadMemory(uint8_t device, const std::vector<uint8_t>& bytes, unsigned firstRegister)
{
    std::vector<uint8_t>& target = memory(device);
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), target.size() - firstRegister),
                target.begin() + firstRegister);
}

std::vector<CdkBoardModel::Request> CdkBoardModel::requestsOf(uint8_t request, std::optional<bool> in) const
{
    std::vector<Request> found;
    for (const Request& sent : m_requests) {
        if (sent.request == request && (!in || *in == sent.in))
            found.push_back(sent);
    }
    return found;
}

// Changes the counters of the rules it matches, so it must run once per request. With after 2 and
// count 1, the third match stalls and later ones pass.
bool CdkBoardModel::stalls(bool in, uint8_t request, uint16_t value, uint16_t index)
{
    for (Stall& stall : m_stalls) {
        // An unset item matches anything; a rule whose count is used up stays in the list but is
        // passed over.
        if ((stall.in && *stall.in != in) || (stall.request && *stall.request != request) ||
            (stall.value && *stall.value != value) || (stall.index && *stall.index != index) ||
            stall.count == 0)
            continue;
        if (stall.after > 0) {
            --stall.after;
            // The search goes on, so a later rule can still stall this request.
            continue;
        }
        --stall.count;
        return true;
    }
    return false;
}

int CdkBoardModel::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                           uint8_t* data, uint16_t length)
{
    const bool in = (requestType & s_in) != 0;
    Request record{in, request, value, index, {}};
    if (!in)
        record.data.assign(data, data + length);
    // A stalled request never reaches vendor(), so pins, memories and poll counts stay as they
    // were.
    int result = stalls(in, request, value, index) ? -1 : vendor(in, request, value, index, data, length);
    if (in && result > 0)
        record.data.assign(data, data + result);
    // Refused requests are recorded too; a refused read has no data.
    m_requests.push_back(std::move(record));
    return result;
}

int CdkBoardModel::vendor(bool in, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                          uint16_t length)
{
    switch (request) {
    case 0xE0: {
        if (!in || length < 2 || (value != 3 && value != 1))
            return -1;
        const uint16_t answer = value == 3 ? m_usbFirmwareVersion : m_noFirmwareMarker;
        data[0] = static_cast<uint8_t>(answer);
        data[1] = static_cast<uint8_t>(answer >> 8);
        return 2;
    }
    case 0xA1:
        if (value >= m_pins.size())
            return -1;
        if (in) {
            if (length < 1)
                return -1;
            if (value == s_readyPin) {
                // Each read of the ready pin counts as a poll. With readiness after 3 polls, the
                // reads answer 0, 0, 1 and then stay at 1 until a reset.
                ++m_pollsSinceReset;
                data[0] = m_readyAfterPolls && m_pollsSinceReset >= *m_readyAfterPolls ? 1 : 0;
            } else {
                data[0] = m_pins[value];
            }
            return 1;
        }
        // Compares with the old level, so it has to come before the pin is stored.
        if (value == s_resetPin && m_pins[value] == 0 && index != 0)
            m_pollsSinceReset = 0;
        m_pins[value] = index != 0 ? 1 : 0;
        return 0;
    case 0xA4:
    case 0xB4:
        return registers(in, request == 0xB4, value, index, data, length);
    case 0xBB:
        if (in)
            return -1;
        // Widened before shifting, as a value of 0x4000 or more would overflow an int. Value 1 and
        // index 0x10 announce 131072 + 32 = 131104 bytes.
        m_announcedImageBytes = (uint64_t{value} << 17) | (uint64_t{index} << 1);
        return 0;
    default:
        return -1;
    }
}

int CdkBoardModel::registers(bool in, bool withStatus, uint16_t target, uint16_t index, uint8_t* data,
                             uint16_t length)
{
    const auto device = static_cast<uint8_t>(target & 0x7F);
    uint8_t* bytes = data;
    uint16_t count = length;
    if (in && withStatus) {
        if (length < 1)
            return -1;
        // The whole reply is zero and neither memory nor sensor is read, yet the transfer itself
        // succeeds with its full length.
        if (m_statusZeroReads > 0) {
            --m_statusZeroReads;
            std::memset(data, 0, length);
            return length;
        }
        // The status byte takes the first place, so a read of 5 bytes carries 4 register bytes.
        data[0] = 1;
        ++bytes;
        --count;
    }
    if (isMemory(device)) {
        std::vector<uint8_t>& memory = m_memories.at(device);
        // With 8-bit addresses the high byte of the index is ignored: 0x1234 reads from 0x34.
        const unsigned first = (target & s_sixteenBitAddresses) ? index : (index & 0xFF);
        // A transfer must fit entirely and does not wrap: from register 250 of a 256-byte memory,
        // 6 bytes pass and 7 are refused.
        if (first + count > memory.size())
            return -1;
        if (in) {
            std::copy_n(memory.begin() + first, count, bytes);
        } else {
            if (m_pins[s_protectionPin] != 0) {
                ++m_refusedMemoryWrites;
                return -1;
            }
            std::copy_n(bytes, count, memory.begin() + first);
        }
        // Counts the status byte as well, unlike count.
        return length;
    }
    const ErrorCode result = in ? CdkSensorModel::readRegister(&m_sensor, device, index, bytes, count)
                                : CdkSensorModel::writeRegister(&m_sensor, device, index, bytes, count);
    if (result != ERROR_CODE_OK)
        return -1;
    // Used up only by reads that succeeded. Inverting makes every byte differ, 0x0F becoming 0xF0,
    // while the stored register and the status byte keep their values.
    if (in && isTfc(device) && m_mismatchedReadBacks > 0) {
        --m_mismatchedReadBacks;
        for (uint16_t i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(~bytes[i]);
    }
    return length;
}

int CdkBoardModel::bulkOut(uint8_t endpoint, const uint8_t* data, int length)
{
    if (endpoint != imageEndpoint || (length > 0 && !data))
        return -1;
    // Only the number of bytes is kept, not their content; a negative length adds nothing.
    m_imageBytes += static_cast<uint64_t>(std::max(length, 0));
    return length;
}

} // namespace Kestravion::CameraModel
