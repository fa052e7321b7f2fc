// The board side of an FX2 camera board: vendor requests by table, descriptors, bulk image and frames.
#include "camera-model/FX2BoardModel.h"

#include "emulation/UsbStandardDevice.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace Kestravion::CameraModel {
namespace {

// Answers USB control and bulk transfers as an FX2 camera board would, returning the byte count,
// or -1 for a stall and -2 for a transfer that never completes. Control requests split by type:
// standard ones go to a device built from the descriptors, vendor ones to a table of handlers
// searched by code and direction. The handlers share the pins, the register file and the current
// fault with the rest of the model. A fault set through request 0xF0 steers later vendor and bulk
// transfers until another 0xF0 replaces it.
constexpr uint8_t lo(uint16_t value)
{
    return fx2LowByte(value);
}
constexpr uint8_t hi(uint16_t value)
{
    return fx2HighByte(value);
}

constexpr std::array<std::string_view, 3> boardStrings{"Kestravion", "FX2 Board", "FX2000001"};

// Copies an answer of count bytes into at most length bytes of data.
int answer(uint8_t* data, uint16_t length, const uint8_t* bytes, std::size_t count)
{
    // A host that asks for less gets a truncated answer, not a stall: length 1 for a 2-byte
    // version sends its low byte and returns 1.
    const std::size_t sent = std::min<std::size_t>(length, count);
    std::memcpy(data, bytes, sent);
    return static_cast<int>(sent);
}

} // namespace

int FX2BoardModel::control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                           uint8_t* data, uint16_t length)
{
    // Bits 5 and 6 hold the request's type and bit 7 its direction, so 0xC0 and 0x40 both reach
    // the vendor table; class requests (0x20) stall.
    switch (requestType & 0x60) {
    case 0x00: {
        static const Emulation::UsbStandardDevice device(fx2BoardDescriptors, boardStrings);
        return device.control(requestType, request, value, index, data, length);
    }
    case 0x40:
        return vendor(requestType, request, value, index, data, length);
    default:
        return -1;
    }
}

int FX2BoardModel::vendor(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                          uint16_t length)
{
    // Checked before the table so that even unknown codes go unanswered; 0xF0 still gets through,
    // or the fault could not be lifted again.
    if (m_fault == Fault::NeverAnswer && request != 0xF0)
        return -2;
    const bool in = (requestType & 0x80) != 0;
    struct Row
    {
        uint8_t request;
        bool in;
        // A plain function pointer, so the lambdas may capture nothing and take the board as an
        // argument; that lets the table be constexpr.
        int (*handle)(FX2BoardModel&, uint16_t value, uint16_t index, uint8_t* data, uint16_t length);
    };
    static constexpr Row rows[] = {
            {0xE0, true,
             [](FX2BoardModel&, uint16_t, uint16_t, uint8_t* data, uint16_t length) {
                 const uint8_t version[2] = {lo(firmwareVersion), hi(firmwareVersion)};
                 return answer(data, length, version, 2);
             }},
            {0xA1, false,
             [](FX2BoardModel& board, uint16_t value, uint16_t, uint8_t*, uint16_t) {
                 board.m_pins = lo(value);
                 return 0;
             }},
            {0xA2, true,
             [](FX2BoardModel& board, uint16_t, uint16_t, uint8_t* data, uint16_t length) {
                 return answer(data, length, &board.m_pins, 1);
             }},
            {0xA4, false,
             [](FX2BoardModel& board, uint16_t, uint16_t index, uint8_t* data, uint16_t length) {
                 if (length < 2)
                     return -1;
                 // Low byte first: data 34 12 stores 0x1234. Bytes after the second are ignored
                 // but still reported as taken.
                 board.m_registers.write(index, static_cast<uint32_t>(data[0] | data[1] << 8));
                 return static_cast<int>(length);
             }},
            {0xB4, true,
             [](FX2BoardModel& board, uint16_t, uint16_t index, uint8_t* data, uint16_t length) {
                 const uint32_t stored = board.m_registers.read(index);
                 // The status byte comes before the value, so a register of 0x1234 answers 01 34
                 // 12; bits above the low 16 are not sent.
                 const uint8_t reply[3] = {0x01, static_cast<uint8_t>(stored),
                                           static_cast<uint8_t>(stored >> 8)};
                 return answer(data, length, reply, 3);
             }},
            {0xBB, true,
             [](FX2BoardModel&, uint16_t value, uint16_t, uint8_t* data, uint16_t length) {
                 // A wValue of 0x0012 gives 0x12AA, sent as AA 12 00 00. The largest wValue gives
                 // 0xFFFFAA, so the sum cannot overflow.
                 const uint32_t handshake = static_cast<uint32_t>(value) * 256 + 0xAA;
                 const uint8_t reply[4] = {
                         static_cast<uint8_t>(handshake), static_cast<uint8_t>(handshake >> 8),
                         static_cast<uint8_t>(handshake >> 16), static_cast<uint8_t>(handshake >> 24)};
                 return answer(data, length, reply, 4);
             }},
            {0xF0, false,
             [](FX2BoardModel& board, uint16_t value, uint16_t, uint8_t*, uint16_t) {
                 // A number outside Fault matches none of the comparisons and so acts like None.
                 board.m_fault = static_cast<Fault>(value);
                 return 0;
             }},
    };
    for (const Row& row : rows)
        if (row.request == request && row.in == in)
            return row.handle(*this, value, index, data, length);
    return -1;
}

int FX2BoardModel::bulkOut(uint8_t endpoint, const uint8_t* data, int length)
{
    if (endpoint != imageEndpoint || length < 0)
        return -1;
    if (m_fault == Fault::StalledBulkWrite)
        return -2;
    // An odd length rounds down: 5 bytes offered, 2 taken. Only the bytes taken enter the hash and
    // the count, so both agree with the returned value.
    const int taken = m_fault == Fault::ShortBulkWrite ? length / 2 : length;
    for (int i = 0; i < taken; ++i) {
        // The hash carries on from one transfer to the next, so how an image is split into
        // transfers does not change it.
        m_imageHash ^= data[i];
        m_imageHash *= 0x100000001b3ULL;
    }
    m_imageBytes += static_cast<uint64_t>(taken);
    return taken;
}

int FX2BoardModel::bulkIn(uint8_t endpoint, uint8_t* data, int length, uint64_t completedMicros)
{
    if (endpoint != (frameEndpoint & 0x7F) && endpoint != frameEndpoint)
        return -1;
    // Returns before the frame number advances, so an empty transfer leaves no gap in the
    // numbering.
    if (m_fault == Fault::ZeroLengthIn)
        return 0;
    const int sent = m_fault == Fault::ShortIn ? length / 2 : length;
    // The frame number and the completion time lead each frame; the rest is a pattern the number shifts.
    const uint32_t frame = m_frames++;
    // Wraps at 256: byte 20 of frame 3 is 23. The header is copied over this pattern afterwards,
    // so the order matters.
    for (int i = 0; i < sent; ++i)
        data[i] = static_cast<uint8_t>(i + frame);
    std::memcpy(data, &frame, std::min<std::size_t>(sizeof frame, static_cast<std::size_t>(sent)));
    // The time needs 12 bytes in all; a shorter transfer keeps the pattern after the frame number.
    if (static_cast<std::size_t>(sent) >= sizeof frame + sizeof completedMicros)
        std::memcpy(data + sizeof frame, &completedMicros, sizeof completedMicros);
    return sent;
}

} // namespace Kestravion::CameraModel
